// The peer of bench/editor.sh: the same steps as kuvero_large_document_bench's editor and bare
// views (open, search, one "find next", one "replace", save) on a QScintilla editor holding the
// document's bytes as they are (code page 0). Compiled by bench/editor.sh itself, not by CMake:
//   editor_qsci_peer PATH
// prints "STEP|qscintilla|bytes|step|seconds|peak MiB|resident MiB before the open" lines.
#include <Qsci/qsciscintilla.h>
#include <fcntl.h>
#include <unistd.h>

#include <QApplication>
#include <QFile>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

namespace {

const char kNeedle[] = "NEULA-9f3c";
const char kHit[] = "kohde";
const char kHitUpper[] = "KOHDE";
const char kReplacement[] = "kohteet";
constexpr int kClicks = 1000;

long statusKiB(const char* field) {
    std::ifstream in("/proc/self/status");
    std::string key;
    long value = 0;
    while (in >> key) {
        if (key == field) {
            in >> value;
            return value;
        }
        in.ignore(1 << 12, '\n');
    }
    return -1;
}

double base = -1;
std::uintmax_t bytes = 0;

void step(const char* name, const std::function<void()>& run, int per = 1) {
    QApplication::processEvents();
    if (base < 0) base = static_cast<double>(statusKiB("VmRSS:")) / 1024.0;
    { std::ofstream("/proc/self/clear_refs") << "5"; }
    const auto t0 = std::chrono::steady_clock::now();
    run();
    QApplication::processEvents();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() / per;
    std::printf("STEP|qscintilla|%ju|%s|%.6f|%.1f|%.1f\n", bytes, name, seconds,
                static_cast<double>(statusKiB("VmHWM:")) / 1024.0, base);
    std::fflush(stdout);
}

// Whole to a temporary file, synced and renamed over the target, as the editor saves.
bool writeAll(const std::string& path, const char* data, std::size_t n) {
    const std::string tmp = path + ".tmp";
    const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) return false;
    std::size_t done = 0;
    while (done < n) {
        const ssize_t w = ::write(fd, data + done, n - done);
        if (w <= 0) break;
        done += static_cast<std::size_t>(w);
    }
    const bool ok = done == n && ::fsync(fd) == 0;
    ::close(fd);
    return ok && ::rename(tmp.c_str(), path.c_str()) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s PATH\n", argv[0]);
        return 2;
    }
    if (qgetenv("QT_QPA_PLATFORM").isEmpty()) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const std::string source = argv[1], path = source + ".qsci";
    std::filesystem::copy_file(source, path, std::filesystem::copy_options::overwrite_existing);
    bytes = std::filesystem::file_size(path);
    QsciScintilla sci;
    sci.resize(1200, 700);
    sci.show();
    sci.SendScintilla(QsciScintillaBase::SCI_SETCODEPAGE, 0UL);
    using B = QsciScintillaBase;
    step("start", [] {});
    step("open", [&] {
        QFile f(QString::fromStdString(path));
        if (!f.open(QIODevice::ReadOnly)) return;
        const QByteArray data = f.readAll();
        sci.SendScintilla(B::SCI_CLEARALL);
        sci.SendScintilla(B::SCI_APPENDTEXT, static_cast<unsigned long>(data.size()), data.constData());
        sci.SendScintilla(B::SCI_EMPTYUNDOBUFFER);
        sci.SendScintilla(B::SCI_GOTOPOS, 0UL);
    });
    const auto length = [&] { return sci.SendScintilla(B::SCI_GETLENGTH); };
    // The next occurrence after the selection, wrapping to the top; selected.
    const auto findNext = [&](const char* sought, int flags) {
        const long n = static_cast<long>(std::strlen(sought));
        sci.SendScintilla(B::SCI_SETSEARCHFLAGS, static_cast<unsigned long>(flags));
        sci.SendScintilla(B::SCI_SETTARGETRANGE, static_cast<unsigned long>(sci.SendScintilla(B::SCI_GETSELECTIONEND)), length());
        long at = sci.SendScintilla(B::SCI_SEARCHINTARGET, static_cast<unsigned long>(n), sought);
        if (at < 0) {
            sci.SendScintilla(B::SCI_SETTARGETRANGE, 0UL, length());
            at = sci.SendScintilla(B::SCI_SEARCHINTARGET, static_cast<unsigned long>(n), sought);
        }
        if (at >= 0) sci.SendScintilla(B::SCI_SETSEL, static_cast<unsigned long>(at), at + n);
        return at;
    };
    step("search", [&] {
        sci.SendScintilla(B::SCI_GOTOPOS, 0UL);
        if (findNext(kNeedle, 0) < 0) std::fprintf(stderr, "search failed\n");
    });
    const auto etsi = [&](const char* sought, int flags) {
        sci.SendScintilla(B::SCI_GOTOPOS, 0UL);
        for (int i = 0; i < kClicks; ++i) findNext(sought, flags);
    };
    step("etsi", [&] { etsi(kHitUpper, 0); }, kClicks);
    step("etsi-case", [&] { etsi(kHit, B::SCFIND_MATCHCASE); }, kClicks);
    step("korvaa", [&] {
        for (int i = 0; i < kClicks; ++i) {
            sci.SendScintilla(B::SCI_TARGETFROMSELECTION);
            sci.SendScintilla(B::SCI_REPLACETARGET, static_cast<unsigned long>(-1), kReplacement);
            sci.SendScintilla(B::SCI_SETSEL, static_cast<unsigned long>(sci.SendScintilla(B::SCI_GETTARGETEND)),
                              sci.SendScintilla(B::SCI_GETTARGETEND));
            findNext(kHit, B::SCFIND_MATCHCASE);
        }
    }, kClicks);
    step("save", [&] {
        const auto* text = reinterpret_cast<const char*>(sci.SendScintilla(B::SCI_GETCHARACTERPOINTER));
        if (!writeAll(path, text, static_cast<std::size_t>(length()))) std::fprintf(stderr, "save failed\n");
    });
    std::filesystem::remove(path);
    return 0;
}
