// Time stamps under the conditions of a shared company folder: many programs at once, a database
// another program holds, a file that is no database, a full disk, and a program ended by a signal.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <map>
#include <thread>

#include "fixture.hpp"
#include "platform/database.hpp"
#include "services/time_stamp.hpp"

// The process environment, which start() filters before passing it to the program it runs.
extern char** environ;

namespace kr::test {

using namespace text::literals;
using namespace std::chrono_literals;
using platform::db::Database;
using platform::db::Value;

// Gives each test a company folder under root plus root/c/kuverohk, and sets the globals the
// stamps read; TearDown closes the stamp writer and restores the 5 s wait, so a shortened wait or
// queued work does not carry into the next test.
class Stamps : public SystemTest {
protected:
    void SetUp() override {
        SystemTest::SetUp();
        fs::create_directories(root / "yritys");
        fs::create_directories(root / "c" / "kuverohk");
        g().gQWProjekti = "QL";
        g().gJuurenPolku = app() + "\\";
        folder = (root / "yritys").string();
    }
    void TearDown() override {
        se_AikaleimaSulje();
        asetaAikaleimanOdotus(5s);
        SystemTest::TearDown();
    }
    std::string tiedosto() const { return folder + "/aikleima.oma"; }
    struct Rivi {
        Value yritys, alkoi, paattyi;
    };
    // Waits for queued stamps before opening the file, because a stamp call can return before its
    // row is written. Rows come in rowid order, so in these tests the first row inserted is r[0].
    std::vector<Rivi> rows() {
        se_AikaleimaOdota();
        auto d = Database::open(tiedosto());
        // The column name with non-ASCII letters is bracketed and passed as code-page bytes
        // through _a.
        auto rs = d->openQuery("SELECT Yritys, Alkoi, [Päättyi] FROM Aikaleima ORDER BY rowid"_a);
        std::vector<Rivi> out;
        for (rs->moveFirst(); !rs->eof(); rs->moveNext())
            out.push_back({rs->field("Yritys"), rs->field("Alkoi"), rs->field("Päättyi"_a)});
        return out;
    }
    std::string loki() {
        const fs::path p = root / "app" / "virhelog.txt";
        return fs::exists(p) ? readFile(p) : std::string();
    }
    // Each log entry carries the routine line once; the search moves one past each hit so a match
    // is never counted twice.
    static std::size_t entries(const std::string& loki) {
        std::size_t n = 0;
        for (std::size_t at = 0; (at = loki.find("Rutiinista     se_Aikaleima\r\n", at)) != std::string::npos; ++at) ++n;
        return n;
    }
    // ASSERT needs a void function, so the status comes back through the reference; a failure ends
    // only this helper, not the calling test.
    static void waitFor(pid_t pid, int& status) {
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    }
    std::string folder;
};

TEST_F(Stamps, ManyProgramsKeepEveryVisitWhileAnotherHoldsTheDatabase) {
    constexpr int kPrograms = 8, kVisits = 50;
    // The file is there without its table: the programs also race to make it.
    Database::create(tiedosto())->close();
    // The holder writes to ready once it holds the exclusive lock; the parent writes to release
    // when the holder may commit.
    int ready[2], release[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(release), 0);
    ::fflush(nullptr);
    // Another program holds the database for a few seconds while the others start their visits.
    const pid_t holder = ::fork();
    ASSERT_GE(holder, 0);
    // The child leaves with _exit so it runs none of the parent's exit work; rc stays 1 unless it
    // took the lock, signalled and was released in that order.
    if (holder == 0) {
        int rc = 1;
        try {
            auto d = Database::open(tiedosto());
            d->execute("BEGIN EXCLUSIVE");
            char c = 1;
            if (::write(ready[1], &c, 1) == 1 && ::read(release[0], &c, 1) == 1) {
                d->commit();
                rc = 0;
            }
        } catch (...) {
        }
        ::_exit(rc);
    }
    char c = 0;
    // Blocks until the lock is held, so every program starts its visits against a held database.
    ASSERT_EQ(::read(ready[0], &c, 1), 1);
    std::vector<pid_t> programs;
    for (int p = 0; p < kPrograms; ++p) {
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            // Each "päättyi" call passes an empty company and folder, so it relies on the "alkoi"
            // before it in the same process.
            for (int v = 0; v < kVisits; ++v) {
                se_Aikaleima("Yritys " + std::to_string(p), folder, "alkoi");
                se_Aikaleima("", "", "päättyi"_a);
            }
            // _exit skips destructors and exit handlers, so the writer is closed here to write or
            // log what is still queued.
            se_AikaleimaSulje();
            ::_exit(0);
        }
        programs.push_back(pid);
    }
    // The 2 s hold stays under the 5 s wait the fixture restores, so no stamp should give up.
    std::this_thread::sleep_for(2s);
    ASSERT_EQ(::write(release[1], &c, 1), 1);
    int status = 0;
    waitFor(holder, status);
    // Exit status 0 means the holder got the lock and committed only after the release.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the holder kept the database";
    for (pid_t pid : programs) {
        waitFor(pid, status);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    for (int fd : {ready[0], ready[1], release[0], release[1]}) ::close(fd);

    const auto r = rows();
    // 8 × 50 = 400 rows, each with its end, 50 per company, and an empty log: no stamp was lost
    // while waiting.
    EXPECT_EQ(r.size(), static_cast<std::size_t>(kPrograms * kVisits));
    std::map<std::string, int> visits;
    std::size_t ended = 0;
    for (const Rivi& x : r) {
        ++visits[x.yritys.value_or("")];
        ended += x.paattyi.has_value();
    }
    EXPECT_EQ(ended, r.size()) << "every visit has its end";
    for (int p = 0; p < kPrograms; ++p) EXPECT_EQ(visits["Yritys " + std::to_string(p)], kVisits) << p;
    EXPECT_EQ(loki(), "");
}

TEST_F(Stamps, TheProgramDoesNotWaitForADatabaseAnotherHolds) {
    se_Aikaleima("Yritys Oy", folder, "alkoi");
    ASSERT_EQ(rows().size(), 1u);
    {
        auto holder = Database::open(tiedosto());
        holder->execute("BEGIN EXCLUSIVE");
        // Were the stamp written here and now, it would wait in vain for this very thread.
        platform::SetClock(vb::DateTime{vb::DateSerial(2024, 8, 27), 16, 0, 0});
        // The call returns while this thread's own transaction holds the file; the query on that
        // same connection still sees no end. The row is finished after the commit, carrying the
        // 16:00 time set before the call.
        se_Aikaleima("Yritys Oy", folder, "päättyi"_a);
        auto rs = holder->openQuery("SELECT [Päättyi] FROM Aikaleima"_a);
        EXPECT_FALSE(rs->field("Päättyi"_a).has_value());
        holder->commit();
    }
    const auto r = rows();
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].paattyi, "2024-08-27 16:00:00");
    EXPECT_EQ(loki(), "");
}

// Another connection adds two rows between the start and the end; the end stamp, called with empty
// arguments, completes only the row its own "alkoi" made, not the latest one.
TEST_F(Stamps, TheEndCompletesThisProgramsRowWhateverOthersAdded) {
    se_Aikaleima("Oma Oy", folder, "alkoi");
    ASSERT_EQ(rows().size(), 1u);
    {
        auto other = Database::open(tiedosto());
        for (const char* y : {"Toinen Oy", "Kolmas Oy"})
            other->execute("INSERT INTO Aikaleima (Yritys, Alkoi) VALUES (?, ?)", {std::string(y), std::string("x")});
    }
    se_Aikaleima("", "", "päättyi"_a);
    const auto r = rows();
    ASSERT_EQ(r.size(), 3u);
    EXPECT_EQ(r[0].yritys, "Oma Oy");
    EXPECT_TRUE(r[0].paattyi.has_value());
    EXPECT_FALSE(r[1].paattyi.has_value());
    EXPECT_FALSE(r[2].paattyi.has_value());
}

// Each case starts clean and must leave exactly one log entry naming the failed step and the
// file's backslash path, with no dialog shown.
TEST_F(Stamps, AStampThatCannotBeWrittenLeavesALogEntryAndNoDialog) {
    struct Case {
        const char* name;
        const char* step;     // the stamp that fails
        const char* number;   // its error, or "" when the engine's wording varies
        std::function<void()> run;
    };
    const Case cases[] = {
        {"a file that is no database", "alkoi", "(virhe 3343)",
         [this] {
             writeFile(tiedosto(), "ei tietokanta, vaan tekstiä, jota on tarpeeksi otsakkeeksi asti"_a);
             se_Aikaleima("Y", folder, "alkoi");
             se_AikaleimaOdota();
         }},
        {"a full disk at the start", "alkoi", "",
         [this] {
             DiskLimit full(2048);
             se_Aikaleima("Y", folder, "alkoi");
             se_AikaleimaOdota();
         }},
        {"a full disk at the end", "päättyi", "",
         [this] {
             se_Aikaleima("Y", folder, "alkoi");
             se_AikaleimaOdota();
             DiskLimit full(2048);
             se_Aikaleima("Y", folder, "päättyi"_a);
             se_AikaleimaOdota();
         }},
        {"a database held longer than the wait", "alkoi", "(virhe 3260)",
         [this] {
             Database::create(tiedosto())->close();
             auto holder = Database::open(tiedosto());
             holder->execute("BEGIN EXCLUSIVE");
             // The wait is cut to 200 ms so the stamp gives up quickly on the held database; the
             // loop restores 5 s before the next case.
             asetaAikaleimanOdotus(200ms);
             se_Aikaleima("Y", folder, "alkoi");
             se_AikaleimaOdota();
             holder->rollback();
         }},
        {"a database held past the program's end", "alkoi", "(virhe 3260)",
         [this] {
             Database::create(tiedosto())->close();
             auto holder = Database::open(tiedosto());
             holder->execute("BEGIN EXCLUSIVE");
             asetaAikaleimanOdotus(200ms);
             se_Aikaleima("Y", folder, "alkoi");
             // Both stamps queue behind the lock; Sulje must return rather than wait, and only the
             // "alkoi" failure is expected in the log.
             se_Aikaleima("Y", folder, "päättyi"_a);
             se_AikaleimaSulje();  // returns, having logged what it could not write
             holder->rollback();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Closing the writer, restoring the wait and deleting the database and log make each
        // case's entry count start at zero.
        se_AikaleimaSulje();
        asetaAikaleimanOdotus(5s);
        fs::remove(root / "yritys" / "aikleima.oma");
        fs::remove(root / "app" / "virhelog.txt");
        c.run();
        const std::string l = loki();
        EXPECT_EQ(entries(l), 1u) << l;
        // Log lines end in CR LF; where the error's wording varies the number is empty and only
        // the fixed tail is matched.
        EXPECT_NE(l.find(std::string(c.number) + "\r\n\r\nKutsurivi      8109\r\nModuulista   RudeRedAzu2\r\n"), std::string::npos)
            << l;
        EXPECT_NE(l.find("Vaihe: " + text::ansi(c.step) + " " + folder + "\\aikleima.oma\r\n"), std::string::npos) << l;
        EXPECT_TRUE(ui.shown.empty());
    }
    // The stamp that failed at the end left the visit without its end, and nothing half-written.
    se_AikaleimaSulje();
    fs::remove(root / "yritys" / "aikleima.oma");
    se_Aikaleima("Y", folder, "alkoi");
    se_AikaleimaOdota();
    {
        // Run after a successful "alkoi", so the failure falls on the end stamp of an existing
        // row.
        DiskLimit full(2048);
        se_Aikaleima("Y", folder, "päättyi"_a);
        se_AikaleimaOdota();
    }
    const auto r = rows();
    ASSERT_EQ(r.size(), 1u);
    EXPECT_FALSE(r[0].paattyi.has_value());
}

TEST_F(Stamps, ALogThatCannotBeWrittenLeavesTheStampOnStandardError) {
    // Writing the log fails because its path is a folder, so the entry goes to standard error,
    // with plain LF line ends as the search string shows.
    fs::create_directories(root / "app" / "virhelog.txt");  // a folder where the log should be
    writeFile(tiedosto(), "ei tietokanta, vaan tekstiä, jota on tarpeeksi otsakkeeksi asti"_a);
    ::testing::internal::CaptureStderr();
    se_Aikaleima("Y", folder, "alkoi");
    se_AikaleimaOdota();
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("virhelog.txt"), std::string::npos) << err;
    EXPECT_NE(err.find("Rutiinista     se_Aikaleima\nVaihe: alkoi"), std::string::npos) << err;
}

#ifdef KUVERO_PALVELUT
// The services program as its users run it, ended by the system rather than by its user.
class SignalledProgram : public Stamps {
protected:
    // Starts a copy of the program in the test's program folder (so that its data folder is the
    // test's too), with the test's drives, home and a Finnish locale.
    pid_t start() {
        const fs::path exe = root / "app" / "kuvero-palvelut";
        fs::copy_file(KUVERO_PALVELUT, exe, fs::copy_options::overwrite_existing);
        fs::create_directories(root / "home");
        fs::create_directories(root / "run");
        // Owner-only permissions, as a runtime directory is expected to have.
        fs::permissions(root / "run", fs::perms::owner_all);
        std::vector<std::string> env;
        // Drops the inherited drive, locale, home, display-platform and XDG variables, so that
        // only the values added below reach the program.
        for (char** e = environ; *e; ++e) {
            const std::string v = *e;
            const std::string name = v.substr(0, v.find('='));
            if (name.rfind("KUVERO_DRIVE", 0) == 0 || name.rfind("LC_", 0) == 0 || name == "LANG" ||
                name == "HOME" || name == "USERPROFILE" || name == "QT_QPA_PLATFORM" || name.rfind("XDG_", 0) == 0)
                continue;
            env.push_back(v);
        }
        env.push_back("KUVERO_DRIVES=" + (root / "drives").string());
        env.push_back("HOME=" + (root / "home").string());
        env.push_back("XDG_RUNTIME_DIR=" + (root / "run").string());
        env.push_back("QT_QPA_PLATFORM=offscreen");
        env.push_back("LC_ALL=fi_FI.UTF-8");
        const std::vector<std::string> args = {exe.string(), "--code", "QL", "--company", "Yritys Oy",
                                               "--company-folder", folder};
        std::vector<char*> argv, envp;
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        for (const auto& e : env) envp.push_back(const_cast<char*>(e.c_str()));
        envp.push_back(nullptr);
        const std::string log = (root / "palvelut.log").string();
        ::fflush(nullptr);
        // The child sends its standard output and error to palvelut.log, which output() shows on
        // failure; exit code 127 marks an execve that failed.
        const pid_t pid = ::fork();
        if (pid == 0) {
            const int fd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (fd >= 0) {
                ::dup2(fd, 1);
                ::dup2(fd, 2);
            }
            ::execve(argv[0], argv.data(), envp.data());
            ::_exit(127);
        }
        return pid;
    }
    std::string output() { return fs::exists(root / "palvelut.log") ? readFile(root / "palvelut.log") : ""; }
    // The visits stamped so far, or none while the file is not there yet.
    std::vector<Rivi> visits() {
        try {
            // A read that fails while the program is still making the file counts as no visits.
            return fs::exists(tiedosto()) ? rows() : std::vector<Rivi>{};
        } catch (const VbError&) {
            return {};
        }
    }
    // Waits for the process to end; a process that does not end within the bound is killed, so
    // that a fault shows as a failure rather than a hanging test.
    bool ended(pid_t pid, int& status, int tries = 600) {
        // The default bound is 600 × 50 ms = 30 s; with tries 0 the process is killed and reaped
        // at once.
        for (int i = 0; i < tries; ++i) {
            if (::waitpid(pid, &status, WNOHANG) == pid) return true;
            std::this_thread::sleep_for(50ms);
        }
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
        return false;
    }
};

TEST_F(SignalledProgram, TermAndHangupCloseTheVisitAsTheUserWould) {
    for (int signal : {SIGTERM, SIGHUP}) {
        SCOPED_TRACE(signal == SIGTERM ? "SIGTERM" : "SIGHUP");
        fs::remove(tiedosto());
        const pid_t pid = start();
        ASSERT_GT(pid, 0);
        int status = 0;
        bool started = false, gone = false;
        // Polls for at most 600 × 50 ms until the start row appears or the program ends by itself.
        for (int i = 0; i < 600 && !started && !gone; ++i) {
            gone = ::waitpid(pid, &status, WNOHANG) == pid;
            started = visits().size() == 1;
            if (!started && !gone) std::this_thread::sleep_for(50ms);
        }
        ASSERT_FALSE(gone) << "the program ended by itself:\n" << output();
        // When no start stamp appeared, the program is killed and reaped before the assert fails,
        // so no process is left running.
        if (!started) ended(pid, status, 0);
        ASSERT_TRUE(started) << "no start stamp:\n" << output();
        EXPECT_FALSE(visits()[0].paattyi.has_value());

        ASSERT_EQ(::kill(pid, signal), 0);
        ASSERT_TRUE(ended(pid, status)) << "the program did not end:\n" << output();
        // WIFEXITED is true only if the program handled the signal and exited itself, rather than
        // being ended by it.
        EXPECT_TRUE(WIFEXITED(status)) << "ended by the signal itself, not by closing";
        EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 0) << output();
        const auto r = visits();
        ASSERT_EQ(r.size(), 1u);
        EXPECT_EQ(r[0].yritys, "Yritys Oy");
        EXPECT_TRUE(r[0].paattyi.has_value()) << "the visit has its end";
        // The window's own closing work ran as well: it kept its place.
        EXPECT_TRUE(fs::exists(root / "app" / "palvikk.oma"));
        EXPECT_EQ(loki(), "");
        // Removed so the next signal's round shows the window writing the file again.
        fs::remove(root / "app" / "palvikk.oma");
    }
}
#endif

}  // namespace kr::test
