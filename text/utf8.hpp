#pragma once
// UTF-8 one character at a time: the documents of other programs that the editor holds as UTF-8.
#include <cstddef>
#include <string>

namespace kr::text {

inline constexpr char32_t kReplacementChar = 0xFFFD;

// The character that a UTF-8 sequence at the start of [p, p + n) encodes, and its length; a
// byte that begins no well-formed sequence (a stray continuation byte, a cut or overlong
// sequence, a surrogate, beyond U+10FFFF) is U+FFFD of one byte.
struct Utf8Char {
    char32_t code;
    int length;
};
Utf8Char readUtf8(const unsigned char* p, std::size_t n) noexcept;
// Appends a code point's UTF-8 sequence.
void appendUtf8(std::string& out, char32_t c);

}  // namespace kr::text
