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

std::string_view tallennuksenLoppu(std::string_view teksti) {
    return teksti.ends_with("\r\n") ? std::string_view() : std::string_view("\r\n");
}

std::string lueTeksti(std::string_view path) { return platform::files::ReadOrdinaryFile(path); }

}  // namespace kr::editor
