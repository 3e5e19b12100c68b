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

// The dialog face of the original windows was drawn with the metrics of the common sans-serif
// face of office documents; a face of those metrics, where the host has one, lets the designs'
// captions fit as they were measured. Without one the host's default face is used, and labels
// and buttons shrink their captions to fit.
const QString& dialogFace() {
    static const QString face = [] {
        const QStringList installed = QFontDatabase::families();
        for (const char* name : {"Liberation Sans", "Arimo", "Nimbus Sans"})
            if (installed.contains(QLatin1String(name), Qt::CaseInsensitive)) return QString::fromLatin1(name);
        return QGuiApplication::font().family();
    }();
    return face;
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
        font.setFamily(dialogFace());
    } else {
        font.setFamily(QString::fromStdU16String(text::ansiToUtf16(name)));
    }
}

}  // namespace kr::platform
