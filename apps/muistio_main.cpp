// kuvero-muistio: the editor program.
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/qt/qt_program.hpp"
#include "startup/aloitus.hpp"
#include "text/ansi.hpp"

namespace {
const char* const kUsage =
    "Usage: kuvero-muistio [--] [FILE]\n"
    "Edit the plain-text file FILE (a new document under that name when it does not exist yet).\n"
    "The whole command line, its words joined by spaces, is the file's path.\n"
    "  -h, --help  show this help and exit\n"
    "  --          what follows is the file's path, even when it begins with a hyphen\n";
}  // namespace

int main(int argc, char** argv) {
    // Options stand alone: a path of several words is still one path.
    int first = 1;
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (argc >= 2 && std::strcmp(argv[1], "--") == 0) {
        first = 2;
    } else if (argc >= 2 && argv[1][0] == '-' && argv[1][1] != '\0') {
        std::fprintf(stderr, "kuvero-muistio: unknown option: %s\n%s", argv[1], kUsage);
        return 2;
    }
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
    for (int i = first; i < argc; ++i) {
        if (i > first) commandLine += ' ';
        commandLine += kr::text::utf8ToAnsi(argv[i]);
    }
    kr::Main(commandLine);
    return program.run();
}
