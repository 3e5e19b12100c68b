#pragma once
// Repairing text whose UTF-8 bytes were read as single Windows-1252 characters.
#include <string>
#include <string_view>

namespace kr::editor {

// The repaired text when the text holds such sequences, else the text unchanged.
std::string fe_KorvaaUtf8Merkit(std::string_view text);
// Whether the text holds the single-byte reading of a UTF-8 character of the detection list.
bool fe_OnkoUtf8Merkkeja(std::string_view text);
// Every well-formed UTF-8 sequence becomes the character it encodes, or "¿" when
// Windows-1252 has no such character; every other byte stays as it is.
std::string fe_Utf8Ansiksi(std::string_view text);

}  // namespace kr::editor
