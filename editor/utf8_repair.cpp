#include "editor/utf8_repair.hpp"

#include <array>
#include <vector>

#include "text/ansi.hpp"

namespace kr::editor {
namespace {

// The characters whose UTF-8 bytes, read as Windows-1252, mark a text as UTF-8.
constexpr char32_t kMerkit[] = {
    U'Ä', U'Å', U'Ç', U'É', U'Ñ', U'Ö', U'Ì', U'á', U'à', U'â', U'ä', U'ã', U'å', U'ç', U'é', U'è', U'ê', U'ë',
    U'í', U'ì', U'î', U'ï', U'ñ', U'ó', U'ò', U'ô', U'ö', U'õ', U'ú', U'ù', U'û', U'ü', U'†', U'°', U'¢', U'£',
    U'§', U'•', U'¶', U'ß', U'®', U'©', U'™', U'´', U'¨', U'≠', U'Æ', U'Ø', U'∞', U'±', U'≤', U'≥', U'¥', U'µ',
    U'∂', U'∑', U'∏', U'π', U'∫', U'ª', U'º', U'Ω', U'æ', U'ø', U'¿', U'¡', U'¬', U'√', U'ƒ', U'≈', U'∆', U'«',
    U'»', U'…', U'\u00A0', U'À', U'Ã', U'Õ', U'Œ', U'œ', U'–', U'—', U'“', U'”', U'‘', U'’', U'÷', U'◊', U'ÿ',
    U'Ÿ', U'⁄', U'€', U'‹', U'›', U'ﬁ', U'ﬂ', U'‡', U'·', U'‚', U'„', U'‰', U'Â', U'Ú', U'Á', U'Ë', U'È', U'Í',
    U'Î', U'Ï', U'Ó', U'Ô', U'\uF8FF', U'Ò', U'Û', U'Ù', U'ı', U'ˆ', U'˜', U'¯', U'˘', U'˙', U'˚', U'¸', U'˝',
    U'˛', U'ˇ', U'Š', U'š', U'¦', U'²', U'³', U'¹', U'¼', U'½', U'¾', U'Ð', U'×', U'Ý', U'Þ', U'ð', U'ý', U'þ'};
static_assert(std::size(kMerkit) == 142);

std::string utf8Bytes(char32_t cp) {
    std::string out;
    if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
    return out;
}

// The patterns, in lower case, grouped by their first character so that one pass over the
// text finds any of them.
struct Patterns {
    std::array<std::vector<std::string>, 256> byFirst;
    Patterns() {
        for (char32_t cp : kMerkit) {
            std::string p = utf8Bytes(cp);
            for (auto& c : p) c = static_cast<char>(text::lowerAnsi(static_cast<unsigned char>(c)));
            byFirst[static_cast<unsigned char>(p[0])].push_back(p);
        }
    }
};

const Patterns& patterns() {
    static const Patterns p;
    return p;
}

inline bool continuation(unsigned char b) { return (b & 0xC0) == 0x80; }

// The length and code point of a well-formed UTF-8 sequence at text[i], or 0.
std::size_t sequence(std::string_view t, std::size_t i, char32_t& cp) {
    const auto b0 = static_cast<unsigned char>(t[i]);
    std::size_t len;
    char32_t min;
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        len = 2, cp = b0 & 0x1F, min = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
        len = 3, cp = b0 & 0x0F, min = 0x800;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        len = 4, cp = b0 & 0x07, min = 0x10000;
    } else {
        return 0;
    }
    if (i + len > t.size()) return 0;
    for (std::size_t k = 1; k < len; ++k) {
        const auto b = static_cast<unsigned char>(t[i + k]);
        if (!continuation(b)) return 0;
        cp = (cp << 6) | (b & 0x3F);
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return len;
}

}  // namespace

bool fe_OnkoUtf8Merkkeja(std::string_view t) {
    const auto& groups = patterns().byFirst;
    for (std::size_t i = 0; i < t.size(); ++i) {
        const auto& group = groups[text::lowerAnsi(static_cast<unsigned char>(t[i]))];
        for (const std::string& p : group) {
            if (i + p.size() > t.size()) continue;
            std::size_t k = 1;
            while (k < p.size() && text::lowerAnsi(static_cast<unsigned char>(t[i + k])) ==
                                       static_cast<unsigned char>(p[k]))
                ++k;
            if (k == p.size()) return true;
        }
    }
    return false;
}

std::string fe_Utf8Ansiksi(std::string_view t) {
    std::string out;
    out.reserve(t.size());
    for (std::size_t i = 0; i < t.size();) {
        const auto c = static_cast<unsigned char>(t[i]);
        char32_t cp = 0;
        std::size_t len = c >= 0x80 ? sequence(t, i, cp) : 0;
        if (len == 0) {
            out += static_cast<char>(c);
            ++i;
            continue;
        }
        const int b = text::unicodeToAnsi(cp);
        out += b >= 0 ? static_cast<char>(b) : '\xBF';
        i += len;
    }
    return out;
}

std::string fe_KorvaaUtf8Merkit(std::string_view text) {
    return fe_OnkoUtf8Merkkeja(text) ? fe_Utf8Ansiksi(text) : std::string(text);
}

}  // namespace kr::editor
