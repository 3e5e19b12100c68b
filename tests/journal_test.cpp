// The editor's recovery journal: edits replayed onto the text they began from, a journal left
// by a killed editor found and replayed, a torn tail, a journal that cannot be written, and the
// files and folder it keeps.
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "editor/journal.hpp"
#include "fixture.hpp"

namespace kr::test {

using namespace text::literals;
using editor::JournaalinPohja;
using editor::Palautusjournaali;

namespace {

struct Edit {
    std::int64_t at, del;
    std::string ins;
};

void applyEdit(std::string& text, const Edit& e) { text.replace(static_cast<std::size_t>(e.at), static_cast<std::size_t>(e.del), e.ins); }

std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void spit(const fs::path& p, std::string_view bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

unsigned mode(const fs::path& p) {
    struct stat st {};
    return ::stat(p.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

JournaalinPohja pohjaOf(const std::string& base, std::string polku = "c:\\muistio\\teksti.txt") {
    JournaalinPohja b;
    b.polku = std::move(polku);
    b.koko = static_cast<std::int64_t>(base.size());
    b.muutettuNs = 1'724'760'185'123'456'789;
    b.tiivisteAla = 0x0123456789abcdefULL;
    b.tiivisteYla = 0xfedcba9876543210ULL;
    b.muoto = "cp1252;crlf";
    b.pituus = static_cast<std::int64_t>(base.size());
    return b;
}

// Typing a word one character at a time from `at`.
std::vector<Edit> typing(std::int64_t at, std::string_view word) {
    std::vector<Edit> out;
    for (char c : word) out.push_back({at++, 0, std::string(1, c)});
    return out;
}

// A line from a child, without its line break; what came when the child ends or 10 s pass.
std::string lineWithin(int fd, int seconds) {
    std::string line;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd p{fd, POLLIN, 0};
        char c;
        if (left.count() <= 0 || ::poll(&p, 1, static_cast<int>(left.count())) <= 0) break;
        if (::read(fd, &c, 1) != 1 || c == '\n') break;
        line.push_back(c);
    }
    return line;
}

// A child's wait status once it ends; killed when it has not ended within the time.
int statusWithin(pid_t pid, int seconds) {
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (::waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return status;
}

std::vector<Edit> operator+(std::vector<Edit> a, const std::vector<Edit>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

}  // namespace

class Journal : public ::testing::Test {
protected:
    void SetUp() override {
        root = fs::temp_directory_path() / ("kuvero-journal-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root);
        folder = root / "tila";
        fs::create_directories(folder);
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(root, ec);
    }

    // The text a journal replays to from `base`, or a failure with the reason.
    static std::string replayed(const fs::path& file, std::string base) {
        std::string why;
        EXPECT_TRUE(editor::toista(file, base, &why)) << why;
        return base;
    }
    std::vector<fs::path> files() const {
        std::vector<fs::path> out;
        for (const auto& e : fs::directory_iterator(folder)) out.push_back(e.path());
        return out;
    }

    fs::path root, folder;
};

TEST_F(Journal, EditsReplayToTheTextTheyMake) {
    const std::string crlf = "Ensimmäinen rivi\r\nToinen rivi\r\n"_a;
    const std::string nul("a\0b\r\nc", 6);
    struct Case {
        const char* what;
        std::string base;
        std::vector<Edit> edits;
    } cases[] = {
        {"typing into an empty document, with backspaces", "",
         typing(0, "Hei maailma") + std::vector<Edit>{{10, 1, ""}, {9, 1, ""}} + typing(9, "ta!")},
        {"insert, delete and replace in a CR LF text", crlf,
         std::vector<Edit>{{0, 0, "Alku: "}, {24, 2, ""}, {6, 11, "Eka"}} + typing(9, "\r\nlisä"_a)},
        {"bytes with NUL, CR and LF", nul,
         std::vector<Edit>{{1, 1, std::string("\0\0", 2)}, {7, 0, "\r"}, {0, 0, std::string("\n\0", 2)}}},
        {"a whole-text replacement, then typing", crlf,
         std::vector<Edit>{{0, static_cast<std::int64_t>(crlf.size()), "uusi teksti"}} + typing(11, " jatkuu")},
        {"everything deleted, then typed again", crlf,
         std::vector<Edit>{{0, static_cast<std::int64_t>(crlf.size()), ""}} + typing(0, "x")},
        {"overtyping the last characters typed, and backspacing past them", "abcdef",
         typing(3, "XYZ") + std::vector<Edit>{{4, 2, "QR"}, {1, 5, ""}, {0, 1, "s"}} + typing(1, "uo")},
    };
    // Synced after every edit, each is its own record; synced at the end, typing joins up.
    for (bool eachSynced : {true, false}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (eachSynced ? ", each synced" : ", synced at the end"));
            std::string want = c.base;
            fs::path file;
            {
                Palautusjournaali j(folder);
                j.aloita(pohjaOf(c.base));
                for (const Edit& e : c.edits) {
                    j.muutos(e.at, e.del, e.ins);
                    applyEdit(want, e);
                    if (eachSynced) {
                        ASSERT_TRUE(j.tahdista());
                    }
                }
                ASSERT_TRUE(j.tahdista());
                file = j.tiedosto();
                EXPECT_EQ(replayed(file, c.base), want);
            }
            fs::remove(file);
        }
    }
}

TEST_F(Journal, RandomEditsReplayToTheTextTheyMake) {
    // Runs of typing and backspacing at a cursor, jumps, selections replaced, syncs between.
    std::mt19937 rng(20240827);
    const std::string base = "Tänään on tiistai.\r\nHuomenna keskiviikko.\r\n"_a;
    std::string want = base;
    Palautusjournaali j(folder);
    j.aloita(pohjaOf(base));
    std::int64_t cursor = 0;
    auto pick = [&](std::int64_t n) { return std::uniform_int_distribution<std::int64_t>(0, n)(rng); };
    for (int i = 0; i < 4000; ++i) {
        const auto size = static_cast<std::int64_t>(want.size());
        cursor = std::min(cursor, size);
        Edit e;
        switch (pick(9)) {
        case 0: cursor = pick(size); continue;
        case 1: {
            const std::int64_t at = pick(size);
            e = {at, pick(size - at), std::string(static_cast<std::size_t>(pick(3)), static_cast<char>('A' + pick(25)))};
            break;
        }
        case 2:
        case 3:
            if (cursor == 0) continue;
            e = {cursor - 1, 1, ""};
            break;
        default: e = {cursor, 0, std::string(1, static_cast<char>(pick(255)))};
        }
        j.muutos(e.at, e.del, e.ins);
        applyEdit(want, e);
        cursor = e.at + static_cast<std::int64_t>(e.ins.size());
        if (pick(60) == 0) {
            ASSERT_TRUE(j.tahdista());
        }
    }
    ASSERT_TRUE(j.tahdista());
    EXPECT_EQ(replayed(j.tiedosto(), base), want);
}

TEST_F(Journal, KilledEditorLeavesAnOrphanThatReplaysLiveOnesAreNotListed) {
    // A journal whose editor closed without removing it: an orphan, older than the child's.
    const std::string closedBase = "suljettu";
    fs::path closed;
    {
        Palautusjournaali j(folder);
        j.aloita(pohjaOf(closedBase, "suljettu.txt"));
        j.muutos(8, 0, "!");
        ASSERT_TRUE(j.tahdista());
        closed = j.tiedosto();
    }
    spit(folder / "roska.palautus", "ei journaali");
    std::this_thread::sleep_for(std::chrono::milliseconds(5));  // the child's records are newer

    const std::string base = "rivi 1\r\nrivi 2\r\n";
    const JournaalinPohja childBase = pohjaOf(base, "z:\\tmp\\lapsi.txt");
    const std::vector<Edit> edits = typing(8, "uusi ") + std::vector<Edit>{{0, 4, "RIVI"}, {13, 1, ""}};
    std::string want = base;
    for (const Edit& e : edits) applyEdit(want, e);

    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        ::close(ready[0]);
        Palautusjournaali j(folder);
        j.aloita(childBase);
        for (const Edit& e : edits) j.muutos(e.at, e.del, e.ins);
        const bool synced = j.tahdista();
        const std::string name = j.tiedosto().string() + "\n";
        if (!synced || ::write(ready[1], name.data(), name.size()) != static_cast<ssize_t>(name.size())) ::_exit(1);
        for (;;) ::pause();
    }
    ::close(ready[1]);
    const std::string childFile = lineWithin(ready[0], 10);
    ::close(ready[0]);
    // This process's own journal, alive as the child's is left behind. (Made after the fork, so
    // that the child starts its writer thread in a process with no other journal's.)
    Palautusjournaali live(folder);
    live.aloita(pohjaOf("elossa", "elossa.txt"));
    live.muutos(0, 0, "yhä "_a);
    ASSERT_TRUE(live.tahdista());
    ::kill(pid, SIGKILL);
    statusWithin(pid, 10);
    ASSERT_FALSE(childFile.empty()) << "the child did not sync its journal";

    const auto found = editor::orvotJournaalit(folder);
    std::vector<fs::path> names;
    for (const auto& f : found) names.push_back(f.tiedosto);
    EXPECT_EQ(std::count(names.begin(), names.end(), live.tiedosto()), 0) << "a live journal listed";
    const auto at = [&](const fs::path& p) { return std::find(names.begin(), names.end(), p) - names.begin(); };
    ASSERT_LT(at(childFile), std::ssize(found));
    ASSERT_LT(at(closed), std::ssize(found));
    EXPECT_LT(at(childFile), at(closed)) << "newest first";

    const auto& child = found[static_cast<std::size_t>(at(childFile))];
    EXPECT_EQ(child.vika, "");
    EXPECT_EQ(child.pohja, childBase);
    EXPECT_GE(child.muutoksia, 1);
    EXPECT_LE(child.muutoksia, std::ssize(edits));
    EXPECT_EQ(replayed(child.tiedosto, base), want);
    EXPECT_EQ(replayed(closed, closedBase), "suljettu!");

    const auto junk = at(folder / "roska.palautus");
    ASSERT_LT(junk, std::ssize(found)) << "a journal that cannot be read is listed, not dropped";
    EXPECT_NE(found[static_cast<std::size_t>(junk)].vika, "");
}

TEST_F(Journal, TornOrCorruptTailEndsTheReplayAtTheLastWholeRecord) {
    const std::string base = "abc";
    std::vector<std::uintmax_t> sizes;
    std::vector<std::string> texts;
    fs::path file;
    Palautusjournaali j(folder);
    j.aloita(pohjaOf(base));
    std::string text = base;
    for (const auto& batch : {typing(3, "def"), std::vector<Edit>{{0, 1, "A"}}, typing(6, "ghijkl")}) {
        for (const Edit& e : batch) {
            j.muutos(e.at, e.del, e.ins);
            applyEdit(text, e);
        }
        ASSERT_TRUE(j.tahdista());
        file = j.tiedosto();
        sizes.push_back(fs::file_size(file));
        texts.push_back(text);
    }
    const std::string whole = slurp(file);
    struct Case {
        const char* what;
        std::uintmax_t cut;  // the file cut to this length
        int flip;            // then this byte from the end inverted, or -1
        std::string want;
    } cases[] = {
        {"whole", sizes[2], -1, texts[2]},
        {"one byte into the last record", sizes[1] + 1, -1, texts[1]},
        {"the last record's checksum torn", sizes[2] - 1, -1, texts[1]},
        {"half the last record", (sizes[1] + sizes[2]) / 2, -1, texts[1]},
        {"the last two records torn", sizes[0] + 2, -1, texts[0]},
        {"the last record's inserted bytes corrupt", sizes[2], 6, texts[1]},
        {"the last record's checksum corrupt", sizes[2], 1, texts[1]},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string bytes = whole.substr(0, c.cut);
        if (c.flip >= 0) bytes[bytes.size() - 1 - static_cast<std::size_t>(c.flip)] ^= 0x5a;
        spit(root / "kopio.palautus", bytes);
        EXPECT_EQ(replayed(root / "kopio.palautus", base), c.want);
    }
}

TEST_F(Journal, ReplayRefusesWhatDoesNotFitAndLeavesTheTextAlone) {
    // The editor gives the journal a base of 3 bytes but edits past them.
    fs::path misfit;
    {
        Palautusjournaali j(folder);
        j.aloita(pohjaOf("abc"));
        j.muutos(3, 0, "d");
        j.muutos(10, 1, "x");
        ASSERT_TRUE(j.tahdista());
        misfit = j.tiedosto();
    }
    const std::string whole = slurp(misfit);
    spit(root / "otsake.palautus", whole.substr(0, 12));
    struct Case {
        const char* what;
        fs::path file;
        std::string text;
        std::string why;  // part of the reason
    } cases[] = {
        {"records beyond the text", misfit, "abc", "ei sovi"},
        {"a text that is not the base", misfit, "abcd", "pohja"},
        {"a torn header", root / "otsake.palautus", "abc", "Otsake"},
        {"no file", root / "ei.palautus", "abc", "No such file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string text = c.text, why;
        EXPECT_FALSE(editor::toista(c.file, text, &why));
        EXPECT_NE(why.find(c.why), std::string::npos) << why;
        EXPECT_EQ(text, c.text);
    }
}

TEST_F(Journal, StartAndRemoveTakeTheFileAway) {
    Palautusjournaali j(folder);
    j.aloita(pohjaOf("eka"));
    EXPECT_TRUE(j.tiedosto().empty());
    ASSERT_TRUE(j.tahdista());
    EXPECT_TRUE(files().empty()) << "no file before the first edit";

    j.muutos(3, 0, "!");
    ASSERT_TRUE(j.tahdista());
    const fs::path first = j.tiedosto();
    EXPECT_EQ(files(), std::vector<fs::path>{first});
    EXPECT_EQ(mode(first), 0600u);

    // A save: a new starting point; the old journal goes, a new one comes with the next edit.
    j.aloita(pohjaOf("eka!"));
    EXPECT_TRUE(j.tiedosto().empty());
    EXPECT_TRUE(files().empty());
    j.muutos(0, 1, "E");
    ASSERT_TRUE(j.tahdista());
    EXPECT_NE(j.tiedosto(), first);
    EXPECT_EQ(files(), std::vector<fs::path>{j.tiedosto()});
    EXPECT_EQ(replayed(j.tiedosto(), "eka!"), "Eka!");

    // A save or a deliberate close: the journal goes and nothing more is recorded.
    j.poista();
    EXPECT_TRUE(files().empty());
    j.muutos(0, 0, "x");
    EXPECT_TRUE(j.tahdista());
    EXPECT_TRUE(files().empty());
    EXPECT_TRUE(j.tiedosto().empty());

    // Edits still pending when the starting point changes are dropped with the old journal.
    j.aloita(pohjaOf("toka"));
    j.muutos(0, 0, "x");
    j.aloita(pohjaOf("kolmas"));
    EXPECT_TRUE(j.tahdista());
    EXPECT_TRUE(files().empty());
}

TEST_F(Journal, WritesOnItsOwnWithinASecond) {
    Palautusjournaali j(folder);
    j.aloita(pohjaOf("ajastin"));
    for (const Edit& e : typing(7, " kirjoittaa")) j.muutos(e.at, e.del, e.ins);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    std::string text, why;
    for (;;) {
        text = "ajastin";
        if (!j.tiedosto().empty() && editor::toista(j.tiedosto(), text, &why) && text == "ajastin kirjoittaa") break;
        ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "not written in 3 s: " << text << why;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

TEST_F(Journal, TypingCostsFewBytesACharacter) {
    const std::string typed = [] {
        std::string s;
        for (int i = 0; i < 1000; ++i) s.push_back(i % 60 == 59 ? '\n' : static_cast<char>('a' + i % 26));
        return s;
    }();
    fs::path file;
    {
        Palautusjournaali j(folder);
        j.aloita(pohjaOf(""));
        for (std::size_t i = 0; i < typed.size(); ++i) {
            j.muutos(static_cast<std::int64_t>(i), 0, typed.substr(i, 1));
            if (i % 250 == 249) {
                ASSERT_TRUE(j.tahdista());
            }
        }
        file = j.tiedosto();
    }
    EXPECT_LT(fs::file_size(file) / typed.size(), 100u);
    EXPECT_LT(fs::file_size(file), typed.size() + 300) << "typing is joined into a few records";
    EXPECT_EQ(replayed(file, ""), typed);
}

TEST_F(Journal, AJournalThatCannotBeWrittenSaysSoOnce) {
    // A child whose files may not grow past a few hundred bytes: the kernel refuses even root.
    const fs::path expected = root / "odotettu";
    int report[2];
    ASSERT_EQ(::pipe(report), 0);
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        ::close(report[0]);
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit r{};
        ::getrlimit(RLIMIT_FSIZE, &r);
        r.rlim_cur = 600;
        ::setrlimit(RLIMIT_FSIZE, &r);
        int calls = 0;
        std::string message, text = "alku", lastGood = text;
        std::uintmax_t goodSize = 0;
        bool failed = false;
        fs::path file;
        {
            Palautusjournaali j(folder);
            j.kunEpaonnistuu([&](const std::string& m) {
                ++calls;
                message = m;
            });
            j.aloita(pohjaOf(text));
            for (int batch = 0; batch < 12; ++batch) {
                for (int i = 0; i < 100; ++i) {
                    j.muutos(static_cast<std::int64_t>(text.size()), 0, "x");
                    text += 'x';
                }
                if (j.tahdista()) {
                    if (failed) ::_exit(2);  // recording went on after a failure
                    lastGood = text;
                    goodSize = fs::file_size(j.tiedosto());
                } else {
                    failed = true;
                }
            }
            file = j.tiedosto();
        }
        std::ofstream(expected, std::ios::binary) << lastGood;
        const std::string out = std::to_string(calls) + "\n" + std::to_string(goodSize) + "\n" + file.string() +
                                "\n" + message + "\n";
        ::_exit(::write(report[1], out.data(), out.size()) == static_cast<ssize_t>(out.size()) && failed ? 0 : 1);
    }
    ::close(report[1]);
    std::string out;
    for (int i = 0; i < 4; ++i) out += lineWithin(report[0], 10) + "\n";
    ::close(report[0]);
    const int status = statusWithin(pid, 10);
    ASSERT_TRUE(WIFEXITED(status)) << "the child died: " << status;
    ASSERT_EQ(WEXITSTATUS(status), 0) << out;

    std::istringstream lines(out);
    std::string calls, goodSize, file, message;
    std::getline(lines, calls), std::getline(lines, goodSize), std::getline(lines, file), std::getline(lines, message);
    EXPECT_EQ(calls, "1");
    EXPECT_NE(message.find("Palautusjournaalia"), std::string::npos) << message;
    EXPECT_NE(message.find(file), std::string::npos) << message;
    EXPECT_NE(message.find("File too large"), std::string::npos) << message;
    // The torn write is cut off: the file is what the last good sync left.
    EXPECT_EQ(std::to_string(fs::file_size(file)), goodSize);
    EXPECT_EQ(replayed(file, "alku"), slurp(expected));
}

TEST_F(Journal, AFolderThatCannotBeMadeIsReportedOnceForEachStart) {
    spit(root / "tiedosto", "ei kansio");
    const fs::path blocked = root / "tiedosto" / "tila";
    std::vector<std::string> messages;
    Palautusjournaali j(blocked);
    j.kunEpaonnistuu([&](const std::string& m) { messages.push_back(m); });
    for (int i = 0; i < 3; ++i) {
        EXPECT_NO_THROW(j.muutos(i, 0, "x"));
        EXPECT_FALSE(j.tahdista());
    }
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find(j.tiedosto().string()), std::string::npos) << messages[0];
    EXPECT_NE(messages[0].find("Not a directory"), std::string::npos) << messages[0];

    // A new starting point records again, and a new failure is said again.
    j.aloita(pohjaOf(""));
    EXPECT_TRUE(j.tahdista());
    j.muutos(0, 0, "y");
    EXPECT_FALSE(j.tahdista());
    EXPECT_EQ(messages.size(), 2u);
}

TEST_F(Journal, StateFolderIsPrivate) {
    struct Case {
        const char* what;
        const char* xdg;  // XDG_STATE_HOME under root; nullptr: unset
        const char* want;  // under root
        bool existsOpen;   // made 0755 beforehand
    } cases[] = {
        {"XDG_STATE_HOME", "/xdg", "xdg/kuvero-ruzarir", false},
        {"no XDG_STATE_HOME: the home folder's", nullptr, "koti/.local/state/kuvero-ruzarir", false},
        {"a relative XDG_STATE_HOME counts for nothing", "", "koti/.local/state/kuvero-ruzarir", false},
        {"an existing open folder is closed", "/xdg", "xdg/kuvero-ruzarir", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(root / "xdg");
        fs::remove_all(root / "koti");
        SavedEnvironment env;
        env.set("HOME", (root / "koti").string());
        if (c.xdg == nullptr) env.unset("XDG_STATE_HOME");
        else if (*c.xdg == '\0') env.set("XDG_STATE_HOME", "suhteellinen");
        else env.set("XDG_STATE_HOME", root.string() + c.xdg);
        if (c.existsOpen) {
            fs::create_directories(root / c.want);
            fs::permissions(root / c.want, fs::perms(0755));
        }
        EXPECT_EQ(editor::journaalikansio(), root / c.want);
        EXPECT_EQ(mode(root / c.want), 0700u);
    }
    // A state folder that cannot be made is named all the same; the journal says why later.
    SavedEnvironment env;
    spit(root / "tiedosto", "");
    env.set("XDG_STATE_HOME", (root / "tiedosto").string());
    EXPECT_EQ(editor::journaalikansio(), root / "tiedosto" / "kuvero-ruzarir");
}

}  // namespace kr::test
