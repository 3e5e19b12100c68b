#include "cli/input_text.hpp"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "platform/files.hpp"
#include "text/ansi.hpp"

namespace kr::cli {

long lueUtf8(std::string_view s, std::size_t& i) noexcept {
    const auto b = static_cast<unsigned char>(s[i]);
    if (b < 0x80) return s[i++];
    // The lead bytes of the shortest forms only: C0, C1 and F5..FF never begin a character.
    const int n = b >= 0xF0 && b <= 0xF4 ? 4 : b >= 0xE0 && b <= 0xEF ? 3 : b >= 0xC2 && b <= 0xDF ? 2 : 0;
    if (n == 0 || i + static_cast<std::size_t>(n) > s.size()) return -1;
    char32_t cp = n == 4 ? b & 0x07 : n == 3 ? b & 0x0F : b & 0x1F;
    for (int k = 1; k < n; ++k) {
        const auto c = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
        if ((c & 0xC0) != 0x80) return -1;
        cp = (cp << 6) | (c & 0x3F);
    }
    if ((n == 3 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) || (n == 4 && (cp < 0x10000 || cp > 0x10FFFF)))
        return -1;
    i += static_cast<std::size_t>(n);
    return static_cast<long>(cp);
}

std::optional<MerkkiPulma> ansiksi(std::string_view utf8, std::string& ansi) {
    // Most inputs are ASCII, which is its own Windows-1252 form: a batch of a million lines
    // pays one scan for that.
    std::size_t i = 0;
    for (std::uint64_t w; i + 8 <= utf8.size(); i += 8) {
        std::memcpy(&w, utf8.data() + i, 8);
        if (w & 0x8080808080808080ULL) break;
    }
    while (i < utf8.size() && static_cast<unsigned char>(utf8[i]) < 0x80) ++i;
    ansi.clear();
    ansi.append(utf8.data(), i);
    while (i < utf8.size()) {
        const std::size_t alku = i;
        const long cp = lueUtf8(utf8, i);
        if (cp < 0) return MerkkiPulma{true, alku, 1, 0};
        const int b = text::unicodeToAnsi(static_cast<char32_t>(cp));
        if (b < 0) return MerkkiPulma{false, alku, i - alku, static_cast<char32_t>(cp)};
        ansi += static_cast<char>(b);
    }
    return std::nullopt;
}

std::string merkinNimi(char32_t merkki, std::string_view utf8) {
    char numero[16];
    std::snprintf(numero, sizeof numero, "U+%04X", static_cast<unsigned>(merkki));
    // A control character is named by its number alone: printed, it would act, not show.
    if (merkki < 0x20 || (merkki >= 0x7F && merkki < 0xA0)) return numero;
    return std::string(numero) + " '" + std::string(utf8) + "'";
}

std::string kuvaa(const MerkkiPulma& p, std::string_view utf8) {
    if (p.eiUtf8) {
        char tavu[64];
        std::snprintf(tavu, sizeof tavu, "not UTF-8 (the byte 0x%02X at byte %zu)",
                      static_cast<unsigned>(static_cast<unsigned char>(utf8[p.kohta])), p.kohta + 1);
        return tavu;
    }
    return merkinNimi(p.merkki, utf8.substr(p.kohta, p.pituus)) + " has no Windows-1252 form";
}

std::filesystem::path isannanPolku(std::string_view utf8) {
    std::string p(utf8);
    for (char& c : p)
        if (c == '\\') c = '/';
    std::filesystem::path polku;
    const auto kirjain = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
    if (p.size() >= 2 && kirjain(p[0]) && p[1] == ':') {
        // The drive is the library's to map; what follows it stays the host's bytes.
        std::size_t loput = 2;
        while (loput < p.size() && p[loput] == '/') ++loput;
        polku = platform::files::HostPath(p.substr(0, 2));
        if (loput < p.size()) polku /= p.substr(loput);
    } else {
        polku = p;
    }
    if (polku.empty() || polku.is_absolute()) return polku;
    std::error_code ec;
    const std::filesystem::path absoluuttinen = std::filesystem::absolute(polku, ec);
    return ec ? polku : absoluuttinen;
}

}  // namespace kr::cli
