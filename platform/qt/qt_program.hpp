#pragma once
// What every windowed program of the system sets up before its own start-up: the application,
// the host's dialogs in Finnish, the Qt backend of the forms runtime and the installed printers.
#include <QApplication>
#include <QTimer>
#include <QTranslator>

#include <memory>

#include "platform/qt/qt_backend.hpp"

class QSocketNotifier;

namespace kr::platform {

// Whether a display (X11, Wayland, or a platform chosen by QT_QPA_PLATFORM) is there at all.
bool DisplayAvailable();

// The host's own ways of writing dates and numbers, for the routines that report them.
void UseHostLocale();

// While alive, SIGTERM and SIGHUP (logout, shutdown, kill) close the program as its user would:
// a window shown modally closes first and its caller goes on; a question, input box or file
// dialog already open when the signal comes is answered as its Esc key answers it, since nobody
// may be there to answer; then the loaded windows unload newest first through their own close
// queries, so whatever the program does when its user closes it (an end stamp, a question about
// unsaved changes) happens here too. A question the close itself asks waits for its user (another
// signal answers it with Esc). A window that keeps itself open keeps the program running; once
// every window is gone the program ends. Needs the application object and an event loop.
class CloseOnSignals {
public:
    CloseOnSignals();
    ~CloseOnSignals();
    CloseOnSignals(const CloseOnSignals&) = delete;
    CloseOnSignals& operator=(const CloseOnSignals&) = delete;

private:
    void signalArrived();
    void closeAsAsked();

    std::unique_ptr<QSocketNotifier> notifier_;
    QTimer closeLater_;
    bool asked_ = false;
};

class QtProgram {
public:
    QtProgram(int& argc, char** argv);
    // Runs the windows until the program ends; at once when the start-up already ended it.
    int run();

private:
    QApplication app_;
    QTranslator qtTexts_;
    QtBackend backend_;
    CloseOnSignals closeOnSignals_;
};

}  // namespace kr::platform
