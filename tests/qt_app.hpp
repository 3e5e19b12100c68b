#pragma once
// The one QApplication of a test run, offscreen; made by the first test that needs windows.
// Its screen is 1920×1080 device pixels, or what KUVERO_TEST_SCREEN says (WIDTHxHEIGHT): the
// offscreen platform takes its screens from a configuration file named on its command line.
// The scale is QT_SCALE_FACTOR's, read as Qt starts.
#include <QApplication>
#include <QByteArray>
#include <QGuiApplication>
#include <QScreen>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace kr::test {

// What went wrong in giving the run its screen; the tests that depend on it report it.
inline std::string& testScreenProblem() {
    static std::string problem;
    return problem;
}

inline void startQt() {
    if (QApplication::instance()) return;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    const char* given = std::getenv("KUVERO_TEST_SCREEN");
    const std::string size = given && *given ? given : "1920x1080";
    int width = 0, height = 0;
    char rest = 0;
    if (std::sscanf(size.c_str(), "%dx%d%c", &width, &height, &rest) != 2 || width <= 0 || height <= 0) {
        testScreenProblem() = "KUVERO_TEST_SCREEN is no WIDTHxHEIGHT: " + size;
        width = 1920, height = 1080;
    }
    namespace fs = std::filesystem;
    const fs::path config = fs::temp_directory_path() / ("kuvero-screen-" + std::to_string(::getpid()) + ".json");
    {
        std::ofstream json(config);
        json << R"({"screens": [{"name": "testi", "x": 0, "y": 0, "width": )" << width << R"(, "height": )" << height
             << R"(, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1.0}]})";
        if (!json.flush()) testScreenProblem() = "the screen's configuration could not be written to " + config.string();
    }
    static std::string platformArg = "offscreen:configfile=" + config.string();
    static int argc = 3;
    static char name[] = "kuvero_qt_tests", option[] = "-platform";
    static char* argv[] = {name, option, platformArg.data(), nullptr};
    new QApplication(argc, argv);  // lives for the whole run
    std::error_code ec;
    fs::remove(config, ec);
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QSize device = screen->geometry().size() * screen->devicePixelRatio();
    if (std::abs(device.width() - width) > 1 || std::abs(device.height() - height) > 1)
        testScreenProblem() = "the offscreen platform did not take the screen " + size;
}

}  // namespace kr::test
