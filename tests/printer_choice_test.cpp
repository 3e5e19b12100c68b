#include "editor/muistio_form.hpp"
#include "fixture.hpp"
#include "platform/printer_list.hpp"
#include "platform/services.hpp"
#include "platform/shell.hpp"
#include "services/errors.hpp"
#include "services/printer_choice.hpp"
#include "services/user_drive.hpp"

namespace kr::test {

using namespace text::literals;
namespace pf = platform;
namespace mb = platform::mb;
using Shown = platform::HeadlessBackend::Shown;
using Entry = pf::RecordingPrinterSystem::Entry;

class PrinterChoice : public SystemTest {
protected:
    void SetUp() override {
        SystemTest::SetUp();
        fs::create_directories(root / "yritys");
        g().gYrityksenHakemisto = (root / "yritys").string() + "/";
        install({{"Laser"}, {"Tarrat"}, {"Kuvero PDF"}}, "Laser");
    }
    void install(std::vector<Entry> printers, std::string defaultName) {
        sys = std::make_shared<pf::RecordingPrinterSystem>(std::move(printers), std::move(defaultName));
        pf::SetPrinterSystem(sys);
    }
    fs::path settings(const char* name) const { return root / "app" / name; }
    std::vector<std::string> listed(pf::Form& f) {
        std::vector<std::string> out;
        for (int i = 0; i < f.ctl("lst").listCount(); ++i) out.push_back(f.ctl("lst").list(i));
        return out;
    }
    static void choose(pf::Form& f, const std::string& name) {
        pf::Control& lst = f.ctl("lst");
        for (int i = 0; i < lst.listCount(); ++i)
            if (lst.list(i) == name) return lst.setListIndex(i);
        ADD_FAILURE() << "not listed: " << name;
    }
    // Answers the printer dialog with the given printer and copies text, then prints.
    void answerDialog(std::string printer, std::string copies) {
        ui.answerModal("frmTulostin", [printer, copies](pf::Form& f) {
            if (!printer.empty()) choose(f, printer);
            f.ctl("txtKpl").setText(copies);
            f.ctl("cmdOK").click();
        });
    }
    std::shared_ptr<pf::RecordingPrinterSystem> sys;
};

TEST_F(PrinterChoice, TheNumberReaderTakesTheLastSeparatorAsTheDecimalMark) {
    const struct {
        const char* text;
        double value;
    } cases[] = {{"2,9", 2.9}, {"1 234,5", 1234.5}, {"1.234,5", 1234.5}, {"1,234.5", 1234.5},
                 {"abc", 0},   {"", 0},             {"12abc", 12},        {"-3", -3}};
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(fe_yleisval(c.text), c.value) << c.text;
}

TEST_F(PrinterChoice, WithoutSettingsTheDialogAsksAndTheChosenPrinterTakesTheCopies) {
    const struct {
        const char* copies;
        int printed;
    } cases[] = {{"2,9", 2}, {"0", 1}, {"abc", 1}, {"-5", 1}, {"100", 100}, {" 3 ", 3}};
    for (const auto& c : cases) {
        answerDialog("Tarrat", c.copies);
        ASSERT_TRUE(fe_AloitaTulostus()) << c.copies;
        EXPECT_EQ(pf::PrinterDeviceName(), "Tarrat");
        EXPECT_EQ(pf::CurrentPrinter().Copies, c.printed) << c.copies;
        EXPECT_EQ(pf::CurrentPrinter().scaleMode(), pf::ScaleMode::Centimeters);
        EXPECT_EQ(g().gHiljennaPdf482, "ei");
    }
    // The dialog remembers the copies of the last printout in the company folder.
    EXPECT_NE(readFile(root / "yritys" / "tulostin.oma").find("txtKpl =  3 "), std::string::npos);
}

TEST_F(PrinterChoice, ACopyCountBeyondTheRangeIsReportedAndTheDialogStaysOpen) {
    ui.answerModal("frmTulostin", [this](pf::Form& f) {
        f.ctl("txtKpl").setText("1e9");
        answerProblem();
        f.ctl("cmdOK").click();
        EXPECT_TRUE(f.loaded());
        f.ctl("cmdPeruuta").click();
    });
    EXPECT_FALSE(fe_AloitaTulostus());
}

TEST_F(PrinterChoice, AskingOffPrintsOnTheDefaultPrinterWithoutTheDialog) {
    writeFile(settings("kysytulo.oma"), "chkKysyTulostin = 0\r\nchkHiljennaMicrosoftPrintToPDF482 = 1\r\n");
    pf::SelectPrinter("Tarrat");
    EXPECT_TRUE(fe_AloitaTulostus());
    EXPECT_EQ(pf::PrinterDeviceName(), "Laser");
    EXPECT_TRUE(ui.shown.empty());
    EXPECT_EQ(g().gHiljennaPdf482, "");  // read only when the dialog is about to be used
}

TEST_F(PrinterChoice, CancelAnswersFalseAndTheCloseBoxLeavesTheLastAnswer) {
    ui.answerModal("frmTulostin", [](pf::Form& f) { f.ctl("cmdPeruuta").click(); });
    EXPECT_FALSE(fe_AloitaTulostus());
    EXPECT_TRUE(g().gPeruttu);
    ui.answerModal("frmTulostin", [](pf::Form& f) { f.requestClose(); });
    EXPECT_FALSE(fe_AloitaTulostus());  // still cancelled from before
    g().gPeruttu = false;
    ui.answerModal("frmTulostin", [](pf::Form& f) { f.requestClose(); });
    EXPECT_TRUE(fe_AloitaTulostus());
}

TEST_F(PrinterChoice, TheDialogOpensWithTheDefaultPrinterSelected) {
    pf::SelectPrinter("Tarrat");
    ui.answerModal("frmTulostin", [this](pf::Form& f) {
        EXPECT_EQ(f.ctl("lst").text(), "Laser");
        EXPECT_EQ(listed(f), (std::vector<std::string>{"Laser", "Tarrat", "Kuvero PDF"}));
        EXPECT_FALSE(f.ctl("chkPiilotaRedirectPrinters").visible());
        EXPECT_FALSE(f.ctl("lblRajattu").visible());
        f.ctl("cmdOK").click();
    });
    EXPECT_TRUE(fe_AloitaTulostus());
    EXPECT_EQ(pf::PrinterDeviceName(), "Laser");
}

TEST_F(PrinterChoice, TheRestrictionFileListsOnlyInstalledPrintersUnlessQuickModeIsOn) {
    const struct {
        std::string file;
        std::vector<std::string> listed;
    } cases[] = {
        {"Laser\r\n\r\n  \r\nEi ole\r\nKuvero PDF\r\nlaser\r\n", {"Laser", "Kuvero PDF"}},
        {"PIKA\r\nEi ole\r\nLaser\r\n", {"Ei ole", "Laser"}},
        {"Ei ole\r\nEi tätäkään\r\npika\r\nMuu\r\n"_a, {"Muu"}},  // the list was still empty
        {"Laser\r\npika\r\nMuu\r\n", {"Laser"}},  // after a name "pika" is a printer's name
    };
    for (const auto& c : cases) {
        writeFile(settings("tulostimet.oma"), c.file);
        ui.answerModal("frmTulostin", [&](pf::Form& f) {
            EXPECT_EQ(listed(f), c.listed) << c.file;
            EXPECT_TRUE(f.ctl("lblRajattu").visible());
            EXPECT_NE(f.ctl("lblRajattu").caption().find("tulostimet.oma)"), std::string::npos);
            f.ctl("cmdPeruuta").click();
        });
        EXPECT_FALSE(fe_AloitaTulostus());
    }
}

TEST_F(PrinterChoice, AThousandLineRestrictionFileInQuickModeListsEveryLine) {
    std::string file = "pika\r\n";
    for (int i = 0; i < 1000; ++i) file += "Tulostin " + std::to_string(i) + "\r\n";
    writeFile(settings("tulostimet.oma"), file);
    ui.answerModal("frmTulostin", [this](pf::Form& f) {
        EXPECT_EQ(f.ctl("lst").listCount(), 1000);
        choose(f, "Tulostin 999");  // not installed: nothing to probe, the current printer stays
        f.ctl("cmdOK").click();
    });
    EXPECT_TRUE(fe_AloitaTulostus());
    EXPECT_EQ(pf::PrinterDeviceName(), "Laser");
}

TEST_F(PrinterChoice, AnEmptyEnumerationOffersNoPrinterAndPrintingKeepsTheCurrentOne) {
    writeFile(settings("kysytulo.oma"), "chkHaeTulostimetAPIlla = 1\r\n");
    sys->enumerated = std::vector<pf::InstalledPrinter>{{"  ", 0}};
    answerDialog("[No printers available]", "2");
    EXPECT_TRUE(fe_AloitaTulostus());
    EXPECT_EQ(pf::PrinterDeviceName(), "Laser");

    sys->enumerated = std::vector<pf::InstalledPrinter>{{"Kuvero PDF", 2}, {"Tarrat", 4}};
    writeFile(settings("tulostimet.oma"), "Laser\r\n");  // not used with the enumeration
    std::vector<TulostinTieto> lista;
    ASSERT_EQ(fe_HaeTulostimet(lista, 6, false, ""), 2);
    EXPECT_EQ(lista[2].pName, "Tarrat");
    EXPECT_EQ(lista[2].Flags, 4u);
    answerDialog("Tarrat", "1");
    EXPECT_TRUE(fe_AloitaTulostus());
    EXPECT_EQ(pf::PrinterDeviceName(), "Tarrat");
}

TEST_F(PrinterChoice, APrinterThatTakesNoCopyCountPrintsOneCopy) {
    install({{"Laser"}, {"Kuitti", true, false}}, "Laser");
    ui.answerModal("frmTulostin", [](pf::Form& f) {
        choose(f, "Kuitti");
        EXPECT_TRUE(f.ctl("lblVainYksiKopio").visible());
        EXPECT_FALSE(f.ctl("txtKpl").visible());
        EXPECT_EQ(f.ctl("lblVainYksiKopio").top(), f.ctl("lblKpl").top());
        EXPECT_EQ(pf::PrinterDeviceName(), "Laser");  // the probe puts the current printer back
        choose(f, "Laser");
        EXPECT_FALSE(f.ctl("lblVainYksiKopio").visible());
        choose(f, "Kuitti");
        f.ctl("txtKpl").setText("5");
        f.ctl("cmdOK").click();
    });
    EXPECT_TRUE(fe_AloitaTulostus());
    EXPECT_EQ(pf::PrinterDeviceName(), "Kuitti");
    EXPECT_EQ(pf::CurrentPrinter().Copies, 1);
}

TEST_F(PrinterChoice, AnUnavailablePrinterIsRefusedAndTheDialogStaysOpen) {
    install({{"Laser"}, {"Pysäytetty"_a, false}}, "Laser");
    ui.answerModal("frmTulostin", [this](pf::Form& f) {
        ui.answerMsgBox(mb::OK);  // the probe
        ui.answerMsgBox(mb::OK);  // the print button
        choose(f, "Pysäytetty"_a);
        f.ctl("cmdOK").click();
        EXPECT_TRUE(f.loaded());
        choose(f, "Laser");
        f.ctl("cmdOK").click();
        EXPECT_FALSE(f.loaded());
    });
    EXPECT_TRUE(fe_AloitaTulostus());
    EXPECT_EQ(pf::PrinterDeviceName(), "Laser");
    int warnings = 0;
    for (const Shown& s : ui.shown) warnings += s.kind == Shown::MsgBox && s.title == "TULOSTIN EI KÄYTETTÄVISSÄ"_a;
    EXPECT_EQ(warnings, 2);
}

TEST_F(PrinterChoice, RedirectedPrintersCanBeHidden) {
    install({{"Laser"}, {"Koti (redirected 2)"}, {"Toimisto (UUDELLEENOHJATTU 3)"}}, "Laser");
    ui.answerModal("frmTulostin", [this](pf::Form& f) {
        EXPECT_TRUE(f.ctl("chkPiilotaRedirectPrinters").visible());
        EXPECT_EQ(f.ctl("lst").listCount(), 3);
        f.ctl("chkPiilotaRedirectPrinters").setValue(1);
        EXPECT_EQ(listed(f), std::vector<std::string>{"Laser"});
        EXPECT_EQ(f.ctl("lst").text(), "Laser");
        f.ctl("cmdOK").click();
    });
    EXPECT_TRUE(fe_AloitaTulostus());
    // The box is remembered: the next dialog hides them from the start.
    ui.answerModal("frmTulostin", [this](pf::Form& f) {
        EXPECT_EQ(listed(f), std::vector<std::string>{"Laser"});
        f.ctl("cmdPeruuta").click();
    });
    EXPECT_FALSE(fe_AloitaTulostus());
}

TEST_F(PrinterChoice, TheNamesGoToTheClipboardAndIntoTheRestrictionFile) {
    std::vector<std::string> started;
    pf::SetProgramStarter([&](const std::vector<std::string>& argv) {
        started.insert(started.end(), argv.begin(), argv.end());
        return 1;
    });
    const fs::path editori = root / "app" / "editori";
    writeFile(editori, "");
    fs::permissions(editori, fs::perms::owner_all);
    frmKayttajakohtainenLevyasema().ctl("optMuistionSijaanOhjelma").setValue(1);
    frmKayttajakohtainenLevyasema().ctl("txtMuistionSijaanOhjelma").setText(editori.string());
    install({{"Laser"}, {"Koti (redirected 2)"}}, "Laser");
    ui.answerModal("frmTulostin", [this](pf::Form& f) {
        ui.answerMsgBox(mb::OK);
        ui.answerMsgBox(mb::Yes);
        ui.answerMsgBox(mb::OK);
        f.ctl("cmdTulostimienNimetLeikeP").click();
        f.ctl("cmdPeruuta").click();
    });
    EXPECT_FALSE(fe_AloitaTulostus());
    pf::SetProgramStarter(nullptr);
    EXPECT_EQ(ui.clipboard, "Laser\r\nKoti (redirected 2)\r\n");
    EXPECT_EQ(readFile(settings("tulostimet.oma")), "Laser\r\nKoti (redirected 2)\r\n\r\n");
    ASSERT_EQ(started.size(), 2u);
    EXPECT_EQ(started[0], editori.string());
    EXPECT_EQ(pf::files::HostPath(started[1]), pf::files::HostPath(settings("tulostimet.oma").string()));

    // The label of a restricted list offers to delete the file.
    ui.answerModal("frmTulostin", [this](pf::Form& f) {
        ui.answerMsgBox(mb::Yes);
        ui.answerMsgBox(mb::OK);
        f.ctl("lblRajattu").click();
        f.ctl("cmdPeruuta").click();
    });
    EXPECT_FALSE(fe_AloitaTulostus());
    EXPECT_FALSE(fs::exists(settings("tulostimet.oma")));
}

TEST_F(PrinterChoice, TheSettingsDialogWritesTheQuestionFile) {
    auto& f = frmTulostimenKysyminen();
    f.load();
    EXPECT_EQ(f.ctl("chkKysyTulostin").value(), 1);
    EXPECT_EQ(f.ctl("cboVaakaKirjoitin").listCount(), 3);
    f.ctl("chkKysyTulostin").setValue(0);
    f.ctl("cmdOK").click();
    EXPECT_TRUE(fe_AloitaTulostus());  // no dialog scripted: none may open
    EXPECT_TRUE(ui.shown.empty());
}

// The editor's two print commands.
class EditorPrinting : public PrinterChoice {
protected:
    FrmKuveroMuistio& editor(const std::string& text) {
        auto& w = frmKuveroMuistio();
        w.load();
        w.teksti().setText(text);
        return w;
    }
    static std::string printedText(const pf::RecordingDevice& d) {
        std::string out;
        for (const auto& op : d.ops)
            if (op.kind == pf::PrintOp::Text) out += op.text + "|";
        return out;
    }
};

TEST_F(EditorPrinting, TheChosenPrinterPrintsTheTextInTheTextBoxFontAndNamesItselfInTheMenu) {
    auto& w = editor("eka\r\ntoka");
    w.ctl("cmdSuurennaFontti").click();
    const double size = w.teksti().font().size;
    answerDialog("Tarrat", "2");
    w.ctl("mnuTulosta").click();
    const auto& d = sys->device("Tarrat");
    EXPECT_EQ(printedText(d), "eka|toka|");
    ASSERT_FALSE(d.ops.empty());
    EXPECT_EQ(d.ops.front().font.name, w.teksti().font().name);
    EXPECT_DOUBLE_EQ(d.ops.front().font.size, size);
    EXPECT_EQ(d.documentCopies, std::vector<int>{2});
    w.ctl("mnuTiedosto").click();
    EXPECT_EQ(w.ctl("mnuTulostaOletustulostimelle").caption(), "Tulosta oletustulostimelle (Tarrat)");

    w.ctl("mnuTulostaOletustulostimelle").click();  // the current printer, no dialog
    EXPECT_EQ(printedText(d), "eka|toka|eka|toka|");
}

// A UTF-8 document prints its characters: the text goes as UTF-8 in a font that says so, and a
// long line breaks between characters, never inside one.
TEST_F(EditorPrinting, AUtf8DocumentPrintsItsCharacters) {
    auto& w = editor("");
    std::string line;
    for (int i = 0; i < 150; ++i) line += "\xE2\x82\xAC";  // €, three bytes each
    w.asetaMuoto(editor::Tiedostomuoto{editor::Merkisto::Utf8, "\n", false});
    w.teksti().setText("\xC3\xA4\n" + line);
    pf::FollowDefaultPrinter();
    w.ctl("mnuTulostaOletustulostimelle").click();
    const auto& d = sys->device("Laser");
    std::string printed;
    for (const auto& op : d.ops)
        if (op.kind == pf::PrintOp::Text) {
            EXPECT_TRUE(op.font.utf8);
            EXPECT_EQ(op.text.size() % 3 == 0 || op.text == "\xC3\xA4", true) << "a character cut: " << op.text.size();
            printed += op.text;
        }
    EXPECT_EQ(printed, "\xC3\xA4" + line);
    EXPECT_FALSE(pf::CurrentPrinter().Font.utf8) << "the next print is the system's own text again";
}

TEST_F(EditorPrinting, CancellingPrintsNothingAndSaysNothing) {
    auto& w = editor("teksti");
    ui.answerModal("frmTulostin", [](pf::Form& f) { f.ctl("cmdPeruuta").click(); });
    w.ctl("mnuTulosta").click();
    for (const char* name : {"Laser", "Tarrat"}) EXPECT_TRUE(sys->device(name).ops.empty());
    EXPECT_EQ(ui.shown.size(), 1u);  // the dialog only
}

TEST_F(EditorPrinting, ALongTextContinuesOnNewPagesWithEveryLine) {
    std::string text;
    for (int i = 0; i < 300; ++i) text += "rivi " + std::to_string(i) + "\r\n";
    text += std::string(500, 'x');  // wider than the page
    auto& w = editor(text);
    pf::FollowDefaultPrinter();
    w.ctl("mnuTulostaOletustulostimelle").click();
    const auto& d = sys->device("Laser");
    std::vector<std::string> lines;
    int lastPage = 0;
    for (const auto& op : d.ops)
        if (op.kind == pf::PrintOp::Text) {
            lines.push_back(op.text);
            lastPage = op.page;
            EXPECT_LT(op.y1, 16838) << op.text;
            EXPECT_LE(op.x1 + 117.0 * static_cast<double>(op.text.size()), 11906) << op.text;
        }
    // 101 characters of Lucida Console 9.75 fit across the recording printer's page: the
    // long line is five lines of the printout.
    ASSERT_EQ(lines.size(), 305u);
    EXPECT_EQ(lines[299], "rivi 299");
    std::string last;
    for (std::size_t i = 300; i < lines.size(); ++i) last += lines[i];
    EXPECT_EQ(last, std::string(500, 'x'));
    EXPECT_GT(lastPage, 1);
    EXPECT_EQ(d.ops.back().kind, pf::PrintOp::EndDoc);
}

TEST_F(EditorPrinting, APrinterStoppedAfterTheChoiceIsReportedAsAPrinterError) {
    auto& w = editor("teksti");
    ui.answerModal("frmTulostin", [this](pf::Form& f) {
        choose(f, "Tarrat");
        f.ctl("cmdOK").click();
        sys->installed[1].available = false;  // stopped between the choice and the printout
    });
    answerProblem();
    w.ctl("mnuTulosta").click();
    EXPECT_TRUE(sys->device("Tarrat").ops.empty());
}

// The restriction label asks before it deletes, and keeps the file on No; without a file a
// click says nothing.
TEST_F(PrinterChoice, ClickingTheRestrictionLabelAsksBeforeDeleting) {
    struct Case {
        const char* what;
        bool file;
        int answer;
        std::vector<std::string> titles;
        bool remains;
    };
    const Case cases[] = {
        {"yes deletes", true, mb::Yes, {"POISTETAANKO RAJAUKSET", "POISTETTU "}, false},
        {"no keeps", true, mb::No, {"POISTETAANKO RAJAUKSET"}, true},
        {"no file, no question", false, 0, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.file) writeFile(settings("tulostimet.oma"), "Laser\r\n");
        ui.answerModal("frmTulostin", [&](pf::Form& f) {
            ui.shown.clear();
            if (c.file) ui.answerMsgBox(c.answer);
            if (c.answer == mb::Yes) ui.answerMsgBox(mb::OK);
            f.ctl("lblRajattu").click();
            EXPECT_EQ(ui.shown.size(), c.titles.size());
            for (std::size_t i = 0; i < std::min(c.titles.size(), ui.shown.size()); ++i) {
                EXPECT_EQ(ui.shown[i].kind, Shown::MsgBox);
                EXPECT_EQ(ui.shown[i].title.rfind(c.titles[i], 0), 0u) << ui.shown[i].title;
            }
            if (c.file && !ui.shown.empty()) {
                const std::string& kysymys = ui.shown.front().prompt;
                EXPECT_EQ(kysymys.rfind("Poistetaanko tulostimien rajaustiedosto ", 0), 0u) << kysymys;
                EXPECT_NE(kysymys.find("tulostimet.oma ?"), std::string::npos) << kysymys;
                EXPECT_EQ(ui.shown.front().buttons & 7, mb::YesNo);
            }
            if (c.answer == mb::Yes && !ui.shown.empty()) {
                EXPECT_NE(ui.shown.back().title.find("tulostimet.oma"), std::string::npos);
                EXPECT_EQ(ui.shown.back().prompt, "Poistettu. Seuraavalla tulostuskerralla näyttää kaikki tulostimet"_a);
            }
            f.ctl("cmdPeruuta").click();
        });
        EXPECT_FALSE(fe_AloitaTulostus());
        EXPECT_EQ(fs::exists(settings("tulostimet.oma")), c.remains);
        fs::remove(settings("tulostimet.oma"));
    }
}

}  // namespace kr::test
