#pragma once
// What every windowed program of the system sets up before its own start-up: the application,
// the host's dialogs in Finnish, the Qt backend of the forms runtime and the installed printers.
#include <QApplication>
#include <QTranslator>

#include "platform/qt/qt_backend.hpp"

namespace kr::platform {

// Whether a display (X11, Wayland, or a platform chosen by QT_QPA_PLATFORM) is there at all.
bool DisplayAvailable();

// The host's own ways of writing dates and numbers, for the routines that report them.
void UseHostLocale();

class QtProgram {
public:
    QtProgram(int& argc, char** argv);
    // Runs the windows until the program ends; at once when the start-up already ended it.
    int run();

private:
    QApplication app_;
    QTranslator qtTexts_;
    QtBackend backend_;
};

}  // namespace kr::platform
