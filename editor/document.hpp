#pragma once
// Document files: the filter name of an extension and writing a document.
#include <string>
#include <string_view>

namespace kr::editor {

// The filter name the open and save dialogs show for an extension.
std::string suodatinNimi(std::string_view extension);
// Writes the text followed by CR LF, replacing the file only once the whole text is written.
void kirjoitaTeksti(std::string_view path, std::string_view text);
// The bytes of a document as the text box holds them: everything before the first zero byte.
std::string lueTeksti(std::string_view path);

}  // namespace kr::editor
