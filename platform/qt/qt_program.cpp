#include "platform/qt/qt_program.hpp"

#include <QDate>
#include <QLibraryInfo>
#include <QLocale>
#include <QDialog>
#include <QSocketNotifier>
#include <QThread>
#include <QWidget>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "platform/forms.hpp"
#include "platform/printer_list.hpp"
#include "platform/qt/qt_printer.hpp"
#include "platform/services.hpp"
#include "text/ansi.hpp"
#include "text/vb.hpp"

namespace kr::platform {

namespace {

// A signal handler may do next to nothing: it writes the signal's number into a pipe that the
// event loop watches, and the program closes from there, between two events.
int signalPipe[2] = {-1, -1};

void onCloseSignal(int number) {
    const int saved = errno;
    const char c = static_cast<char>(number);
    [[maybe_unused]] const ssize_t n = ::write(signalPipe[1], &c, 1);
    errno = saved;
}

constexpr int kCloseSignals[] = {SIGTERM, SIGHUP};

}  // namespace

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

CloseOnSignals::CloseOnSignals() {
    closeLater_.setInterval(100);
    QObject::connect(&closeLater_, &QTimer::timeout, [this] { closeAsAsked(); });
    if (signalPipe[0] < 0 && ::pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        std::fprintf(stderr, "%s: SIGTERM and SIGHUP will end the program without closing its windows: %s\n",
                     QCoreApplication::applicationName().toLocal8Bit().constData(), std::strerror(errno));
        return;
    }
    notifier_ = std::make_unique<QSocketNotifier>(signalPipe[0], QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] { signalArrived(); });
    struct sigaction sa = {};
    sa.sa_handler = onCloseSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    for (int number : kCloseSignals) ::sigaction(number, &sa, nullptr);
}

CloseOnSignals::~CloseOnSignals() {
    // Nobody reads the pipe any more: a signal from now on ends the process at once.
    if (!notifier_) return;
    struct sigaction sa = {};
    sa.sa_handler = SIG_DFL;
    sigemptyset(&sa.sa_mask);
    for (int number : kCloseSignals) ::sigaction(number, &sa, nullptr);
}

int QtProgram::run() {
    if (Runtime::get().ended()) return 0;
    return app_.exec();
}

void CloseOnSignals::signalArrived() {
    char drained[64];
    while (::read(signalPipe[0], drained, sizeof drained) > 0) {
    }
    if (asked_) return;  // a close is on its way already
    asked_ = true;
    closeAsAsked();
}

void CloseOnSignals::closeAsAsked() {
    Runtime& rt = Runtime::get();
    auto giveUp = [this] {
        asked_ = false;
        closeLater_.stop();
    };
    if (!asked_ || rt.ended()) return giveUp();
    // An open popup menu goes, as it would for a click elsewhere.
    while (QWidget* popup = QApplication::activePopupWidget())
        if (!popup->close()) break;
    // A window shown modally closes first, as its user would have to close it before reaching
    // the others; its caller then goes on. A question, an input box or a file dialog open when
    // the signal came is answered as its Esc key answers it (the box's cancel or safe answer):
    // nobody may be there to answer it, and the program must not wait for ever. A question that
    // the close itself asks (unsaved changes) waits for its user; another signal answers it so.
    if (QWidget* modal = QApplication::activeModalWidget()) {
        Form* f = rt.modalForm();
        if (f && windowOf(*f) == modal) {
            if (!f->unload()) return giveUp();
        } else if (auto* dialog = qobject_cast<QDialog*>(modal)) {
            dialog->reject();
        }
        closeLater_.start();
        return;
    }
    // The code that showed a modal window runs on once its loop has returned to the main one.
    if (QThread::currentThread()->loopLevel() > 1) {
        closeLater_.start();
        return;
    }
    giveUp();
    for (std::size_t i = rt.count(); i-- > 0;) {
        if (rt.ended()) return;
        if (i >= rt.count()) continue;
        const std::shared_ptr<Form> f = rt.forms()[i];
        // A window that keeps itself open (its user kept unsaved changes) keeps the program.
        if (!f->unload()) return;
    }
    if (!rt.ended()) rt.end();
}

}  // namespace kr::platform
