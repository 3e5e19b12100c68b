#pragma once
// The one QApplication of a test run, offscreen; made by the first test that needs windows.
#include <QApplication>
#include <QByteArray>

namespace kr::test {
inline void startQt() {
    if (QApplication::instance()) return;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "kuvero_qt_tests";
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv);  // lives for the whole run
}
}  // namespace kr::test
