// What the problem dialog leans on: the text printout and the time stamps of a visit.
#include <sys/wait.h>
#include <unistd.h>

#include <memory>
#include <set>

#include "fixture.hpp"
#include "platform/database.hpp"
#include "platform/printer.hpp"
#include "services/text_printing.hpp"
#include "services/time_stamp.hpp"
#include "services/user_drive.hpp"

namespace kr::test {

using namespace text::literals;

// Each test gets a recording printer installed as the program's current printer, so text printed
// through it can be read back from device->ops; the base fixture is set up before the printer is
// installed and torn down after it is removed.
class TextPrinting : public SystemTest {
protected:
    void SetUp() override {
        SystemTest::SetUp();
        device = std::make_shared<platform::RecordingDevice>();
        // The printer and the fixture share one device, so whatever se_TulostaTeksti prints
        // through the current printer lands in device->ops.
        platform::SetCurrentPrinter(std::make_shared<platform::Printer>(device));
    }
    void TearDown() override {
        // Installing none puts back a fresh recording printer, so a later test never draws on this
        // fixture's device.
        platform::SetCurrentPrinter(nullptr);
        SystemTest::TearDown();
    }
    // The texts printed in Times New Roman, in order, with their page and top.
    struct Rivi {
        std::string text;
        int page;
        double y;
    };
    // Keeps only text ops in Times New Roman, in device order, which leaves out the single Courier
    // New blank that opens each job.
    std::vector<Rivi> rivit() const {
        std::vector<Rivi> out;
        for (const auto& op : device->ops)
            if (op.kind == platform::PrintOp::Text && op.font.name == "Times New Roman")
                out.push_back({op.text, op.page, op.y1});
        return out;
    }
    std::shared_ptr<platform::RecordingDevice> device;
    // 1.5 cm, and the width that fits between the margins of an A4 page (72 characters of the
    // recording printer's 12-point text).
    static constexpr double kVasen = 1.5 * 1440 / 2.54;
};

TEST_F(TextPrinting, LinesMarginsAndAdvance) {
    // The second line has trailing blanks and the third is empty, so one call checks trimming and
    // the advance over an empty line.
    se_TulostaTeksti("Ensimmäinen\r\ntoinen rivi   \r\n\r\nneljäs"_a);
    const auto r = rivit();
    ASSERT_EQ(r.size(), 3u);
    EXPECT_EQ(r[0].text, "Ensimmäinen"_a);
    EXPECT_EQ(r[1].text, "toinen rivi") << "right-trimmed";
    EXPECT_EQ(r[2].text, "neljäs"_a);
    // 12 points times 20 twips is 240, the line height 1.2 times that is 288, and the advance 1.2
    // times 288 is 345.6 twips; the 1-twip tolerance allows for rounding.
    const double rivivali = 1.2 * 1.2 * 12 * 20;  // 1.2 times the height of "dq"
    EXPECT_NEAR(r[1].y - r[0].y, rivivali, 1);
    // The empty line prints no text op, so r[2] is the fourth source line, three advances (about
    // 1036.8 twips) below the first.
    EXPECT_NEAR(r[2].y - r[0].y, 3 * rivivali, 1) << "the empty line advances too";
    for (const auto& op : device->ops)
        if (op.kind == platform::PrintOp::Text && op.font.name == "Times New Roman") {
            // kVasen works out to 1.5 × 1440 / 2.54, about 850.4 twips, and every printed line
            // must start there.
            EXPECT_NEAR(op.x1, kVasen, 1);
        }
    // One blank in Courier New opens the job, and the job is ended.
    ASSERT_FALSE(device->ops.empty());
    // The front op is the Courier New blank that opens the job; rivit leaves it out.
    EXPECT_EQ(device->ops.front().font.name, "Courier New");
    EXPECT_EQ(device->ops.back().kind, platform::PrintOp::EndDoc);
}

TEST_F(TextPrinting, WrapsAtBlanksKeepsIndentationAndBreaksWhatNeverFits) {
    std::string sanat;
    // The 40 words come to 270 characters, 272 with the two leading blanks, which is several times
    // the 72-character width.
    for (int i = 0; i < 40; ++i) sanat += "sana" + std::to_string(i) + " ";
    const std::string jattisana(500, 'x');
    // Three lines follow: a 500-character word, the same word after 30 blanks, and a short closing
    // line.
    se_TulostaTeksti("  " + sanat + "\r\n" + jattisana + "\r\n" + std::string(30, ' ') + jattisana + "\r\nloppu");
    const auto r = rivit();
    std::string kaikki;
    std::size_t xs = 0;
    bool loppu = false;
    for (const auto& rivi : r) {
        EXPECT_LE(rivi.text.size(), 73u) << rivi.text;
        for (char c : rivi.text) xs += c == 'x';
        if (rivi.text.find("sana") != std::string::npos) {
            EXPECT_EQ(rivi.text.substr(0, 2), "  ") << "a continuation keeps the leading blanks";
            // Only the lines holding words are joined, so each of the 40 words can be looked up in
            // one string.
            kaikki += rivi.text;
        }
        loppu = loppu || rivi.text == "loppu";
    }
    EXPECT_GE(std::count_if(r.begin(), r.end(), [](const Rivi& x) { return x.text.find("sana") != std::string::npos; }), 3);
    for (int i = 0; i < 40; ++i)
        EXPECT_NE(kaikki.find(" sana" + std::to_string(i) + " "), std::string::npos) << "lost: sana" << i;
    // Both giant words are 500 x's, so a total of 1000 across all lines means no piece was dropped
    // or printed twice.
    EXPECT_EQ(xs, 2 * jattisana.size()) << "a word wider than the page is broken, not lost";
    EXPECT_TRUE(loppu) << "and the printout goes on after it";
}

TEST_F(TextPrinting, ALongTextGoesOnToNewPages) {
    std::string teksti;
    for (int i = 1; i <= 150; ++i) teksti += "rivi " + std::to_string(i) + "\r\n";
    // At about 345.6 twips per line, 150 lines fill well over two 16 838-twip pages, so at least
    // two page breaks are needed.
    se_TulostaTeksti(teksti);
    const auto r = rivit();
    ASSERT_EQ(r.size(), 150u);
    EXPECT_EQ(r.back().text, "rivi 150");
    EXPECT_GE(r.back().page, 3);
    // The 288-twip line height added to each line's top must stay inside the page height, with 1
    // twip of tolerance.
    for (const auto& rivi : r) EXPECT_LE(rivi.y + 1.2 * 12 * 20, 16838 + 1) << rivi.text;
}

// Each test gets a company folder under root and the program globals the stamp code reads, and the
// stamp work is closed on teardown.
class TimeStamps : public SystemTest {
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
        // The stamp work is closed before the base teardown, and a test does not start with it
        // still open.
        se_AikaleimaSulje();
        SystemTest::TearDown();
    }
    std::vector<std::vector<platform::db::Value>> rows() {
        // Waits before opening aikleima.oma, as the other tests do before reading stamp files; the
        // six returned columns are indexed 0 to 5 in the order listed.
        se_AikaleimaOdota();
        auto d = platform::db::Database::open(folder + "/aikleima.oma");
        auto rs = d->openTable("Aikaleima");
        std::vector<std::vector<platform::db::Value>> out;
        for (rs->moveFirst(); !rs->eof(); rs->moveNext())
            out.push_back({rs->field("Ohjelma"), rs->field("Yritys"), rs->field("Hakemisto"), rs->field("Tekijä"_a),
                           rs->field("Alkoi"), rs->field("Päättyi"_a)});
        return out;
    }
    std::string folder;
};

TEST_F(TimeStamps, AVisitIsOneRowFromStartToEnd) {
    // The end of a visit that never started changes nothing.
    se_Aikaleima("Yritys Oy", folder, "päättyi"_a);
    // Without a started visit the end call creates no stamp file at all.
    EXPECT_FALSE(fs::exists(root / "yritys" / "aikleima.oma"));

    ASSERT_FALSE(fe_AikaleimaTyontekijanNimitiedosto().empty());
    // Only the name file's first line becomes the Tekijä column (r[0][3]); the second line is
    // dropped.
    writeFile(fe_AikaleimaTyontekijanNimitiedosto(), "Maija Meikäläinen\r\ntoinen rivi\r\n"_a);
    se_Aikaleima("Yritys Oy", folder, "alkoi");
    // The clock is set between the start and end stamps, so Päättyi reads the set time and Alkoi
    // the time before it.
    platform::SetClock(vb::DateTime{vb::DateSerial(2024, 8, 27), 16, 30, 0});
    se_Aikaleima("Yritys Oy", folder, "päättyi"_a);
    auto r = rows();
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0][0], "QL");
    EXPECT_EQ(r[0][1], "Yritys Oy");
    EXPECT_EQ(r[0][2], folder) << "the folder as passed";
    EXPECT_EQ(r[0][3], "Maija Meikäläinen"_a);
    EXPECT_EQ(r[0][4], "2024-08-27 14:03:05");
    EXPECT_EQ(r[0][5], "2024-08-27 16:30:00");

    // The table is made by the family's own statement.
    auto d = platform::db::Database::open(folder + "/aikleima.oma");
    // The stamp file is read back as SQLite, so its table definition can be checked in
    // sqlite_master.
    auto q = d->openQuery("SELECT sql FROM sqlite_master WHERE name = 'Aikaleima'");
    EXPECT_EQ(q->field("sql"), "CREATE TABLE [Aikaleima] (Ohjelma TEXT(255),Yritys TEXT(255),Hakemisto TEXT(255),"
                               "Tekijä TEXT(255),Alkoi DATETIME,Päättyi DATETIME)"_a);

    // A second visit adds a row; its end completes that row only.
    se_Aikaleima("Yritys Oy", folder + "\\", "alkoi");
    platform::SetClock(vb::DateTime{vb::DateSerial(2024, 8, 28), 9, 0, 0});
    // The end is given as "loppui" here, and it still completes the second row.
    se_Aikaleima("Yritys Oy", folder, "loppui");
    r = rows();
    ASSERT_EQ(r.size(), 2u);
    // The first row keeps its own end time when the second visit ends.
    EXPECT_EQ(r[0][5], "2024-08-27 16:30:00");
    EXPECT_EQ(r[1][5], "2024-08-28 09:00:00");
}

TEST_F(TimeStamps, BadFilesAndFoldersLeaveALogEntryButNoDialog) {
    // The test backend fails on any dialog.
    writeFile(root / "yritys" / "aikleima.oma", "ei tietokanta");
    se_Aikaleima("Y", folder, "alkoi");
    se_Aikaleima("Y", folder, "päättyi"_a);
    se_AikaleimaOdota();
    // The bad file is left byte for byte as it was.
    EXPECT_EQ(readFile(root / "yritys" / "aikleima.oma"), "ei tietokanta");
    se_Aikaleima("Y", (root / "puuttuu").string(), "alkoi");
    se_AikaleimaOdota();
    // A stamp into a missing folder does not create that folder.
    EXPECT_FALSE(fs::exists(root / "puuttuu"));
    // One entry for each visit that was not stamped; the end of a visit without a row adds none.
    const std::string loki = readFile(root / "app" / "virhelog.txt");
    EXPECT_NE(loki.find("Vaihe: alkoi " + folder + "\\aikleima.oma\r\n"), std::string::npos) << loki;
    EXPECT_NE(loki.find("Vaihe: alkoi " + (root / "puuttuu").string() + "\\aikleima.oma\r\n"), std::string::npos) << loki;
    std::size_t entries = 0;
    // The search resumes one past each match, so each log entry is counted once; the two entries
    // come from the two start attempts, and the end call adds none.
    for (std::size_t at = 0; (at = loki.find("Rutiinista     se_Aikaleima", at)) != std::string::npos; ++at) ++entries;
    EXPECT_EQ(entries, 2u) << loki;
    EXPECT_TRUE(ui.shown.empty());

    // A name file of one long line without an end: the visit is kept, the name cut to the column.
    fs::remove(root / "yritys" / "aikleima.oma");
    // 1 << 20 is 1 048 576 bytes of 'n' with no line end.
    writeFile(fe_AikaleimaTyontekijanNimitiedosto(), std::string(1 << 20, 'n'));
    se_Aikaleima("Y", folder, "alkoi");
    auto r = rows();
    ASSERT_EQ(r.size(), 1u);
    // The name is cut to 255 characters, the width of the TEXT(255) column.
    EXPECT_EQ(r[0][3], std::string(255, 'n'));
}

// Six processes each start and end one visit against the same file, over three rounds, and no row
// may be lost or left open.
TEST_F(TimeStamps, WorkstationsStampingAtOnceLoseNoRow) {
    const int kPrograms = 6, kRounds = 3;
    for (int round = 0; round < kRounds; ++round) {
        se_AikaleimaSulje();
        // Closing the stamp work and deleting the file gives each round an empty table.
        fs::remove(root / "yritys" / "aikleima.oma");
        ::fflush(nullptr);
        std::vector<pid_t> pids;
        for (int c = 0; c < kPrograms; ++c) {
            const pid_t pid = ::fork();
            ASSERT_GE(pid, 0);
            if (pid == 0) {
                se_Aikaleima("Yritys " + std::to_string(c), folder, "alkoi");
                // The end call passes an empty company name and folder, yet every row must get its
                // end, so it has to reach the visit this process started.
                se_Aikaleima("", "", "päättyi"_a);
                se_AikaleimaSulje();
                ::_exit(0);
            }
            pids.push_back(pid);
        }
        for (pid_t pid : pids) {
            int status = 0;
            ::waitpid(pid, &status, 0);
            // A child that crashed or exited nonzero fails the round before the rows are counted.
            ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        }
        const auto r = rows();
        EXPECT_EQ(r.size(), static_cast<std::size_t>(kPrograms)) << "round " << round;
        std::set<std::string> yritykset;
        for (const auto& row : r) {
            EXPECT_TRUE(row[5].has_value()) << "every visit ended";
            yritykset.insert(row[1].value_or(""));
        }
        // Six distinct company names show that each child wrote its own row, not another child's
        // twice.
        EXPECT_EQ(yritykset.size(), static_cast<std::size_t>(kPrograms));
    }
}

}  // namespace kr::test

#include "platform/shell.hpp"
#include "services/errors.hpp"
#include "services/frm_pulma.hpp"

namespace kr::test {

// Program starting and shell opening are swapped for lambdas that record their arguments in
// started and answer from startResult, and the printer is a recording one.
class ProblemDialog : public SystemTest {
protected:
    void SetUp() override {
        SystemTest::SetUp();
        g().gJuurenPolku = app() + "\\";
        g().gVersio = "27.8.2024";
        device = std::make_shared<platform::RecordingDevice>();
        platform::SetCurrentPrinter(std::make_shared<platform::Printer>(device));
        platform::SetProgramStarter([this](const std::vector<std::string>& argv) {
            started.push_back(argv);
            return startResult;
        });
        platform::SetShellOpener([this](const std::string& item) {
            started.push_back({"(opener)", item});
            // The opener follows the same startResult through the > 32 test, so one field controls
            // both paths.
            return startResult > 32;
        });
    }
    void TearDown() override {
        // The shell hooks, the printer and the stamp work are all put back before the base
        // teardown.
        platform::ResetShell();
        platform::SetShellOpener(nullptr);
        platform::SetCurrentPrinter(nullptr);
        se_AikaleimaSulje();
        SystemTest::TearDown();
    }
    FrmPulma& dialog(const std::string& pulma, const std::string& vaihe) {
        FrmPulma& f = frmPulma();
        f.ctl("lblPulma").setCaption(pulma);
        f.ctl("lblVaihe").setCaption(vaihe);
        // The fixed search terms in lblUrl are what SupportSearchAndItsFallbacks expects inside
        // the address.
        f.ctl("lblUrl").setCaption("terms=Overflow+virhe;6+9002+euro+fe_x");
        return f;
    }
    std::string printed() const {
        std::string s;
        for (const auto& op : device->ops)
            if (op.kind == platform::PrintOp::Text && op.font.name == "Times New Roman") s += op.text + "\n";
        return s;
    }
    std::shared_ptr<platform::RecordingDevice> device;
    std::vector<std::vector<std::string>> started;
    int startResult = platform::shell::Started;
};

TEST_F(ProblemDialog, CopyAndPrintTheProblemWithItsStage) {
    const std::string pulma = "Overflow\r\n(virhe 6)";
    const std::string otsake = fe_VirheraportinOtsake();
    struct Case {
        const char* vaihe;
        bool copyBlock, printBlock;
    } cases[] = {{"", false, false}, {"   ", true, false}, {"Vaihe: luku", true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("stage '") + c.vaihe + "'");
        FrmPulma& f = dialog(pulma, c.vaihe);
        f.ctl("cmdLeikepoydalle").click();
        std::string odotettu = otsake + "\r\n" + pulma;
        if (c.copyBlock)
            odotettu += "\r\n\r\n" + std::string(27, '-') + "\r\n" + c.vaihe + "\r\n" + std::string(27, '-');
        EXPECT_EQ(ui.clipboard, odotettu);

        // The ops are cleared so printed() sees only this click's printout.
        device->ops.clear();
        f.ctl("cmdTulosta").click();
        const std::string p = printed();
        EXPECT_NE(p.find("Overflow\n(virhe 6)\n"), std::string::npos) << p;
        EXPECT_EQ(p.find("--------------") != std::string::npos, c.printBlock) << p;
        if (c.printBlock) {
            // The printout puts "Vaihe:" before the stage caption, which itself starts with
            // "Vaihe:".
            EXPECT_NE(p.find("--------------\nVaihe:Vaihe: luku\n--------------\n"), std::string::npos) << p;
        }
    }
    // Clicking the stage copies it alone and says so.
    FrmPulma& f = dialog(pulma, "Vaihe: kolmas");
    // The answer is queued before the click because the click shows a message box.
    ui.answerMsgBox(platform::mb::OK);
    f.ctl("lblVaihe").click();
    EXPECT_EQ(ui.clipboard, "Vaihe: kolmas");
    EXPECT_EQ(ui.shown.back().prompt, "kopioitu leikepöydälle vaihe -teksti"_a);
}

TEST_F(ProblemDialog, SupportSearchAndItsFallbacks) {
    FrmPulma& f = dialog("Overflow", "");
    f.ctl("cmdNettiNeuvot").click();
    ASSERT_EQ(started.size(), 1u);
    const std::string osoite = webSite() + "/cgi-bin/search.pl?terms=Overflow+virhe;6+9002+euro+fe_x"
                                           "&kutsuja=kuvero-muistio&versio=27.8.2024";
    EXPECT_EQ(started[0].back(), osoite);

    // No browser: the batch file is written, cannot run here, and the address is offered
    // for the clipboard.
    started.clear();
    // NoAssociation makes both the starter and the opener fail, which sends the search down its
    // fallback path.
    startResult = platform::shell::NoAssociation;
    ui.answerMsgBox(platform::mb::Yes);
    f.ctl("cmdNettiNeuvot").click();
    // The fallback batch file is written under root/c with a CRLF line end, holding start and the
    // quoted address.
    EXPECT_EQ(readFile(root / "c" / "~astemp.bat"), "start \"" + osoite + "\"\r\n");
    ASSERT_FALSE(ui.shown.empty());
    EXPECT_EQ(ui.shown.back().title, "Avaa selaimeesi sivu");
    EXPECT_EQ(ui.shown.back().prompt.substr(0, 28), "Avaa selainohjelmaasi sivu \n");
    // The prompt carries the address followed directly by "(r:".
    EXPECT_NE(ui.shown.back().prompt.find(osoite + "(r:"), std::string::npos);
    EXPECT_EQ(ui.clipboard, osoite);
}

TEST_F(ProblemDialog, QuittingAsksFirstAndStampsTheEnd) {
    fs::create_directories(root / "yritys");
    g().gYritys = "Yritys Oy";
    g().gYrityksenHakemisto = (root / "yritys").string() + "\\";
    se_Aikaleima(g().gYritys, g().gYrityksenHakemisto, "alkoi");
    FrmPulma& f = dialog("Overflow", "");
    // Answering No to the quit question leaves the program running.
    ui.answerMsgBox(platform::mb::No);
    f.ctl("cmdLopeta").click();
    EXPECT_FALSE(platform::Runtime::get().ended());
    EXPECT_EQ(ui.shown.back().title, "Ohjelman lopettaminen");
    EXPECT_EQ(ui.shown.back().buttons, platform::mb::YesNo | platform::mb::Question | platform::mb::DefaultButton2);

    // The clock is set before the quitting click, so the end stamp gets the set time.
    platform::SetClock(vb::DateTime{vb::DateSerial(2024, 8, 27), 15, 0, 0});
    ui.answerMsgBox(platform::mb::Yes);
    f.ctl("cmdLopeta").click();
    EXPECT_TRUE(platform::Runtime::get().ended());
    // The end stamp is awaited before the row is read.
    se_AikaleimaOdota();
    auto d = platform::db::Database::open((root / "yritys" / "aikleima.oma").string());
    auto rs = d->openTable("Aikaleima");
    EXPECT_EQ(rs->field("Päättyi"_a), "2024-08-27 15:00:00");
}

TEST_F(ProblemDialog, AReportReachesTheDialogAndTheLog) {
    std::string shown;
    // The shown dialog text is captured into shown.
    answerProblem(&shown);
    setCurrentError(6, "Overflow");
    // The stage "luku" reaches the dialog as "Vaihe: luku".
    se_Pulma(9002, "euro", "fe_x", std::string("luku"));
    EXPECT_NE(shown.find("Overflow"), std::string::npos);
    EXPECT_EQ(frmPulma().ctl("lblVaihe").caption(), "Vaihe: luku");
    EXPECT_NE(readFile(root / "app" / "virhelog.txt").find("Rutiinista     fe_x"), std::string::npos);
    // The dialog is grey like the family's other problem windows.
    EXPECT_EQ(frmPulma().backColor(), 0xC0C0C0);
    // The label shares the form's grey, 0xC0C0C0.
    EXPECT_EQ(frmPulma().ctl("lblPulma").backColor(), 0xC0C0C0);
}

TEST_F(ProblemDialog, AReportTheLogCannotTakeGoesToStandardError) {
    // A folder with the log's name makes writing the log fail.
    fs::create_directories(root / "app" / "virhelog.txt");  // a folder where the log should be
    answerProblem();
    setCurrentError(6, "Overflow");
    ::testing::internal::CaptureStderr();
    // stderr is captured around the report, so the log path, the error text and the routine entry
    // can be checked there.
    se_Pulma(9002, "euro", "fe_x");
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("virhelog.txt"), std::string::npos) << err;
    EXPECT_NE(err.find("Overflow"), std::string::npos) << err;
    EXPECT_NE(err.find("Rutiinista     fe_x"), std::string::npos) << err;
}

}  // namespace kr::test
