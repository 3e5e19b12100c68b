#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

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
        {(root / "missing" / "x.txt").string(), err::FileNotFound},
    };
    for (auto& c : cases) {
        try {
            platform::files::ReadAll(c.path);
            ADD_FAILURE() << c.path;
        } catch (const VbError& e) {
            EXPECT_EQ(e.number(), c.number) << c.path;
        }
    }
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
