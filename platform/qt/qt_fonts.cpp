#include "platform/qt/qt_fonts.hpp"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QString>
#include <algorithm>

#include "text/ansi.hpp"

namespace kr::platform {
namespace {

bool sameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return text::lowerAnsi(static_cast<unsigned char>(x)) == text::lowerAnsi(static_cast<unsigned char>(y));
           });
}

}  // namespace

void setHostFixedPitch(QFont& font) {
    font.setFamily(QFontDatabase::systemFont(QFontDatabase::FixedFont).family());
    font.setStyleHint(QFont::Monospace);
}

void setHostFamily(QFont& font, std::string_view name) {
    if (sameName(name, "Lucida Console") || sameName(name, "Courier New")) {
        setHostFixedPitch(font);
    } else if (name.empty() || sameName(name, "MS Sans Serif")) {
        font.setFamily(QGuiApplication::font().family());
    } else {
        font.setFamily(QString::fromStdU16String(text::ansiToUtf16(name)));
    }
}

}  // namespace kr::platform
