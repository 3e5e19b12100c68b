// Large documents in the editor window and in the bare Qt text widget, side by side: the time
// and the peak resident memory of each step (open, resize, search, save) of one document.
//
//   kuvero_large_document_bench make MIB PATH          writes a document of MIB mebibytes
//   kuvero_large_document_bench editor PATH [CLICKS]   the editor window's steps
//   kuvero_large_document_bench bare PATH              the same steps on a bare QPlainTextEdit
//
// One process measures one document: the peak of each step is the process's high-water mark,
// set back to the resident size before the step (Linux /proc/self/clear_refs). Each step
// prints one line: view, document size, step, seconds, peak MiB, peak / document size,
// resident MiB after the step; and the same as a machine line "STEP|view|bytes|step|seconds|
// peak MiB|resident MiB before the open" for bench/editor.sh. bench/large_documents.sh runs the
// table for people.
//
// The document holds the word "kohde" about every 1000 bytes, so that one "Etsi seuraava" or
// one "Korvaa" finds its next hit as near in a small document as in a large one: the steps
// "etsi", "etsi-case" and "korvaa" give the seconds of one click (the mean of kClicks), and
// "korvaa-all" the seconds of CLICKS successive "Korvaa" clicks in all.
#include <QApplication>
#include <QFile>
#include <QPlainTextEdit>
#include <QTextDocument>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>

#include "editor/muistio_form.hpp"
#include "platform/files.hpp"
#include "platform/qt/qt_backend.hpp"
#include "platform/services.hpp"
#include "services/globals.hpp"

namespace {

namespace fs = std::filesystem;

const char kNeedle[] = "NEULA-9f3c";
// The word found and replaced click by click, and what replaces it (longer: every click
// moves the rest of the text).
const char kHit[] = "kohde";
const char kHitUpper[] = "KOHDE";
const char kReplacement[] = "kohteet";
constexpr int kClicks = 1000;

// Finnish-looking words in lines of about 80 bytes with CR LF ends; the needle once, near the end.
void makeDocument(std::size_t mib, const std::string& path) {
    const char* words[] = {"tilikausi", "kirjanpito", "ja", "p\xE4iv\xE4", "\xF6ljy", "tosite", "123,45", "\xE5", "tase"};
    std::mt19937 rng(7);
    const std::size_t bytes = mib << 20;
    std::string out;
    out.reserve(bytes + 64);
    std::size_t line = 0;
    std::size_t nextHit = 500;
    while (out.size() < bytes) {
        if (out.size() >= nextHit) {
            out += kHit;
            nextHit += 1000;
        } else {
            out += words[rng() % std::size(words)];
        }
        if (out.size() - line > 76) {
            out += "\r\n";
            line = out.size();
        } else {
            out += ' ';
        }
    }
    out.resize(bytes);
    out.replace(bytes - bytes / 50, sizeof kNeedle - 1, kNeedle);
    kr::platform::files::WriteAll(path, out);
}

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

void resetPeak() {
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
}

struct Measure {
    const char* view;
    double fileMiB;
    std::uintmax_t bytes;
    mutable double base = -1;  // resident MiB before the document came
    // Runs a step; `per` divides the time (the mean of that many clicks).
    void step(const char* name, const std::function<void()>& run, int per = 1) const {
        QApplication::processEvents();
        if (base < 0) base = static_cast<double>(statusKiB("VmRSS:")) / 1024.0;
        resetPeak();
        const auto t0 = std::chrono::steady_clock::now();
        run();
        QApplication::processEvents();
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() / per;
        const double peak = static_cast<double>(statusKiB("VmHWM:")) / 1024.0;
        const double rss = static_cast<double>(statusKiB("VmRSS:")) / 1024.0;
        std::printf("%-7s %6.0f %-10s %10.6f %9.1f %7.2f %9.1f\n", view, fileMiB, name, seconds, peak, peak / fileMiB, rss);
        std::printf("STEP|%s|%ju|%s|%.6f|%.1f|%.1f\n", view, bytes, name, seconds, peak, base);
        std::fflush(stdout);
    }
};

// A private copy, so that saving leaves the measured document as it was.
std::string workingCopy(const std::string& path) {
    const std::string copy = path + ".working";
    fs::copy_file(path, copy, fs::copy_options::overwrite_existing);
    return copy;
}

int runEditor(const std::string& source, long allClicks) {
    kr::platform::QtBackend backend;
    kr::platform::Runtime::get().setBackend(&backend);
    kr::platform::SetAppLocation(fs::temp_directory_path().string(), "kuvero-muistio");
    kr::g().gQWProjekti = "QK";  // a window of another program: closing it ends nothing
    const std::string path = workingCopy(source);
    const Measure m{"editor", static_cast<double>(fs::file_size(path)) / (1 << 20), fs::file_size(path)};
    auto w = kr::uusiMuistio();
    w->show();
    w->move(0, 0, 1200 * 15, 800 * 15);
    m.step("start", [] {});
    m.step("open", [&] { w->levylta(path); });
    m.step("resize", [&] { w->move(0, 0, 1600 * 15, 1000 * 15); });
    m.step("resize", [&] { w->move(0, 0, 1000 * 15, 700 * 15); });
    w->ctl("txtEtsi").setText(kNeedle);
    m.step("search", [&] {
        w->teksti().setSelection(0, 0);
        w->cmdEtsi_Click(0);
    });
    if (w->teksti().selLength() != static_cast<std::int64_t>(sizeof kNeedle - 1)) std::fprintf(stderr, "search failed\n");
    // Click by click from the top: the next hit lies about 1000 bytes on.
    auto etsi = [&](const char* sought, int exact) {
        w->ctl("txtEtsi").setText(sought);
        w->ctl("chkSamaKirjasinkoko").setValue(exact);
        w->teksti().setSelection(0, 0);
        for (int i = 0; i < kClicks; ++i) w->cmdEtsi_Click(0);
    };
    m.step("etsi", [&] { etsi(kHitUpper, 0); }, kClicks);
    m.step("etsi-case", [&] { etsi(kHit, 1); }, kClicks);
    if (w->teksti().selText() != kHit) std::fprintf(stderr, "etsi failed\n");
    w->ctl("txtKorvaa").setText(kReplacement);
    // A click with nothing selected would ask for a selection: the run stops before that.
    long clicked = 0;
    auto korvaa = [&](long n) {
        for (long i = 0; i < n && w->teksti().selLength() > 0; ++i, ++clicked) w->cmdKorvaa_Click();
    };
    m.step("korvaa", [&] { korvaa(kClicks); }, kClicks);
    if (allClicks > 0) m.step("korvaa-all", [&] { korvaa(allClicks); });
    if (clicked != kClicks + std::max(allClicks, 0L)) std::fprintf(stderr, "korvaa stopped after %ld clicks\n", clicked);
    m.step("save", [&] { w->mnuTallenna_Click(); });
    const auto expected = fs::file_size(source) + 2 + static_cast<std::uintmax_t>(clicked) * (sizeof kReplacement - sizeof kHit);
    if (fs::file_size(path) != expected) std::fprintf(stderr, "save failed\n");
    // The window goes without its close question: the text is saved.
    kr::platform::Runtime::get().reset();
    fs::remove(path);
    return 0;
}

int runBare(const std::string& source) {
    const std::string path = workingCopy(source);
    const Measure m{"bare", static_cast<double>(fs::file_size(path)) / (1 << 20), fs::file_size(path)};
    QPlainTextEdit edit;
    edit.setLineWrapMode(QPlainTextEdit::NoWrap);
    edit.resize(1200, 700);
    edit.show();
    m.step("start", [] {});
    m.step("open", [&] {
        QFile f(QString::fromStdString(path));
        if (!f.open(QIODevice::ReadOnly)) return;
        edit.setPlainText(QString::fromLatin1(f.readAll()));
    });
    m.step("resize", [&] { edit.resize(1600, 950); });
    m.step("resize", [&] { edit.resize(1000, 650); });
    m.step("search", [&] {
        QTextCursor c = edit.document()->find(QString::fromLatin1(kNeedle));
        if (c.isNull()) std::fprintf(stderr, "search failed\n");
        edit.setTextCursor(c);
    });
    auto etsi = [&](const char* sought, QTextDocument::FindFlags flags) {
        edit.moveCursor(QTextCursor::Start);
        for (int i = 0; i < kClicks; ++i) {
            QTextCursor c = edit.document()->find(QString::fromLatin1(sought), edit.textCursor(), flags);
            if (c.isNull()) c = edit.document()->find(QString::fromLatin1(sought), 0, flags);
            edit.setTextCursor(c);
        }
    };
    m.step("etsi", [&] { etsi(kHitUpper, {}); }, kClicks);
    m.step("etsi-case", [&] { etsi(kHit, QTextDocument::FindCaseSensitively); }, kClicks);
    m.step("korvaa", [&] {
        for (int i = 0; i < kClicks; ++i) {
            QTextCursor c = edit.textCursor();
            c.insertText(QString::fromLatin1(kReplacement));
            c = edit.document()->find(QString::fromLatin1(kHit), c, QTextDocument::FindCaseSensitively);
            edit.setTextCursor(c);
        }
    }, kClicks);
    m.step("save", [&] {
        QByteArray bytes = edit.toPlainText().toLatin1();
        bytes.replace("\n", "\r\n");
        bytes.append("\r\n");
        kr::platform::files::WriteAll(path, std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
    });
    fs::remove(path);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::string(argv[1]) == "make") {
        makeDocument(std::strtoul(argv[2], nullptr, 10), argv[3]);
        return 0;
    }
    if (argc < 3 || argc > 4 || (std::string(argv[1]) != "editor" && std::string(argv[1]) != "bare")) {
        std::fprintf(stderr, "usage: %s make MIB PATH | editor PATH [CLICKS] | bare PATH\n", argv[0]);
        return 2;
    }
    if (qgetenv("QT_QPA_PLATFORM").isEmpty()) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    return std::string(argv[1]) == "editor" ? runEditor(argv[2], argc == 4 ? std::strtol(argv[3], nullptr, 10) : 0)
                                            : runBare(argv[2]);
}
