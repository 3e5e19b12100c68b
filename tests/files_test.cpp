#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <functional>

#include "fixture.hpp"
#include "text/error.hpp"

namespace kr::test {

using platform::files::HostPath;

class Files : public SystemTest {};

TEST_F(Files, WindowsPathsResolveOnTheHost) {
    EXPECT_EQ(HostPath("C:\\kuverohk\\debug.oma"), root / "c" / "kuverohk" / "debug.oma");
    EXPECT_EQ(HostPath("c:"), root / "c");
    EXPECT_EQ(HostPath("/tmp/x.txt"), fs::path("/tmp/x.txt"));
    EXPECT_EQ(HostPath("kansio\\tiedosto.txt"), fs::path("kansio/tiedosto.txt"));
    // Text is Windows-1252 inside and UTF-8 on the host.
    EXPECT_EQ(HostPath("/tmp/\xE4.txt").string(), "/tmp/ä.txt");
}

TEST_F(Files, SavingReplacesTheFileWholeAndKeepsItsPermissions) {
    fs::path f = root / "doc.txt";
    writeFile(f, "old");
    ::chmod(f.c_str(), 0640);
    writeFile(f, "new text");
    EXPECT_EQ(readFile(f), "new text");
    struct stat st {};
    ASSERT_EQ(::stat(f.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    // No temporary file is left behind.
    int entries = 0;
    for ([[maybe_unused]] auto& e : fs::directory_iterator(root)) ++entries;
    EXPECT_EQ(entries, 3);  // app, c, doc.txt
}

TEST_F(Files, AFailedSaveLeavesTheOldFileIntact) {
    if (::geteuid() == 0) GTEST_SKIP() << "root writes into read-only folders";
    fs::path dir = root / "ro";
    fs::create_directories(dir);
    writeFile(dir / "doc.txt", "kept");
    fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec);
    try {
        writeFile(dir / "doc.txt", "lost");
        ADD_FAILURE() << "the write should fail";
    } catch (const VbError& e) {
        EXPECT_EQ(e.number(), err::PermissionDenied);
    }
    fs::permissions(dir, fs::perms::owner_all);
    EXPECT_EQ(readFile(dir / "doc.txt"), "kept");
}

TEST_F(Files, AFullDiskLeavesTheOldFileIntact) {
    fs::path f = root / "doc.txt";
    writeFile(f, "kept");
    {
        DiskLimit full(16);  // no file may grow past 16 bytes: writes fail as on a full disk
        try {
            writeFile(f, std::string(4096, 'x'));
            ADD_FAILURE() << "the write should fail";
        } catch (const VbError& e) {
            EXPECT_EQ(e.number(), err::DiskFull);
        }
    }
    EXPECT_EQ(readFile(f), "kept");
    int entries = 0;
    for ([[maybe_unused]] auto& e : fs::directory_iterator(root)) ++entries;
    EXPECT_EQ(entries, 3) << "the temporary file is removed";
}

TEST_F(Files, ReadingErrors) {
    struct Case {
        std::string path;
        std::int32_t number;
    } cases[] = {
        {(root / "missing.txt").string(), err::FileNotFound},
        {root.string(), err::PathFileAccess},
        {(root / "missing" / "x.txt").string(), err::PathNotFound},
        {(root / "app" / "missing" / "deeper" / "x.txt").string(), err::PathNotFound},
        {"c:\\missing.txt", err::FileNotFound},
        {"c:\\kuverohk\\ttnimi.oma", err::PathNotFound},
    };
    for (auto& c : cases) {
        try {
            platform::files::ReadOrdinaryFile(c.path);
            ADD_FAILURE() << c.path;
        } catch (const VbError& e) {
            EXPECT_EQ(e.number(), c.number) << c.path;
        }
    }
}

TEST_F(Files, AMissingFolderIsAMissingPathWhateverIsDoneInIt) {
    // Writing, making a folder and changing to one report a folder that is not there as a
    // missing path (76), never as a missing file.
    const std::string missing = (root / "missing").string();
    const std::function<void()> actions[] = {
        [&] { platform::files::OutputFile(missing + "/x.txt"); },
        [&] { platform::files::WriteAll(missing + "/x.txt", "x"); },
        [&] { platform::files::MakeDirectory(missing + "/sub"); },
        [&] { platform::files::ChDir(missing); },
        [&] { platform::files::Append(missing + "/x.txt", "x"); },
    };
    for (std::size_t i = 0; i < std::size(actions); ++i) {
        try {
            actions[i]();
            ADD_FAILURE() << "action " << i << " should fail";
        } catch (const VbError& e) {
            EXPECT_EQ(e.number(), err::PathNotFound) << "action " << i;
        }
    }
    EXPECT_FALSE(fs::exists(missing));
}

TEST_F(Files, TheUmaskIsReadWithoutChangingIt) {
    const mode_t saved = ::umask(027);
    EXPECT_EQ(platform::files::CurrentUmask(), 027u);
    EXPECT_EQ(platform::files::CurrentUmask(), 027u) << "reading it twice finds it as it was";
    writeFile(root / "new.txt", "x");
    struct stat st {};
    ASSERT_EQ(::stat((root / "new.txt").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u) << "a new file takes the usual permissions less the mask";
    ::umask(077);
    EXPECT_EQ(platform::files::CurrentUmask(), 077u);
    EXPECT_EQ(::umask(saved), 077u) << "the mask was left as set";
}

}  // namespace kr::test

namespace kr::test {

TEST_F(Files, ASaveKilledHalfwayLeavesNothingBehind) {
    // A program killed while it saves leaves either the old file or the new one, and no
    // temporary file that would pile up over the years.
    const fs::path folder = root / "kansio";
    fs::create_directories(folder);
    const std::string target = (folder / "iso.txt").string();
    const std::string a(16 << 20, 'a'), b(16 << 20, 'b');
    platform::files::WriteAll(target, a);
    for (int delay_ms : {1, 5, 20, 60}) {
        ::fflush(nullptr);
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            for (;;) platform::files::WriteAll(target, b);
        }
        ::usleep(static_cast<useconds_t>(delay_ms) * 1000);
        ::kill(pid, SIGKILL);
        int status = 0;
        ::waitpid(pid, &status, 0);
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
        EXPECT_EQ(names, std::vector<std::string>{"iso.txt"}) << "after " << delay_ms << " ms";
        const std::string now = readFile(target);
        EXPECT_TRUE(now == a || now == b) << "a whole version, " << now.size() << " bytes";
    }
}

}  // namespace kr::test

#include "library/aids/work_time.hpp"
#include "platform/database.hpp"
#include "services/error_log_viewer.hpp"
#include "services/form_defaults.hpp"

namespace kr::test {

namespace {

// A settings file that is no ordinary file, or far too large for one.
enum class Bad { Pipe, Device, Oversize };

void makeBad(const fs::path& p, Bad kind) {
    fs::create_directories(p.parent_path());
    fs::remove(p);
    switch (kind) {
    case Bad::Pipe: ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); break;
    case Bad::Device: fs::create_symlink("/dev/zero", p); break;
    case Bad::Oversize: {
        std::ofstream(p) << "Kysy = 1\r\n";
        fs::resize_file(p, platform::files::kSettingsFileLimit + 1);
        break;
    }
    }
}

// A reader that waits on a pipe or reads an endless device never comes back: the alarm ends
// the test program then, which fails the test loudly instead of hanging it.
struct Watchdog {
    Watchdog() { ::alarm(30); }
    ~Watchdog() { ::alarm(0); }
};

}  // namespace

TEST_F(Files, SettingsReadersRefuseWhatIsNoOrdinaryFileAndWhatIsTooLarge) {
    Watchdog watchdog;
    for (Bad kind : {Bad::Pipe, Bad::Device, Bad::Oversize}) {
        SCOPED_TRACE(static_cast<int>(kind));
        const fs::path bad = root / "c" / "kuverohk" / "ttkysymi.oma";
        makeBad(bad, kind);
        const std::string path = bad.string();

        EXPECT_EQ(fe_LueEnsimmainenRivi(path), "");
        EXPECT_EQ(fe_LueOletusarvo(path, "", "Kysy"), "");
        try {
            platform::files::ReadSettingsFile(path);
            ADD_FAILURE() << "read";
        } catch (const VbError& e) {
            EXPECT_EQ(e.number(), err::PathFileAccess);
        }
        EXPECT_THROW(platform::db::Database::open(path), VbError);
        try {
            lueVirheloki(path, 0, 0);
            if (kind != Bad::Oversize) ADD_FAILURE() << "the log viewer read it";  // a log may be large
        } catch (const VbError& e) {
            EXPECT_EQ(e.number(), err::PathFileAccess);
        }

        // The dialog that keeps its settings there reports the file as unreadable and keeps its
        // design values.
        ui.answerMsgBox(platform::mb::OK);
        frmTyontekijanNimenKysyminen().load();
        ASSERT_FALSE(ui.shown.empty());
        EXPECT_EQ(ui.shown.back().title, "Pulma lomakkeen oletusarvoja luettaessa75");
        EXPECT_FALSE(frmTyontekijanNimenKysyminen().ctl("chkKysyAinaUudelleen").value());
        frmTyontekijanNimenKysyminen().unload();

        // The data folder's redirection is not followed, and the start goes on in the program folder.
        makeBad(root / "app" / "ainehake.oma", kind);
        resetAppPathCache();
        EXPECT_EQ(fe_apppath(), app());
        fs::remove(root / "app" / "ainehake.oma");
    }
}

TEST_F(Files, WritersDoNotWaitForAPipeThatNobodyReads) {
    Watchdog watchdog;
    const fs::path pipe = root / "virhelog.txt";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    for (auto write : std::initializer_list<std::function<void()>>{
             [&] { platform::files::Append(pipe.string(), "x"); },
             [&] { platform::files::OutputFile(pipe.string()).writeLine("x"); }}) {
        try {
            write();
            ADD_FAILURE() << "written into a pipe without a reader";
        } catch (const VbError& e) {
            EXPECT_EQ(e.number(), err::PathFileAccess);
        }
    }
}

}  // namespace kr::test
