// The data folder of an installed program ("*" in ainehake.oma) on this host: the desktop's
// documents folder, else the family's folder under the user's data home, and the family's files
// moved there from where "*" led before.
#include <sys/stat.h>

#include <cstdlib>
#include <optional>
#include <utility>
#include <vector>

#include "fixture.hpp"

namespace kr::test {

using namespace text::literals;

namespace {

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

}  // namespace

class DataFolder : public SystemTest {
protected:
    void SetUp() override {
        SystemTest::SetUp();
        home = root / "koti";
        freshHome();
        writeFile(root / "app" / "ainehake.oma", "*\r\n");
    }
    void TearDown() override {
        env.reset();
        SystemTest::TearDown();
    }

    // An empty home folder and nothing else of the user's in the environment.
    void freshHome() {
        fs::remove_all(home);
        fs::create_directories(home);
        env.emplace();
        env->set("HOME", home.string());
        env->unset("USERPROFILE");
        env->unset("XDG_CONFIG_HOME");
        env->unset("XDG_DATA_HOME");
    }
    // The data folder as a program starting now finds it.
    std::string start() {
        resetAppPathCache();
        fs::current_path(savedCwd);
        return fe_apppath();
    }
    fs::path dataHome() const { return home / ".local" / "share" / "kuvero-ruzarir"; }

    fs::path home;
    std::optional<SavedEnvironment> env;
};

TEST_F(DataFolder, StarFollowsTheDesktopsDocumentsFolderElseTheDataHome) {
    const std::string config = ".config/user-dirs.dirs";
    struct Case {
        const char* what;
        std::optional<std::string> userDirs;  // ~/.config/user-dirs.dirs; none when unset
        std::vector<std::string> folders;     // made under the home folder first
        std::string want;                     // under the home folder
        std::vector<std::pair<const char*, std::string>> environment = {};
        std::vector<std::pair<std::string, std::string>> files = {};  // more files under the home folder
    } cases[] = {
        {"no user-dirs.dirs", std::nullopt, {}, ".local/share/kuvero-ruzarir"},
        {"documents under $HOME", "XDG_DESKTOP_DIR=\"$HOME/Työpöytä\"\nXDG_DOCUMENTS_DIR=\"$HOME/Asiakirjat\"\n",
         {"Työpöytä", "Asiakirjat"}, "Asiakirjat"},
        {"documents folder missing", "XDG_DOCUMENTS_DIR=\"$HOME/Asiakirjat\"\n", {}, ".local/share/kuvero-ruzarir"},
        {"documents is the home folder", "XDG_DOCUMENTS_DIR=\"$HOME/\"\n", {}, ".local/share/kuvero-ruzarir"},
        {"$HOME without a slash", "XDG_DOCUMENTS_DIR=\"$HOME\"\nXDG_DOCUMENTS_DIR=\"$HOMEAsiakirjat\"\n", {"Asiakirjat"},
         ".local/share/kuvero-ruzarir"},
        {"a relative path is no path", "XDG_DOCUMENTS_DIR=\"Asiakirjat\"\n", {"Asiakirjat"}, ".local/share/kuvero-ruzarir"},
        {"unquoted", "XDG_DOCUMENTS_DIR=$HOME/Asiakirjat\n", {"Asiakirjat"}, ".local/share/kuvero-ruzarir"},
        {"a comment", "# XDG_DOCUMENTS_DIR=\"$HOME/Asiakirjat\"\n", {"Asiakirjat"}, ".local/share/kuvero-ruzarir"},
        {"another key", "XDG_DOCUMENTS_DIRS=\"$HOME/Asiakirjat\"\n", {"Asiakirjat"}, ".local/share/kuvero-ruzarir"},
        {"an absolute path with a space, blanks around =",
         "\t XDG_DOCUMENTS_DIR =  \"" + (root / "koti" / "Omat asiakirjat").string() + "\"\r\n", {"Omat asiakirjat"},
         "Omat asiakirjat"},
        {"a backslash takes the next character, the last line wins",
         "XDG_DOCUMENTS_DIR=\"$HOME/Muut\"\nXDG_DOCUMENTS_DIR=\"$HOME/Asia\\kirjat \\\"2\\\"\"\n",
         {"Muut", "Asiakirjat \"2\""}, "Asiakirjat \"2\""},
        {"XDG_CONFIG_HOME holds user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"$HOME/Muut\"\n", {"asetukset", "Asiakirjat", "Muut"},
         "Asiakirjat", {{"XDG_CONFIG_HOME", (root / "koti" / "asetukset").string()}},
         {{"asetukset/user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"$HOME/Asiakirjat\"\n"}}},
        {"XDG_DATA_HOME", std::nullopt, {}, "data/kuvero-ruzarir", {{"XDG_DATA_HOME", (root / "koti" / "data").string()}}},
        {"a relative XDG_DATA_HOME is none", std::nullopt, {}, ".local/share/kuvero-ruzarir", {{"XDG_DATA_HOME", "data"}}},
        // A profile named in the environment keeps its documents folder first, as on Windows.
        {"USERPROFILE's Omat tiedostot", "XDG_DOCUMENTS_DIR=\"$HOME/Asiakirjat\"\n", {"Omat tiedostot", "Asiakirjat"},
         "Omat tiedostot", {{"USERPROFILE", (root / "koti").string()}}},
        {"USERPROFILE without one", "XDG_DOCUMENTS_DIR=\"$HOME/Asiakirjat\"\n", {"Asiakirjat"}, "Asiakirjat",
         {{"USERPROFILE", (root / "koti").string()}}},
        // Without USERPROFILE, the home folder's Omat tiedostot is only where the files were.
        {"home's Omat tiedostot", std::nullopt, {"Omat tiedostot"}, ".local/share/kuvero-ruzarir"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        freshHome();
        for (const auto& f : c.folders) fs::create_directories(home / f);
        for (const auto& [name, value] : c.environment) env->set(name, value);
        auto files = c.files;
        if (c.userDirs) files.emplace_back(config, *c.userDirs);
        for (const auto& [name, bytes] : files) {
            fs::create_directories((home / name).parent_path());
            writeFile(home / name, bytes);
        }
        const fs::path want = home / fs::path(c.want);
        EXPECT_EQ(start(), want.string());
        EXPECT_EQ(fs::current_path(), want);
        EXPECT_FALSE(fs::exists(want / "virhelog.txt")) << "nothing to report";
    }
}

TEST_F(DataFolder, TheDataHomeIsMadeForTheUserAlone) {
    ASSERT_EQ(start(), dataHome().string());
    for (const fs::path& made : {home / ".local", home / ".local" / "share", dataHome()}) {
        struct stat st {};
        ASSERT_EQ(::stat(made.c_str(), &st), 0) << made;
        EXPECT_EQ(st.st_mode & 0777, 0700u) << made;
    }
}

// A data home that cannot be made leaves the old place in use and says why in its error log.
TEST_F(DataFolder, ADataHomeThatCannotBeMadeFallsBackAndIsLogged) {
    writeFile(home / "tiedosto", "ei kansio\r\n");
    env->set("XDG_DATA_HOME", (home / "tiedosto").string());
    for (bool omat : {false, true}) {
        SCOPED_TRACE(omat);
        if (omat) fs::create_directories(home / "Omat tiedostot");
        const fs::path want = omat ? home / "Omat tiedostot" : home;
        EXPECT_EQ(start(), want.string());
        const std::string log = readFile(want / "virhelog.txt");
        EXPECT_TRUE(contains(log, "Datakansiota ei voitu luoda: " + (home / "tiedosto" / "kuvero-ruzarir").string() +
                                      "; käytetään kansiota "_a + want.string()))
            << log;
        EXPECT_TRUE(contains(log, "(virhe 76)")) << log;
        EXPECT_TRUE(contains(log, "Rutiinista     fe_apppath")) << log;
    }
}

TEST_F(DataFolder, TheFamilysFilesMoveFromTheOldPlaceOnce) {
    // Where "*" led before: the home folder's Omat tiedostot when it exists, else the home folder.
    for (bool omat : {false, true}) {
        SCOPED_TRACE(omat);
        freshHome();
        const fs::path old = omat ? home / "Omat tiedostot" : home;
        fs::create_directories(old / "kuverohk");
        writeFile(old / "virhelog.txt", "vanha loki\r\n");
        writeFile(old / "muisikk.oma", "Top=1\r\n");
        writeFile(old / "suosikit.oma", "vanhat suosikit\r\n");
        writeFile(old / "kuverohk" / "pilvi.oma", "vx\r\n");
        writeFile(old / "muu.oma", "ei perheen\r\n");
        writeFile(home / "palvikk.oma", "kodin juuressa\r\n");
        fs::create_directories(dataHome());
        writeFile(dataHome() / "suosikit.oma", "uudet suosikit\r\n");

        ASSERT_EQ(start(), dataHome().string());
        EXPECT_EQ(readFile(dataHome() / "muisikk.oma"), "Top=1\r\n");
        EXPECT_EQ(readFile(dataHome() / "kuverohk" / "pilvi.oma"), "vx\r\n");
        EXPECT_FALSE(fs::exists(old / "muisikk.oma"));
        EXPECT_FALSE(fs::exists(old / "kuverohk"));
        // What is not the family's, or is already at the new place, stays.
        EXPECT_EQ(readFile(old / "muu.oma"), "ei perheen\r\n");
        EXPECT_FALSE(fs::exists(dataHome() / "muu.oma"));
        EXPECT_EQ(readFile(dataHome() / "suosikit.oma"), "uudet suosikit\r\n");
        EXPECT_EQ(readFile(old / "suosikit.oma"), "vanhat suosikit\r\n");
        // The top of the home folder is the old place only without Omat tiedostot.
        EXPECT_EQ(fs::exists(home / "palvikk.oma"), omat);
        EXPECT_EQ(fs::exists(dataHome() / "palvikk.oma"), !omat);

        // The log moved first, and tells of every move after its old entries.
        EXPECT_FALSE(fs::exists(old / "virhelog.txt"));
        const std::string log = readFile(dataHome() / "virhelog.txt");
        EXPECT_EQ(log.rfind("vanha loki\r\n", 0), 0u) << log;
        for (const char* name : {"virhelog.txt", "muisikk.oma", "kuverohk"})
            EXPECT_TRUE(contains(log, "Siirretty uuteen datakansioon: " + (old / name).string() + " -> " +
                                          (dataHome() / name).string()))
                << name << "\n" << log;
        EXPECT_TRUE(contains(log, "Ei siirretty, koska uudessa datakansiossa on jo samanniminen; vanha jäi paikalleen: "_a +
                                      (old / "suosikit.oma").string() + " -> " + (dataHome() / "suosikit.oma").string()))
            << log;
        EXPECT_FALSE(contains(log, "muu.oma")) << log;

        // The next start finds nothing more to move.
        const std::string before = readFile(dataHome() / "virhelog.txt");
        writeFile(dataHome() / "muisikk.oma", "Top=2\r\n");
        ASSERT_EQ(start(), dataHome().string());
        EXPECT_EQ(readFile(dataHome() / "muisikk.oma"), "Top=2\r\n");
        const std::string after = readFile(dataHome() / "virhelog.txt");
        EXPECT_FALSE(contains(after.substr(before.size()), "Siirretty")) << after;
    }
}

// The desktop's documents folder takes the files as the data home does; a failed move is in the
// log and leaves the old one where it was.
TEST_F(DataFolder, AMoveThatFailsLeavesTheOldOneAndIsLogged) {
    // A folder cannot be moved into itself: the documents folder lies inside the old kuverohk.
    fs::create_directories(home / "kuverohk" / "asiakirjat");
    writeFile(home / "kuverohk" / "pilvi.oma", "vx\r\n");
    writeFile(home / "muisikk.oma", "Top=1\r\n");
    fs::create_directories(home / ".config");
    writeFile(home / ".config" / "user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"$HOME/kuverohk/asiakirjat\"\n");
    const fs::path docs = home / "kuverohk" / "asiakirjat";

    ASSERT_EQ(start(), docs.string());
    EXPECT_EQ(readFile(docs / "muisikk.oma"), "Top=1\r\n");
    EXPECT_EQ(readFile(home / "kuverohk" / "pilvi.oma"), "vx\r\n");
    EXPECT_FALSE(fs::exists(docs / "kuverohk"));
    const std::string log = readFile(docs / "virhelog.txt");
    EXPECT_TRUE(contains(log, "Siirto uuteen datakansioon epäonnistui; vanha jäi paikalleen: "_a +
                                  (home / "kuverohk").string() + " -> " + (docs / "kuverohk").string() +
                                  "\r\n(virhe 75)"))
        << log;
    EXPECT_TRUE(contains(log, "Vaihe: ")) << "the host's reason\n" << log;
}

// A data home on another file system: the files are copied and the originals removed; a folder
// that cannot be copied whole is taken back and stays where it was.
TEST_F(DataFolder, MovesAcrossFileSystemsCopyAndRemove) {
    const fs::path other = fs::path("/dev/shm") / ("kuvero-test-" + std::to_string(::getpid()));
    struct stat a {}, b {};
    if (::stat("/dev/shm", &b) != 0 || ::stat(home.c_str(), &a) != 0 || a.st_dev == b.st_dev)
        GTEST_SKIP() << "no second file system at /dev/shm";
    fs::remove_all(other);
    struct Cleanup {
        fs::path p;
        ~Cleanup() {
            std::error_code ec;
            fs::remove_all(p, ec);
        }
    } cleanup{other};
    env->set("XDG_DATA_HOME", other.string());
    const fs::path data = other / "kuvero-ruzarir";

    writeFile(home / "virhelog.txt", "vanha loki\r\n");
    fs::create_directories(home / "kuverohk" / "ala");
    writeFile(home / "kuverohk" / "ala" / "pilvi.oma", "vx\r\n");
    ::chmod((home / "kuverohk" / "ala" / "pilvi.oma").c_str(), 0640);
    ASSERT_EQ(start(), data.string());
    EXPECT_EQ(readFile(data / "kuverohk" / "ala" / "pilvi.oma"), "vx\r\n");
    EXPECT_EQ(fs::status(data / "kuverohk" / "ala" / "pilvi.oma").permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_FALSE(fs::exists(home / "kuverohk"));
    EXPECT_FALSE(fs::exists(home / "virhelog.txt"));
    const std::string log = readFile(data / "virhelog.txt");
    EXPECT_EQ(log.rfind("vanha loki\r\n", 0), 0u) << log;
    EXPECT_TRUE(contains(log, "Siirretty uuteen datakansioon: " + (home / "kuverohk").string())) << log;

    // A pipe is no file to copy: the copy so far is removed, and the original stays whole.
    fs::remove_all(data / "kuverohk");
    fs::create_directories(home / "kuverohk");
    writeFile(home / "kuverohk" / "pilvi.oma", "vx\r\n");
    ASSERT_EQ(::mkfifo((home / "kuverohk" / "putki").c_str(), 0600), 0);
    ASSERT_EQ(start(), data.string());
    EXPECT_FALSE(fs::exists(data / "kuverohk"));
    EXPECT_EQ(readFile(home / "kuverohk" / "pilvi.oma"), "vx\r\n");
    EXPECT_TRUE(fs::is_fifo(home / "kuverohk" / "putki"));
    EXPECT_TRUE(contains(readFile(data / "virhelog.txt"),
                         "Siirto uuteen datakansioon epäonnistui; vanha jäi paikalleen: "_a + (home / "kuverohk").string()));
}

}  // namespace kr::test
