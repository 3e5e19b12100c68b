#include "platform/qt/qt_program.hpp"

#include <QDate>
#include <QLibraryInfo>
#include <QLocale>

#include <cstdlib>
#include <memory>
#include <string>

#include "platform/forms.hpp"
#include "platform/printer_list.hpp"
#include "platform/qt/qt_printer.hpp"
#include "platform/services.hpp"
#include "text/ansi.hpp"
#include "text/vb.hpp"

namespace kr::platform {

bool DisplayAvailable() {
    for (const char* v : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        if (const char* s = std::getenv(v); s && *s) return true;
    return false;
}

void UseHostLocale() {
    const QLocale host = QLocale::system();
    SetShortDateWriter([host](int y, int m, int d) {
        return text::utf8ToAnsi(host.toString(QDate(y, m, d), QLocale::ShortFormat).toStdString());
    });
    const std::string decimal = text::utf8ToAnsi(host.decimalPoint().toStdString());
    const std::string group = text::utf8ToAnsi(host.groupSeparator().toStdString());
    if (decimal.size() == 1) vb::locale().decimal = decimal[0];
    if (group.size() == 1) vb::locale().thousands = group[0];
}

QtProgram::QtProgram(int& argc, char** argv) : app_(argc, argv) {
    app_.setQuitOnLastWindowClosed(false);
    // The host's dialogs and context menus speak Finnish, as the rest of the program.
    QLocale::setDefault(QLocale(QLocale::Finnish, QLocale::Finland));
    if (qtTexts_.load(QLocale(), "qtbase", "_", QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        app_.installTranslator(&qtTexts_);
    Runtime::get().setBackend(&backend_);
    // The installed printers are the print service's queues; the program starts on the default.
    SetPrinterSystem(std::make_shared<QtPrinterSystem>());
    FollowDefaultPrinter();
}

int QtProgram::run() {
    if (Runtime::get().ended()) return 0;
    return app_.exec();
}

}  // namespace kr::platform
