#pragma once
// ANSI text: Windows-1252 bytes in std::string, one byte per character. Conversions happen
// only at the edges (widgets, UTF-8 output, the OEM code page).
// text/ is the lowest layer: it includes text/ and the standard library, nothing else.
#include <cstddef>
#include <string>
#include <string_view>

namespace kr::text {

// The Unicode code point of a Windows-1252 byte. The five bytes the code page leaves
// undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) map to the C1 controls of the same number.
char32_t ansiToUnicode(unsigned char byte) noexcept;
// The Windows-1252 byte of a code point, or -1 when the code page has no such character.
int unicodeToAnsi(char32_t cp) noexcept;

std::string ansiToUtf8(std::string_view ansi);
// The UTF-8 form's length in bytes, and the UTF-8 form written to out (utf8Length bytes, no
// NUL); returns the end of what was written. For a caller that owns the memory it fills.
std::size_t utf8Length(std::string_view ansi) noexcept;
char* writeUtf8(std::string_view ansi, char* out) noexcept;
// Characters that Windows-1252 lacks, and malformed UTF-8, become '?'.
std::string utf8ToAnsi(std::string_view utf8);
std::u16string ansiToUtf16(std::string_view ansi);
std::string utf16ToAnsi(std::u16string_view utf16);

// The OEM code page of Finnish systems (CP850) from Windows-1252; characters that CP850
// lacks become '?'.
std::string ansiToOem(std::string_view ansi);
unsigned char ansiToOemByte(unsigned char byte) noexcept;

// Readable non-ASCII literals in source: "Määrittelytiedosto"_a is the Windows-1252 text.
std::string ansi(std::string_view utf8);
inline namespace literals {
inline std::string operator""_a(const char* s, std::size_t n) { return ansi(std::string_view(s, n)); }
}  // namespace literals

// Case rules of the ANSI code page: A-Z, the pairs C0-DE/E0-FE except the multiplication and
// division signs, and the pairs S/s, OE/oe, Z/z with caron and Y with diaeresis.
unsigned char lowerAnsi(unsigned char c) noexcept;
unsigned char upperAnsi(unsigned char c) noexcept;

}  // namespace kr::text
