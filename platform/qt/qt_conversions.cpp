// Conversions between the model's values and Qt's: the model's ANSI texts and QString, the
// line breaks of captions and messages, host paths, and the fonts of a design.
#include <QApplication>

#include "platform/qt/qt_backend_internal.hpp"
#include "platform/qt/qt_fonts.hpp"
#include "text/ansi.hpp"

namespace kr::platform::qt_internal {

QString toQ(std::string_view ansi) {
    std::u16string u = text::ansiToUtf16(ansi);
    return QString::fromUtf16(u.data(), static_cast<qsizetype>(u.size()));
}

std::string fromQ(const QString& s) {
    return text::utf16ToAnsi(std::u16string_view(reinterpret_cast<const char16_t*>(s.utf16()),
                                                 static_cast<std::size_t>(s.size())));
}

QString lines(std::string_view ansi) {
    QString s = toQ(ansi);
    s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    s.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return s;
}

QString hostToQ(const files::fs::path& p) { return QString::fromStdString(p.string()); }

QFont qtFont(const Font& f) {
    QFont q = QApplication::font();
    setHostFamily(q, f.name);
    q.setPointSizeF(f.size > 0 ? f.size : 8.25);
    q.setBold(f.bold);
    q.setItalic(f.italic);
    q.setUnderline(f.underline);
    q.setStrikeOut(f.strikethrough);
    return q;
}

}  // namespace kr::platform::qt_internal
