/*
 * System tests for the service routines: data-folder redirection through a first-line file, making
 * command-line paths absolute, small text and file helpers, URL encoding of a search query, the
 * problem-report dialog and its log, window placement files, the user-specific drive dialog,
 * detection of garbled shown text, and opening a text in an editor window. Each test runs on the
 * SystemTest fixture, which supplies a scratch root, a headless UI and helpers such as writeFile,
 * readFile and app(). Answers to message boxes and modal forms are queued on the headless UI
 * before the call that shows them, because that call blocks on the answer.
 */
#include <cstdlib>

#include "editor/muistio_form.hpp"
#include "fixture.hpp"
#include "services/errors.hpp"
#include "services/file_dialogs.hpp"
#include "services/frm_pulma.hpp"
#include "services/placement.hpp"
#include "services/text_helpers.hpp"
#include "services/user_drive.hpp"
#include "startup/aloitus.hpp"

namespace kr::test {

using namespace text::literals;
using Shown = platform::HeadlessBackend::Shown;

// Adds to the shared fixture a teardown for the environment variables these tests set and a helper
// that writes the redirection file.
class Services : public SystemTest {
protected:
    // Environment variables last for the whole process, so they are cleared here; otherwise the
    // profile and variable set by one test would leak into the next.
    void TearDown() override {
        ::unsetenv("USERPROFILE");
        ::unsetenv("KUVERO_TEST_VAR");
        SystemTest::TearDown();
    }
    // Only the first line of the redirection file counts; the second line is there to prove it is
    // ignored, and CRLF endings match the files the program reads.
    void redirect(const std::string& firstLine) { writeFile(root / "app" / "ainehake.oma", firstLine + "\r\nignored\r\n"); }
};

// Each case restores a clean state: no file, an empty path cache, the saved current folder, and
// drive C mapped onto root/c, so a redirected C:\Users\kayttaja\... path lands inside the scratch
// root.
TEST_F(Services, DataFolderRedirection) {
    ::setenv("USERPROFILE", "C:\\Users\\kayttaja", 1);
    ::setenv("KUVERO_TEST_VAR", "C:\\Users\\kayttaja", 1);
    // The profile's Kirjanpito and My documents folders and C:\100 must exist; "D:\Ei ole" does
    // not, so that case falls back to the program folder.
    fs::path profile = root / "c" / "Users" / "kayttaja";
    fs::create_directories(profile / "Kirjanpito");
    fs::create_directories(profile / "My documents");
    fs::create_directories(root / "c" / "100");

    // A lone "*" means the profile's My documents; "*name" is a subfolder of the profile, with
    // spaces and a leading backslash trimmed; %VAR% is expanded from the environment; an unknown
    // variable or a missing folder gives the program folder.
    struct Case {
        std::string line;  // empty: no redirection file
        std::string want;  // empty: the program folder
    } cases[] = {
        {"", ""},
        {"  *  ", "C:\\Users\\kayttaja\\My documents"},
        {"*Kirjanpito", "C:\\Users\\kayttaja\\Kirjanpito"},
        {"* \\Kirjanpito ", "C:\\Users\\kayttaja\\Kirjanpito"},
        {"D:\\Ei ole", ""},
        {"%KUVERO_TEST_VAR%\\Kirjanpito", "C:\\Users\\kayttaja\\Kirjanpito"},
        {"C:\\100%\\x", "C:\\100"},
        {"%NOSUCHVAR%\\x", ""},
    };
    for (auto& c : cases) {
        fs::remove(root / "app" / "ainehake.oma");
        if (!c.line.empty()) redirect(c.line);
        // fe_apppath caches its first answer, so the cache is reset before each case or every case
        // would see the first one.
        resetAppPathCache();
        fs::current_path(savedCwd);
        platform::files::ResetDriveRoots();
        platform::files::SetDriveRoot('c', root / "c");
        // A successful redirection also moves the current folder there; a fallback leaves it where
        // it was.
        EXPECT_EQ(fe_apppath(), c.want.empty() ? app() : c.want) << c.line;
        if (c.want.empty()) EXPECT_EQ(fs::current_path(), savedCwd) << "the current folder is not changed";
        else EXPECT_EQ(fs::current_path(), platform::files::HostPath(c.want)) << c.line;
    }
    // The first answer is kept for the life of the process.
    redirect("*Kirjanpito");
    // The cache now holds the last case, a failed redirection, so the new file is never read and
    // the program folder is still returned.
    EXPECT_EQ(fe_apppath(), app());
}

// A path from a command line is fixed to the folder the user stood in before start-up moves.
TEST_F(Services, CommandLinePathsAreMadeAbsoluteAgainstTheCurrentFolder) {
    const fs::path alku = root / "alku";
    fs::create_directories(alku);
    fs::current_path(alku);
    // As the host tells it: the temporary folder may lie behind a link.
    const std::string A = fs::current_path().string();
    const std::string R = fs::current_path().parent_path().string();
    struct Case {
        std::string path, want;
    } cases[] = {
        {"", ""},
        {"x.txt", A + "/x.txt"},
        {"./x.txt", A + "/x.txt"},
        {"ala\\x.txt", A + "/ala/x.txt"},
        {"ala//./x.txt", A + "/ala/x.txt"},
        {"ala/", A + "/ala"},
        {"../x.txt", R + "/x.txt"},
        {"..\\..\\" + root.filename().string() + "\\x.txt", R + "/x.txt"},
        // A name may be a link: the ".." after it is the host's to resolve.
        {"ala/../x.txt", A + "/ala/../x.txt"},
        {"\"x.txt\"", A + "/\"x.txt\""},
        {"päivä.txt"_a, text::utf8ToAnsi(A) + "/päivä.txt"_a},
        {"c:\\x.txt", "c:\\x.txt"},
        {"C:x.txt", "C:x.txt"},
        {"/etc/x.txt", "/etc/x.txt"},
        {"\\x.txt", "\\x.txt"},
    };
    // Relative paths are joined to A with backslashes turned into slashes, "." and doubled
    // separators dropped, a trailing slash removed and leading ".." resolved; quotes stay part of
    // the name; paths with a drive letter or a leading slash or backslash come back unchanged.
    for (const Case& c : cases) EXPECT_EQ(platform::files::AbsolutePath(c.path), c.want) << c.path;

    // Nothing can be found from a folder that is gone.
    fs::create_directories(root / "poistuva");
    // The current folder is deleted while in use: a relative path then throws VbError, but an
    // absolute one needs no current folder and still passes.
    fs::current_path(root / "poistuva");
    fs::remove(root / "poistuva");
    EXPECT_THROW(platform::files::AbsolutePath("x.txt"), VbError);
    EXPECT_EQ(platform::files::AbsolutePath("c:\\x.txt"), "c:\\x.txt");
}

TEST_F(Services, SmallFileAndTextRoutines) {
    // Fields are counted from 1: field 2 of "a%b%c" is "b"; index 0 or one past the last field
    // gives empty; an empty field between two separators still counts, so field 3 of "a%%c" is
    // "c".
    EXPECT_EQ(fe_Kentta("a%b%c", 2, '%'), "b");
    EXPECT_EQ(fe_Kentta("a%b%c", 4, '%'), "");
    EXPECT_EQ(fe_Kentta("%b", 1, '%'), "");
    EXPECT_EQ(fe_Kentta("a%%c", 3, '%'), "c");
    EXPECT_EQ(fe_Kentta("abc", 0, '%'), "");

    // A line ends at LF, CR or CRLF, so both files give "eka"; a missing file gives an empty
    // string.
    writeFile(root / "rivit.txt", "eka\nsama\rtoka\r\n");
    EXPECT_EQ(fe_LueEnsimmainenRivi((root / "rivit.txt").string()), "eka");
    writeFile(root / "rivit.txt", "eka\rtoka\r\n");
    EXPECT_EQ(fe_LueEnsimmainenRivi((root / "rivit.txt").string()), "eka");
    EXPECT_EQ(fe_LueEnsimmainenRivi((root / "ei.txt").string()), "");
    EXPECT_TRUE(fe_OnkoTiedosto((root / "rivit.txt").string()));
    EXPECT_FALSE(fe_OnkoTiedosto(root.string()));
    EXPECT_FALSE(fe_OnkoTiedosto(""));
    EXPECT_TRUE(fe_OnkoHakemisto(root.string()));
    // A trailing backslash on a folder path is still accepted.
    EXPECT_TRUE(fe_OnkoHakemisto((root / "app").string() + "\\"));
    EXPECT_FALSE(fe_OnkoHakemisto((root / "rivit.txt").string()));

    EXPECT_EQ(fe_PaljasTiedosto("C:\\Data\\muistio.txt"), "muistio.txt");
    EXPECT_EQ(fe_PaljasTiedosto("muistio.txt"), "muistio.txt");
    EXPECT_EQ(fe_PaljasTiedosto("/home/u/muistio.txt"), "muistio.txt");
    EXPECT_EQ(fe_PaljasHakemisto("C:\\Data\\muistio.txt"), "C:\\Data");
    // A file in the root of a drive gives the bare drive with no backslash.
    EXPECT_EQ(fe_PaljasHakemisto("C:\\muistio.txt"), "C:");
    EXPECT_EQ(fe_PaljasHakemisto("muistio.txt"), "");

    // Occurrences overlap: "aa" starts at positions 1, 2 and 3 of "aaaa", giving 3; an empty
    // needle counts 0.
    EXPECT_EQ(fe_EsiintymiaKpl("aaaa", "aa"), 3);
    EXPECT_EQ(fe_EsiintymiaKpl("abc", ""), 0);
    // fe_cposr gives the 1-based start of the last occurrence, 3 in "aaaa", and 0 when there is
    // none.
    EXPECT_EQ(fe_cposr("aaaa", "aa"), 3);
    EXPECT_EQ(fe_cposr("abc", "x"), 0);
    // va pads with spaces or cuts to the given width; a zero or negative width gives an empty
    // string.
    EXPECT_EQ(va("abc", 5), "abc  ");
    EXPECT_EQ(va("abc", 2), "ab");
    EXPECT_EQ(va("abc", 0), "");
    EXPECT_EQ(va("abc", -3), "");
}

TEST_F(Services, UrlEncodingOfTheSearchQuery) {
    // Spaces become ";", while underscores and non-ASCII bytes become % and two uppercase hex
    // digits of the ANSI byte; letters, digits, "-", "." and ";" pass through.
    EXPECT_EQ(fe_UrlKoodaa("Tiedostoa ei löydy"_a), "Tiedostoa;ei;l%F6ydy");
    EXPECT_EQ(fe_UrlKoodaa("se_Päivitä"_a), "se%5FP%E4ivit%E4");
    EXPECT_EQ(fe_UrlKoodaa("A-z.0;"), "A-z.0;");
    // 228 is 14 × 16 + 4, hence "E4"; zero is padded to two digits.
    EXPECT_EQ(fe_Heksa2(228), "E4");
    EXPECT_EQ(fe_Heksa2(0), "00");
    // Every occurrence is replaced, so two spaces become ";;".
    EXPECT_EQ(fe_KorvaaKaikki("a b  c", " ", ";"), "a;b;;c");
}

TEST_F(Services, ProblemReportShowsTheDialogAndLogsTheEntryByteForByte) {
    g().gVersio = "27.8.2024";
    setCurrentError(6, "Overflow");
    // The caption is copied inside the modal answer, while the dialog is still on screen.
    std::string shown;
    ui.answerModal("frmPulma", [&](platform::Form& f) {
        shown = f.ctl("lblPulma").caption();
        EXPECT_EQ(f.ctl("lblVaihe").caption(), "");
        EXPECT_EQ(f.ctl("lblUrl").caption(), "terms=Overflow+virhe;6+2024032029+frmKuveroMuistio+alaohje");
        EXPECT_EQ(f.caption(), "Pulma - 27.8.2024");
        f.ctl("cmdOK").click();
    });
    se_Pulma(2024032029, "frmKuveroMuistio", "alaohje");
    const std::string P =
        "Overflow\r\n(virhe 6)\r\n\r\nKutsurivi      2024032029\r\nModuulista   frmKuveroMuistio\r\nRutiinista     alaohje";
    EXPECT_EQ(shown, P);
    // The log entry is compared byte for byte: header, program folder, executable name, working
    // folder, print stamp from the fixture, the dialog text P, then a line of 70 dashes.
    const std::string log = readFile(root / "app" / "virhelog.txt");
    const std::string want = "Kuvero Ruzarir - virheraportti\r\n\r\n6.0-versio: 27.8.2024\r\nfe_apppath(): " + app() +
                             "\r\nApp.EXEName: kuvero-muistio\r\n" + "Työhakemisto: \r\n"_a +
                             "Tulostettu: 27.8.2024\r\nKello: 14:03:05\r\n\r\n\r\n" + P + "\r\n" + std::string(70, '-') +
                             "\r\n";
    EXPECT_EQ(log, want);
    EXPECT_FALSE(frmPulma().isVisible());

    // A second report appends.
    setCurrentError(9002, "x");
    answerProblem();
    se_Pulma(9002, "euro", "fe_cposr", "vaihe 3");
    // The search starts past the first entry, so it proves the second report was appended after it
    // rather than written over it.
    EXPECT_NE(readFile(root / "app" / "virhelog.txt").find("Kutsurivi      9002\r\n", want.size()), std::string::npos);

    // Escape goes on as OK does: the dialog hides and stays loaded for the next report.
    setCurrentError(5, "x");
    ui.answerModal("frmPulma", [](platform::Form& f) {
        int key = platform::key::Escape;
        f.keyDown(key, 0);
        // The key code is set to 0 by the dialog, so the Escape press goes no further than the
        // form.
        EXPECT_EQ(key, 0);
    });
    se_Pulma(9002, "euro", "fe_cposr");
    EXPECT_FALSE(frmPulma().isVisible());
    // Kept loaded, the same dialog is reused by the next report.
    EXPECT_TRUE(frmPulma().loaded());
}

TEST_F(Services, ProblemReportSpecialErrors) {
    // 94 shows its box first and is then reported as any other error.
    setCurrentError(94, "Invalid use of Null");
    ui.answerMsgBox(platform::mb::OK);
    answerProblem();
    se_Pulma(1, "m", "r");
    // Exactly two things are shown, the message box for 94 and then the modal report.
    ASSERT_EQ(ui.shown.size(), 2u);
    EXPECT_EQ(ui.shown[0].prompt.substr(0, 30), "Pulma 94. Invalid use of null.");
    EXPECT_EQ(ui.shown[1].kind, platform::HeadlessBackend::Shown::Modal);

    // 3050 adds advice to the dialog but not to the log; a step shows after "Vaihe: ".
    setCurrentError(3050, "Lukittu");
    ui.answerModal("frmPulma", [](platform::Form& f) {
        EXPECT_NE(f.ctl("lblPulma").caption().find("* kovalevy täynnä"_a), std::string::npos);
        EXPECT_EQ(f.ctl("lblVaihe").caption(), "Vaihe: 7");
        f.ctl("cmdOK").click();
    });
    se_Pulma(2, "m", "r", "7");
    // The advice belongs to the dialog only; the log never contains it.
    EXPECT_EQ(readFile(root / "app" / "virhelog.txt").find("kovalevy"), std::string::npos);

    // 482 on a PDF printer with silencing on: nothing shown, nothing logged.
    fs::remove(root / "app" / "virhelog.txt");
    g().gHiljennaPdf482 = "kyllä"_a;
    platform::SetPrinterDeviceName("Microsoft Print to PDF");
    setCurrentError(482, "Printer error");
    std::size_t before = ui.shown.size();
    se_Pulma(3, "m", "r");
    EXPECT_EQ(ui.shown.size(), before);
    // The silenced error marks the printing as cancelled instead of reporting it.
    EXPECT_TRUE(g().gTulostusPeruttu);
    EXPECT_FALSE(fs::exists(root / "app" / "virhelog.txt"));

    // On another printer the dialog shows the printer advice before the step text.
    platform::SetPrinterDeviceName("Laser");
    ui.answerModal("frmPulma", [](platform::Form& f) {
        const std::string v = f.ctl("lblVaihe").caption();
        EXPECT_EQ(v.substr(0, 7), "HUOM1:\n");
        // With an empty step the label still ends with the "Vaihe: " heading after the printer
        // advice.
        EXPECT_EQ(v.substr(v.size() - 9), "\n\nVaihe: ");
        EXPECT_NE(v.find("Document Writer  -tulostimelle, ja painat"), std::string::npos);
        f.ctl("cmdOK").click();
    });
    se_Pulma(4, "m", "r", "");
}

TEST_F(Services, ProblemReportWhileTheDialogIsOnScreenIsDropped) {
    setCurrentError(5, "ensimmäinen"_a);
    ui.answerModal("frmPulma", [](platform::Form& f) {
        setCurrentError(6, "toinen");
        // A report raised while the dialog is up returns at once, so only the outer routine
        // reaches the log.
        se_Pulma(2, "m", "sisempi");  // the dialog is already shown: no dialog, no log
        f.ctl("cmdOK").click();
    });
    se_Pulma(1, "m", "ulompi");
    const std::string log = readFile(root / "app" / "virhelog.txt");
    EXPECT_NE(log.find("ulompi"), std::string::npos);
    EXPECT_EQ(log.find("sisempi"), std::string::npos);
}

TEST_F(Services, MissingComponentInThePayrollProgramEndsIt) {
    g().gQWProjekti = "QL";
    std::vector<std::string> opened;
    // The shell opener is replaced so the opened item is captured instead of launched.
    platform::SetShellOpener([&](const std::string& item) {
        opened.push_back(item);
        return true;
    });
    setCurrentError(339, "Component 'KEYSTA32.OCX' not correctly registered");
    ui.answerMsgBox(platform::mb::OK);
    se_Pulma(1, "m", "r");
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_EQ(ui.shown[0].kind, Shown::MsgBox);
    EXPECT_EQ(ui.shown[0].prompt.substr(0, 25), "Aputiedosto KEYSTA32.OCX ");
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].substr(opened[0].size() - 25), "/kayttajalle/paivitykset/");
    // The payroll project with error 339 ends the program after pointing to the updates page, and
    // writes no log.
    EXPECT_TRUE(platform::Runtime::get().ended());
    EXPECT_FALSE(fs::exists(root / "app" / "virhelog.txt"));
}

TEST_F(Services, AnUnwritableLogStillShowsTheReport) {
    // A folder with the log's name makes appending fail; the report must still be shown exactly
    // once and the failure must not escape.
    fs::create_directories(root / "app" / "virhelog.txt");  // the log cannot be opened for appending
    setCurrentError(5, "Invalid procedure call or argument");
    answerProblem();
    se_Pulma(5, "m", "r");
    EXPECT_TRUE(fs::is_directory(root / "app" / "virhelog.txt"));
    EXPECT_EQ(ui.shown.size(), 1u);
}

TEST_F(Services, PlacementFile) {
    struct Win : platform::Form {
        Win() : Form("frmKuveroMuistio") {}
        void design() override { setDesign("x", 19170, 10620); }
    };
    auto w = std::make_shared<Win>();
    w->load();
    // move takes left, top, width, height; the file lists WindowState, Height, Left, Top and
    // Width, each as form name, dot, property, one per CRLF line.
    w->move(165, 735, 19290, 11340);
    const std::string path = app() + "\\muisikk.oma";
    se_TallennaIkkunanPaikka(*w, path);
    EXPECT_EQ(readFile(root / "app" / "muisikk.oma"),
              "frmKuveroMuistio.WindowState = 0\r\nfrmKuveroMuistio.Height = 11340\r\nfrmKuveroMuistio.Left = 165\r\n"
              "frmKuveroMuistio.Top = 735\r\nfrmKuveroMuistio.Width = 19290\r\n");
    writeFile(root / "app" / "k.oma", "x = 1\r\nFRMKUVEROMUISTIO.HEIGHT =  9000 \r\n");
    // Keys match regardless of case and the value is trimmed of spaces; a missing key or a missing
    // file gives an empty string.
    EXPECT_EQ(fe_LueIni(app() + "\\k.oma", "", "frmKuveroMuistio.Height"), "9000");
    EXPECT_EQ(fe_LueIni(app() + "\\k.oma", "", "frmKuveroMuistio.Width"), "");
    EXPECT_EQ(fe_LueIni(app() + "\\ei.oma", "", "x"), "");

    // A placement that cannot be written is shown in a warning box; the caller goes on.
    fs::create_directories(root / "app" / "kansio.oma");
    ui.answerMsgBox(platform::mb::OK);
    se_TallennaIkkunanPaikka(*w, app() + "\\kansio.oma");
    EXPECT_EQ(ui.shown.back().title, "Pulma ikkunan paikan tallennuksessa");
}

TEST_F(Services, UserSpecificDrive) {
    // With no choice made the drive is taken from the Windows folder in lower case, as the
    // E:\WINNT check at the end also shows.
    EXPECT_EQ(fe_LokaaliLevyasema(), "c:");
    auto& dlg = frmKayttajakohtainenLevyasema();
    EXPECT_TRUE(dlg.loaded());
    EXPECT_FALSE(dlg.isVisible());
    dlg.ctl("optMuu").setValue(1);
    // List index 25 is the 26th letter counting from A at 0, giving "Z:".
    dlg.ctl("lstLevyasema").setListIndex(25);
    EXPECT_EQ(fe_LokaaliLevyasema(), "Z:");
    ::setenv("KUVERO_TEST_VAR", "D:\\Omat\\", 1);
    dlg.ctl("optHakemistopolku").setValue(1);
    dlg.ctl("cboHakemistopolku").setText("%KUVERO_TEST_VAR%");
    // The variable is expanded and its trailing backslash removed.
    EXPECT_EQ(fe_LokaaliLevyasema(), "D:\\Omat");
    // Unloading forgets the choices: the next reader loads the design values again.
    dlg.unload();
    platform::SetWindowsDirectory("E:\\WINNT");
    // After unload the design values return, so the answer again comes from the Windows folder's
    // drive.
    EXPECT_EQ(fe_LokaaliLevyasema(), "e:");
}

// A literal that missed its conversion reaches the window as UTF-8 bytes read as Windows-1252.
TEST_F(Services, GarbledFinnishInAShownTextIsAFailure) {
    using platform::HeadlessBackend;
    const struct {
        std::string teksti;
        bool sekava;
    } tapaukset[] = {
        {"Haluatko työntekijän nimen tyhjäksi?"_a, false},
        {"ÄÖÅäöåéü §½°€ – ” … ÂÃ Ã ja Â"_a, false},
        {"Haluatko työntekijän nimen tyhjäksi?", true},  // ä as "Ã¤"
        {"ÖLJY", true},
        {"Åland", true},
        {"Café", true},
        {"10 €", true},
        {"a – b", true},
        {"ä"_a + "\xC3", false},  // cut off at the end
    };
    // garbledAt gives a value only for text that looks like converted UTF-8; a lead byte cut off
    // at the end does not count.
    for (const auto& t : tapaukset)
        EXPECT_EQ(HeadlessBackend::garbledAt(t.teksti).has_value(), t.sekava) << text::ansiToUtf8(t.teksti);
    // The offset points to where the garbling starts, right after "Ty", at 2.
    EXPECT_EQ(HeadlessBackend::garbledAt("Ty" + std::string("ö")), 2u);

    std::vector<std::string> raportit;
    // Reports that would otherwise fail the test are collected here so each case can count them.
    ui.onUnanswered = [&raportit](const std::string& what) { raportit.push_back(what); };
    // Each place a text is shown, once with the conversion and once without: only the latter
    // is reported, and the report carries the text.
    const auto nayta = [&](const std::function<void(const std::string&)>& tee) {
        raportit.clear();
        tee("Tyhjennetäänkö?"_a);
        EXPECT_TRUE(raportit.empty()) << raportit.front();
        tee("Tyhjennetäänkö?");
        ASSERT_EQ(raportit.size(), 1u);
        // The report must carry the text as it reached the window, so the exact bytes are looked
        // for.
        EXPECT_NE(raportit[0].find("Tyhjennet\xC3\x83\xC2\xA4\xC3\x83\xC2\xA4nk\xC3\x83\xC2\xB6?"), std::string::npos)
            << raportit[0];
    };
    nayta([&](const std::string& t) {
        ui.answerMsgBox(platform::mb::Yes);
        platform::MsgBox(t, platform::mb::YesNo, "Otsikko");
    });
    nayta([&](const std::string& t) {
        ui.answerMsgBox(platform::mb::Yes);
        platform::MsgBox("Kysymys", platform::mb::YesNo, t);
    });
    nayta([&](const std::string& t) {
        ui.answerInput("x");
        platform::InputBox(t, "Otsikko", "");
    });
    auto& dlg = frmKayttajakohtainenLevyasema();
    // Control and form captions are judged as well as message and input boxes.
    nayta([&](const std::string& t) { dlg.ctl("cmdOK").setCaption(t); });
    nayta([&](const std::string& t) { dlg.setCaption(t); });
    dlg.unload();
    // The default answer of an input box is the user's data and is not judged.
    raportit.clear();
    ui.answerInput("x");
    platform::InputBox("Nimi", "Otsikko", "Meikäläinen");
    EXPECT_TRUE(raportit.empty());
}

// The in-program notepad choice in the editor: a text opens in another window of the editor.
TEST_F(Services, TheEditorOpensATextInAWindowOfItsOwn) {
    writeFile(root / "c" / "muistiin.txt", "sisältö\r\n"_a);
    // Main starts the program, loading the first editor window and the settings window.
    Main("");
    auto& asetukset = frmKayttajakohtainenLevyasema();
    // This option selects the program's own editor for opening texts.
    asetukset.ctl("optKuveroVirevadiziz").setValue(1);
    se_AvaaMuistiossa("c:\\muistiin.txt");
    auto& forms = platform::Runtime::get().forms();
    ASSERT_EQ(forms.size(), 3u);  // the settings window, the first editor window, the new one
    auto* w = dynamic_cast<FrmKuveroMuistio*>(forms.back().get());
    ASSERT_NE(w, nullptr);
    EXPECT_NE(w, &frmKuveroMuistio());
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->teksti().text(), "sisältö\r\n"_a);
    // The file goes to the new window only; the first editor stays empty.
    EXPECT_TRUE(frmKuveroMuistio().teksti().text().empty());

    // The settings window's own button opens an empty one, modally.
    bool tyhja = false;
    ui.answerModal("frmKuveroMuistio", [&](platform::Form& m) {
        tyhja = m.isVisible() && dynamic_cast<FrmKuveroMuistio&>(m).teksti().text().empty();
        m.unload();
    });
    // The click opens an empty editor modally; the queued answer checks it and unloads it.
    asetukset.ctl("cmdAvaaKuveroVirevadiziz").click();
    EXPECT_TRUE(tyhja);
    // No message box during the whole test means no problem was reported along the way.
    for (const Shown& s : ui.shown) EXPECT_NE(s.kind, Shown::MsgBox) << s.prompt;
}

}  // namespace kr::test
