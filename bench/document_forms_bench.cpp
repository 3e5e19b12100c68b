// A document's own form and the recovery journal in the editor window (Qt backend, offscreen):
//
//   kuvero_document_forms_bench make MIB UTF8PATH ANSIPATH
//       the same Finnish text twice, MIB mebibytes each: UTF-8 with LF ends, and Windows-1252
//       with CR LF ends
//   kuvero_document_forms_bench typing DOC KEYS
//       KEYS characters typed into DOC as key events to the text view, the window's own key
//       handlers and status line included, with the journal on and with it off (best of 3,
//       the two interleaved); then what the journal writes per keystroke
//   kuvero_document_forms_bench files UTF8PATH ANSIPATH
//       open and save of each document in the window (best of 3, interleaved)
//   kuvero_document_forms_bench kill ROUNDS [SEED]
//       ROUNDS times: a child process types into a small document at a steady pace and is
//       killed at a random moment; its journal is found and replayed here, and the time
//       between the last character recovered and the kill is what was lost
//
// Each result is a line "STEP|name|value" (seconds, or bytes) for bench/forms.sh; what went
// wrong goes to stderr and makes the status non-zero. The journals go to $XDG_STATE_HOME
// (a temporary folder of the program's own when it is not set).
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QKeyEvent>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "editor/document.hpp"
#include "editor/journal.hpp"
#include "editor/muistio_form.hpp"
#include "platform/files.hpp"
#include "platform/qt/qt_backend.hpp"
#include "platform/qt/text_view.hpp"
#include "platform/services.hpp"
#include "services/errors.hpp"
#include "services/globals.hpp"
#include "text/ansi.hpp"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

int failures = 0;
void fail(const std::string& what) {
    std::fprintf(stderr, "document_forms_bench: %s\n", what.c_str());
    ++failures;
}

void result(const char* name, double value) {
    std::printf("STEP|%s|%.9g\n", name, value);
    std::fflush(stdout);
}

double secondsSince(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

// ---- Documents ----

// Finnish words, the euro sign among them; written as UTF-8 and converted for the ANSI file.
const char* const kWords[] = {"tilikausi", "kirjanpito", "ja", "päivä", "öljy", "tosite", "123,45 €", "määrä",
                              "yhteensä", "sekä", "Hämeenlinna", "€", "lasku", "erääntyy", "työ", "ÄÖ"};

// The words in lines of about 70 characters, the same text whichever the form, exactly
// `bytes` long (the last line padded with ASCII, so no character is cut in two).
std::string finnishText(std::size_t bytes, bool utf8) {
    std::vector<std::string> words;
    for (const char* w : kWords) words.push_back(utf8 ? std::string(w) : kr::text::utf8ToAnsi(w));
    const std::string eol = utf8 ? "\n" : "\r\n";
    std::mt19937 rng(7);
    std::string out;
    out.reserve(bytes);
    std::size_t lineStart = 0;
    while (out.size() + 200 < bytes) {
        out += words[rng() % words.size()];
        if (out.size() - lineStart > 66) {
            out += eol;
            lineStart = out.size();
        } else {
            out += ' ';
        }
    }
    out.append(bytes - out.size() - eol.size(), 'x');
    out += eol;
    return out;
}

// A private copy, so that saving leaves the measured document as it was.
std::string workingCopy(const std::string& path) {
    const std::string copy = path + ".working";
    fs::copy_file(path, copy, fs::copy_options::overwrite_existing);
    return copy;
}

// ---- The window ----

// An editor window on the Qt backend, its text box focused as the user's typing finds it.
struct Window {
    kr::platform::QtBackend backend;
    std::shared_ptr<kr::FrmKuveroMuistio> w;
    kr::platform::TextView* view = nullptr;

    Window() {
        kr::platform::Runtime::get().setBackend(&backend);
        kr::platform::SetAppLocation(fs::temp_directory_path().string(), "kuvero-muistio");
        kr::g().gQWProjekti = "QK";  // a window of another program: closing it ends nothing
        // A trapped error is a failure of the run, said here rather than in a dialog no one
        // answers.
        kr::asetaPulmanVastaanottaja([](const kr::PulmaRaportti& r) {
            fail(r.module + "." + r.routine + ": error " + std::to_string(r.number) + ": " +
                 kr::text::ansiToUtf8(r.description));
        });
        w = kr::uusiMuistio();
        w->show();
        w->move(0, 0, 1200 * 15, 800 * 15);
        view = dynamic_cast<kr::platform::TextView*>(kr::platform::widgetOf(w->teksti()));
    }
    ~Window() {
        // The window goes without its close question.
        kr::platform::Runtime::get().reset();
        QApplication::processEvents();
    }
    // The form's key handlers see only keys that reach the focused control.
    bool focus() {
        if (!view) return false;
        QWidget* win = kr::platform::windowOf(*w);
        if (win) win->activateWindow();
        w->teksti().setFocus();
        QApplication::processEvents();
        return QApplication::focusWidget() == view;
    }
    // One keystroke, down and up, and what the event loop then does (the status line, the
    // repaint).
    void type(char c) {
        const QString t = QString::fromLatin1(&c, 1);
        const int key = c == ' ' ? Qt::Key_Space : Qt::Key_A + (c - 'a');
        QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier, t);
        QCoreApplication::sendEvent(view, &down);
        QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier, t);
        QCoreApplication::sendEvent(view, &up);
        QApplication::processEvents();
    }
};

// Lower-case letters and spaces: each a key of its own.
const char kTyped[] = "kirjoitettu teksti jatkuu ";
char typedChar(long i) { return kTyped[i % (sizeof kTyped - 1)]; }

// ---- typing ----

int runTyping(const std::string& doc, long keys) {
    Window win;
    win.w->levylta(doc);
    if (failures) return 1;
    if (win.w->mMuoto.merkisto != kr::editor::Merkisto::Ansi || win.w->mMuoto.rivinvaihto != "\r\n")
        fail("the typing document did not open as ANSI with CR LF");
    // The caret in the middle of the document: edits there are no cheaper than anywhere.
    win.w->teksti().setSelection(win.w->teksti().textLength() / 2, 0);
    if (!win.focus()) {
        fail("the text view did not take the focus");
        return 1;
    }
    if (!win.w->mJournaali) {
        fail("the window has no recovery journal");
        return 1;
    }
    // Types `keys` characters; the seconds of one keystroke.
    auto typeRun = [&]() {
        const std::int64_t before = win.w->teksti().textLength();
        const auto t0 = Clock::now();
        for (long i = 0; i < keys; ++i) win.type(typedChar(i));
        const double s = secondsSince(t0) / static_cast<double>(keys);
        if (win.w->teksti().textLength() != before + keys) fail("typed characters did not all reach the text");
        return s;
    };
    // The journal off is the window's own state without one (as when the state folder is out
    // of reach): the edit listener finds no journal. The same journal comes back for the next
    // run, started afresh at the text as it is then.
    double on = 1e9, off = 1e9, burstBytes = 0;
    std::unique_ptr<kr::editor::Palautusjournaali> held;
    for (int run = 0; run < 3; ++run) {
        win.w->aloitaJournaali();
        on = std::min(on, typeRun());
        if (!win.w->mJournaali->tahdista()) fail("the journal failed while typing");
        burstBytes = static_cast<double>(fs::file_size(win.w->mJournaali->tiedosto())) / static_cast<double>(keys);
        held = std::move(win.w->mJournaali);
        off = std::min(off, typeRun());
        win.w->mJournaali = std::move(held);
    }
    result("typing-on", on);
    result("typing-off", off);
    result("journal-bytes-burst", burstBytes);
    // The slowest typist: every keystroke written and synced on its own, one record each.
    constexpr int kSlow = 200;
    win.w->aloitaJournaali();
    for (int i = 0; i < kSlow; ++i) {
        win.type(typedChar(i));
        if (!win.w->mJournaali->tahdista()) fail("the journal failed while typing");
    }
    result("journal-bytes-slow", static_cast<double>(fs::file_size(win.w->mJournaali->tiedosto())) / kSlow);
    return failures ? 1 : 0;
}

// ---- files ----

int runFiles(const std::string& utf8Source, const std::string& ansiSource) {
    struct Document {
        const char* name;
        std::string source, path;
        kr::editor::Merkisto merkisto;
        const char* eol;
        double open = 1e9, save = 1e9;
    };
    Document docs[] = {{"utf8", utf8Source, workingCopy(utf8Source), kr::editor::Merkisto::Utf8, "\n"},
                       {"ansi", ansiSource, workingCopy(ansiSource), kr::editor::Merkisto::Ansi, "\r\n"}};
    Window win;
    auto timed = [](const std::function<void()>& step) {
        QApplication::processEvents();
        const auto t0 = Clock::now();
        step();
        QApplication::processEvents();
        return secondsSince(t0);
    };
    for (int run = 0; run < 3; ++run) {
        for (Document& d : docs) {
            d.open = std::min(d.open, timed([&] { win.w->levylta(d.path); }));
            if (win.w->mMuoto.merkisto != d.merkisto || win.w->mMuoto.rivinvaihto != d.eol)
                fail(std::string(d.name) + ": the document opened in another form: " + kr::editor::muodonNimi(win.w->mMuoto));
            d.save = std::min(d.save, timed([&] { win.w->mnuTallenna_Click(); }));
        }
    }
    // A document read and saved again keeps its bytes.
    for (Document& d : docs) {
        if (kr::editor::lueTeksti(d.path) != kr::editor::lueTeksti(d.source)) fail(std::string(d.name) + ": the saved file differs");
        fs::remove(d.path);
    }
    result("open-utf8", docs[0].open);
    result("open-ansi", docs[1].open);
    result("save-utf8", docs[0].save);
    result("save-ansi", docs[1].save);
    return failures ? 1 : 0;
}

// ---- kill ----

// The child: opens DOC in a window and types one character every PACE ms, each announced on
// file descriptor FD ("index steady-clock-ns") just before its key goes in.
int runChild(int fd, const std::string& doc, int paceMs) {
    Window win;
    win.w->levylta(doc);
    if (failures) return 1;
    if (!win.focus()) {
        fail("child: the text view did not take the focus");
        return 1;
    }
    auto next = Clock::now();
    for (long i = 0; i < 60000 / paceMs; ++i) {
        std::this_thread::sleep_until(next);
        next += std::chrono::milliseconds(paceMs);
        char line[64];
        const int n = std::snprintf(line, sizeof line, "%ld %lld\n", i,
                                    static_cast<long long>(Clock::now().time_since_epoch().count()));
        if (::write(fd, line, static_cast<std::size_t>(n)) != n) {
            fail("child: the pipe is gone");
            return 1;
        }
        win.type(typedChar(i));
    }
    fail("child: typed for a minute without being killed");
    return 1;
}

int runKill(int rounds, unsigned seed) {
    constexpr int kPaceMs = 20;
    const fs::path work = fs::temp_directory_path() / ("kuvero-forms-kill-" + std::to_string(::getpid()));
    fs::create_directories(work);
    const fs::path doc = work / "muistio.txt";
    kr::platform::files::WriteAll(doc.string(), finnishText(8 << 10, false));
    const std::string base = kr::editor::lueTeksti(doc.string());
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> moment(0.5, 3.0);
    double worst = 0, sum = 0;
    for (int round = 0; round < rounds; ++round) {
        const fs::path state = work / "state";
        fs::remove_all(state);
        fs::create_directories(state);
        ::setenv("XDG_STATE_HOME", state.c_str(), 1);
        int p[2];
        if (::pipe2(p, O_CLOEXEC) != 0) {
            fail(std::string("pipe: ") + std::strerror(errno));
            break;
        }
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::dup2(p[1], 3);
            ::fcntl(3, F_SETFD, 0);  // kept across the exec even when the pipe was made on 3
            const std::string pace = std::to_string(kPaceMs);
            ::execl("/proc/self/exe", "kuvero_document_forms_bench", "child", "3", doc.c_str(), pace.c_str(), nullptr);
            ::_exit(127);
        }
        ::close(p[1]);
        // The announced characters: their times, by index.
        std::vector<std::int64_t> typedAt;
        std::string pending;
        bool open = true;
        // Reads announcements for `seconds`, or until the first one when `first`.
        auto readFor = [&](double seconds, bool first = false) {
            const auto until = Clock::now() + std::chrono::duration<double>(seconds);
            while (open) {
                const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
                if (left <= 0) return;
                pollfd pf{p[0], POLLIN, 0};
                if (::poll(&pf, 1, static_cast<int>(left)) <= 0) continue;
                char buf[4096];
                const ssize_t n = ::read(p[0], buf, sizeof buf);
                if (n <= 0) {
                    open = false;
                    return;
                }
                pending.append(buf, static_cast<std::size_t>(n));
                for (std::size_t nl; (nl = pending.find('\n')) != std::string::npos; pending.erase(0, nl + 1)) {
                    long index = 0;
                    long long ns = 0;
                    if (std::sscanf(pending.c_str(), "%ld %lld", &index, &ns) == 2 && index == static_cast<long>(typedAt.size()))
                        typedAt.push_back(ns);
                }
                if (first && !typedAt.empty()) return;
            }
        };
        readFor(60, true);  // the window opens and the typing starts
        if (typedAt.empty()) {
            fail("round " + std::to_string(round) + ": the child typed nothing");
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
            ::close(p[0]);
            continue;
        }
        const double after = moment(rng);
        readFor(after - static_cast<double>(Clock::now().time_since_epoch().count() - typedAt[0]) / 1e9);
        const std::int64_t killedAt = Clock::now().time_since_epoch().count();
        const bool alive = open;
        ::kill(pid, SIGKILL);
        int status = 0;
        ::waitpid(pid, &status, 0);
        readFor(5);
        ::close(p[0]);
        if (!alive) {
            fail("round " + std::to_string(round) + ": the child ended before the kill");
            continue;
        }
        // What a start after the kill recovers.
        std::string text = base;
        std::vector<kr::editor::LoydettyJournaali> found;
        try {
            found = kr::editor::orvotJournaalit();
        } catch (const std::exception& e) {
            fail("round " + std::to_string(round) + ": " + e.what());
            continue;
        }
        if (found.size() > 1) fail("round " + std::to_string(round) + ": " + std::to_string(found.size()) + " journals");
        if (!found.empty()) {
            std::string why;
            if (!found[0].vika.empty()) fail("round " + std::to_string(round) + ": the journal is unusable: " + found[0].vika);
            else if (!kr::editor::toista(found[0].tiedosto, text, &why))
                fail("round " + std::to_string(round) + ": the replay failed: " + why);
        }
        // The characters typed after the caret (the end of the document), in order.
        const long recovered = static_cast<long>(text.size()) - static_cast<long>(base.size());
        bool same = recovered >= 0 && recovered <= static_cast<long>(typedAt.size()) && text.compare(0, base.size(), base) == 0;
        for (long i = 0; same && i < recovered; ++i) same = text[base.size() + static_cast<std::size_t>(i)] == typedChar(i);
        if (!same) {
            fail("round " + std::to_string(round) + ": the recovered text is not the text typed");
            continue;
        }
        const std::int64_t lastKept = recovered > 0 ? typedAt[static_cast<std::size_t>(recovered - 1)] : typedAt[0];
        const double lost = static_cast<double>(killedAt - lastKept) / 1e9;
        std::fprintf(stderr, "kill round %2d: killed %.3f s into the typing, %zu typed, %ld recovered, %.3f s lost\n", round,
                     static_cast<double>(killedAt - typedAt[0]) / 1e9, typedAt.size(), recovered, lost);
        worst = std::max(worst, lost);
        sum += lost;
    }
    fs::remove_all(work);
    result("kill-worst", worst);
    result("kill-mean", rounds > 0 ? sum / rounds : 0);
    return failures ? 1 : 0;
}

// The journals go to a folder of the program's own unless the caller chose one.
struct StateFolder {
    fs::path made;
    StateFolder() {
        if (const char* s = std::getenv("XDG_STATE_HOME"); s && *s) return;
        std::string tmpl = (fs::temp_directory_path() / "kuvero-forms-state.XXXXXX").string();
        if (::mkdtemp(tmpl.data()) == nullptr) return;
        made = tmpl;
        ::setenv("XDG_STATE_HOME", tmpl.c_str(), 1);
    }
    ~StateFolder() {
        std::error_code ec;
        if (!made.empty()) fs::remove_all(made, ec);
    }
};

int usage(const char* self) {
    std::fprintf(stderr,
                 "usage: %s make MIB UTF8PATH ANSIPATH | typing DOC KEYS | files UTF8PATH ANSIPATH | kill ROUNDS [SEED]\n",
                 self);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "make" && argc == 5) {
        const std::size_t bytes = std::strtoul(argv[2], nullptr, 10) << 20;
        kr::platform::files::WriteAll(argv[3], finnishText(bytes, true));
        kr::platform::files::WriteAll(argv[4], finnishText(bytes, false));
        return 0;
    }
    if (mode == "kill" && (argc == 3 || argc == 4))
        return runKill(std::atoi(argv[2]), argc == 4 ? static_cast<unsigned>(std::strtoul(argv[3], nullptr, 10)) : 1u);
    const bool known = (mode == "typing" && argc == 4) || (mode == "files" && argc == 4) || (mode == "child" && argc == 5);
    if (!known) return usage(argv[0]);
    StateFolder state;
    if (qgetenv("QT_QPA_PLATFORM").isEmpty()) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    try {
        if (mode == "typing") return runTyping(argv[2], std::max(1L, std::strtol(argv[3], nullptr, 10)));
        if (mode == "files") return runFiles(argv[2], argv[3]);
        return runChild(std::atoi(argv[2]), argv[3], std::max(1, std::atoi(argv[4])));
    } catch (const std::exception& e) {
        fail(e.what());
        return 1;
    }
}
