#include "editor/document.hpp"

#include "platform/files.hpp"
#include "text/ansi.hpp"
#include "text/vb.hpp"

namespace kr::editor {

using namespace text::literals;

std::string suodatinNimi(std::string_view extension) {
    const std::string lower = vb::LCase(extension);
    if (lower == "oma") return "Määrittelytiedosto"_a;
    if (lower == "exe") return "Ohjelmat";
    if (lower == "lom") return "Lomakesovitus";
    if (lower == "*" || extension.size() < 2) return "Kaikki tiedostot";
    return std::string(extension) + "-tiedostot";
}

void kirjoitaTeksti(std::string_view path, std::string_view text) {
    std::string bytes;
    bytes.reserve(text.size() + 2);
    bytes.append(text);
    bytes.append("\r\n");
    platform::files::WriteAll(path, bytes);
}

std::string lueTeksti(std::string_view path) {
    std::string bytes = platform::files::ReadAll(path);
    // The text box ends its text at a zero byte.
    if (auto z = bytes.find('\0'); z != std::string::npos) bytes.resize(z);
    return bytes;
}

}  // namespace kr::editor
