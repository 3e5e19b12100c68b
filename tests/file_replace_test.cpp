// A replaced file keeps what it was: owner, group, mode, ACL and extended attributes; a
// symbolic link stays a link; what cannot be kept is told to the replace reporter.
#include <fcntl.h>
#include <grp.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <ostream>

#include "fixture.hpp"

extern char** environ;

namespace kr::test {
namespace {

using namespace text::literals;
using platform::files::ReplaceReporter;
using platform::files::SetReplaceReporter;

// Runs a program without a shell and returns what it wrote; a program that fails fails the test.
std::string run(std::vector<std::string> args) {
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    int out[2];
    if (::pipe(out) != 0) {
        ADD_FAILURE() << "pipe";
        return {};
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    std::string text;
    char buf[4096];
    for (ssize_t n; (n = ::read(out[0], buf, sizeof buf)) > 0;) text.append(buf, static_cast<std::size_t>(n));
    ::close(out[0]);
    int status = -1;
    if (spawned == 0) ::waitpid(pid, &status, 0);
    EXPECT_TRUE(spawned == 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0) << args[0] << " " << args[1];
    return text;
}

// What a file is besides its bytes and its names.
struct Metadata {
    uid_t uid = 0;
    gid_t gid = 0;
    mode_t mode = 0;
    std::map<std::string, std::string> attributes;
    std::string acl;  // as getfacl shows it
    bool operator==(const Metadata&) const = default;
};

void PrintTo(const Metadata& m, std::ostream* os) {
    *os << m.uid << ":" << m.gid << " " << std::oct << m.mode << std::dec << " [";
    for (const auto& [name, value] : m.attributes) *os << " " << name << "(" << value.size() << " bytes)";
    *os << " ]\n" << m.acl;
}

Metadata metadata(const fs::path& p) {
    Metadata m;
    struct stat st {};
    EXPECT_EQ(::stat(p.c_str(), &st), 0) << p;
    m.uid = st.st_uid;
    m.gid = st.st_gid;
    m.mode = st.st_mode & 07777;
    char names[4096];
    const ssize_t n = ::listxattr(p.c_str(), names, sizeof names);
    EXPECT_GE(n, 0) << p;
    for (ssize_t at = 0; at < n; at += static_cast<ssize_t>(std::strlen(names + at)) + 1) {
        char value[4096];
        const ssize_t v = ::getxattr(p.c_str(), names + at, value, sizeof value);
        EXPECT_GE(v, 0) << names + at;
        m.attributes[names + at] = std::string(value, static_cast<std::size_t>(std::max<ssize_t>(v, 0)));
    }
    m.acl = run({"getfacl", "--omit-header", "--absolute-names", "--numeric", p.string()});
    return m;
}

// Every name under a folder: a link's target, a file's bytes, a folder's mark.
std::map<std::string, std::string> names(const fs::path& dir) {
    std::map<std::string, std::string> out;
    for (const auto& e : fs::recursive_directory_iterator(dir)) {
        const std::string name = e.path().lexically_relative(dir).string();
        if (e.is_symlink()) out[name] = "-> " + fs::read_symlink(e.path()).string();
        else if (e.is_directory()) out[name] = "<folder>";
        else out[name] = platform::files::ReadOrdinaryFile(e.path().string());
    }
    return out;
}

const std::string kOld = "vanha teksti\r\n";
const std::string kNew = "uusi teksti\r\n";
constexpr uid_t kOwner = 1234;
constexpr gid_t kGroup = 2345;
constexpr uid_t kUser = 4321;  // a user who is not root, with a group of the same number

// The old file, owned by another user and group.
void oldFile(const fs::path& p, mode_t mode = 0640) {
    std::ofstream(p, std::ios::binary) << kOld;
    ASSERT_EQ(::chown(p.c_str(), kOwner, kGroup), 0);
    ASSERT_EQ(::chmod(p.c_str(), mode), 0);  // after chown, which clears setuid
}

std::string ownerNote(uid_t was, uid_t now) {
    return "Omistajaa (käyttäjä "_a + std::to_string(was) + ") ei voitu säilyttää: tiedosto on nyt käyttäjän "_a +
           std::to_string(now) + ".";
}

std::string groupNote(gid_t was, gid_t now) {
    return "Ryhmää (ryhmä "_a + std::to_string(was) + ") ei voitu säilyttää: tiedosto on nyt ryhmän "_a +
           std::to_string(now) + ".";
}

class FileReplace : public SystemTest {
protected:
    void SetUp() override {
        SystemTest::SetUp();
        previous_ = SetReplaceReporter([this](std::string_view path, const std::string& what) {
            reportedPaths.emplace_back(path);
            reports.push_back(what);
        });
    }
    void TearDown() override {
        SetReplaceReporter(std::move(previous_));
        SystemTest::TearDown();
    }

    std::vector<std::string> reportedPaths, reports;

private:
    ReplaceReporter previous_;
};

TEST_F(FileReplace, TheNewFileKeepsWhatTheOldOneWas) {
    if (::geteuid() != 0) GTEST_SKIP() << "giving the old file another owner takes root";
    struct Writer {
        const char* name;
        std::function<void(const fs::path&)> write;
    } writers[] = {
        {"WriteAll", [](const fs::path& p) { platform::files::WriteAll(p.string(), kNew); }},
        {"WriteAllHost", [](const fs::path& p) { platform::files::WriteAllHost(p, kNew); }},
    };
    struct Case {
        const char* name;
        std::function<void(const fs::path& dir)> make;  // the old state, in a folder of its own
        const char* written;                            // the name the save is given
        const char* file;                               // the file that gets the bytes
        std::vector<std::string> reports;
    } cases[] = {
        {"owner, group and mode", [](const fs::path& d) { oldFile(d / "f"); }, "f", "f", {}},
        {"setuid and setgid", [](const fs::path& d) { oldFile(d / "f", 06755); }, "f", "f", {}},
        {"ACL",
         [](const fs::path& d) {
             oldFile(d / "f");
             run({"setfacl", "-m", "u:3456:rw-,g:4567:r--", (d / "f").string()});
         },
         "f", "f", {}},
        {"the folder's default ACL, which the old file did not take",
         [](const fs::path& d) {
             oldFile(d / "f");
             run({"setfacl", "-d", "-m", "u:3456:rwx", d.string()});
         },
         "f", "f", {}},
        {"extended attribute",
         [](const fs::path& d) {
             oldFile(d / "f");
             const std::string value("arvo\0\xFF", 6);
             ASSERT_EQ(::setxattr((d / "f").c_str(), "user.kuvero", value.data(), value.size(), 0), 0);
         },
         "f", "f", {}},
        {"symbolic link",
         [](const fs::path& d) {
             oldFile(d / "f");
             fs::create_symlink(d / "f", d / "l");
         },
         "l", "f", {}},
        {"relative links, each read from its own folder",
         [](const fs::path& d) {
             fs::create_directories(d / "sub");
             oldFile(d / "f");
             fs::create_symlink("sub/l2", d / "l1");
             fs::create_symlink("../f", d / "sub" / "l2");
         },
         "l1", "f", {}},
        {"link to a file not yet made", [](const fs::path& d) { fs::create_symlink("uusi.txt", d / "l"); }, "l", "uusi.txt", {}},
        {"hard link",
         [](const fs::path& d) {
             oldFile(d / "f");
             fs::create_hard_link(d / "f", d / "g");
         },
         "f", "f", {"Kova linkki katkesi: tiedoston toinen nimi näyttää yhä vanhan sisällön."_a}},
    };
    int n = 0;
    for (const auto& w : writers) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(w.name) + ": " + c.name);
            const fs::path dir = root / ("case" + std::to_string(++n));
            fs::create_directories(dir);
            c.make(dir);
            const fs::path file = dir / c.file;
            std::optional<Metadata> before;
            if (fs::exists(file)) before = metadata(file);
            auto expectedNames = names(dir);
            reports.clear();
            reportedPaths.clear();

            w.write(dir / c.written);

            Metadata after = metadata(file);
            if (before) {
                EXPECT_EQ(after, *before);
            } else {
                EXPECT_EQ(after.uid, ::geteuid());
                EXPECT_EQ(after.mode, 0666 & ~platform::files::CurrentUmask());
                EXPECT_EQ(after.attributes.size(), 0u);
            }
            // The new bytes under the file's name; the links are links to what they were, the
            // other name of a hard link keeps the old text, and no temporary file is left.
            expectedNames[c.file] = kNew;
            EXPECT_EQ(names(dir), expectedNames);
            EXPECT_EQ(reports, c.reports);
            for (const auto& p : reportedPaths) EXPECT_EQ(p, (dir / c.written).string());
        }
    }
}

TEST_F(FileReplace, AUserWhoIsNotRootKeepsWhatTheSystemLets) {
    // The save goes through; the owner, a group the user is not in, setuid and setgid and a
    // security attribute are told as lost, the ACL and the user's attributes are kept.
    if (::geteuid() != 0) GTEST_SKIP() << "making another user's file and becoming a user take root";
    struct Case {
        std::vector<gid_t> groups;  // the user's groups besides their own
        gid_t group;                // the new file's group
        std::vector<std::string> reports;
    } cases[] = {
        {{},
         kUser,
         {ownerNote(kOwner, kUser), groupNote(kGroup, kUser), "Setuid- ja setgid-oikeudet poistettiin, koska omistaja vaihtui."}},
        {{kGroup}, kGroup, {ownerNote(kOwner, kUser), "Setuid- ja setgid-oikeudet poistettiin, koska omistaja vaihtui."}},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.groups.size());
        const fs::path dir = root / ("case" + std::to_string(++n));
        fs::create_directories(dir);
        ASSERT_EQ(::chmod(dir.c_str(), 0777), 0);
        const fs::path file = dir / "f";
        oldFile(file);
        run({"setfacl", "-m", "u:3456:r-x", file.string()});
        ASSERT_EQ(::chmod(file.c_str(), 06755), 0);
        ASSERT_EQ(::setxattr(file.c_str(), "user.kuvero", "arvo", 4, 0), 0);
        // Root without CAP_SYS_ADMIN (a container) cannot set a security attribute either.
        const bool secured = ::setxattr(file.c_str(), "security.kuvero", "x", 1, 0) == 0;
        Metadata expected = metadata(file);

        int out[2];
        ASSERT_EQ(::pipe(out), 0);
        ::fflush(nullptr);
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::close(out[0]);
            if (::setgroups(c.groups.size(), c.groups.data()) != 0 || ::setresgid(kUser, kUser, kUser) != 0 ||
                ::setresuid(kUser, kUser, kUser) != 0)
                ::_exit(3);
            SetReplaceReporter([&](std::string_view, const std::string& what) {
                const std::string line = what + "\n";
                if (::write(out[1], line.data(), line.size()) != static_cast<ssize_t>(line.size())) ::_exit(4);
            });
            try {
                platform::files::WriteAll(file.string(), kNew);
            } catch (...) {
                ::_exit(2);
            }
            ::_exit(0);
        }
        ::close(out[1]);
        std::string told;
        char buf[4096];
        for (ssize_t r; (r = ::read(out[0], buf, sizeof buf)) > 0;) told.append(buf, static_cast<std::size_t>(r));
        ::close(out[0]);
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFEXITED(status)) << status;
        ASSERT_EQ(WEXITSTATUS(status), 0) << "3: could not become the user, 2: the save failed";

        EXPECT_EQ(readFile(file), kNew);
        expected.uid = kUser;
        expected.gid = c.group;
        expected.mode &= 0777;
        expected.attributes.erase("security.kuvero");
        EXPECT_EQ(metadata(file), expected);
        std::string want;
        for (const auto& r : c.reports) want += r + "\n";
        if (secured) want += "Laajennettua määritettä security.kuvero ei voitu säilyttää: oikeus puuttuu.\n"_a;
        EXPECT_EQ(told, want);
    }
}

TEST_F(FileReplace, ALinkLoopIsAnError) {
    const fs::path a = root / "a", b = root / "b";
    fs::create_symlink("b", a);
    fs::create_symlink("a", b);
    try {
        platform::files::WriteAll(a.string(), kNew);
        ADD_FAILURE() << "a loop of links was written through";
    } catch (const VbError& e) {
        EXPECT_EQ(e.number(), err::PathFileAccess);
    }
    EXPECT_TRUE(fs::is_symlink(a));
    EXPECT_TRUE(fs::is_symlink(b));
    EXPECT_EQ(std::distance(fs::directory_iterator(root), fs::directory_iterator()), 4) << "app, c, a, b";
}

TEST_F(FileReplace, WithoutAReporterTheLineGoesToStandardError) {
    const fs::path f = root / "ä.txt", g = root / "toinen.txt";
    std::ofstream(f) << kOld;
    fs::create_hard_link(f, g);
    fs::create_hard_link(f, root / "kolmas.txt");
    ReplaceReporter mine = SetReplaceReporter({});
    ASSERT_TRUE(mine) << "the fixture's reporter came back";
    const std::string path = "\xE4.txt";  // Windows-1252, relative to the current folder
    fs::current_path(root);
    ::testing::internal::CaptureStderr();
    platform::files::WriteAll(path, kNew);
    const std::string said = ::testing::internal::GetCapturedStderr();
    SetReplaceReporter(std::move(mine));
    EXPECT_EQ(said, "ä.txt: Kova linkki katkesi: tiedoston muut nimet (2) näyttävät yhä vanhan sisällön.\n");
    EXPECT_EQ(readFile(g), kOld);
    EXPECT_TRUE(reports.empty());
}

}  // namespace
}  // namespace kr::test
