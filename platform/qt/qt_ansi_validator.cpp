#include "platform/qt/qt_ansi_validator.hpp"

#include <QApplication>

#include "text/ansi.hpp"

namespace kr::platform {

QValidator::State AnsiValidator::validate(QString& input, int& pos) const {
    QString kept;
    kept.reserve(input.size());
    int keptBeforePos = 0;
    bool dropped = false;
    for (qsizetype i = 0; i < input.size(); ++i) {
        char32_t cp = input[i].unicode();
        qsizetype units = 1;
        if (input[i].isHighSurrogate() && i + 1 < input.size() && input[i + 1].isLowSurrogate()) {
            cp = QChar::surrogateToUcs4(input[i], input[i + 1]);
            units = 2;
        }
        if (text::unicodeToAnsi(cp) >= 0) {
            kept.append(input.mid(i, units));
            if (i < pos) keptBeforePos += static_cast<int>(units);
        } else {
            dropped = true;
        }
        i += units - 1;
    }
    if (dropped) {
        input = kept;
        pos = keptBeforePos;
        QApplication::beep();
    }
    return Acceptable;
}

}  // namespace kr::platform
