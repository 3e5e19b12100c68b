// kuvero-palvelut: the family's services window.

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/files.hpp"
#include "platform/forms.hpp"
#include "platform/qt/qt_program.hpp"
#include "platform/services.hpp"
#include "services/time_stamp.hpp"
#include "startup/palvelut.hpp"
#include "text/ansi.hpp"
#include "text/vb.hpp"

namespace {

const char* const kUsage =
    "Usage: kuvero-palvelut [--code XX] [--company NAME] [--company-folder DIR]\n"
    "  --code XX            the family program whose services are shown (two letters; MU by default)\n"
    "  --company NAME       the current company's name\n"
    "  --company-folder DIR the current company's working folder (must exist)\n";

int usage(const char* problem) {
    std::fprintf(stderr, "kuvero-palvelut: %s\n%s", problem, kUsage);
    return 2;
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
            // Relative to where the user stood, in host or Windows form ("Yritys\\Data"): made
            // absolute before start-up makes the data folder current. A drive path stays as given.
            std::string folder;
            try {
                folder = kr::platform::files::AbsolutePath(kr::text::utf8ToAnsi(v));
            } catch (const std::exception&) {
                return usage(("the current folder is gone, so there is no folder " + v).c_str());
            }
            while (folder.size() > 1 && (folder.back() == '/' || folder.back() == '\\')) folder.pop_back();
            if (!kr::platform::files::IsDirectory(folder)) return usage(("no such folder: " + v).c_str());
            aloitus.yrityksenHakemisto = folder;
        }
    }
    if (!kr::platform::DisplayAvailable()) {
        std::fprintf(stderr,
                     "kuvero-palvelut: no display is available (DISPLAY is not set).\n"
                     "Run it under a virtual display instead, for example:\n"
                     "  xvfb-run -a %s\n",
                     argv[0]);
        return 2;
    }
    kr::platform::QtProgram program(argc, argv);
    kr::platform::UseHostLocale();

    kr::MainPalvelut(aloitus);
    const int status = program.run();
    // The visit's end stamp may still be on its way to the company's database.
    kr::se_AikaleimaSulje();
    return status;
}
