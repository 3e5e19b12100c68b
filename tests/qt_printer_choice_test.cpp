// The printer list over the print service and the built-in PDF printer, printing from the
// editor on real Qt paint devices (offscreen); the file prompt is answered by the script.
#include <cstdio>
#include <fstream>
#include <regex>
#include <sstream>

#include "editor/muistio_form.hpp"
#include "fixture.hpp"
#include "platform/printer.hpp"
#include "platform/printer_list.hpp"
#include "platform/qt/qt_printer.hpp"
#include "qt_app.hpp"
#include "services/printer_choice.hpp"

namespace kr::test {

using namespace text::literals;
namespace pf = platform;
using Shown = pf::HeadlessBackend::Shown;

// Unlike QtSystemTest, this keeps the headless backend, so shown windows land in ui.shown and the
// file prompt is scripted; only the printing runs on Qt.
class QtPrinterChoice : public SystemTest {
protected:
    static void SetUpTestSuite() { startQt(); }
    void SetUp() override {
        SystemTest::SetUp();
        pf::SetPrinterSystem(std::make_shared<pf::QtPrinterSystem>());
        // Every print then goes through the PDF printer, which asks for its file through the
        // scripted prompt.
        pf::SelectPrinter(pf::QtPrinterSystem::kPdfName);
    }
    FrmKuveroMuistio& editor(const std::string& text) {
        auto& w = frmKuveroMuistio();
        w.load();
        w.teksti().setText(text);
        return w;
    }
    static std::string bytes(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    int problems() const {
        int n = 0;
        // Counts the modal frmPulma windows shown; the bool comparison adds 0 or 1 per entry.
        for (const Shown& s : ui.shown) n += s.kind == Shown::Modal && s.prompt == "frmPulma";
        return n;
    }
};

TEST_F(QtPrinterChoice, ThePdfPrinterIsAlwaysListedAndADefaultAlwaysExists) {
    const auto list = pf::Printers().printers();
    ASSERT_FALSE(list.empty());
    // The PDF printer is expected as the list's last entry, whatever the print service lists
    // before it.
    EXPECT_EQ(list.back().name, "Kuvero PDF");
    const std::string def = pf::Printers().defaultPrinterName();
    bool listed = false;
    for (const auto& p : list) listed = listed || p.name == def;
    EXPECT_TRUE(listed) << def;
    std::vector<TulostinTieto> enumerated;
    // fe_HaeTulostimet returns how many printers it enumerated, which must match the platform
    // list.
    EXPECT_EQ(fe_HaeTulostimet(enumerated, 6, false, ""), static_cast<std::int32_t>(list.size()));
    EXPECT_EQ(enumerated.back().pName, "Kuvero PDF");
}

TEST_F(QtPrinterChoice, AQueueTheServiceDoesNotKnowIsAPrinterError) {
    try {
        pf::SelectPrinter("Ei tällaista jonoa"_a);
        ADD_FAILURE() << "no error";
    } catch (const VbError& e) {
        EXPECT_EQ(e.number(), err::PrinterError);
    }
    // The failed selection leaves the PDF printer chosen in SetUp in place.
    EXPECT_EQ(pf::PrinterDeviceName(), "Kuvero PDF");
}

TEST_F(QtPrinterChoice, TheEditorPrintsALongTextIntoTheChosenFile) {
    std::string text;
    for (int i = 0; i < 200; ++i) text += "Rivi " + std::to_string(i) + "\r\n";
    auto& w = editor(text);
    const fs::path pdf = root / "tuloste.pdf";
    // The scripted prompt answers with this path when the print asks for a file.
    ui.answerFile(pdf.string());
    w.ctl("mnuTulostaOletustulostimelle").click();
    EXPECT_EQ(problems(), 0);
    const std::string b = bytes(pdf);
    ASSERT_EQ(b.substr(0, 5), "%PDF-");
    std::smatch m;
    // Matches the page tree's /Count; the lazy [^>]*? keeps the search inside one dictionary.
    static const std::regex count(R"(/Type\s*/Pages\b[^>]*?/Count\s+(\d+))");
    ASSERT_TRUE(std::regex_search(b, m, count));
    EXPECT_GT(std::stoi(m[1]), 1);  // 200 lines do not fit on one A4 page
}

TEST_F(QtPrinterChoice, ACancelledFilePromptIsSilencedOnlyWhenTheSettingSaysSo) {
    const struct {
        const char* setting;
        int problems;
        bool cancelled;
    } cases[] = {{"kyllä", 0, true}, {"ei", 1, false}};
    for (const auto& c : cases) {
        g().gHiljennaPdf482 = text::ansi(c.setting);
        g().gTulostusPeruttu = false;
        // Clearing the record keeps problems() to this case's windows only.
        ui.shown.clear();
        auto& w = editor("teksti");
        // A null answer cancels the file prompt.
        ui.answerFile(std::nullopt);
        if (c.problems) answerProblem();
        w.ctl("mnuTulostaOletustulostimelle").click();
        EXPECT_EQ(problems(), c.problems) << c.setting;
        EXPECT_EQ(g().gTulostusPeruttu, c.cancelled) << c.setting;
    }
}

TEST_F(QtPrinterChoice, AFileThatCannotBeWrittenIsReportedEvenWhenCancelsAreSilenced) {
    g().gHiljennaPdf482 = "kyllä"_a;
    // A folder that is an ordinary file: no user can write into it.
    const fs::path notAFolder = root / "kansio";
    writeFile(notAFolder, "x");
    auto& w = editor("teksti");
    ui.answerFile((notAFolder / "tuloste.pdf").string());
    std::string shown;
    // The problem dialog's text is captured in shown, so the error number and the file name can be
    // checked.
    answerProblem(&shown);
    w.ctl("mnuTulostaOletustulostimelle").click();
    EXPECT_NE(shown.find("(virhe 75)"), std::string::npos) << shown;
    EXPECT_NE(shown.find("tuloste.pdf"), std::string::npos) << shown;
    EXPECT_FALSE(g().gTulostusPeruttu);
    // The write fails, so the ordinary file standing in the folder's place keeps its content.
    EXPECT_EQ(readFile(notAFolder), "x");
}

TEST_F(QtPrinterChoice, ThePrintedTextReadsBackFromThePdf) {
    if (std::system("command -v pdftotext >/dev/null 2>&1") != 0) GTEST_SKIP() << "pdftotext is not installed";
    auto& w = editor("Ensimmäinen rivi\r\nToinen rivi"_a);
    const fs::path pdf = root / "luku.pdf";
    ui.answerFile(pdf.string());
    w.ctl("mnuTulostaOletustulostimelle").click();
    // The path is single-quoted for the shell, and "-" makes pdftotext write the text to its
    // output.
    const std::string cmd = "pdftotext -enc UTF-8 '" + pdf.string() + "' -";
    std::string out;
    if (FILE* f = ::popen(cmd.c_str(), "r")) {
        char buf[4096];
        for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) out.append(buf, n);
        ::pclose(f);
    }
    // The CRLF between the lines must read back as one newline, with the ä intact in UTF-8.
    EXPECT_NE(out.find("Ensimmäinen rivi\nToinen rivi"), std::string::npos) << out;
}

}  // namespace kr::test
