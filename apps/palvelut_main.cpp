// kuvero-palvelut: the family's services window.
#include <QApplication>
#include <QDate>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "platform/files.hpp"
#include "platform/forms.hpp"
#include "platform/qt/qt_backend.hpp"
#include "platform/qt/qt_printer.hpp"
#include "platform/services.hpp"
#include "startup/palvelut.hpp"
#include "text/ansi.hpp"
#include "text/vb.hpp"

namespace {

const char* const kUsage =
    "Usage: kuvero-palvelut [--code XX] [--company NAME] [--company-folder DIR]\n"
    "  --code XX            the family program whose services are shown (two letters; MU by default)\n"
    "  --company NAME       the current company's name\n"
    "  --company-folder DIR the current company's working folder (must exist)\n";

bool displayAvailable() {
    for (const char* v : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        if (const char* s = std::getenv(v); s && *s) return true;
    return false;
}

int usage(const char* problem) {
    std::fprintf(stderr, "kuvero-palvelut: %s\n%s", problem, kUsage);
    return 2;
}

// The host's own ways of writing dates and numbers, for the routines that report them.
void useHostLocale() {
    const QLocale host = QLocale::system();
    kr::platform::SetShortDateWriter([host](int y, int m, int d) {
        return kr::text::utf8ToAnsi(host.toString(QDate(y, m, d), QLocale::ShortFormat).toStdString());
    });
    const std::string decimal = kr::text::utf8ToAnsi(host.decimalPoint().toStdString());
    const std::string group = kr::text::utf8ToAnsi(host.groupSeparator().toStdString());
    if (decimal.size() == 1) kr::vb::locale().decimal = decimal[0];
    if (group.size() == 1) kr::vb::locale().thousands = group[0];
}

}  // namespace

int main(int argc, char** argv) {
    kr::PalvelujenAloitus aloitus;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--help" || a == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (a != "--code" && a != "--company" && a != "--company-folder") return usage(("unknown argument: " + a).c_str());
        if (i + 1 >= argc) return usage((a + " needs a value").c_str());
        const std::string v = argv[++i];
        if (a == "--code") {
            if (v.size() != 2 || !std::isalpha(static_cast<unsigned char>(v[0])) ||
                !std::isalpha(static_cast<unsigned char>(v[1])))
                return usage("the program code is two letters, such as MU or QK");
            aloitus.koodi = {static_cast<char>(std::toupper(static_cast<unsigned char>(v[0]))),
                             static_cast<char>(std::toupper(static_cast<unsigned char>(v[1])))};
        } else if (a == "--company") {
            aloitus.yritys = kr::text::utf8ToAnsi(v);
        } else {
            // A host folder is kept absolute: the data folder's redirection may change the
            // current folder. A Windows-form path ("D:\\Yritys") stays as given.
            std::string host = v;
            const bool drive = v.size() >= 2 && v[1] == ':';
            if (!drive && v.find('\\') == std::string::npos) {
                std::error_code ec;
                const std::filesystem::path absolute = std::filesystem::absolute(v, ec);
                if (!ec) host = absolute.lexically_normal().string();
            }
            std::string folder = kr::text::utf8ToAnsi(host);
            while (folder.size() > 1 && (folder.back() == '/' || folder.back() == '\\')) folder.pop_back();
            if (!kr::platform::files::IsDirectory(folder)) return usage(("no such folder: " + v).c_str());
            aloitus.yrityksenHakemisto = folder;
        }
    }
    if (!displayAvailable()) {
        std::fprintf(stderr,
                     "kuvero-palvelut: no display is available (DISPLAY is not set).\n"
                     "Run it under a virtual display instead, for example:\n"
                     "  xvfb-run -a %s\n",
                     argv[0]);
        return 2;
    }
    QApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);
    useHostLocale();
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

    kr::MainPalvelut(aloitus);
    if (kr::platform::Runtime::get().ended()) return 0;
    return app.exec();
}
