// kuvero-muistio: the editor program.
#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/forms.hpp"
#include "platform/qt/qt_backend.hpp"
#include "platform/qt/qt_printer.hpp"
#include "startup/aloitus.hpp"
#include "text/ansi.hpp"

namespace {
bool displayAvailable() {
    for (const char* v : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        if (const char* s = std::getenv(v); s && *s) return true;
    return false;
}
}  // namespace

int main(int argc, char** argv) {
    if (!displayAvailable()) {
        std::fprintf(stderr,
                     "kuvero-muistio: no display is available (DISPLAY is not set).\n"
                     "Run the editor under a virtual display instead, for example:\n"
                     "  xvfb-run -a %s [file]\n",
                     argv[0]);
        return 2;
    }
    QApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);
    // The host's dialogs and context menus speak Finnish, as the rest of the program.
    QLocale::setDefault(QLocale(QLocale::Finnish, QLocale::Finland));
    QTranslator qtTexts;
    if (qtTexts.load(QLocale(), "qtbase", "_", QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        app.installTranslator(&qtTexts);
    kr::platform::QtBackend backend;
    kr::platform::Runtime::get().setBackend(&backend);
    // The installed printers are the print service's queues; the program starts on the default.
    kr::platform::SetPrinterSystem(std::make_shared<kr::platform::QtPrinterSystem>());
    kr::platform::FollowDefaultPrinter();

    // The whole command line is the path of the document to open.
    std::string commandLine;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) commandLine += ' ';
        commandLine += kr::text::utf8ToAnsi(argv[i]);
    }
    kr::Main(commandLine);
    if (kr::platform::Runtime::get().ended()) return 0;
    return app.exec();
}
