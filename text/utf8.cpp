#include "text/utf8.hpp"

namespace kr::text {

Utf8Char readUtf8(const unsigned char* p, std::size_t n) noexcept {
    const unsigned b = p[0];
    if (b < 0x80) return {b, 1};
    // The lead byte tells the length and the range of the second byte (no overlong form, no
    // surrogate, nothing beyond U+10FFFF).
    std::size_t length;
    char32_t code;
    unsigned lo = 0x80, hi = 0xBF;
    if (b >= 0xC2 && b <= 0xDF) {
        length = 2;
        code = b & 0x1F;
    } else if (b >= 0xE0 && b <= 0xEF) {
        length = 3;
        code = b & 0x0F;
        if (b == 0xE0) lo = 0xA0;
        if (b == 0xED) hi = 0x9F;
    } else if (b >= 0xF0 && b <= 0xF4) {
        length = 4;
        code = b & 0x07;
        if (b == 0xF0) lo = 0x90;
        if (b == 0xF4) hi = 0x8F;
    } else {
        return {kReplacementChar, 1};
    }
    if (n < length) return {kReplacementChar, 1};
    for (std::size_t i = 1; i < length; ++i) {
        const unsigned c = p[i];
        if (c < lo || c > hi) return {kReplacementChar, 1};
        lo = 0x80;
        hi = 0xBF;
        code = (code << 6) | (c & 0x3F);
    }
    return {code, static_cast<int>(length)};
}

void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

}  // namespace kr::text
