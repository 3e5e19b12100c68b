// kuvero-muistio: the editor program.
#include <cstdio>
#include <string>

#include "platform/qt/qt_program.hpp"
#include "startup/aloitus.hpp"
#include "text/ansi.hpp"

int main(int argc, char** argv) {
    if (!kr::platform::DisplayAvailable()) {
        std::fprintf(stderr,
                     "kuvero-muistio: no display is available (DISPLAY is not set).\n"
                     "Run the editor under a virtual display instead, for example:\n"
                     "  xvfb-run -a %s [file]\n",
                     argv[0]);
        return 2;
    }
    kr::platform::QtProgram program(argc, argv);

    // The whole command line is the path of the document to open.
    std::string commandLine;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) commandLine += ' ';
        commandLine += kr::text::utf8ToAnsi(argv[i]);
    }
    kr::Main(commandLine);
    return program.run();
}
