#pragma once
// Document files: the filter name of an extension, reading a document and its final line break.
#include <string>
#include <string_view>

namespace kr::editor {

// The filter name the open and save dialogs show for an extension.
std::string suodatinNimi(std::string_view extension);
// What a save writes after the text: a line break, unless the text already ends in one, so
// that a document opened and saved again keeps its bytes instead of gaining a blank line.
std::string_view tallennuksenLoppu(std::string_view teksti);
// The bytes of a document, every one of them (a zero byte too). Only an ordinary file is
// read: a pipe or a device is refused at once, never waited on.
std::string lueTeksti(std::string_view path);

}  // namespace kr::editor
