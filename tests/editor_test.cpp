#include <sys/stat.h>
#include <sys/wait.h>

#include <random>
#include <unistd.h>

#include "editor/document.hpp"
#include "editor/muistio_form.hpp"
#include "editor/search.hpp"
#include "editor/utf8_repair.hpp"
#include "fixture.hpp"
#include "services/errors.hpp"
#include "services/frm_pulma.hpp"
#include "services/user_drive.hpp"
#include "startup/aloitus.hpp"

namespace kr::test {

using namespace text::literals;
namespace mb = platform::mb;
using Shown = platform::HeadlessBackend::Shown;

class Editor : public SystemTest {
protected:
    FrmKuveroMuistio& start(const std::string& commandLine = {}) {
        Main(commandLine);
        return frmKuveroMuistio();
    }
    std::string doc(const std::string& name, std::string_view bytes) {
        fs::path p = root / name;
        writeFile(p, bytes);
        return p.string();
    }
    static std::string status(FrmKuveroMuistio& w) { return w.ctl("lblTiedot").caption(); }
    bool ended() const { return platform::Runtime::get().ended(); }
    std::size_t editorWindows() const {
        std::size_t n = 0;
        for (auto& f : platform::Runtime::get().forms()) n += f->name() == "frmKuveroMuistio";
        return n;
    }
};

TEST_F(Editor, StartsWithTheFileOfTheCommandLine) {
    const std::string path = doc("notes.txt", "eka\r\ntoka\r\n");
    auto& w = start(path);
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(w.caption(), "notes.txt - Kuvero Ruzarir");
    EXPECT_EQ(w.teksti().text(), "eka\r\ntoka\r\n");
    EXPECT_EQ(w.mPolku, path);
    // Loading leaves the caret after the last character.
    EXPECT_EQ(w.teksti().selStart(), 11);
    EXPECT_EQ(status(w), "Rivi 3/3, Sarake 1       ANSI, Windows (CR LF) Tiedosto:" + path + "   Luettu tiedosto " + path);
    EXPECT_EQ(g().gQWProjekti, "MU");
    EXPECT_EQ(g().gJuurenPolku, app() + "\\");
    EXPECT_EQ(g().gVersio, "27.8.2024");
    EXPECT_FALSE(g().gDebug);
    // Start-up asked for the user-specific drive, which loaded the settings window hidden first.
    ASSERT_EQ(platform::Runtime::get().count(), 2u);
    EXPECT_EQ(platform::Runtime::get().forms()[0]->name(), "frmKayttajakohtainenLevyasema");
    EXPECT_TRUE(ui.shown.empty());
}

// Installed, start-up makes the data folder current before the window opens the command line's
// file: a relative path is still the starting folder's, for reading and for saving, and a
// same-named file in the data folder is never touched.
TEST_F(Editor, ARelativePathOnTheCommandLineIsTheStartingFolders) {
    const fs::path alku = root / "alku", data = root / "data";
    fs::create_directories(alku / "ala");
    fs::create_directories(data / "ala");
    writeFile(root / "app" / "ainehake.oma", data.string() + "\r\n");
    const fs::path oikea = fs::canonical(alku);  // as the host tells the current folder
    struct Case {
        std::string commandLine;
        fs::path file;     // where the document is saved
        std::string path;  // the document's path
        bool exists = true;  // false: the command line names a new file
    } cases[] = {
        {"old.txt", alku / "old.txt", (oikea / "old.txt").string()},
        {"./old.txt", alku / "old.txt", (oikea / "old.txt").string()},
        {"ala\\uusi.txt", alku / "ala" / "uusi.txt", (oikea / "ala" / "uusi.txt").string()},
        {"../alku/old.txt", alku / "old.txt", (oikea / "old.txt").string()},
        {(alku / "old.txt").string(), alku / "old.txt", (alku / "old.txt").string()},
        {"c:\\old.txt", root / "c" / "old.txt", "c:\\old.txt"},
        {"puuttuu.txt", alku / "puuttuu.txt", (oikea / "puuttuu.txt").string(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.commandLine);
        for (const char* nimi : {"old.txt", "ala/uusi.txt", "puuttuu.txt"}) writeFile(data / nimi, "houkutus");
        if (c.exists) writeFile(c.file, "oikea");
        platform::Runtime::get().reset();
        resetAppPathCache();
        fs::current_path(alku);
        auto& w = start(c.commandLine);
        EXPECT_TRUE(fs::equivalent(fs::current_path(), data)) << "the data folder became current";
        EXPECT_EQ(w.mPolku, c.path);
        EXPECT_EQ(w.teksti().text(), c.exists ? "oikea" : "");
        w.teksti().setText("tallennettu");
        w.ctl("cmdTallenna").click();
        EXPECT_EQ(readFile(c.file), "tallennettu\r\n");
        for (const char* nimi : {"old.txt", "ala/uusi.txt", "puuttuu.txt"})
            EXPECT_EQ(readFile(data / nimi), "houkutus") << nimi;
    }
    EXPECT_TRUE(ui.shown.empty());
}

TEST_F(Editor, DebugMarkerFileTurnsOnDebugMode) {
    fs::create_directories(root / "c" / "kuverohk");
    writeFile(root / "c" / "kuverohk" / "debug.oma", "");
    auto& w = start();
    EXPECT_TRUE(g().gDebug);
    EXPECT_EQ(w.caption(), "Kuvero Ruzarir - frmKuveroMuistio (ver:27.8.2024)");
}

// Kills the test program should a step hang (a read waiting on a pipe that nobody writes).
class Watchdog {
public:
    explicit Watchdog(unsigned seconds) { ::alarm(seconds); }
    ~Watchdog() { ::alarm(0); }
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;
};

// A file the command line names that does not exist yet is the window's new document under that
// name; one that cannot be read is said, with the file and the reason, and the window stays
// untitled.
TEST_F(Editor, ACommandLineFileThatCannotBeLoadedIsNewOrSaid) {
    fs::create_directories(root / "kansio");
    ASSERT_EQ(::mkfifo((root / "putki").c_str(), 0600), 0);
    Watchdog watchdog(30);
    const std::string uusi = (root / "uusi.txt").string();
    {
        auto& w = start(uusi);
        EXPECT_EQ(w.mPolku, uusi);
        EXPECT_EQ(w.caption(), "uusi.txt - Kuvero Ruzarir");
        EXPECT_NE(status(w).find("Uusi tiedosto"), std::string::npos) << status(w);
        EXPECT_TRUE(ui.shown.empty());
        w.teksti().setText("eka rivi");
        w.mnuTallenna_Click();
        EXPECT_EQ(readFile(uusi), "eka rivi\r\n") << "Save writes where the command line said";
    }
    struct Case {
        std::string path;
        const char* reason;
    };
    std::vector<Case> cases = {
        {(root / "kansio").string(), "se on kansio"},
        {(root / "puuttuva" / "x.txt").string(), "sen kansiota ei ole"},
        {"\"" + doc("lainattu.txt", "x") + "\"", "sen kansiota ei ole"},
        {(root / "putki").string(), "ei ole tavallinen tiedosto"},
        {"/dev/zero", "ei ole tavallinen tiedosto"},
    };
    if (::geteuid() != 0) {
        std::string locked = doc("lukittu.txt", "x");
        fs::permissions(locked, fs::perms::none);
        cases.push_back({locked, "oikeutta lukea"});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        platform::Runtime::get().reset();
        ui.shown.clear();
        ui.answerMsgBox(mb::OK);
        auto& w = start(c.path);
        EXPECT_EQ(w.teksti().text(), "");
        EXPECT_EQ(w.mPolku, "");
        EXPECT_EQ(w.caption(), "Kuvero Ruzarir");
        ASSERT_EQ(ui.shown.size(), 1u);
        EXPECT_NE(ui.shown[0].prompt.find(c.reason), std::string::npos) << ui.shown[0].prompt;
        EXPECT_EQ(ui.shown[0].prompt.rfind("Tiedostoa ei voi avata:\n", 0), 0u) << ui.shown[0].prompt;
    }
}

// Another window of the family opens a file in a new editor window through its message labels.
TEST_F(Editor, AnotherWindowOpensOnlyOrdinaryFilesThroughTheMessageLabels) {
    ASSERT_EQ(::mkfifo((root / "putki").c_str(), 0600), 0);
    Watchdog watchdog(30);
    start();
    const std::string cases[] = {(root / "putki").string(), "/dev/zero", doc("oma.txt", "sis\xE4lt\xF6")};
    for (const std::string& path : cases) {
        auto w = uusiMuistio();
        w->ctl("lblTd").setCaption(path);
        w->ctl("lblExecute").setCaption(platform::NowText());
        w->show();
        const bool ordinary = path.ends_with("oma.txt");
        EXPECT_EQ(w->teksti().text(), ordinary ? "sis\xE4lt\xF6" : "") << path;
        EXPECT_EQ(w->mPolku, ordinary ? path : "") << path;
    }
    EXPECT_TRUE(ui.shown.empty());
}

// A named pipe, a device or a link to one chosen in the open dialog is reported at once and
// replaces nothing; reading one would wait for ever or fill the memory.
TEST_F(Editor, TheOpenDialogRefusesWhatIsNoOrdinaryFile) {
    ASSERT_EQ(::mkfifo((root / "putki").c_str(), 0600), 0);
    fs::create_symlink("/dev/zero", root / "nollat");
    Watchdog watchdog(30);
    const std::string path = doc("vanha.txt", "vanha");
    auto& w = start(path);
    for (const fs::path& chosen : {root / "putki", fs::path("/dev/zero"), root / "nollat"}) {
        SCOPED_TRACE(chosen.string());
        ui.answerFile(chosen.string());
        std::string problem;
        answerProblem(&problem);
        w.mnuAvaa_Click();
        EXPECT_EQ(problem.substr(0, problem.find('\r')), "Not an ordinary file");
        EXPECT_NE(problem.find("(virhe 75)"), std::string::npos);
        EXPECT_NE(problem.find("Rutiinista     levylta"), std::string::npos);
        EXPECT_EQ(w.teksti().text(), "vanha");
        EXPECT_EQ(w.mPolku, path);
        EXPECT_EQ(w.mTallennettu, "vanha");
    }
    EXPECT_NE(readFile(root / "app" / "virhelog.txt").find("Not an ordinary file"), std::string::npos);
}

TEST_F(Editor, OpeningAnotherFileAsksAboutUnsavedChangesFirst) {
    const std::string first = doc("eka.txt", "eka"), second = doc("toka.txt", "toka");
    auto& w = start(first);
    w.teksti().setText("eka muutettu");
    // Cancel: no open dialog, nothing changes.
    ui.answerMsgBox(mb::Cancel);
    w.mnuAvaa_Click();
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_EQ(ui.shown[0].prompt, "Tekstiä on muutettu. Tallennetaanko?"_a);
    EXPECT_EQ(w.teksti().text(), "eka muutettu");
    // Yes: the changes are saved, then the other file opens.
    ui.answerMsgBox(mb::Yes);
    ui.answerFile(second);
    w.mnuAvaa_Click();
    EXPECT_EQ(readFile(first), "eka muutettu\r\n");
    EXPECT_EQ(w.teksti().text(), "toka");
    EXPECT_EQ(w.mPolku, second);
    // No: the changes are dropped.
    w.teksti().setText("toka muutettu");
    ui.answerMsgBox(mb::No);
    ui.answerFile(first);
    w.mnuAvaa_Click();
    EXPECT_EQ(readFile(second), "toka");
    EXPECT_EQ(w.teksti().text(), "eka muutettu\r\n");
    // Unchanged text opens without a question.
    const std::size_t asked = ui.shown.size();
    ui.answerFile(second);
    w.mnuAvaa_Click();
    EXPECT_EQ(ui.shown.size(), asked + 1) << "only the open dialog";
}

TEST_F(Editor, AZeroByteAndTheTextAfterItSurviveASave) {
    const std::string bytes("before\0after\r\nline2\r\n", 21);
    const std::string path = doc("nolla.txt", bytes);
    auto& w = start(path);
    EXPECT_EQ(w.teksti().text(), bytes);
    EXPECT_EQ(w.mTallennettu, bytes);
    EXPECT_EQ(status(w).find("tallettamattomia"), std::string::npos);
    w.teksti().setSelStart(6);
    w.teksti().setSelText("!");
    w.ctl("cmdTallenna").click();
    EXPECT_EQ(readFile(path), std::string("before!\0after\r\nline2\r\n", 22));
    EXPECT_EQ(status(w).find("tallettamattomia"), std::string::npos);
}

// A document kept in the editor and saved every day must not gain a blank line per save: a
// text ending in CR LF is saved as it is, any other text gets one CR LF once and then keeps it.
// Files of every form: opened and saved unchanged they keep their bytes (a missing final line
// break is added in the file's own form); the status line names the form; one edit changes
// those bytes alone, and a line the user adds takes the file's break.
TEST_F(Editor, EveryFileFormOpensShowsAndSavesAsItIs) {
    struct Case {
        const char* what;
        std::string file;
        std::string saved;  // after open and save
        std::string held;   // what the document holds (UTF-8 for UTF-8 and UTF-16 files)
        const char* form;
        std::string edited;  // the file after "X" and a new line typed at the start
    } cases[] = {
        {"ANSI CR LF", "eka\r\ntoka\r\n", "eka\r\ntoka\r\n", "eka\r\ntoka\r\n", "ANSI, Windows (CR LF)",
         "X\r\neka\r\ntoka\r\n"},
        {"ends in blank lines", "eka\r\n\r\n\r\n", "eka\r\n\r\n\r\n", "eka\r\n\r\n\r\n", "ANSI, Windows (CR LF)",
         "X\r\neka\r\n\r\n\r\n"},
        {"no final break", "eka\r\ntoka", "eka\r\ntoka\r\n", "eka\r\ntoka", "ANSI, Windows (CR LF)", "X\r\neka\r\ntoka\r\n"},
        {"ANSI letters", "\xE4iti\r\n", "\xE4iti\r\n", "\xE4iti\r\n", "ANSI, Windows (CR LF)", "X\r\n\xE4iti\r\n"},
        {"LF", "eka\ntoka\n", "eka\ntoka\n", "eka\ntoka\n", "ANSI, Unix (LF)", "X\neka\ntoka\n"},
        {"LF, no final break", "eka\ntoka", "eka\ntoka\n", "eka\ntoka", "ANSI, Unix (LF)", "X\neka\ntoka\n"},
        {"CR", "eka\rtoka", "eka\rtoka\r", "eka\rtoka", "ANSI, Macintosh (CR)", "X\reka\rtoka\r"},
        {"mixed", "a\nb\r\nc\rd\n", "a\nb\r\nc\rd\n", "a\nb\r\nc\rd\n", "ANSI, sekalaiset", "X\na\nb\r\nc\rd\n"},
        {"empty", "", "", "", "ANSI, Windows (CR LF)", "X\r\n"},
        {"UTF-8", "\xC3\xA4\xE2\x82\xAC\n", "\xC3\xA4\xE2\x82\xAC\n", "\xC3\xA4\xE2\x82\xAC\n", "UTF-8, Unix (LF)",
         "X\n\xC3\xA4\xE2\x82\xAC\n"},
        {"UTF-8 with BOM", "\xEF\xBB\xBF" "a\r\n", "\xEF\xBB\xBF" "a\r\n", "a\r\n", "UTF-8 (BOM), Windows (CR LF)",
         "\xEF\xBB\xBFX\r\na\r\n"},
        {"UTF-16 LE", std::string("\xFF\xFE\xE4\0\n\0", 6), std::string("\xFF\xFE\xE4\0\n\0", 6), "\xC3\xA4\n",
         "UTF-16 LE, Unix (LF)", std::string("\xFF\xFEX\0\n\0\xE4\0\n\0", 10)},
        {"UTF-16 BE", std::string("\xFE\xFF\0\xE4\0\r\0\n", 8), std::string("\xFE\xFF\0\xE4\0\r\0\n", 8), "\xC3\xA4\r\n",
         "UTF-16 BE, Windows (CR LF)", std::string("\xFE\xFF\0X\0\r\0\n\0\xE4\0\r\0\n", 14)},
        {"invalid UTF-8", "\xC3\x28x\r\n", "\xC3\x28x\r\n", "\xC3\x28x\r\n", "ANSI, Windows (CR LF)", "X\r\n\xC3\x28x\r\n"},
        {"odd UTF-16", std::string("\xFF\xFE" "a", 3), std::string("\xFF\xFE" "a\r\n", 5), std::string("\xFF\xFE" "a", 3),
         "ANSI, Windows (CR LF)", std::string("X\r\n\xFF\xFE" "a\r\n", 8)},
        {"binary with NUL", std::string("a\0b\r\n", 5), std::string("a\0b\r\n", 5), std::string("a\0b\r\n", 5),
         "ANSI, Windows (CR LF)", std::string("X\r\na\0b\r\n", 8)},
    };
    auto& w = start();
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = doc("arkki" + std::to_string(n++) + ".txt", c.file);
        for (int kerta = 0; kerta < 3; ++kerta) {
            ui.answerFile(path);
            w.mnuAvaa_Click();
            EXPECT_EQ(w.teksti().text(), kerta == 0 ? c.held : c.held + std::string(editor::tallennuksenLoppu(c.held, w.mMuoto)));
            EXPECT_NE(status(w).find(std::string(" ") + c.form + " Tiedosto:"), std::string::npos) << status(w);
            w.mnuTallenna_Click();
            EXPECT_EQ(readFile(path), c.saved) << "save " << kerta + 1;
        }
        // One edit: the typed text and a line break in the document's own form.
        w.teksti().setSelection(0, 0);
        w.teksti().setSelText("X" + w.teksti().store().lineBreak());
        w.mnuTallenna_Click();
        EXPECT_EQ(readFile(path), c.edited);
    }
}

TEST_F(Editor, TypingMarksChangesAndClosingSavesOnYes) {
    const std::string path = doc("notes.txt", "eka");
    auto& w = start(path);
    w.teksti().setText("eka ja lisää"_a);
    EXPECT_NE(status(w).find(" (tallettamattomia muutoksia)   Luettu"), std::string::npos);
    ui.answerMsgBox(mb::Yes);
    EXPECT_TRUE(w.unload());
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_EQ(ui.shown[0].prompt, "Tekstiä on muutettu. Tallennetaanko?"_a);
    EXPECT_EQ(ui.shown[0].title, "TALLENNETAANKO?");
    EXPECT_EQ(ui.shown[0].buttons, mb::YesNoCancel);
    EXPECT_EQ(readFile(path), "eka ja lisää\r\n"_a);
    EXPECT_EQ(readFile(root / "app" / "muisikk.oma").substr(0, 33), "frmKuveroMuistio.WindowState = 0\r");
    EXPECT_TRUE(ended());
}

TEST_F(Editor, WhenTheTextMayBeDropped) {
    struct Case {
        std::string saved, text;
        bool asks;
    } cases[] = {
        {"", "   ", false},        // spaces only
        {"abc", "abc", false},    // unchanged
        {"", "\r\n", true},       // line breaks are text
        {"", "\t", true},
        {"abc", "abd", true},
        {"abc", "ABC", true},     // exact comparison
    };
    auto& w = start();
    for (auto& c : cases) {
        w.mTallennettu = c.saved;
        w.teksti().setText(c.text);
        if (c.asks) ui.answerMsgBox(mb::No);
        std::size_t before = ui.shown.size();
        EXPECT_TRUE(w.jatketaanko());
        EXPECT_EQ(ui.shown.size() - before, c.asks ? 1u : 0u) << "[" << c.text << "]";
    }
    w.teksti().setText("x");
    ui.answerMsgBox(mb::Cancel);
    EXPECT_FALSE(w.jatketaanko());
}

TEST_F(Editor, YesWithACancelledSaveAsKeepsTheWindowOpen) {
    auto& w = start();
    w.teksti().setText("uusi teksti");
    ui.answerMsgBox(mb::Yes);
    ui.answerFile(std::nullopt);
    EXPECT_FALSE(w.unload());
    EXPECT_TRUE(w.loaded());
    EXPECT_FALSE(ended());
    EXPECT_TRUE(g().gSuljeKaikkiPeruttu);
    EXPECT_EQ(ui.shown[1].kind, Shown::FileDialog);
    EXPECT_TRUE(ui.shown[1].request.save);
}

TEST_F(Editor, SaveAsNamesTheDocument) {
    auto& w = start();
    w.teksti().setText("rivi");
    const std::string path = (root / "uusi.txt").string();
    ui.answerFile(path);
    ui.answerModal("frmTallennusmuoto", [](platform::Form& f) { f.ctl("cmdOK").click(); });
    w.ctl("cmdTallennaNimella").click();
    const auto& r = ui.shown.at(0).request;
    EXPECT_EQ(r.title, "Tallenna");
    EXPECT_EQ(r.filter, "Kaikki tiedostot (*.*)|*.*||");
    EXPECT_EQ(r.defaultExt, "*");
    EXPECT_EQ(r.flags, 6);
    EXPECT_EQ(readFile(path), "rivi\r\n");
    EXPECT_EQ(w.caption(), "uusi.txt - Kuvero Ruzarir");
    EXPECT_EQ(w.mTila, "Tallennettu nimelle " + path);
    EXPECT_EQ(status(w).find("tallettamattomia"), std::string::npos);
    // Saving under the same name adds nothing to the title, and a load-save adds no line end.
    w.levylta(path);
    w.ctl("cmdTallenna").click();
    EXPECT_EQ(readFile(path), "rivi\r\n");
    EXPECT_EQ(w.mTila, "Tallennettu tiedoston " + path);
}

// "Tallenna nimellä" offers the document's form and saves in the one chosen: the text keeps its
// characters and the caret its place; a form that cannot hold the text is refused with the
// reason; cancelling saves nothing.
TEST_F(Editor, SaveAsChangesTheEncodingAndTheLineBreaks) {
    auto& w = start();
    w.levylta(doc("a.txt", "\xC3\xA4\r\nb\r\n"));
    w.teksti().setSelection(4, 1);  // "b"
    auto valitse = [&](int merkisto, int rivit, int tarjottu) {
        ui.answerModal("frmTallennusmuoto", [=](platform::Form& f) {
            EXPECT_EQ(f.ctl("cboMerkisto").listIndex(), tarjottu) << "the document's own encoding is offered";
            f.ctl("cboMerkisto").setListIndex(merkisto);
            f.ctl("cboRivinvaihdot").setListIndex(rivit);
            f.ctl("cmdOK").click();
        });
    };
    const std::string uusi = (root / "b.txt").string();
    ui.answerFile(uusi);
    valitse(3, 1, 1);  // UTF-8 offered; UTF-16 LE and LF chosen
    w.mnuTallennaNimella_Click();
    EXPECT_EQ(readFile(uusi), std::string("\xFF\xFE\xE4\0\n\0b\0\n\0", 10));
    EXPECT_EQ(w.teksti().selText(), "b") << "the selection keeps to its text";
    EXPECT_NE(status(w).find("UTF-16 LE, Unix (LF)"), std::string::npos);

    // To ANSI: every character has a byte there.
    ui.answerFile(uusi);
    valitse(0, 0, 3);
    w.mnuTallennaNimella_Click();
    EXPECT_EQ(readFile(uusi), "\xE4\r\nb\r\n");

    // A character ANSI lacks: refused, with the character named; the file stays.
    w.levylta(doc("c.txt", "\xE6\xBC\xA2\n"));
    ui.answerFile(uusi);
    valitse(0, 0, 1);
    ui.answerMsgBox(mb::OK);
    w.mnuTallennaNimella_Click();
    EXPECT_NE(ui.shown.back().prompt.find("U+6F22"), std::string::npos);
    EXPECT_EQ(readFile(uusi), "\xE4\r\nb\r\n");
    EXPECT_EQ(w.teksti().text(), "\xE6\xBC\xA2\n");

    // Cancelled: nothing written.
    writeFile(uusi, "ennallaan");
    ui.answerFile(uusi);
    ui.answerModal("frmTallennusmuoto", [](platform::Form& f) { f.ctl("cmdPeruuta").click(); });
    w.mnuTallennaNimella_Click();
    EXPECT_EQ(readFile(uusi), "ennallaan");
}

TEST_F(Editor, AFailedSaveIsReportedAndKeepsTheOldFileAndTheChanges) {
    const std::string path = doc("notes.txt", "vanha");
    auto& w = start(path);
    w.teksti().setText(std::string(4096, 'u'));
    std::string problem;
    answerProblem(&problem);
    {
        DiskLimit full(64);
        w.ctl("cmdTallenna").click();
    }
    EXPECT_NE(problem.find("(virhe 61)"), std::string::npos);
    EXPECT_NE(problem.find("Rutiinista     mnuTallenna_Click"), std::string::npos);
    EXPECT_EQ(readFile(path), "vanha");
    EXPECT_EQ(w.mTallennettu, "vanha");
    EXPECT_NE(status(w).find("tallettamattomia"), std::string::npos);
    // Closing then asks again; a failed save keeps the window open.
    ui.answerMsgBox(mb::Yes);
    answerProblem();
    {
        DiskLimit full(64);
        EXPECT_FALSE(w.unload());
    }
    EXPECT_TRUE(w.loaded());
}

TEST_F(Editor, OpenDialogUsesTheWindowsDialogSettings) {
    auto& w = start();
    const std::string path = doc("a.oma", "x=1");
    w.ctl("lblHakemisto").setCaption(root.string());
    w.ctl("lblExt").setCaption("oma");
    ui.answerFile(path);
    w.ctl("mnuAvaa").click();
    const auto& r = ui.shown.at(0).request;
    EXPECT_FALSE(r.save);
    EXPECT_EQ(r.title, "Avaa");
    EXPECT_EQ(r.initDir, root.string());
    EXPECT_EQ(r.filter, "Määrittelytiedosto (*.oma)|*.oma||"_a);
    EXPECT_EQ(r.flags, 4100);
    EXPECT_EQ(w.teksti().text(), "x=1");
    // Cancelling changes nothing.
    ui.answerFile(std::nullopt);
    w.ctl("mnuAvaa").click();
    EXPECT_EQ(w.mPolku, path);
}

TEST_F(Editor, FilterNames) {
    struct Case {
        const char *ext, *name;
    } cases[] = {{"oma", "Määrittelytiedosto"}, {"OMA", "Määrittelytiedosto"}, {"exe", "Ohjelmat"},
                 {"lom", "Lomakesovitus"},      {"*", "Kaikki tiedostot"},     {"c", "Kaikki tiedostot"},
                 {"", "Kaikki tiedostot"},      {"TXT", "TXT-tiedostot"},      {"txt", "txt-tiedostot"}};
    for (auto& c : cases) EXPECT_EQ(editor::suodatinNimi(c.ext), text::ansi(c.name)) << c.ext;

    auto& w = start();
    w.ctl("lblExt").setCaption("c");
    ui.answerFile(std::nullopt);
    w.mnuTallennaNimella_Click();
    EXPECT_EQ(ui.shown.back().request.filter, "Kaikki tiedostot (*.c)|*.c||");
}

TEST_F(Editor, NewClearAndDuplicate) {
    const std::string path = (root / "kansio" / "muistio.txt").string();
    fs::create_directories(root / "kansio");
    writeFile(path, "sisältö"_a);
    auto& w = start(path);
    w.mnuMonista_Click();
    ASSERT_EQ(editorWindows(), 2u);
    auto& kopio = static_cast<FrmKuveroMuistio&>(*platform::Runtime::get().forms().back());
    EXPECT_TRUE(kopio.isVisible());
    EXPECT_EQ(kopio.teksti().text(), "sisältö"_a);
    EXPECT_EQ(kopio.mPolku, "");
    EXPECT_EQ(kopio.caption(), "Kuvero Ruzarir");
    EXPECT_EQ(kopio.ctl("lblHakemisto").caption(), (root / "kansio").string());
    EXPECT_EQ(kopio.ctl("lblExt").caption(), "txt");
    EXPECT_EQ(kopio.ctl("lblSuodatin").caption(), "txt-tiedostot");
    EXPECT_EQ(kopio.mTila.substr(0, 55), "Kopioitu toisen ikkunan sisältö tähän Kuvero Muistioon "_a);
    EXPECT_EQ(status(kopio).find("tallettamattomia"), std::string::npos);
    // The duplicate is unnamed: saving goes through the save-as dialog.
    kopio.teksti().setText("muutettu");
    ui.answerFile(std::nullopt);
    kopio.mnuTallenna_Click();
    EXPECT_EQ(ui.shown.back().kind, Shown::FileDialog);

    // Tyhjennä drops an unchanged text without asking.
    w.mnuUusi_Click();
    EXPECT_EQ(w.teksti().text(), "");
    EXPECT_EQ(w.mPolku, "");
    EXPECT_EQ(w.mTila, "Tyhjennetty");
    EXPECT_EQ(w.caption(), "Kuvero Ruzarir");

    w.mnuUusiIkkuna_Click();
    EXPECT_EQ(editorWindows(), 3u);
}

TEST_F(Editor, CloseAllStopsAtTheWindowThatRefuses) {
    auto& oldest = start();
    oldest.teksti().setText("vanhin");
    oldest.mnuUusiIkkuna_Click();
    oldest.mnuUusiIkkuna_Click();
    auto forms = platform::Runtime::get().forms();
    ASSERT_EQ(forms.size(), 4u);  // the settings window, then three editor windows
    auto& middle = static_cast<FrmKuveroMuistio&>(*forms[2]);
    middle.teksti().setText("keskimmäinen"_a);
    ui.answerMsgBox(mb::Cancel);  // only the middle window asks
    oldest.mnuSuljeKaikki_Click();
    EXPECT_TRUE(g().gSuljeKaikkiPeruttu);
    EXPECT_EQ(editorWindows(), 2u);
    EXPECT_TRUE(middle.loaded());
    EXPECT_TRUE(oldest.loaded());
    EXPECT_EQ(ui.shown.size(), 1u) << "the oldest window is not asked";
    EXPECT_FALSE(ended());
}

TEST_F(Editor, CloseAllClosesEveryWindowNewestFirstAndEnds) {
    auto& w = start();
    w.mnuUusiIkkuna_Click();
    w.mnuUusiIkkuna_Click();
    std::vector<platform::Form*> order;
    auto forms = platform::Runtime::get().forms();
    w.mnuSuljeKaikki_Click();
    EXPECT_TRUE(ended());
    EXPECT_EQ(editorWindows(), 0u);
    EXPECT_TRUE(fs::exists(root / "app" / "muisikk.oma"));
    EXPECT_FALSE(frmKayttajakohtainenLevyasema().loaded());
}

TEST_F(Editor, ClosingTheLastWindowEndsEvenWithHiddenHelperWindowsLoaded) {
    auto& w = start();
    setCurrentError(5, "x");
    answerProblem();
    se_Pulma(1, "m", "r");  // leaves the problem dialog loaded and hidden
    EXPECT_TRUE(frmPulma().loaded());
    EXPECT_TRUE(w.unload());
    EXPECT_TRUE(ended());
    EXPECT_TRUE(fs::exists(root / "app" / "muisikk.oma"));
}

TEST_F(Editor, OnlyTheLastOfSeveralWindowsWritesThePlacement) {
    auto& w = start();
    w.mnuUusiIkkuna_Click();
    auto second = platform::Runtime::get().forms().back();
    second->move(300, 400, 9000, 7000);
    EXPECT_TRUE(second->unload());
    EXPECT_FALSE(fs::exists(root / "app" / "muisikk.oma"));
    EXPECT_FALSE(ended());
    w.move(165, 735, 19290, 11340);
    EXPECT_TRUE(w.unload());
    EXPECT_NE(readFile(root / "app" / "muisikk.oma").find("frmKuveroMuistio.Left = 165\r\n"), std::string::npos);
}

TEST_F(Editor, EscapeTwiceWritesThePlacementOnce) {
    auto& w = start();
    int key = platform::key::Escape;
    w.keyDown(key, 0);
    EXPECT_EQ(w.left(), 10);
    EXPECT_FALSE(fs::exists(root / "app" / "muisikk.oma"));
    key = platform::key::Escape;
    w.keyDown(key, 0);
    EXPECT_TRUE(fs::exists(root / "app" / "muisikk.oma"));
}

TEST_F(Editor, InsideAnotherProgram) {
    g().gQWProjekti = "QK";
    auto w = uusiMuistio();
    w->show();
    EXPECT_EQ(w->caption(), "Virevadiziz");
    w->mPolku = "C:\\Data\\muistio.txt";
    w->otsikkorivi();
    EXPECT_EQ(w->caption(), "muistio.txt - Virevadiziz");
    EXPECT_FALSE(w->ctl("mnuSuljeKaikki").visible());
    ui.answerMsgBox(mb::OK);
    w->mnuTietojaKuveroMuistiosta_Click();
    EXPECT_EQ(ui.shown.back().prompt, "Kuvero Ruzarir\n\n");
    g().gJuurenPolku = "x";
    EXPECT_TRUE(w->unload());
    EXPECT_TRUE(fs::exists(root / "app" / "muisikk.oma"));
    EXPECT_FALSE(ended());
}

TEST_F(Editor, AboutBoxAndLayout) {
    auto& w = start();
    ui.answerMsgBox(mb::OK);
    w.mnuTietojaKuveroMuistiosta_Click();
    EXPECT_EQ(ui.shown.back().prompt, "Kuvero Ruzarir\nVersio: 27.8.2024\n");
    EXPECT_EQ(ui.shown.back().title, "Kuvero Ruzarir");

    w.move(0, 0, 19290, 11340);
    EXPECT_EQ(w.teksti().top(), 450);
    EXPECT_EQ(w.teksti().height(), 11340 - 1665);
    EXPECT_EQ(w.teksti().width(), 19290 - 280);
    EXPECT_EQ(w.ctl("lblTiedot").top(), 11340 - 1125);
    // At most 2160 high or 5760 wide nothing moves.
    w.move(0, 0, 5760, 9000);
    w.move(0, 0, 9000, 2160);
    EXPECT_EQ(w.teksti().width(), 19290 - 280);
}

TEST_F(Editor, StatusLine) {
    // Every break form ends a line; a column counts characters (a UTF-8 sequence is one).
    struct Case {
        std::string text;
        std::int64_t caret;
        bool utf8;
        const char* want;
    } cases[] = {
        {"yksi", 0, false, "Rivi 1/1, Sarake 1      "},
        {"yksi\r\nkaksi\r\nkolme", 6, false, "Rivi 2/3, Sarake 1      "},
        {"yksi\r\nkaksi", 4, false, "Rivi 1/2, Sarake 5      "},  // at the end of a line
        {"yksi\r\n", 6, false, "Rivi 2/2, Sarake 1      "},       // a final line break counts a line
        {"", 0, false, "Rivi 1/1, Sarake 1      "},
        {"yksi\nkaksi\nkolme", 4, false, "Rivi 1/3, Sarake 5      "},  // before an LF: still its line
        {"yksi\nkaksi\nkolme", 5, false, "Rivi 2/3, Sarake 1      "},
        {"yksi\rkaksi\rkolme", 11, false, "Rivi 3/3, Sarake 1      "},
        {"a\r\nb\nc\rd", 7, false, "Rivi 4/4, Sarake 1      "},
        {"\xC3\xA4\xE2\x82\xACx", 5, true, "Rivi 1/1, Sarake 3      "},
        {"\xC3\xA4\xE2\x82\xACx", 5, false, "Rivi 1/1, Sarake 6      "},
    };
    for (auto& c : cases)
        EXPECT_EQ(editor::tilarivi(editor::sijainti(c.text, c.caret, c.utf8), "ANSI, Unix (LF)", "p", false, "t"),
                  std::string(c.want) + " ANSI, Unix (LF) Tiedosto:p   t")
            << c.text;
    std::string big;
    for (int i = 0; i < 23455; ++i) big += "\n";
    big += std::string(20, 'x');
    // The first part is cut at 24 characters: the column is lost.
    EXPECT_EQ(editor::tilarivi(editor::sijainti(big, 23455 + 11, false), "", "", false, "").substr(0, 25),
              "Rivi 23456/23456, Sarake ");
    EXPECT_EQ(editor::tilariviSuuri(99999, "UTF-8, Unix (LF)", "p", "t"),
              "pos: 100000" + std::string(13, ' ') + " UTF-8, Unix (LF) Tiedosto:p   t");

    auto& w = start();
    w.teksti().setText(std::string(70000, 'a'));
    w.teksti().setSelection(69999, 0);
    w.alaohje();
    EXPECT_EQ(status(w), "pos: 70000" + std::string(14, ' ') + " ANSI, Windows (CR LF) Tiedosto:   ");
}

// An editor that ends without warning (here: its windows dropped without a close, as a kill
// drops them) leaves its unsaved edits in its journal; the next start offers them back, file by
// file, and never writes the file itself. A text that was saved or let go leaves no journal.
TEST_F(Editor, UnsavedTextSurvivesAKillAndIsOfferedBack) {
    const std::string path = doc("kesken.txt", "eka\r\ntoka\r\n");
    auto journaleja = [&] {
        std::error_code ec;
        return std::distance(fs::directory_iterator(root / "state" / "kuvero-ruzarir", ec), fs::directory_iterator());
    };
    auto tapa = [&] {
        platform::Runtime::get().reset();
        resetGlobals();
        ui.reset();
    };
    {
        auto& w = start(path);
        w.teksti().setSelection(5, 0);
        w.teksti().setSelText("lis\xE4\xE4 ");
        auto uusi = uusiMuistio();
        uusi->teksti().setSelText("nimet\xF6n");
        w.mJournaali->tahdista();
        uusi->mJournaali->tahdista();
        tapa();
    }
    // The file first (newest first: the untitled text was typed last and comes first).
    ui.answerMsgBox(mb::Yes);
    ui.answerMsgBox(mb::Yes);
    auto& w = start();
    EXPECT_EQ(ui.shown.at(0).title, "Palautetaanko tallentamattomat muutokset?"_a);
    ASSERT_EQ(editorWindows(), 2u);
    std::vector<std::string> tekstit;
    for (auto& f : platform::Runtime::get().forms())
        if (auto* m = dynamic_cast<FrmKuveroMuistio*>(f.get())) tekstit.push_back(m->teksti().text());
    EXPECT_NE(std::find(tekstit.begin(), tekstit.end(), "eka\r\nlis\xE4\xE4 toka\r\n"), tekstit.end());
    EXPECT_NE(std::find(tekstit.begin(), tekstit.end(), "nimet\xF6n"), tekstit.end());
    EXPECT_EQ(readFile(path), "eka\r\ntoka\r\n") << "only the user's save writes the file";
    for (auto& f : platform::Runtime::get().forms())
        if (auto* m = dynamic_cast<FrmKuveroMuistio*>(f.get()); m && m->mPolku == path) {
            EXPECT_NE(status(*m).find("tallettamattomia"), std::string::npos);
            m->mnuTallenna_Click();
        }
    EXPECT_EQ(readFile(path), "eka\r\nlis\xE4\xE4 toka\r\n");

    // Killed again with one window of unsaved text; the file changes meanwhile: the edits
    // cannot be put onto it, and the journal stays where the message says.
    for (auto& f : platform::Runtime::get().forms())
        if (auto* m = dynamic_cast<FrmKuveroMuistio*>(f.get()); m && m->mPolku == path) {
            m->teksti().setSelText("!");
            m->mJournaali->tahdista();
        }
    tapa();
    writeFile(path, "toisen tallentama\r\n");
    ui.answerMsgBox(mb::Yes);
    ui.answerMsgBox(mb::OK);
    ui.answerMsgBox(mb::No);  // the untitled text recovered before and killed again with the rest
    start();
    EXPECT_NE(ui.shown.at(1).prompt.find("muuttunut"), std::string::npos);
    EXPECT_EQ(readFile(path), "toisen tallentama\r\n");
    EXPECT_EQ(journaleja(), 1) << "the journal that could not be used is kept, the refused one is not";

    // Refused: the journal goes. Closed without changes: nothing is left behind.
    tapa();
    fs::remove_all(root / "state");
    {
        auto& v = start(path);
        v.teksti().setSelText("x");
        v.mJournaali->tahdista();
        tapa();
    }
    ui.answerMsgBox(mb::No);
    auto& v = start();
    EXPECT_EQ(v.teksti().text(), "");
    EXPECT_EQ(journaleja(), 0);
    (void)w;
}

// The same with a real kill: an editor process typing into a file is killed with SIGKILL once
// its journal holds the typing; the next start offers the text back.
TEST_F(Editor, TypingSurvivesKillDashNine) {
    const std::string path = doc("tapettu.txt", "alku\n");
    int kanava[2];
    ASSERT_EQ(::pipe(kanava), 0);
    const pid_t lapsi = ::fork();
    ASSERT_GE(lapsi, 0);
    if (lapsi == 0) {
        ::close(kanava[0]);
        auto& w = start(path);
        w.teksti().setSelStart(w.teksti().textLength());
        for (char c : std::string("kirjoitettu"))
            w.teksti().setSelText(std::string(1, c));
        w.mJournaali->tahdista();
        ::write(kanava[1], "k", 1);
        for (;;) ::pause();
    }
    ::close(kanava[1]);
    char merkki = 0;
    ASSERT_EQ(::read(kanava[0], &merkki, 1), 1) << "the editor process ended before typing";
    ::close(kanava[0]);
    ::kill(lapsi, SIGKILL);
    int tila = 0;
    ::waitpid(lapsi, &tila, 0);
    ASSERT_TRUE(WIFSIGNALED(tila));

    ui.answerMsgBox(mb::Yes);
    auto& w = start();
    EXPECT_EQ(w.teksti().text(), "alku\nkirjoitettu");
    EXPECT_EQ(w.mPolku, path);
    EXPECT_EQ(readFile(path), "alku\n");
}

// A journal that cannot be kept (here its folder cannot be made) is said in the status line
// and the error log once; the editing goes on.
TEST_F(Editor, AJournalThatCannotBeWrittenIsSaid) {
    writeFile(root / "tiedosto", "");
    stateHome_.set("XDG_STATE_HOME", (root / "tiedosto").string());
    auto& w = start();
    w.teksti().setSelText("abc");
    w.mJournaali->tahdista();
    EXPECT_GE(ui.runPosted(), 1);
    EXPECT_NE(w.mTila.find(root.string()), std::string::npos) << w.mTila;
    EXPECT_NE(status(w).find(w.mTila), std::string::npos);
    EXPECT_EQ(w.teksti().text(), "abc");
}

// A save that cannot keep all of what the file was (here a hard link, which a replacement
// breaks) saves the text and tells the user what was not kept; the error log has it too.
TEST_F(Editor, ASaveSaysWhatTheFileCouldNotKeep) {
    const std::string path = doc("jaettu.txt", "vanha\r\n");
    fs::create_hard_link(path, root / "toinen.txt");
    auto& w = start(path);
    w.teksti().setText("uusi\r\n");
    ui.answerMsgBox(mb::OK);
    w.mnuTallenna_Click();
    EXPECT_EQ(readFile(path), "uusi\r\n");
    ASSERT_FALSE(ui.shown.empty());
    EXPECT_NE(ui.shown.back().prompt.find("Teksti on tallennettu tiedostoon\n" + path + "\nmutta:"), std::string::npos)
        << ui.shown.back().prompt;
    EXPECT_EQ(readFile(root / "toinen.txt"), "vanha\r\n");
}

// What opens as UTF-8: valid UTF-8 holding a multi-byte character, wherever the text's two
// pieces meet; the fast check agrees with the plain one on known cases and on random bytes.
TEST(Utf8Check, FindsValidUtf8AndNothingElse) {
    struct Case {
        std::string bytes;
        bool valid, multibyte;
    } cases[] = {
        {"plain ASCII", true, false},
        {"p\xC3\xA4iv\xC3\xA4 \xE2\x82\xAC \xF0\x9F\x98\x80", true, true},
        {"\xC3", false, false},                  // cut at the end
        {"\xE2\x82", false, false},
        {"\xC0\xAF", false, false},              // overlong
        {"\xE0\x80\xAF", false, false},
        {"\xED\xA0\x80", false, false},          // a surrogate
        {"\xF4\x90\x80\x80", false, false},      // past U+10FFFF
        {"\xE4iti", false, false},                // Windows-1252
        {"a\x80", false, false},                  // a stray continuation byte
        {std::string(40, 'a') + "\xC3\xA4" + std::string(40, 'b'), true, true},
        {std::string(31, 'a') + "\xE2\x82", false, false},
    };
    auto both = [](std::string_view s, std::size_t k) {
        const editor::Palat p{s.substr(0, k), s.substr(k)};
        return std::pair{editor::tarkistaUtf8(p), editor::tarkistaUtf8Tavuittain(p)};
    };
    for (const Case& c : cases)
        for (std::size_t k = 0; k <= c.bytes.size(); ++k) {
            const auto [fast, plain] = both(c.bytes, k);
            EXPECT_EQ(fast.kelvollinen, c.valid) << testing::PrintToString(c.bytes) << " split at " << k;
            EXPECT_EQ(plain.kelvollinen, c.valid) << testing::PrintToString(c.bytes) << " split at " << k;
            if (c.valid) EXPECT_EQ(fast.monitavuisia, c.multibyte);
        }
    std::mt19937 rng(2026);
    const unsigned char tavut[] = {'a', '\n', 0x80, 0x8F, 0x9F, 0xA0, 0xBF, 0xC0, 0xC2, 0xDF, 0xE0, 0xED, 0xEF, 0xF0, 0xF4, 0xF5};
    for (int i = 0; i < 20000; ++i) {
        std::string s(rng() % 48, 'a');
        for (char& ch : s) ch = static_cast<char>(tavut[rng() % sizeof tavut]);
        const auto [fast, plain] = both(s, rng() % (s.size() + 1));
        ASSERT_EQ(fast.kelvollinen, plain.kelvollinen) << testing::PrintToString(s);
        if (plain.kelvollinen) ASSERT_EQ(fast.monitavuisia, plain.monitavuisia) << testing::PrintToString(s);
    }
}

// A character ANSI lacks, pasted into an ANSI document, is never made '?': the first time the
// editor asks whether to make the text UTF-8; refused, it beeps and says how to keep it.
TEST_F(Editor, ACharacterAnsiLacksAsksToMakeTheTextUtf8) {
    auto& w = start(doc("a.txt", "\xE4\r\n"));
    auto& box = w.teksti();
    box.setSelection(1, 0);
    ui.clipboardSetUtf8("\xCE\xA9");  // Ω
    ui.answerMsgBox(mb::No);
    w.mnuLiita_Click();
    EXPECT_EQ(box.text(), "\xE4\r\n") << "nothing replaced, nothing lost";
    EXPECT_EQ(ui.beeps, 1);
    EXPECT_NE(status(w).find("U+03A9"), std::string::npos);
    // Asked once: the next time it only beeps.
    w.mnuLiita_Click();
    EXPECT_EQ(ui.beeps, 2);
    EXPECT_EQ(std::count_if(ui.shown.begin(), ui.shown.end(), [](auto& s) { return s.prompt.find("U+03A9") != std::string::npos; }), 1);

    // In another file the answer is yes: the text becomes UTF-8 and takes the character; its
    // mixed line breaks stay as they were.
    w.levylta(doc("b.txt", "\xE4\r\nb\n"));
    box.setSelection(1, 0);
    ui.answerMsgBox(mb::Yes);
    w.mnuLiita_Click();
    EXPECT_EQ(box.text(), "\xC3\xA4\xCE\xA9\r\nb\n");
    EXPECT_EQ(w.mMuoto.merkisto, editor::Merkisto::Utf8);
    EXPECT_TRUE(w.mMuoto.sekalaiset);
    w.mnuTallenna_Click();
    EXPECT_EQ(readFile(root / "b.txt"), "\xC3\xA4\xCE\xA9\r\nb\n");
}

// The status line follows a find and a replace at once, in every break form.
TEST_F(Editor, TheStatusLineFollowsFindAndReplace) {
    for (const char* brk : {"\r\n", "\n", "\r"}) {
        SCOPED_TRACE(testing::PrintToString(std::string(brk)));
        auto& w = start();
        w.levylta(doc("s.txt", std::string("aa") + brk + "bb" + brk + "cc" + brk));
        w.ctl("txtEtsi").setText("bb");
        w.cmdEtsi_Click(0);
        EXPECT_EQ(status(w).substr(0, 18), "Rivi 2/4, Sarake 1");
        w.ctl("txtEtsi").setText("cc");
        w.ctl("txtKorvaa").setText("x");
        w.cmdEtsi_Click(0);
        w.cmdKorvaa_Click();  // replaces, then finds the next (none: the selection stays)
        EXPECT_EQ(status(w).substr(0, 18), "Rivi 3/4, Sarake 2");
    }
}

// Case-insensitive search in a UTF-8 document compares letters of every alphabet.
TEST_F(Editor, SearchInAUtf8DocumentFindsItsCharacters) {
    auto& w = start();
    w.levylta(doc("u.txt", "x \xC3\x84iti \xCE\xA9 \xC3\xA4ITI\n"));  // x Äiti Ω äITI
    w.teksti().setSelection(0, 0);
    w.ctl("txtEtsi").setText("äiti");  // the search bar takes UTF-8
    w.cmdEtsi_Click(0);
    EXPECT_EQ(w.teksti().selStart(), 2);
    EXPECT_EQ(w.teksti().selLength(), 5);
    w.cmdEtsi_Click(0);
    EXPECT_EQ(w.teksti().selStart(), 11);
    w.ctl("chkSamaKirjasinkoko").setValue(1);
    w.cmdEtsi_Click(0);
    EXPECT_EQ(w.teksti().selStart(), 11) << "matching case: only äITI is not it, so none moves";

    // The search bar takes any character: found in a UTF-8 text; an ANSI text holds none of
    // those ANSI lacks (its "?" is not one).
    w.ctl("txtEtsi").setText("\xCE\xA9");
    w.teksti().setSelection(0, 0);
    w.cmdEtsi_Click(0);
    EXPECT_EQ(w.teksti().selStart(), 8);
    w.levylta(doc("a.txt", "\xE4 ?\r\n"));
    w.teksti().setSelection(0, 0);
    w.cmdEtsi_Click(0);
    EXPECT_EQ(w.teksti().selStart(), 0);
    EXPECT_EQ(w.teksti().selLength(), 0);
}

TEST_F(Editor, FindNextAndPreviousWrapAround) {
    auto& w = start();
    auto& box = w.teksti();
    box.setText("abc ABC abc");
    w.ctl("txtEtsi").setText("abc");
    w.ctl("chkSamaKirjasinkoko").setValue(1);
    w.cmdEtsi_Click(0);
    EXPECT_EQ(box.selStart(), 0);
    w.cmdEtsi_Click(0);
    EXPECT_EQ(box.selStart(), 8);
    w.cmdEtsi_Click(0);
    EXPECT_EQ(box.selStart(), 0) << "wraps to the first";
    w.cmdEtsi_Click(1);
    EXPECT_EQ(box.selStart(), 8) << "wraps to the last";
    EXPECT_EQ(box.selLength(), 3);
    w.ctl("chkSamaKirjasinkoko").setValue(0);
    w.cmdEtsi_Click(1);
    EXPECT_EQ(box.selStart(), 4);
    EXPECT_EQ(w.mEtsintaSuunta, 1);
    // Not found: the selection stays.
    w.ctl("txtEtsi").setText("xyz");
    w.cmdEtsi_Click(0);
    EXPECT_EQ(box.selStart(), 4);

    EXPECT_EQ(editor::etsiSeuraava("ÄITI"_a, "äiti"_a, 0, 0, false), 1);
    EXPECT_EQ(editor::etsiSeuraava("ÄITI"_a, "äiti"_a, 0, 0, true), 0);
    // A previous-search finds only occurrences that end before the caret.
    EXPECT_EQ(editor::etsiEdellinen("xabcx", "abc", 3, true), 2);
}

// The text box's text may lie in two pieces (the sides of its gap): split at every point, a
// search finds what it finds in one piece, an occurrence across the joint included.
TEST_F(Editor, SearchFindsTheSameInTwoPiecesAsInOne) {
    const std::string text = "abc ÄBC äbc\r\nab abcab"_a;
    for (const char* sought : {"abc", "äbc", "b", "cab", "abc äbc"}) {
        const std::string s = text::ansi(sought);
        for (bool exact : {true, false})
            for (std::size_t k = 0; k <= text.size(); ++k) {
                const editor::Palat two{std::string_view(text).substr(0, k), std::string_view(text).substr(k)};
                for (std::int64_t caret = 0; caret <= static_cast<std::int64_t>(text.size()); ++caret) {
                    SCOPED_TRACE(std::string(sought) + " split " + std::to_string(k) + " caret " + std::to_string(caret) +
                                 (exact ? " exact" : ""));
                    ASSERT_EQ(editor::etsiSeuraava(two, s, caret, 0, exact), editor::etsiSeuraava(text, s, caret, 0, exact));
                    ASSERT_EQ(editor::etsiEdellinen(two, s, caret, exact), editor::etsiEdellinen(text, s, caret, exact));
                }
            }
    }
    // The one-piece search is the platform's InStr and InStrRev.
    EXPECT_EQ(editor::etsiSeuraava("abc ÄBC"_a, "äbc"_a, 1, 0, false), 5);
    EXPECT_EQ(editor::etsiEdellinen("äbc ÄBC abc"_a, "ÄBC"_a, 7, false), 5);
    EXPECT_EQ(editor::etsiEdellinen("äbc ÄBC abc"_a, "ÄBC"_a, 7, true), 5);
    EXPECT_EQ(editor::etsiEdellinen("äbc ÄBC abc"_a, "ÄBC"_a, 4, true), 5) << "wraps to the last";
}

// "Has the text changed?" is answered without a copy of the saved text: a text edited back to
// the saved bytes is unchanged, and so is one whose edit is taken back.
TEST_F(Editor, ATextEditedBackToItsSavedStateIsUnchanged) {
    const std::string path = doc("takaisin.txt", "eka\r\ntoka");
    auto& w = start(path);
    auto& box = w.teksti();
    box.setSelection(0, 3);
    box.setSelText("uusi");
    EXPECT_NE(status(w).find("tallettamattomia"), std::string::npos);
    EXPECT_FALSE(w.mTallennettu == box.text());
    box.setSelection(0, 4);
    box.setSelText("eka");
    EXPECT_EQ(status(w).find("tallettamattomia"), std::string::npos);
    const std::size_t shown = ui.shown.size();
    EXPECT_TRUE(w.jatketaanko());
    EXPECT_EQ(ui.shown.size(), shown) << "nothing to ask";
    // The same length, other bytes: changed.
    box.setSelection(0, 3);
    box.setSelText("EKA");
    ui.answerMsgBox(mb::No);
    EXPECT_TRUE(w.jatketaanko());
    EXPECT_EQ(ui.shown.size(), shown + 1);
}

TEST_F(Editor, SearchWorksFarBeyondSixteenBitPositions) {
    auto& w = start();
    std::string text(100000, '.');
    text.replace(40000, 4, "neula");
    text.replace(90000, 5, "neula");
    w.teksti().setText(text);
    w.ctl("txtEtsi").setText("neula");
    w.teksti().setSelection(50000, 0);
    w.cmdEtsi_Click(0);
    EXPECT_EQ(w.teksti().selStart(), 90000);
    w.cmdEtsi_Click(0);
    EXPECT_EQ(w.teksti().selStart(), 40000);
    w.cmdEtsi_Click(1);
    EXPECT_EQ(w.teksti().selStart(), 90000);
    EXPECT_TRUE(ui.shown.empty()) << "no overflow report";
}

TEST_F(Editor, ReplaceAndKeys) {
    auto& w = start();
    auto& box = w.teksti();
    box.setText("kissa ja kissa");
    ui.answerMsgBox(mb::OK);
    w.cmdKorvaa_Click();
    EXPECT_EQ(ui.shown.back().prompt, "Valitse teksti, joka korvataan");
    EXPECT_EQ(box.text(), "kissa ja kissa");

    w.ctl("txtEtsi").setText("kissa");
    w.ctl("txtKorvaa").setText("koira");
    box.setSelection(0, 5);
    w.cmdKorvaa_Click();
    EXPECT_EQ(box.text(), "koira ja kissa");
    EXPECT_EQ(box.selStart(), 9) << "searches on after replacing";

    // F3 searches on; Ctrl+F with an empty search box only swallows the key.
    box.setSelection(0, 0);
    int key = platform::key::F3;
    w.keyDown(key, platform::shift::Shift);
    EXPECT_EQ(key, 0);
    EXPECT_EQ(box.selStart(), 9);
    w.ctl("txtEtsi").setText("");
    key = platform::key::F;
    w.keyDown(key, platform::shift::Ctrl);
    EXPECT_EQ(key, 0);
    EXPECT_EQ(box.selStart(), 9);
    key = platform::key::F;
    w.keyDown(key, platform::shift::Ctrl | platform::shift::Shift);
    EXPECT_EQ(key, platform::key::F) << "only Ctrl alone";

    key = platform::key::A;
    box.keyDown(key, platform::shift::Ctrl);
    EXPECT_EQ(box.selStart(), 0);
    EXPECT_EQ(box.selLength(), box.textLength());
}

// The keys of the desktop's editors, each doing what its menu item or button does. The focus
// is where the backend says it is: the headless backend follows the last control focused.
TEST_F(Editor, DesktopKeysRunTheirCommands) {
    namespace key = platform::key;
    namespace sh = platform::shift;
    const std::string path = doc("keys.txt", "vanha\r\n");
    struct Case {
        const char* name;
        int code, shift;
        const char* focusFirst;  // the control holding the focus when the key comes
        std::function<void()> script;  // the answers the command's dialogs get
        std::function<void(FrmKuveroMuistio&)> check;
    };
    const std::vector<Case> cases = {
        {"Ctrl+S saves", key::S, sh::Ctrl, nullptr, [] {},
         [&](FrmKuveroMuistio& w) {
             EXPECT_EQ(readFile(path), "uusi\r\n");
             EXPECT_TRUE(w.mTallennettu.vastaa(w.teksti().store()));
         }},
        {"Ctrl+Shift+S saves under a name", key::S, sh::Ctrl | sh::Shift, nullptr, [this] { ui.answerFile(std::nullopt); },
         [this](FrmKuveroMuistio&) { EXPECT_EQ(ui.shown.back().kind, Shown::FileDialog); EXPECT_EQ(ui.shown.back().request.title, "Tallenna"); }},
        {"Ctrl+O opens, asking first", key::O, sh::Ctrl, nullptr, [this] { ui.answerMsgBox(mb::Cancel); },
         [this](FrmKuveroMuistio&) { EXPECT_EQ(ui.shown.back().title, "TALLENNETAANKO?"); }},
        {"Ctrl+N opens a new window", key::N, sh::Ctrl, nullptr, [] {},
         [this](FrmKuveroMuistio&) { EXPECT_EQ(editorWindows(), 2u); }},
        {"Ctrl+P prints through the printer choice", key::P, sh::Ctrl, nullptr,
         [this] { ui.answerModal("frmTulostin", [](platform::Form& f) { f.ctl("cmdPeruuta").click(); }); },
         [this](FrmKuveroMuistio&) { EXPECT_EQ(ui.shown.back().prompt, "frmTulostin"); }},
        {"Ctrl+H goes to the replacement", key::H, sh::Ctrl, nullptr, [] {},
         [this](FrmKuveroMuistio& w) { EXPECT_EQ(ui.focusedControl(w), &w.ctl("txtKorvaa")); }},
        {"F6 goes from the text to the search", key::F6, 0, "txtKuveroMuistio", [] {},
         [this](FrmKuveroMuistio& w) { EXPECT_EQ(ui.focusedControl(w), &w.ctl("txtEtsi")); }},
        {"F6 comes back to the text", key::F6, 0, "txtKorvaa", [] {},
         [this](FrmKuveroMuistio& w) { EXPECT_EQ(ui.focusedControl(w), &w.teksti()); }},
        {"Ctrl+Tab moves as F6 does", key::Tab, sh::Ctrl, "txtKuveroMuistio", [] {},
         [this](FrmKuveroMuistio& w) { EXPECT_EQ(ui.focusedControl(w), &w.ctl("txtEtsi")); }},
        {"Escape in the search bar comes back to the text", key::Escape, 0, "txtEtsi", [] {},
         [this](FrmKuveroMuistio& w) {
             EXPECT_EQ(ui.focusedControl(w), &w.teksti());
             EXPECT_NE(w.left(), 10) << "the cancel button stays unpressed";
         }},
        {"Escape in the text is the cancel button's", key::Escape, 0, "txtKuveroMuistio", [] {},
         [](FrmKuveroMuistio& w) { EXPECT_EQ(w.left(), 10); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        platform::Runtime::get().reset();
        resetGlobals();
        ui.reset();
        fs::remove_all(root / "state");  // the windows just dropped left their journals
        auto& w = start(path);
        w.move(500, 500, w.width(), w.height());
        w.teksti().setSelection(0, 5);
        w.teksti().setSelText("uusi");
        if (c.focusFirst) w.ctl(c.focusFirst).setFocus();
        c.script();
        int code = c.code;
        w.keyDown(code, c.shift);
        EXPECT_EQ(code, 0) << "the key is taken";
        EXPECT_EQ(ui.pendingAnswers(), 0u);
        c.check(w);
    }
}

TEST_F(Editor, ShiftF3LooksBackwardsAndKeepsTheDirection) {
    auto& w = start();
    auto& box = w.teksti();
    box.setText("a kissa b kissa c kissa");
    w.ctl("txtEtsi").setText("kissa");
    box.setSelection(10, 5);  // the middle one
    int key = platform::key::F3;
    w.keyDown(key, platform::shift::Shift);
    EXPECT_EQ(box.selStart(), 2);
    key = platform::key::F3;
    w.keyDown(key, 0);
    EXPECT_EQ(box.selStart(), 10) << "plain F3 still goes the buttons' way";
}

// The toolbar keeps its design while it fits; a narrow window takes its groups onto more rows,
// every control inside the width, and the text starts below the last row.
TEST_F(Editor, ANarrowWindowWrapsTheToolbar) {
    auto& w = start();
    w.move(0, 0, 19290, 11340);
    EXPECT_EQ(w.ctl("cmdPoistu").left(), 17175);
    EXPECT_EQ(w.ctl("cmdPoistu").top(), 50);
    EXPECT_EQ(w.teksti().top(), 450);
    for (int width : {13650, 10245, 7000}) {
        SCOPED_TRACE(width);
        w.move(0, 0, width, 7680);
        const int room = width - 280;
        int lowest = 0;
        for (auto& c : w.controls()) {
            const std::string& n = c->name();
            if (!c->visible() || c->kind() == platform::Kind::Menu || n == "txtKuveroMuistio" || n == "lblTiedot" ||
                n == "cmdKeskitaIkkuna")
                continue;
            EXPECT_LE(c->left() + c->width(), room) << c->name();
            lowest = std::max(lowest, c->top() + c->height());
        }
        EXPECT_GT(lowest, 450) << "more than one row";
        EXPECT_GE(w.teksti().top(), lowest);
        EXPECT_GE(w.ctl("cmdKeskitaIkkuna").top(), w.teksti().top()) << "the centring button stays under the text";
        EXPECT_EQ(w.teksti().top() + w.teksti().height(), 7680 - 1215);
        if (width > 10000) EXPECT_EQ(w.ctl("txtEtsi").top(), w.ctl("cmdEtsi", 0).top()) << "a group stays on one row";
    }
    w.move(0, 0, 19290, 11340);
    EXPECT_EQ(w.ctl("cmdPoistu").left(), 17175) << "back in its place when there is room again";
    EXPECT_EQ(w.teksti().top(), 450);
}

// Every way out asks about unsaved text: the developer's End button as well.
TEST_F(Editor, TheEndButtonAsksAboutUnsavedText) {
    auto& w = start();
    w.teksti().setText("kirjoitettu");
    ui.answerMsgBox(mb::Cancel);
    w.ctl("cmdEnd").click();
    EXPECT_EQ(ui.shown.back().title, "TALLENNETAANKO?");
    EXPECT_FALSE(ended());
    EXPECT_TRUE(w.loaded());
    ui.answerMsgBox(mb::No);
    w.ctl("cmdEnd").click();
    EXPECT_TRUE(ended());
}

TEST_F(Editor, FontSizeAndClipboard) {
    auto& w = start();
    auto& box = w.teksti();
    EXPECT_DOUBLE_EQ(box.font().size, 9.75);
    w.cmdSuurennaFontti_Click();
    EXPECT_DOUBLE_EQ(box.font().size, 10.75);
    box.setFontSize(4.75);
    w.cmdPienennaFontti_Click();
    EXPECT_DOUBLE_EQ(box.font().size, 3.75);
    box.setFontSize(4);
    w.cmdPienennaFontti_Click();
    EXPECT_DOUBLE_EQ(box.font().size, 4);

    box.setText("koko teksti");
    box.setSelection(0, 4);
    w.mnuKopioi_Click();
    EXPECT_EQ(ui.clipboard, "koko teksti");
    ui.clipboard = "UUSI";
    w.mnuLiita_Click();
    EXPECT_EQ(box.text(), "UUSI teksti");
    ui.clipboard = "";
    w.mnuLiita_Click();
    EXPECT_EQ(box.text(), "UUSI teksti");
}

TEST_F(Editor, Utf8Repair) {
    struct Case {
        const char* in;  // UTF-8 source text, read here as Windows-1252 bytes
        const char* out;
    } cases[] = {
        {"Ã¤iti ja Ã¶ljy", "äiti ja öljy"},
        {"It’s", "It’s"},                      // no pattern: unchanged
        {"Itâ€™s", "It’s"},
        {"ä ja Ã¶", "ä ja ö"},                 // a correct ä stays
        {"â‚¬ â€œxâ€\u009D â€“ â€” â€¦", "€ “x” – — …"},
        {"Å¡ Å\u00A0 Å¾ Å½ Å’ Å“ Å¸ Æ’", "š Š ž Ž Œ œ Ÿ ƒ"},
        {"â€° â€¹ â€º â€¢ â„¢", "‰ ‹ › • ™"},
        {"Ã¤ Ä±", "ä ¿"},                      // ı: Windows-1252 has no such character
        {"loppuu Ã¶", "loppuu ö"},             // a pattern at the very end
        {"Ã¶\x80\x80", "ö\x80\x80"},          // extra continuation bytes stay
        {"ASCII only", "ASCII only"},
        {"äö", "äö"},
    };
    for (auto& c : cases) EXPECT_EQ(editor::fe_KorvaaUtf8Merkit(text::ansi(c.in)), text::ansi(c.out)) << c.in;
    EXPECT_TRUE(editor::fe_OnkoUtf8Merkkeja("ÃœBER"_a)) << "Ü is found through the pattern of Ì";
    EXPECT_FALSE(editor::fe_OnkoUtf8Merkkeja("äiti"_a));

    // An ANSI document that took in UTF-8 text (not valid UTF-8 as a whole: it opens as ANSI).
    auto& w = start(doc("sekoitus.txt", "äiti Ã¤iti"_a));
    w.mnuUTF8toANSI_Click();
    EXPECT_EQ(w.teksti().text(), "äiti äiti"_a);
    EXPECT_EQ(w.mTallennettu, "äiti Ã¤iti"_a) << "the repair is an unsaved change";
    EXPECT_NE(status(w).find("tallettamattomia"), std::string::npos);
    EXPECT_EQ(ui.pointer, platform::Pointer::Normal);

    // A UTF-8 document shows its characters already: the repair says so and changes nothing.
    w.levylta(doc("utf8.txt", "\xC3\xA4iti"));
    EXPECT_EQ(w.mMuoto.merkisto, editor::Merkisto::Utf8);
    ui.answerMsgBox(mb::OK);
    w.mnuUTF8toANSI_Click();
    EXPECT_EQ(w.teksti().text(), "\xC3\xA4iti");
    ASSERT_FALSE(ui.shown.empty());
    EXPECT_NE(ui.shown.back().prompt.find("UTF-8"), std::string::npos);
}

}  // namespace kr::test
