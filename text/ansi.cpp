#include "text/ansi.hpp"

#include <array>
#include <cstring>

namespace kr::text {
namespace {

constexpr std::array<char16_t, 32> kHigh = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// CP850 0x80..0xFF as code points.
constexpr std::array<char16_t, 128> kCp850 = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF,
    0x00EE, 0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00F8, 0x00A3, 0x00D8, 0x00D7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA,
    0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF, 0x00AE, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x00C1, 0x00C2, 0x00C0, 0x00A9, 0x2563, 0x2551, 0x2557,
    0x255D, 0x00A2, 0x00A5, 0x2510, 0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x00E3, 0x00C3,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x00A4, 0x00F0, 0x00D0, 0x00CA, 0x00CB,
    0x00C8, 0x0131, 0x00CD, 0x00CE, 0x00CF, 0x2518, 0x250C, 0x2588, 0x2584, 0x00A6, 0x00CC, 0x2580,
    0x00D3, 0x00DF, 0x00D4, 0x00D2, 0x00F5, 0x00D5, 0x00B5, 0x00FE, 0x00DE, 0x00DA, 0x00DB, 0x00D9,
    0x00FD, 0x00DD, 0x00AF, 0x00B4, 0x00AD, 0x00B1, 0x2017, 0x00BE, 0x00B6, 0x00A7, 0x00F7, 0x00B8,
    0x00B0, 0x00A8, 0x00B7, 0x00B9, 0x00B3, 0x00B2, 0x25A0, 0x00A0};

struct OemTable {
    std::array<unsigned char, 256> map{};
    OemTable() {
        for (int b = 0; b < 256; ++b) {
            if (b < 128) {
                map[b] = static_cast<unsigned char>(b);
                continue;
            }
            char32_t cp = ansiToUnicode(static_cast<unsigned char>(b));
            unsigned char out = '?';
            for (int o = 0; o < 128; ++o)
                if (kCp850[o] == cp) out = static_cast<unsigned char>(0x80 + o);
            map[b] = out;
        }
    }
};

// Decodes one UTF-8 sequence at s[i]; returns the code point or -1 for a malformed one, and
// advances i past what was consumed.
long decodeUtf8(std::string_view s, std::size_t& i) {
    auto b0 = static_cast<unsigned char>(s[i]);
    if (b0 < 0x80) {
        ++i;
        return b0;
    }
    int len;
    char32_t cp;
    if ((b0 & 0xE0) == 0xC0) {
        len = 2;
        cp = b0 & 0x1F;
    } else if ((b0 & 0xF0) == 0xE0) {
        len = 3;
        cp = b0 & 0x0F;
    } else if ((b0 & 0xF8) == 0xF0) {
        len = 4;
        cp = b0 & 0x07;
    } else {
        ++i;
        return -1;
    }
    if (i + len > s.size()) {
        ++i;
        return -1;
    }
    for (int k = 1; k < len; ++k) {
        auto b = static_cast<unsigned char>(s[i + k]);
        if ((b & 0xC0) != 0x80) {
            ++i;
            return -1;
        }
        cp = (cp << 6) | (b & 0x3F);
    }
    static constexpr char32_t kMin[5] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < kMin[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        ++i;
        return -1;
    }
    i += len;
    return static_cast<long>(cp);
}

}  // namespace

char32_t ansiToUnicode(unsigned char byte) noexcept {
    if (byte >= 0x80 && byte < 0xA0) return kHigh[byte - 0x80];
    return byte;
}

int unicodeToAnsi(char32_t cp) noexcept {
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return static_cast<int>(cp);
    for (int k = 0; k < 32; ++k)
        if (kHigh[k] == cp) return 0x80 + k;
    return -1;
}

std::size_t utf8Length(std::string_view ansi) noexcept {
    std::size_t n = ansi.size();
    for (unsigned char c : ansi)
        if (c >= 0x80) n += ansiToUnicode(c) < 0x800 ? 1 : 2;
    return n;
}

char* writeUtf8(std::string_view ansi, char* out) noexcept {
    std::size_t i = 0;
    while (i < ansi.size()) {
        // Runs of ASCII, most of any text, are copied as they are.
        std::size_t j = i;
        while (j < ansi.size() && static_cast<unsigned char>(ansi[j]) < 0x80) ++j;
        if (j > i) {
            std::memcpy(out, ansi.data() + i, j - i);
            out += j - i;
            i = j;
            if (i == ansi.size()) break;
        }
        const char32_t cp = ansiToUnicode(static_cast<unsigned char>(ansi[i++]));
        if (cp < 0x800) {
            *out++ = static_cast<char>(0xC0 | (cp >> 6));
        } else {
            *out++ = static_cast<char>(0xE0 | (cp >> 12));
            *out++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        }
        *out++ = static_cast<char>(0x80 | (cp & 0x3F));
    }
    return out;
}

std::string ansiToUtf8(std::string_view ansi) {
    std::string out(utf8Length(ansi), '\0');
    writeUtf8(ansi, out.data());
    return out;
}

std::string utf8ToAnsi(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        long cp = decodeUtf8(utf8, i);
        int b = cp < 0 ? -1 : unicodeToAnsi(static_cast<char32_t>(cp));
        out += b < 0 ? '?' : static_cast<char>(b);
    }
    return out;
}

std::u16string ansiToUtf16(std::string_view ansi) {
    std::u16string out(ansi.size(), u'\0');
    for (std::size_t i = 0; i < ansi.size(); ++i)
        out[i] = static_cast<char16_t>(ansiToUnicode(static_cast<unsigned char>(ansi[i])));
    return out;
}

std::string utf16ToAnsi(std::u16string_view utf16) {
    std::string out;
    out.reserve(utf16.size());
    for (std::size_t i = 0; i < utf16.size(); ++i) {
        char16_t u = utf16[i];
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < utf16.size() && utf16[i + 1] >= 0xDC00 &&
            utf16[i + 1] <= 0xDFFF) {
            ++i;  // a character outside the basic plane: never in Windows-1252
            out += '?';
            continue;
        }
        int b = unicodeToAnsi(u);
        out += b < 0 ? '?' : static_cast<char>(b);
    }
    return out;
}

unsigned char ansiToOemByte(unsigned char byte) noexcept {
    static const OemTable table;
    return table.map[byte];
}

std::string ansiToOem(std::string_view ansi) {
    std::string out(ansi.size(), '\0');
    for (std::size_t i = 0; i < ansi.size(); ++i)
        out[i] = static_cast<char>(ansiToOemByte(static_cast<unsigned char>(ansi[i])));
    return out;
}

std::string ansi(std::string_view utf8) { return utf8ToAnsi(utf8); }

unsigned char lowerAnsi(unsigned char c) noexcept {
    if (c >= 'A' && c <= 'Z') return static_cast<unsigned char>(c + 32);
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return static_cast<unsigned char>(c + 32);
    switch (c) {
    case 0x8A: return 0x9A;
    case 0x8C: return 0x9C;
    case 0x8E: return 0x9E;
    case 0x9F: return 0xFF;
    default: return c;
    }
}

unsigned char upperAnsi(unsigned char c) noexcept {
    if (c >= 'a' && c <= 'z') return static_cast<unsigned char>(c - 32);
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return static_cast<unsigned char>(c - 32);
    switch (c) {
    case 0x9A: return 0x8A;
    case 0x9C: return 0x8C;
    case 0x9E: return 0x8E;
    case 0xFF: return 0x9F;
    default: return c;
    }
}

}  // namespace kr::text
