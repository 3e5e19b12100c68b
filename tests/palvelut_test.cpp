// The family's services without a display: form-defaults files, window placement, the
// settings window with the notepad choice and the hosted desktop, the shell, the environment
// report, the start-up checks, sent keys and the favourites menu.
#include <sys/stat.h>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>

#include "editor/muistio_form.hpp"
#include "fixture.hpp"
#include "library/aids/favourites.hpp"
#include "library/aids/work_time.hpp"
#include "platform/send_keys.hpp"
#include "platform/shell.hpp"
#include "services/errors.hpp"
#include "services/form_defaults.hpp"
#include "services/placement.hpp"
#include "services/startup_checks.hpp"
#include "services/user_drive.hpp"
#include "services/web.hpp"
#include "services_window/palvelut_form.hpp"
#include "startup/palvelut.hpp"
#include "text/vb.hpp"

namespace kr::test {

using namespace text::literals;
namespace pf = platform;
namespace mb = platform::mb;
using pf::ControlDesign;
using pf::Kind;
using Shown = pf::HeadlessBackend::Shown;

// A settings dialog with one control of every kind the form-defaults files know.
class Asetukset : public pf::Form {
public:
    Asetukset() : Form("frmAsetukset") {}
    int checkClicks = 0, optionClicks = 0;

protected:
    void design() override {
        auto c = [&](const char* name, Kind kind, const char* caption, int index = -1) -> pf::Control& {
            return add(ControlDesign::of(name, kind, caption, 0, 0, 1000, 300, index));
        };
        c("lblOtsikko", Kind::Label, "Otsikko");
        c("txtYksi", Kind::TextBox, "");
        ControlDesign multi = ControlDesign::of("txtMonta", Kind::TextBox, "", 0, 0, 1000, 900);
        multi.multiLine = true;
        add(std::move(multi));
        c("chkValinta", Kind::CheckBox, "Valinta").on().click = [this] { ++checkClicks; };
        c("fraTapa", Kind::Frame, "Tapa");
        for (const char* name : {"optEka", "optToka"}) {
            ControlDesign d = ControlDesign::of(name, Kind::Option, name, 0, 0, 1000, 300);
            d.container = "fraTapa";
            add(std::move(d)).on().click = [this] { ++optionClicks; };
        }
        ControlDesign lista = ControlDesign::of("cboLista", Kind::ComboBox, "", 0, 0, 1000, 300);
        lista.style = 2;
        lista.items = {"yksi", "kaksi"};
        add(std::move(lista));
        ControlDesign muokattava = ControlDesign::of("cboMuokattava", Kind::ComboBox, "", 0, 0, 1000, 300);
        muokattava.items = {"a", "b"};
        add(std::move(muokattava));
        ControlDesign lst = ControlDesign::of("lstValinnat", Kind::ListBox, "", 0, 0, 1000, 900);
        lst.items = {"x", "y", "z"};
        add(std::move(lst));
        c("cmdOK", Kind::Button, "&OK");
        c("txtRivi", Kind::TextBox, "", 0);
        c("txtRivi", Kind::TextBox, "", 1);
        ControlDesign kolmitila = ControlDesign::of("ctlKolmitila", Kind::Label, "", 0, 0, 1000, 300);
        kolmitila.interfaceId = pf::kCheckBoxInterface;
        add(std::move(kolmitila));
        setDesign("Asetukset", 6000, 6000);
    }
};

class FormDefaults : public SystemTest {
protected:
    std::string path(const char* name = "asetus.oma") const { return app() + "\\" + name; }
    std::shared_ptr<Asetukset> loaded() {
        auto f = std::make_shared<Asetukset>();
        f->load();
        return f;
    }
    void fill(Asetukset& f) {
        f.ctl("txtYksi").setText("  alku ja\tloppu  \r\n");
        f.ctl("txtMonta").setText("rivi 1\r\nrivi 2 = ja ¿\r\n"_a);
        f.ctl("chkValinta").setValue(2);
        f.ctl("optToka").setValue(1);
        f.ctl("cboLista").setListIndex(1);
        f.ctl("cboMuokattava").setText("oma teksti");
        f.ctl("lstValinnat").setListIndex(2);
        f.ctl("txtRivi", 1).setText("toinen");
        f.ctl("ctlKolmitila").setValue(1);
    }
};

TEST_F(FormDefaults, EveryValueBearingControlIsOneLineInDesignOrder) {
    auto f = loaded();
    fill(*f);
    se_TallennaLomakkeenOletusarvot(path(), *f);
    EXPECT_EQ(readFile(root / "app" / "asetus.oma"),
              "txtYksi =   alku jaloppu\r\n"
              "txtMonta = rivi 1¿rivi 2 = ja ¿¿\r\n"_a
              "chkValinta = 2\r\n"
              "optEka = False\r\n"
              "optToka = True\r\n"
              "cboLista = kaksi\r\n"
              "cboMuokattava = oma teksti\r\n"
              "lstValinnat = z\r\n"
              "txtRivi(0) =\r\n"
              "txtRivi(1) = toinen\r\n"
              "ctlKolmitila = 1\r\n");
    EXPECT_TRUE(ui.shown.empty());

    // Read back into a fresh form: every value returns; the multi-line box gets its breaks
    // back (a "¿" of its own text comes back as a break too).
    auto g2 = loaded();
    se_LueLomakkeenOletusarvot(path(), *g2);
    EXPECT_EQ(g2->ctl("txtYksi").text(), "  alku jaloppu") << "leading blanks lie inside the line";
    EXPECT_EQ(g2->ctl("txtMonta").text(), "rivi 1\r\nrivi 2 = ja \r\n\r\n");
    EXPECT_EQ(g2->ctl("chkValinta").value(), 0) << "a greyed box is saved as 2 and reads back clear";
    EXPECT_EQ(g2->checkClicks, 1) << "setting the box runs its click handling";
    EXPECT_EQ(g2->ctl("optEka").value(), 0);
    EXPECT_EQ(g2->ctl("optToka").value(), 1);
    EXPECT_EQ(g2->ctl("cboLista").listIndex(), 1);
    EXPECT_EQ(g2->ctl("cboMuokattava").text(), "oma teksti");
    EXPECT_EQ(g2->ctl("lstValinnat").listIndex(), 2);
    EXPECT_EQ(g2->ctl("txtRivi", 1).text(), "toinen");
    EXPECT_EQ(g2->ctl("ctlKolmitila").value(), 1);
    EXPECT_TRUE(ui.shown.empty());
}

TEST_F(FormDefaults, ReaderAppliesLinesAsTheyStand) {
    struct Case {
        std::string file;
        std::function<void(Asetukset&)> check;
    } cases[] = {
        {"cboLista = kaksi\r\ncboLista = kolme\r\ncboMuokattava = c\r\n",
         [](Asetukset& f) {
             EXPECT_EQ(f.ctl("cboLista").listIndex(), 1) << "a drop-down list keeps its selection";
             EXPECT_EQ(f.ctl("cboMuokattava").text(), "c") << "an editable box shows the text";
             EXPECT_EQ(f.ctl("cboMuokattava").listIndex(), -1);
         }},
        {"cboMuokattava = b\r\n", [](Asetukset& f) { EXPECT_EQ(f.ctl("cboMuokattava").listIndex(), 1); }},
        {"chkValinta = Tosi\r\n", [](Asetukset& f) { EXPECT_EQ(f.ctl("chkValinta").value(), 1); }},
        {"chkValinta = 1\r\nctlKolmitila = True\r\n",
         [](Asetukset& f) {
             EXPECT_EQ(f.ctl("chkValinta").value(), 1);
             EXPECT_EQ(f.ctl("ctlKolmitila").value(), 1) << "the further check-box kind is a check box";
         }},
        {"chkValinta = true\r\n", [](Asetukset& f) { EXPECT_EQ(f.ctl("chkValinta").value(), 0); }},
        {"optToka = Tosi\r\n",
         [](Asetukset& f) {
             EXPECT_EQ(f.ctl("optToka").value(), 1);
             EXPECT_EQ(f.optionClicks, 1);
         }},
        {"txtYksi = eka\r\ntxtYksi = toka\r\n", [](Asetukset& f) { EXPECT_EQ(f.ctl("txtYksi").text(), "toka"); }},
        {"txtPoistunut = x\r\nTXTYKSI = x\r\ntxtRivi = x\r\n",
         [](Asetukset& f) {
             EXPECT_EQ(f.ctl("txtYksi").text(), "") << "keys are case-sensitive";
             EXPECT_EQ(f.ctl("txtRivi", 0).text(), "") << "an array member answers to its index only";
         }},
        {"lblOtsikko = Uusi otsikko\r\ntxtRivi(0) = nolla\r\n",
         [](Asetukset& f) {
             EXPECT_EQ(f.ctl("lblOtsikko").caption(), "Uusi otsikko");
             EXPECT_EQ(f.ctl("txtRivi", 0).text(), "nolla");
         }},
        {"ei yhtäsuuruutta\r\ntxtYksi = a=b = c\r\n"_a, [](Asetukset& f) { EXPECT_EQ(f.ctl("txtYksi").text(), "a=b = c"); }},
        {"txtYksi=ab\r\n", [](Asetukset& f) { EXPECT_EQ(f.ctl("txtYksi").text(), ""); }},
        {"txtYksi =\r\n", [](Asetukset& f) { EXPECT_EQ(f.ctl("txtYksi").text(), ""); }},
        // A lone LF ends a line as a lone CR does.
        {"txtYksi = a\nb\rchkValinta = 1\r",
         [](Asetukset& f) {
             EXPECT_EQ(f.ctl("txtYksi").text(), "a");
             EXPECT_EQ(f.ctl("chkValinta").value(), 1);
         }},
        {"txtYksi = " + std::string(100000, '\xE4') + "\r\n",
         [](Asetukset& f) { EXPECT_EQ(f.ctl("txtYksi").text(), std::string(100000, '\xE4')); }},
        {"lstValinnat = y\r\nlstValinnat = ei ole\r\n",
         [](Asetukset& f) { EXPECT_EQ(f.ctl("lstValinnat").listIndex(), 1); }},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.file.substr(0, 60));
        writeFile(root / "app" / "asetus.oma", c.file);
        auto f = loaded();
        se_LueLomakkeenOletusarvot(path(), *f);
        c.check(*f);
    }
    EXPECT_TRUE(ui.shown.empty());
}

TEST_F(FormDefaults, ReaderFailures) {
    // A missing file is silent and leaves the design values.
    auto f = loaded();
    se_LueLomakkeenOletusarvot(path("ei.oma"), *f);
    EXPECT_TRUE(ui.shown.empty());

    // A line beginning with "=" stops the reading there, with the error number in the title;
    // what came before stays set.
    writeFile(root / "app" / "asetus.oma", "txtYksi = ennen\r\n= ilman avainta\r\ntxtRivi(0) = jalkeen\r\n");
    ui.answerMsgBox(mb::OK);
    se_LueLomakkeenOletusarvot(path(), *f);
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_EQ(ui.shown[0].title, "Pulma lomakkeen oletusarvoja luettaessa5");
    EXPECT_EQ(ui.shown[0].buttons, mb::Exclamation);
    EXPECT_EQ(ui.shown[0].prompt.rfind("Virhe:5\n", 0), 0u) << ui.shown[0].prompt;
    EXPECT_EQ(f->ctl("txtYksi").text(), "ennen");
    EXPECT_EQ(f->ctl("txtRivi", 0).text(), "");

    // A folder where the file should be.
    fs::create_directories(root / "app" / "kansio.oma");
    ui.answerMsgBox(mb::OK);
    se_LueLomakkeenOletusarvot(path("kansio.oma"), *f);
    EXPECT_EQ(ui.shown.back().title, "Pulma lomakkeen oletusarvoja luettaessa75");

    // The single-value reader reports nothing.
    EXPECT_EQ(fe_LueOletusarvo(path("kansio.oma"), "", "x"), "");
    EXPECT_EQ(fe_LueOletusarvo(path("ei.oma"), "", "x"), "");
    EXPECT_EQ(ui.shown.size(), 2u);
}

TEST_F(FormDefaults, SingleValueWithoutAForm) {
    writeFile(root / "app" / "kysytulo.oma",
              "chkHaeTulostimetAPIllaX = 9\r\nchkHaeTulostimetAPIlla =  1 \r\nchkHaeTulostimetAPIlla = 0\r\n");
    EXPECT_EQ(fe_LueOletusarvo(path("kysytulo.oma"), "", "CHKHAETULOSTIMETAPILLA"), "1");
    EXPECT_EQ(fe_LueOletusarvo(path("kysytulo.oma"), "ohitetaan", "  chkHaeTulostimetAPIlla  "), "1");
    EXPECT_EQ(fe_LueOletusarvo(path("kysytulo.oma"), "", "chkHaeTulostimet"), "");
    EXPECT_EQ(fe_KontrolliIndeksi(loaded()->ctl("txtRivi", 1)), "1");
    EXPECT_EQ(fe_KontrolliIndeksi(loaded()->ctl("txtYksi")), "");
    EXPECT_EQ(fe_SiistiRivi(" \ta\r\nb\vc  "), "abc");
}

TEST_F(FormDefaults, AFailedWriteIsShownAndKeepsTheOldFile) {
    auto f = loaded();
    fill(*f);
    se_TallennaLomakkeenOletusarvot(path(), *f);
    const std::string before = readFile(root / "app" / "asetus.oma");

    // A text far larger than the disk takes: the write fails whole.
    f->ctl("txtMonta").setText(std::string(1 << 20, 'x'));
    {
        DiskLimit limit(64 * 1024);
        ui.answerMsgBox(mb::OK);
        se_TallennaLomakkeenOletusarvot(path(), *f);
    }
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_EQ(ui.shown[0].title, "Pulma lomakkeen oletustekstien tallennuksessa\nTiedostonimi = '" + path() +
                                     "'\nNumero = 1");
    EXPECT_EQ(ui.shown[0].prompt.rfind("Virhe:61\n", 0), 0u) << ui.shown[0].prompt;
    EXPECT_EQ(readFile(root / "app" / "asetus.oma"), before);
}

TEST_F(FormDefaults, Variants) {
    auto f = loaded();
    fill(*f);
    f->ctl("txtYksi").setTag("yksi");
    f->ctl("chkValinta").setTag("valinta");
    f->ctl("txtMonta").setBackColor(0x00FFFF);

    // The line coding of a program without one makes every line empty, and reads nothing.
    se_TallennaLomakkeenOletusarvotKoodattuna(path("k.oma"), *f);
    std::string empty;
    for (int i = 0; i < 11; ++i) empty += "\r\n";
    EXPECT_EQ(readFile(root / "app" / "k.oma"), empty);
    writeFile(root / "app" / "k.oma", "txtYksi = x\r\n");
    auto g2 = loaded();
    se_LueLomakkeenOletusarvotKoodattuna(path("k.oma"), *g2);
    EXPECT_EQ(g2->ctl("txtYksi").text(), "");

    se_TallennaLomakkeenValintaruudut(path("v.oma"), *f);
    EXPECT_EQ(readFile(root / "app" / "v.oma"), "chkValinta = 2\r\n");

    se_TallennaLomakkeenTagit(path("t.oma"), *f);
    EXPECT_EQ(readFile(root / "app" / "t.oma"),
              "yksi =   alku ja\tloppu  \r\n\r\n = rivi 1\r\nrivi 2 = ja ¿\r\n\r\nvalinta = 2\r\n = False\r\n = True\r\n"
              " = kaksi\r\n = oma teksti\r\n = z\r\n = \r\n = toinen\r\n"_a);

    se_TallennaLomakkeenVarit(path("c.oma"), *f);
    const std::string colours = readFile(root / "app" / "c.oma");
    EXPECT_NE(colours.find("txtMonta = 65535\r\n"), std::string::npos) << colours;
    EXPECT_NE(colours.find("txtYksi = -2147483643\r\n"), std::string::npos) << colours;
    EXPECT_NE(colours.find("chkValinta = -2147483633\r\n"), std::string::npos) << colours;
    writeFile(root / "app" / "c.oma", "txtYksi = &HFF00\r\nchkValinta = 1\r\ntxtMonta = punainen\r\ntxtRivi(0) = 5\r\n");
    auto h = loaded();
    ui.answerMsgBox(mb::OK);
    se_LueLomakkeenVarit(path("c.oma"), *h);
    EXPECT_EQ(h->ctl("txtYksi").backColor(), 0xFF00);
    EXPECT_EQ(h->ctl("txtYksi").text(), "");
    EXPECT_EQ(h->ctl("chkValinta").value(), 1) << "check boxes take their value as in the main reader";
    EXPECT_EQ(h->ctl("txtRivi", 0).backColor(), pf::kWindowBackground) << "reading stopped at the bad colour";
    EXPECT_EQ(ui.shown.back().title, "Pulma lomakkeen oletusarvoja luettaessa13");
}

// A window with the two month lists of the family's report dialogs.
class Kuukaudet : public pf::Form {
public:
    Kuukaudet() : Form("frmKuukaudet") {}

protected:
    void design() override {
        for (const char* name : {"listKuusta", "listKuuhun", "cboMuu"}) {
            ControlDesign d = ControlDesign::of(name, Kind::ComboBox, "", 0, 0, 1000, 300);
            d.style = 2;
            d.items = {"1/2024", "2/2024", "1/2024"};
            add(std::move(d));
        }
        setDesign("Kuukaudet", 3000, 3000);
    }
};

TEST_F(FormDefaults, MonthLists) {
    auto f = std::make_shared<Kuukaudet>();
    f->load();
    f->ctl("listKuusta").setListIndex(1);
    f->ctl("listKuuhun").setListIndex(0);
    f->ctl("cboMuu").setListIndex(1);
    se_TallennaKuukausilistat(path("kk.oma"), *f);
    EXPECT_EQ(readFile(root / "app" / "kk.oma"), "listKuusta = 2/2024\r\nlistKuuhun = 1/2024\r\n");

    writeFile(root / "app" / "kk.oma", "listKuusta = 1/2024\r\nlistKuuhun = 1/2024\r\ncboMuu = 1/2024\r\n");
    auto g2 = std::make_shared<Kuukaudet>();
    g2->load();
    g2->ctl("cboMuu").setListIndex(1);
    se_LueKuukausilistat(path("kk.oma"), *g2);
    EXPECT_EQ(g2->ctl("listKuusta").listIndex(), 0) << "the first equal month from the top";
    EXPECT_EQ(g2->ctl("listKuuhun").listIndex(), 2) << "the last equal month from the bottom";
    EXPECT_EQ(g2->ctl("cboMuu").listIndex(), 1) << "other controls are not read";

    writeFile(root / "app" / "kk.oma", "= x\r\n");
    ui.answerMsgBox(mb::OK);
    se_LueKuukausilistat(path("kk.oma"), *g2);
    EXPECT_EQ(ui.shown.back().title, "Pulma lomakkeen oletusarvoja luettaessa");
}

// ---- Window placement ----

class Ikkuna : public pf::Form {
public:
    explicit Ikkuna(std::string name = "frmIkkuna", bool child = false, bool main = false) : Form(std::move(name)) {
        setMdi(main, child);
    }

protected:
    void design() override { setDesign("Ikkuna", 6000, 4000); }
};

class Placement : public SystemTest {
protected:
    std::string path(const char* name = "paikka.oma") const { return app() + "\\" + name; }
};

TEST_F(Placement, ReadingRestoresOrLeavesTheWindowAsItWas) {
    const int h0 = 4405, w0 = 6120;
    struct Case {
        std::string file;
        int height, left, top, width;
        pf::WindowState state;
        std::string warning;  // the error number shown, empty for none
    } cases[] = {
        {"frmIkkuna.WindowState = 2\r\nfrmIkkuna.Height = 9000\r\nfrmIkkuna.Left = 165\r\nfrmIkkuna.Top = 735\r\n"
         "frmIkkuna.Width = 19290\r\n",
         9000, 165, 735, 19290, pf::WindowState::Maximized, ""},
        {"FRMIKKUNA.HEIGHT =  9000 \r\nfrmikkuna.left = 1\r\nFrmIkkuna.Top = 2\r\nfrmIkkuna.Width = 3000\r\n"
         "frmIkkuna.WindowState = 0\r\n",
         9000, 1, 2, 3000, pf::WindowState::Normal, ""},
        {"frmIkkuna.Left = 165\r\nfrmIkkuna.Top = 735\r\nfrmIkkuna.Width = 19290\r\n", h0, 0, 0, w0,
         pf::WindowState::Normal, ""},
        {"frmIkkuna.Height = 9000\r\nfrmIkkuna.Left = vasen\r\n", 9000, 0, 0, w0, pf::WindowState::Normal, "13"},
        {"frmIkkuna.Height = 9000\r\nfrmIkkuna.Left = 10\r\nfrmIkkuna.Top = 20\r\nfrmIkkuna.Width = 99999999999\r\n",
         9000, 10, 20, w0, pf::WindowState::Normal, "6"},
        {"frmIkkuna.Height = 900000\r\n", h0, 0, 0, w0, pf::WindowState::Normal, "380"},
        {"frmIkkuna.Height = -5\r\n", h0, 0, 0, w0, pf::WindowState::Normal, "380"},
        {"frmIkkuna.Height = 1e9\r\n", h0, 0, 0, w0, pf::WindowState::Normal, "13"},
        {"frmIkkuna.Height = 9000\r\nfrmIkkuna.Left = 1\r\nfrmIkkuna.Top = 1\r\nfrmIkkuna.Width = 1\r\n"
         "frmIkkuna.WindowState = 7\r\n",
         9000, 1, 1, 1, pf::WindowState::Normal, "380"},
        {"frmIkkuna.Height = 9000,4\r\nfrmIkkuna.Left = 1\r\nfrmIkkuna.Top = 1\r\nfrmIkkuna.Width = 1\r\n"
         "frmIkkuna.WindowState = 1\r\n",
         9000, 1, 1, 1, pf::WindowState::Minimized, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        writeFile(root / "app" / "paikka.oma", c.file);
        auto w = std::make_shared<Ikkuna>();
        w->load();
        ASSERT_EQ(w->height(), h0);
        ui.shown.clear();
        if (!c.warning.empty()) ui.answerMsgBox(mb::OK);
        se_LueIkkunanPaikka(*w, path());
        EXPECT_EQ(w->height(), c.height);
        EXPECT_EQ(w->left(), c.left);
        EXPECT_EQ(w->top(), c.top);
        EXPECT_EQ(w->width(), c.width);
        EXPECT_EQ(w->windowState(), c.state);
        if (c.warning.empty()) {
            EXPECT_TRUE(ui.shown.empty());
        } else {
            ASSERT_EQ(ui.shown.size(), 1u);
            EXPECT_EQ(ui.shown[0].title, "Pulma ikkunan paikkaa luettaessa");
            EXPECT_EQ(ui.shown[0].prompt.rfind("Virhe:" + c.warning + "\n", 0), 0u) << ui.shown[0].prompt;
        }
    }
    // No file: nothing happens.
    auto w = std::make_shared<Ikkuna>();
    w->load();
    se_LueMdiIkkunanPaikka(*w, path("ei.oma"));
    EXPECT_EQ(w->height(), h0);
}

TEST_F(Placement, MainWindowWritesItsNormalSize) {
    auto w = std::make_shared<Ikkuna>("frmPaa", false, true);
    w->load();
    w->move(100, 200, 8000, 5000);
    w->setWindowState(pf::WindowState::Maximized);
    se_TallennaMdiIkkunanPaikka(*w, path());
    EXPECT_EQ(readFile(root / "app" / "paikka.oma"),
              "frmPaa.WindowState = 2\r\nfrmPaa.Height = 5000\r\nfrmPaa.Left = 100\r\nfrmPaa.Top = 200\r\n"
              "frmPaa.Width = 8000\r\n");
    EXPECT_EQ(w->windowState(), pf::WindowState::Normal);
    w->move(0, 0, 1000, 1000);
    se_LueMdiIkkunanPaikka(*w, path());
    EXPECT_EQ(w->width(), 8000);
    EXPECT_EQ(w->windowState(), pf::WindowState::Maximized);
}

TEST_F(Placement, ChildWindowsOfTheCompany) {
    g().gYrityksenHakemisto = (root / "yritys").string();
    fs::create_directories(root / "yritys");
    auto paa = std::make_shared<Ikkuna>("frmPaa", false, true);
    auto eka = std::make_shared<Ikkuna>("frmEka", true);
    auto muu = std::make_shared<Ikkuna>("frmMuu");
    auto toka = std::make_shared<Ikkuna>("frmToka", true);
    for (auto* w : {paa.get(), eka.get(), muu.get(), toka.get()}) w->load();
    eka->move(10, 20, 3000, 4000);
    toka->move(30, 40, 5000, 6000);
    se_TallennaIkkunoidenPaikat("\\mdi.oma");
    EXPECT_EQ(readFile(root / "yritys" / "mdi.oma"),
              "frmEka.WindowState = 0\r\nfrmEka.Height = 4000\r\nfrmEka.Left = 10\r\nfrmEka.Top = 20\r\n"
              "frmEka.Width = 3000\r\nfrmToka.WindowState = 0\r\nfrmToka.Height = 6000\r\nfrmToka.Left = 30\r\n"
              "frmToka.Top = 40\r\nfrmToka.Width = 5000\r\n");

    eka->move(0, 0, 100, 100);
    toka->move(0, 0, 100, 100);
    muu->move(0, 0, 100, 100);
    paa->setFocus();
    toka->activate();
    EXPECT_EQ(pf::Runtime::get().activeForm(), toka.get());
    paa->setFocus();
    se_LueIkkunoidenPaikat("\\mdi.oma");
    EXPECT_EQ(eka->width(), 3000);
    EXPECT_EQ(toka->left(), 30);
    EXPECT_EQ(muu->width(), 100) << "a window that is no child window is left alone";
    EXPECT_EQ(pf::Runtime::get().activeForm(), paa.get()) << "the active window is active again";

    // A child window whose values are no numbers: its name in the title.
    writeFile(root / "yritys" / "mdi.oma",
              "frmEka.Height = 100\r\nfrmEka.Left = 1\r\nfrmEka.Top = 1\r\nfrmEka.Width = 100\r\n"
              "frmEka.WindowState = 0\r\nfrmToka.Height = iso\r\n");
    ui.answerMsgBox(mb::OK);
    se_LueIkkunoidenPaikat("\\mdi.oma");
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_EQ(ui.shown[0].title, "Pulma ikkunoiden paikkoja luettaessa:frmToka");

    // A file that cannot be written.
    fs::create_directories(root / "yritys" / "kansio.oma");
    ui.answerMsgBox(mb::OK);
    se_TallennaIkkunoidenPaikat("\\kansio.oma");
    EXPECT_EQ(ui.shown.back().title, "Pulma ikkunoiden paikkojen tallennuksessa");
}

TEST_F(Placement, CentringOnlyWithOneMonitor) {
    auto w = std::make_shared<Ikkuna>();
    w->load();
    w->move(15, 30, 6000, 4000);
    ui.screenWidthTwips = 19200 * 2;
    ui.screenHeightTwips = 10800;
    ui.monitors = 2;
    EXPECT_EQ(fe_NaytotKpl(), 2);
    se_KeskitaIkkuna(*w);
    EXPECT_EQ(w->left(), 15);
    EXPECT_EQ(w->top(), 30);
    ui.monitors = 1;
    se_KeskitaIkkuna(*w);
    EXPECT_EQ(w->left(), (38400 - 6000) / 2);
    EXPECT_EQ(w->top(), (10800 - 4000) / 2);
    EXPECT_EQ(w->width(), 6000);
}

// ---- The settings window, the notepad choice and the hosted desktop ----

class Settings : public SystemTest {
protected:
    void SetUp() override {
        SystemTest::SetUp();
        g().gJuurenPolku = app() + "\\";
        g().gQWProjekti = "MU";
        g().gVersio = "27.8.2024";
        pf::SetProgramStarter([this](const std::vector<std::string>& argv) {
            started.push_back(argv);
            return pf::shell::Started;
        });
        pf::SetShellOpener([this](const std::string& item) {
            opened.push_back(item);
            return true;
        });
    }
    FrmKayttajakohtainenLevyasema& dialog() { return frmKayttajakohtainenLevyasema(); }
    // An executable file standing in for a program.
    void program(const fs::path& p) {
        fs::create_directories(p.parent_path());
        writeFile(p, "#!/bin/sh\nexit 0\n");
        fs::permissions(p, fs::perms::owner_all);
    }
    std::vector<std::vector<std::string>> started;
    std::vector<std::string> opened;
    SavedEnvironment env;
};

TEST_F(Settings, TheWindowIsItsDesignTable) {
    auto& d = dialog();
    d.load();
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(d.caption(), "Määritä käyttäjäkohtainen levyasema"_a);
    EXPECT_EQ(d.width(), 17910);
    EXPECT_EQ(d.height(), 10035);
    EXPECT_EQ(d.borderStyle(), pf::BorderStyle::FixedDialog);
    EXPECT_FALSE(d.showInTaskbar());
    EXPECT_EQ(d.defaultButton(), "cmdOK");
    EXPECT_EQ(d.cancelButton(), "cmdPeruuta");
    struct Row {
        const char* name;
        int index;
        Kind kind;
        const char* container;
        int left, top, width, height;
        bool visible;
    } rows[] = {
        {"Frame1", -1, Kind::Frame, "", 210, 1020, 15330, 2595, true},
        {"optC", -1, Kind::Option, "Frame1", 300, 360, 3855, 375, true},
        {"lstLevyasema", -1, Kind::ComboBox, "Frame1", 1620, 810, 1560, 315, true},
        {"lblHakemistopolku", -1, Kind::Label, "Frame1", 2670, 1755, 11640, 240, true},
        {"chkKaytaChromea", -1, Kind::CheckBox, "", 405, 4155, 6210, 300, false},
        {"cmdAsetaVXPilvi", -1, Kind::Button, "", 8040, 3765, 5415, 795, false},
        {"txtMuistionSijaanOhjelma", -1, Kind::TextBox, "fraMuistio", 1800, 2865, 4860, 375, true},
        {"cmdPilvi", 3, Kind::Button, "", 15600, 2355, 2250, 540, false},
        {"cmdEnd", -1, Kind::Button, "", 15600, 4425, 2085, 615, false},
        {"CommonDialog1", -1, Kind::CommonDialog, "", 0, 0, 0, 0, true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        pf::Control& c = d.ctl(r.name, r.index);
        EXPECT_EQ(c.kind(), r.kind);
        EXPECT_EQ(c.design().container, r.container);
        EXPECT_EQ(c.left(), r.left);
        EXPECT_EQ(c.top(), r.top);
        EXPECT_EQ(c.width(), r.width);
        EXPECT_EQ(c.height(), r.height);
        EXPECT_EQ(c.visible(), r.visible);
    }
    EXPECT_EQ(d.ctl("lstLevyasema").style(), 2);
    EXPECT_EQ(d.ctl("lstLevyasema").listCount(), 26);
    EXPECT_EQ(d.ctl("lstLevyasema").text(), "O");
    EXPECT_EQ(d.ctl("cboHakemistopolku").style(), 0);
    EXPECT_EQ(d.ctl("cboHakemistopolku").text(), "%USERPROFILE%\\Documents");
    EXPECT_EQ(d.ctl("cboHakemistopolku").listCount(), 7);
    EXPECT_EQ(d.ctl("cmdPilvi", 1).caption(), "Missä pilvessä ollaan?"_a);
    EXPECT_NE(d.find("cmdKäynnistäSijaanOhjelma"_a), nullptr);
    EXPECT_EQ(d.ctl("optKuveroMuistio").value(), 1);
    EXPECT_EQ(d.ctl("optC").value(), 1);
    EXPECT_TRUE(ui.shown.empty());
}

TEST_F(Settings, WhatTheProgramCodeShows) {
    const std::string taxChrome = "Käytä Chromea Ilmoitin.fi kanssa sekä oletusselaimena"_a;
    const std::string chrome = "Käytä Chromea oletusselaimena"_a;
    struct Case {
        const char* code;
        bool busyShown;
        int busyValue;
        bool chromeShown;
        std::string chromeCaption;  // empty: the design caption
    } cases[] = {
        {"MU", false, 0, false, ""}, {"QL", true, 1, true, taxChrome}, {"QK", false, 0, true, taxChrome},
        {"QR", true, 0, true, chrome}, {"QP", true, 0, true, chrome}, {"QM", false, 0, true, chrome},
        {"QT", false, 0, true, chrome}, {"QX", false, 0, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        g().gQWProjekti = c.code;
        auto& d = dialog();
        EXPECT_EQ(d.ctl("chkTutkiVarattu").visible(), c.busyShown);
        EXPECT_EQ(d.ctl("chkTutkiVarattu").value(), c.busyValue);
        EXPECT_EQ(d.ctl("chkKaytaChromea").visible(), c.chromeShown);
        EXPECT_EQ(d.ctl("chkKaytaChromea").caption(),
                  c.chromeCaption.empty() ? "Käytä Chromea nettiselaimena Ilmoitin.fi kanssa"_a : c.chromeCaption);
        d.unload();
    }
    // A program of the family other than the editor that sets its root folder too late hears of it.
    g().gQWProjekti = "QK";
    g().gJuurenPolku.clear();
    ui.answerMsgBox(mb::OK);
    dialog().load();
    EXPECT_EQ(ui.shown.back().prompt, "Nosta gJuurenPolku asetus SUB main alkuun");
    dialog().unload();
    // Developer mode shows the developer's buttons.
    g().gQWProjekti = "MU";
    g().gKehitystila = true;
    EXPECT_TRUE(dialog().ctl("cmdEnd").visible());
    EXPECT_TRUE(dialog().ctl("cmdPilvi", 5).visible());
}

TEST_F(Settings, OkWritesTheChoicesAndTheNextLoadReadsThem) {
    auto& d = dialog();
    d.ctl("optMuu").setValue(1);
    d.ctl("lstLevyasema").setListIndex(25);
    d.ctl("cboHakemistopolku").setText("%TEMP%\\oma");
    d.ctl("optMuistionSijaanOhjelma").setValue(1);
    d.ctl("txtMuistionSijaanOhjelma").setText("C:\\Ohjelmat\\muokkain.exe\t  ");
    d.ctl("chkAlaMuistaSeurJaksIkkPaikkaa").setValue(1);
    d.ctl("cmdOK").click();
    EXPECT_FALSE(d.loaded());
    const std::string expected =
        "optC = False\r\noptMuu = True\r\nlstLevyasema = Z\r\noptHakemistopolku = False\r\n"
        "cboHakemistopolku = %TEMP%\\oma\r\nchkTutkiVarattu = 0\r\nchkKaytaChromea = 0\r\noptNotepad = False\r\n"
        "optKuveroVirevadiziz = False\r\noptKuveroMuistio = False\r\noptMuistionSijaanOhjelma = True\r\n"
        "txtMuistionSijaanOhjelma = C:\\Ohjelmat\\muokkain.exe\r\nchkAlaMuistaSeurJaksIkkPaikkaa = 1\r\n";
    EXPECT_EQ(readFile(root / "app" / "kuverohk.oma"), expected);

    EXPECT_EQ(fe_LokaaliLevyasema(), "Z:");
    EXPECT_EQ(dialog().ctl("cboHakemistopolku").text(), "%TEMP%\\oma");
    EXPECT_EQ(dialog().ctl("txtMuistionSijaanOhjelma").text(), "C:\\Ohjelmat\\muokkain.exe");
    EXPECT_EQ(dialog().ctl("chkAlaMuistaSeurJaksIkkPaikkaa").value(), 1);

    // Cancel writes nothing; the next reader loads the file again.
    dialog().ctl("optC").setValue(1);
    dialog().ctl("cmdPeruuta").click();
    EXPECT_EQ(readFile(root / "app" / "kuverohk.oma"), expected);
    EXPECT_EQ(fe_LokaaliLevyasema(), "Z:");
    EXPECT_TRUE(ui.shown.empty());
}

TEST_F(Settings, DriveAndFolderChoices) {
    env.set("KUVERO_TEST_VAR", "D:\\Omat\\");
    env.unset("KUVERO_EI_OLE");
    struct Case {
        std::string file;
        std::string windows;
        std::string want;
    } cases[] = {
        {"", "C:\\WINDOWS", "c:"},
        {"", "", "c"},
        {"", "E:\\WINNT", "e:"},
        {"optC = False\r\noptMuu = True\r\nlstLevyasema = Z\r\n", "C:\\WINDOWS", "Z:"},
        {"optHakemistopolku = True\r\ncboHakemistopolku = %KUVERO_TEST_VAR%\r\n", "", "D:\\Omat"},
        {"optHakemistopolku = True\r\ncboHakemistopolku = %KUVERO_EI_OLE%\\kansio\r\n", "", "\\kansio"},
        {"optHakemistopolku = True\r\ncboHakemistopolku = %KUVERO_EI_OLE%\r\n", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        fs::remove(root / "app" / "kuverohk.oma");
        if (!c.file.empty()) writeFile(root / "app" / "kuverohk.oma", c.file);
        pf::SetWindowsDirectory(c.windows);
        EXPECT_EQ(fe_LokaaliLevyasema(), c.want == "c" ? "c:" : c.want);
        dialog().unload();
    }
    // With the argument the default drive first shows the Windows folder.
    fs::remove(root / "app" / "kuverohk.oma");
    pf::SetWindowsDirectory("C:\\WINDOWS");
    ui.answerMsgBox(mb::OK);
    EXPECT_EQ(fe_LokaaliLevyasema(true), "c:");
    EXPECT_EQ(ui.shown.back().prompt, "Windows-hakemisto = C:\\WINDOWS");
}

// z: named directly is the host's root, as under the usual mapping; as the user-specific drive
// it is a folder of the user's own unless z: is mapped, so per-user files never go to the root.
TEST_F(Settings, DriveZAsTheUserSpecificDrive) {
    enum class Kartta { Ei, Ymparisto, Ohjelma };
    struct Case {
        const char* what;
        bool asemat;  // KUVERO_DRIVES set
        Kartta kartta;
        fs::path kayttajan, suoraan;
    } cases[] = {
        {"KUVERO_DRIVES", true, Kartta::Ei, root / "asemat" / "z", "/"},
        {"XDG_DATA_HOME", false, Kartta::Ei, root / "xdg" / "kuvero-ruzarir" / "drives" / "z", "/"},
        {"KUVERO_DRIVE_Z", true, Kartta::Ymparisto, root / "oma-z", root / "oma-z"},
        {"SetDriveRoot", true, Kartta::Ohjelma, root / "asetettu-z", root / "asetettu-z"},
    };
    writeFile(root / "app" / "kuverohk.oma", "optC = False\r\noptMuu = True\r\nlstLevyasema = Z\r\n");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        pf::files::ResetDriveRoots();
        pf::files::SetDriveRoot('c', root / "c");
        if (c.asemat) env.set("KUVERO_DRIVES", (root / "asemat").string());
        else env.unset("KUVERO_DRIVES");
        env.set("XDG_DATA_HOME", (root / "xdg").string());
        if (c.kartta == Kartta::Ymparisto) env.set("KUVERO_DRIVE_Z", c.kayttajan.string());
        else env.unset("KUVERO_DRIVE_Z");
        if (c.kartta == Kartta::Ohjelma) pf::files::SetDriveRoot('z', c.kayttajan);
        const bool kartoitettu = c.kartta != Kartta::Ei;
        if (kartoitettu) fs::create_directories(c.kayttajan);  // a mapped drive is there
        dialog().unload();

        const std::string L = fe_LokaaliLevyasema();
        ASSERT_EQ(pf::files::HostPath(L + "\\kuverohk\\ttnimi.oma"), c.kayttajan / "kuverohk" / "ttnimi.oma");
        EXPECT_EQ(L, kartoitettu ? "Z:" : pf::files::FromHost(c.kayttajan));
        EXPECT_EQ(pf::files::HostPath("z:\\kuverohk\\pilvi.oma"), c.suoraan / "kuverohk" / "pilvi.oma");
        // The callers: the time stamps' folder is made on it, a drive is changed to by its
        // first two characters, the editor program is looked for there first.
        EXPECT_EQ(fe_AikaleimaTyontekijakansio(), L + "\\kuverohk\\");
        EXPECT_TRUE(fs::is_directory(c.kayttajan / "kuverohk"));
        EXPECT_NO_THROW(pf::files::ChDrive(L.substr(0, 2)));
        program(c.kayttajan / "kuverohk" / "kuvero-muistio");
        EXPECT_EQ(fe_KuveroMuistio(), L + "\\kuverohk\\kuvero-muistio");
    }
    EXPECT_TRUE(ui.shown.empty());
}

TEST_F(Settings, AnUnreadableSettingsFileLeavesTheDesignValues) {
    fs::create_directories(root / "app" / "kuverohk.oma");
    ui.answerMsgBox(mb::OK);
    EXPECT_EQ(fe_LokaaliLevyasema(), "c:");
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_EQ(ui.shown[0].title, "Pulma lomakkeen oletusarvoja luettaessa75");
    EXPECT_EQ(dialog().ctl("optKuveroMuistio").value(), 1);
}

TEST_F(Settings, FolderTest) {
    env.set("KUVERO_TEST_VAR", (root / "olemassa").string());
    fs::create_directories(root / "olemassa");
    auto& d = dialog();
    d.ctl("cboHakemistopolku").setText("%KUVERO_TEST_VAR%");
    d.ctl("cmdTestaaHakemistoPolku").click();
    EXPECT_EQ(d.ctl("lblHakemistopolku").caption(), (root / "olemassa").string() + " <<== OK");
    d.ctl("cboHakemistopolku").setText("%KUVERO_TEST_VAR%\\puuttuu");
    ui.answerMsgBox(mb::OK);
    d.ctl("cmdTestaaHakemistoPolku").click();
    EXPECT_EQ(d.ctl("lblHakemistopolku").caption(), (root / "olemassa").string() + "\\puuttuu <<== EI OLE!");
    EXPECT_EQ(ui.shown.back().prompt, "Määrittämääsi hakemistoa ei löytynyt. Tarkista!"_a);
}

TEST_F(Settings, TheEditorProgramAlongItsSearchOrder) {
    const fs::path c = root / "c", app = root / "app";
    pf::SetAppLocation((root / "ohjelmat" / "kuvero").string(), "kuvero-palvelut");
    resetAppPathCache();
    const std::string A = (root / "ohjelmat" / "kuvero").string();
    fs::create_directories(A);
    // Latest first: each file found hides the ones after it in the order.
    struct Step {
        fs::path file;
        std::string found;
    } steps[] = {
        {root / "ohjelmat" / "kuvero" / "kuvero-m", A + "\\kuvero-m"},
        {root / "ohjelmat" / "kuvero" / "kuvero-muistio", A + "\\kuvero-muistio"},
        {root / "ohjelmat" / "kuverohk" / "kuvero-muistio", A + "\\..\\kuverohk\\kuvero-muistio"},
        {c / "kuverohk" / "kuvero-muistio", "c:\\kuverohk\\kuvero-muistio"},
    };
    EXPECT_EQ(fe_KuveroMuistio(), "");
    EXPECT_EQ(notepad(), "NOTEPAD");
    for (const Step& s : steps) {
        program(s.file);
        EXPECT_EQ(fe_KuveroMuistio(), s.found);
    }
    EXPECT_EQ(notepad(), "c:\\kuverohk\\kuvero-muistio");

    // The user-specific drive comes before drive C.
    fs::create_directories(root / "m");
    pf::files::SetDriveRoot('m', root / "m");
    program(root / "m" / "kuverohk" / "kuvero-muistio");
    dialog().ctl("optMuu").setValue(1);
    dialog().ctl("lstLevyasema").setListIndex('M' - 'A');
    EXPECT_EQ(fe_KuveroMuistio(), "M:\\kuverohk\\kuvero-muistio");

    // A named program that does not exist falls back to the system's notepad.
    dialog().ctl("optMuistionSijaanOhjelma").setValue(1);
    EXPECT_EQ(notepad(), "NOTEPAD");
    program(root / "c" / "npp" / "npp");
    dialog().ctl("txtMuistionSijaanOhjelma").setText("C:\\npp\\npp");
    EXPECT_EQ(notepad(), "C:\\npp\\npp");
    dialog().ctl("optNotepad").setValue(1);
    EXPECT_EQ(notepad(), "NOTEPAD");
}

TEST_F(Settings, AnInstalledEditorBesideTheRunningProgramIsFound) {
    // Installed, the programs share a folder of their own and each user's data lies elsewhere.
    const fs::path lib = root / "lib";
    fs::create_directories(root / "koti");
    program(lib / "kuvero-muistio");
    writeFile(lib / "ainehake.oma", (root / "koti").string() + "\r\n");
    pf::SetAppLocation(lib.string(), "kuvero-palvelut");
    resetAppPathCache();
    ASSERT_EQ(fe_apppath(), (root / "koti").string());
    EXPECT_EQ(fe_KuveroMuistio(), lib.string() + "\\kuvero-muistio");
}

TEST_F(Settings, EditorMissingOffersItsDownload) {
    writeFile(root / "app" / "kuverohk.oma", "optNotepad = False\r\noptKuveroMuistio = True\r\n");
    ui.answerMsgBox(mb::No);
    dialog().load();
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_EQ(ui.shown[0].title, "LADATAANKO KUVERO MUISTIO");
    EXPECT_EQ(ui.shown[0].buttons, mb::YesNo + mb::Question);
    EXPECT_EQ(ui.shown[0].prompt,
              "Kuvero Muistiota ei löytynyt\nLataa Kuvero Ruzarir ja tallenna se c:\\kuverohk kansioon\n\nLadataanko?\n"_a);
    EXPECT_TRUE(opened.empty());

    ui.answerMsgBox(mb::Yes);
    dialog().ctl("cmdKaynnistaKuveroMuistio").click();
    EXPECT_EQ(opened, (std::vector<std::string>{webSite() + "/kuvero-muistio/",
                                                webSite() + "/tiedostot/kuvero-muistio/kuvero-muistio.exe"}));
    EXPECT_TRUE(started.empty());

    program(root / "app" / "kuvero-muistio");
    dialog().ctl("cmdKaynnistaKuveroMuistio").click();
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0], (std::vector<std::string>{(root / "app" / "kuvero-muistio").string()}));
    dialog().ctl("Command1").click();
    EXPECT_EQ(opened.back(), webSite() + "/kuvero-muistio/");
}

TEST_F(Settings, BrowsingForTheProgram) {
    auto& d = dialog();
    ui.answerFile((root / "bin" / "muokkain").string());
    d.ctl("cmdSelaaSijaanOhjelma").click();
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_EQ(ui.shown[0].kind, Shown::FileDialog);
    EXPECT_EQ(ui.shown[0].title, "Valitse Muistion sijaan avattava ohjelma");
    EXPECT_EQ(ui.shown[0].request.filter, "ohjelmat|*||");
    EXPECT_EQ(ui.shown[0].request.initDir, "C:\\Program Files\\Notepad++");
    EXPECT_EQ(ui.shown[0].request.fileName, "notepad++.exe");
    EXPECT_EQ(d.ctl("txtMuistionSijaanOhjelma").text(), (root / "bin" / "muokkain").string());
    ui.answerFile(std::nullopt);
    d.ctl("cmdSelaaSijaanOhjelma").click();
    EXPECT_EQ(d.ctl("txtMuistionSijaanOhjelma").text(), (root / "bin" / "muokkain").string());

    program(root / "bin" / "muokkain");
    d.ctl("cmdKäynnistäSijaanOhjelma"_a).click();
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0], (std::vector<std::string>{(root / "bin" / "muokkain").string()}));
}

TEST_F(Settings, OpeningATextFileInTheChosenNotepad) {
    // A program of the family with editor windows of its own (in the editor program, closing
    // an editor window would unload the settings window).
    g().gQWProjekti = "QK";
    asetaOmaMuistio([] { return std::static_pointer_cast<pf::Form>(uusiMuistio()); });
    const std::string file = (root / "app" / "muistiin.txt").string();
    writeFile(file, "sisältö\r\n"_a);
    program(root / "app" / "kuvero-muistio");

    // The separate editor program, with the path as it is.
    se_AvaaMuistiossa(file);
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0], (std::vector<std::string>{(root / "app" / "kuvero-muistio").string(), file}));

    // A window of this program's own editor.
    dialog().ctl("optKuveroVirevadiziz").setValue(1);
    se_AvaaMuistiossa(file);
    EXPECT_EQ(started.size(), 1u);
    auto& forms = pf::Runtime::get().forms();
    auto* w = dynamic_cast<FrmKuveroMuistio*>(forms.back().get());
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->teksti().text(), "sisältö\r\n"_a);
    EXPECT_TRUE(w->ctl("mnuMonista").visible());

    // While a modal window is up, the new window is modal too, without its window commands.
    bool hidden = false;
    ui.answerModal("frmKayttajakohtainenLevyasema", [&](pf::Form&) {
        ui.answerModal("frmKuveroMuistio", [&](pf::Form& m) {
            hidden = !m.ctl("mnuMonista").visible() && !m.ctl("mnuUusiIkkuna").visible();
            EXPECT_EQ(dynamic_cast<FrmKuveroMuistio&>(m).teksti().text(), "sisältö\r\n"_a);
            m.unload();
        });
        se_AvaaMuistiossa(file);
    });
    dialog().show(true);
    EXPECT_TRUE(hidden);

    // A program without an editor window of its own says what went wrong.
    asetaOmaMuistio(nullptr);
    ui.answerMsgBox(mb::OK);
    se_AvaaMuistiossa(file);
    EXPECT_EQ(ui.shown.back().buttons, mb::Critical);
    EXPECT_EQ(ui.shown.back().prompt.rfind("An unexpected error occurred. Error Number: 5 Error Description: ", 0), 0u);
}

TEST_F(Settings, HostedDesktop) {
    // No marker and no drive Z: nothing to show.
    EXPECT_EQ(fe_pilvi(1), "");
    EXPECT_EQ(fe_pilvi(4), "");
    EXPECT_FALSE(dialog().ctl("cmdAsetaVXPilvi").visible());
    dialog().unload();

    // A drive Z: of its own could become a hosted desktop; the host's root folder cannot.
    fs::create_directories(root / "z");
    EXPECT_EQ(fe_pilvi(4), "ehkävx"_a);
    EXPECT_TRUE(dialog().ctl("cmdAsetaVXPilvi").visible());
    EXPECT_TRUE(dialog().ctl("cmdAsetaVXPilvi").enabled());
    pf::files::SetDriveRoot('z', "/");
    EXPECT_EQ(fe_pilvi(4), "");
    pf::files::SetDriveRoot('z', root / "z");

    // Setting it up: the marker, drive Z:, Chrome, the settings file, and the answer.
    writeFile(root / "app" / "kuverohk.oma", "optC = True\r\noptMuu = False\r\nlstLevyasema = D\r\n");
    ui.answerMsgBox(mb::OK);
    dialog().ctl("cmdAsetaVXPilvi").click();
    EXPECT_EQ(readFile(root / "z" / "kuverohk" / "pilvi.oma"), "vx\r\n");
    EXPECT_EQ(ui.shown.back().prompt,
              "Onnnistui.\nPilveksi on asetettu nyt VX Pilvi\nAsetustiedosto z:\\kuverohk\\pilvi.oma");
    EXPECT_FALSE(dialog().ctl("cmdAsetaVXPilvi").enabled());
    EXPECT_EQ(dialog().ctl("cmdAsetaVXPilvi").caption(),
              "Pilveksi asetettu VX Pilvi\nmääritys on tiedostossa z:\\kuverohk\\pilvi.oma"_a);
    const std::string saved = readFile(root / "app" / "kuverohk.oma");
    EXPECT_NE(saved.find("optMuu = True\r\nlstLevyasema = Z\r\n"), std::string::npos) << saved;
    EXPECT_NE(saved.find("chkKaytaChromea = 1\r\n"), std::string::npos) << saved;
    EXPECT_EQ(fe_pilvi(1), "vx");
    EXPECT_EQ(fe_pilvi(3), "z:");

    // Every later load forces the hosted desktop's values, whatever the file says, and turns
    // the backups off.
    dialog().unload();
    writeFile(root / "app" / "kuverohk.oma", "optC = True\r\noptMuu = False\r\nchkKaytaChromea = 0\r\n");
    EXPECT_EQ(fe_LokaaliLevyasema(), "Z:");
    EXPECT_EQ(dialog().ctl("chkKaytaChromea").value(), 1);
    EXPECT_EQ(readFile(root / "app" / "varmuus.oma"), "ei\r\n");

    // The marker is kept once found; an empty answer is not.
    fs::remove(root / "z" / "kuverohk" / "pilvi.oma");
    EXPECT_EQ(fe_pilvi(1), "vx");
    pf::Runtime::get().reset();
    EXPECT_EQ(fe_pilvi(1), "");
    fs::create_directories(root / "app" / "kuverohk");
    writeFile(root / "app" / "kuverohk" / "pilvi.oma", "vx\r\n");
    EXPECT_EQ(fe_pilvi(0), "vx") << "the program folder's marker counts too";

    // A drive Z: that cannot take the marker.
    pf::Runtime::get().reset();
    fs::remove(root / "app" / "kuverohk" / "pilvi.oma");
    fs::remove_all(root / "z");
    writeFile(root / "z", "ei kansio");
    answerProblem();
    EXPECT_EQ(fe_pilvi(5), "");
}

TEST_F(Settings, MakingAFolder) {
    std::string path = (root / "uusi").string() + "\\";
    EXPECT_TRUE(fe_LuoKansio(path));
    EXPECT_EQ(path, (root / "uusi").string()) << "the trailing backslash goes, in the caller's text too";
    EXPECT_TRUE(fs::is_directory(root / "uusi"));
    EXPECT_FALSE(fe_LuoKansio(path)) << "making a folder that exists is an error";
    std::string missing = (root / "ei" / "ole").string();
    EXPECT_FALSE(fe_LuoKansio(missing));
}

// ---- The shell and the environment report ----

class Shell : public Settings {
protected:
    void SetUp() override {
        Settings::SetUp();
        pf::SetProgramStarter(nullptr);
        fs::create_directories(root / "bin");
        env.set("PATH", (root / "bin").string() + ":/usr/bin:/bin");
        env.set("XDG_CONFIG_HOME", (root / "config").string());
        env.set("XDG_DATA_HOME", (root / "data").string());
        env.set("XDG_DATA_DIRS", (root / "data").string());
        env.set("XDG_CONFIG_DIRS", (root / "config").string());
        env.unset("XDG_CURRENT_DESKTOP");
        env.unset("DESKTOP_SESSION");
        env.unset("KDE_FULL_SESSION");
        env.unset("GNOME_DESKTOP_SESSION_ID");
    }
    // The desktop's default editor of plain text, by its desktop entry.
    void desktopEditor(const std::string& entry) {
        fs::create_directories(root / "config");
        fs::create_directories(root / "data" / "applications");
        writeFile(root / "config" / "mimeapps.list", "[Default Applications]\ntext/plain=muokkain.desktop\n");
        writeFile(root / "data" / "applications" / "muokkain.desktop", entry);
    }
    std::vector<std::string> resolve(const std::string& program, const std::string& parameters, int& failure) {
        return pf::ResolveProgram(program, parameters, failure);
    }
};

TEST_F(Shell, ProgramsByName) {
    program(root / "bin" / "muokkain");
    program(root / "bin" / "chromium");
    program(root / "bin" / "ohjelma");
    writeFile(root / "c" / "teksti.txt", "x");
    writeFile(root / "c" / "data.dat", "x");
    const std::string bin = (root / "bin").string();
    const std::string txt = (root / "c" / "teksti.txt").string();
    desktopEditor("[Desktop Entry]\nType=Application\nName=Muokkain\nExec=muokkain --uusi \"%f\" %i\n");
    struct Case {
        std::string program, parameters;
        std::vector<std::string> argv;  // empty: not found
        int failure;
    } cases[] = {
        {"NOTEPAD", "c:\\teksti.txt", {bin + "/muokkain", "--uusi", txt}, 0},
        {"notepad.exe", "", {bin + "/muokkain", "--uusi"}, 0},
        {"CHROME", "https://www.kuvero.fi/?a=1&b=2", {bin + "/chromium", "https://www.kuvero.fi/?a=1&b=2"}, 0},
        {"ohjelma", "C:\\Omat tiedostot\\a b.txt", {bin + "/ohjelma", "C:\\Omat tiedostot\\a b.txt"}, 0},
        {"OHJELMA.EXE", "\"lainattu\" $(x) ; y", {bin + "/ohjelma", "\"lainattu\" $(x) ; y"}, 0},
        {bin + "/ohjelma", "", {bin + "/ohjelma"}, 0},
        {"puuttuva", "x", {}, pf::shell::FileNotFound},
        {"C:\\Ohjelmat\\puuttuva.exe", "", {}, pf::shell::PathNotFound},
        {"C:\\puuttuva.exe", "", {}, pf::shell::FileNotFound},
        {"C:\\data.dat", "", {}, pf::shell::NoAssociation},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program);
        int failure = 0;
        EXPECT_EQ(resolve(c.program, c.parameters, failure), c.argv);
        if (c.argv.empty()) {
            EXPECT_EQ(failure, c.failure);
            EXPECT_EQ(fe_ShellRun(c.program, c.parameters), c.failure);
        }
    }

    // A desktop whose editor runs in a terminal, or that names none: this system's editor.
    desktopEditor("[Desktop Entry]\nType=Application\nName=Vi\nExec=muokkain %f\nTerminal=true\n");
    int failure = 0;
    EXPECT_TRUE(resolve("NOTEPAD", "c:\\teksti.txt", failure).empty());
    EXPECT_EQ(failure, pf::shell::FileNotFound);
    program(root / "app" / "kuvero-muistio");
    EXPECT_EQ(resolve("NOTEPAD", "c:\\teksti.txt", failure),
              (std::vector<std::string>{(root / "app" / "kuvero-muistio").string(), txt}));
    fs::remove(root / "bin" / "chromium");
    EXPECT_TRUE(resolve("CHROME", "x", failure).empty());
}

TEST_F(Shell, AProgramStartsWithItsParameterTextAsOneArgument) {
    const fs::path out = root / "argumentit.txt";
    fs::create_directories(root / "bin");
    writeFile(root / "bin" / "kirjaa", "#!/bin/sh\nfor a in \"$@\"; do printf '[%s]' \"$a\"; done > \"" + out.string() +
                                        ".tmp\"\nmv \"" + out.string() + ".tmp\" \"" + out.string() + "\"\n");
    fs::permissions(root / "bin" / "kirjaa", fs::perms::owner_all);
    EXPECT_GT(fe_ShellRun("kirjaa", "C:\\Omat tiedostot\\a  b.txt; rm -rf x"), 32);
    for (int i = 0; i < 500 && !fs::exists(out); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(readFile(out), "[C:\\Omat tiedostot\\a  b.txt; rm -rf x]");

    // A missing program fails at once, a file that does not exist as well.
    EXPECT_EQ(fe_ShellRun("ei-tallaista-ohjelmaa", ""), pf::shell::FileNotFound);
    pf::SetShellOpener(nullptr);
    EXPECT_EQ(fe_ShellOpen("c:\\ei-ole.txt"), pf::shell::FileNotFound);
}

// The children of this process with one of the given names, as "name state" ('Z' for one that
// has ended and not been waited for).
std::vector<std::string> childrenNamed(std::initializer_list<std::string> names) {
    std::vector<std::string> out;
    for (const auto& entry : fs::directory_iterator("/proc")) {
        const std::string id = entry.path().filename().string();
        if (id.find_first_not_of("0123456789") != std::string::npos) continue;
        std::ifstream in(entry.path() / "stat");
        std::string stat;
        if (!std::getline(in, stat)) continue;  // gone meanwhile
        // pid (name) state ppid ...: the name may hold blanks and parentheses.
        const std::size_t open = stat.find('('), close = stat.rfind(')');
        if (open == std::string::npos || close == std::string::npos || close + 4 > stat.size()) continue;
        const std::string name = stat.substr(open + 1, close - open - 1);
        const char state = stat[close + 2];
        if (std::atol(stat.c_str() + close + 4) != ::getpid()) continue;
        for (const std::string& n : names)
            if (n == name) out.push_back(name + " " + state);
    }
    return out;
}

TEST_F(Shell, EveryStartedProgramIsReapedWhenItEnds) {
    // The desktop's opener: its verdict within a second is the result, and one still running
    // after it has started the item. Each is waited for once, by whoever owns its end.
    pf::SetShellOpener(nullptr);
    writeFile(root / "c" / "teksti.txt", "x");
    struct Case {
        const char* script;
        int result;
    } cases[] = {
        {"exit 0", pf::shell::Started},
        {"exit 2", pf::shell::FileNotFound},
        {"exit 4", pf::shell::NoAssociation},
        {"sleep 2", pf::shell::Started},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        writeFile(root / "bin" / "xdg-open", std::string("#!/bin/sh\n") + c.script + "\n");
        fs::permissions(root / "bin" / "xdg-open", fs::perms::owner_all);
        EXPECT_EQ(fe_ShellOpen("c:\\teksti.txt"), c.result);
    }
    EXPECT_EQ(fe_ShellRun("true", ""), pf::shell::Started);
    EXPECT_EQ(fe_ShellRun("sleep", "1"), pf::shell::Started);

    // Once they have ended, nothing of them is left, with no further program started.
    std::vector<std::string> left = childrenNamed({"xdg-open", "true", "sleep"});
    for (int i = 0; i < 750 && !left.empty(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        left = childrenNamed({"xdg-open", "true", "sleep"});
    }
    EXPECT_TRUE(left.empty()) << ::testing::PrintToString(left);
}

TEST_F(Shell, WebPagesInTheChosenBrowser) {
    program(root / "bin" / "chromium");
    std::vector<std::vector<std::string>> started2;
    pf::SetProgramStarter([&](const std::vector<std::string>& argv) {
        started2.push_back(argv);
        return pf::shell::Started;
    });
    se_AvaaNettisivu("https://www.kuvero.fi/kuvero-muistio/");
    EXPECT_EQ(opened, (std::vector<std::string>{"https://www.kuvero.fi/kuvero-muistio/"}));
    EXPECT_TRUE(started2.empty());

    dialog().ctl("chkKaytaChromea").setValue(1);
    se_AvaaNettisivu("https://www.kuvero.fi/");
    ASSERT_EQ(started2.size(), 1u);
    EXPECT_EQ(started2[0], (std::vector<std::string>{(root / "bin" / "chromium").string(), "https://www.kuvero.fi/"}));

    // Chrome chosen but not there: nothing opens, nothing is said.
    fs::remove(root / "bin" / "chromium");
    se_AvaaNettisivu("https://www.kuvero.fi/");
    EXPECT_EQ(started2.size(), 1u);
    EXPECT_EQ(opened.size(), 1u);
    EXPECT_TRUE(ui.shown.empty());
}

TEST_F(Shell, EnvironmentReport) {
    env.set("USERPROFILE", "C:\\Users\\maija");
    env.set("COMPUTERNAME", "TYOASEMA");
    env.set("HOMEDRIVE", "C:");
    env.set("HOMEPATH", "\\Users\\maija");
    env.set("LOCALAPPDATA", "C:\\Users\\maija\\AppData\\Local");
    env.set("SESSIONNAME", "Console");
    env.set("TEMP", "C:\\Temp");
    env.set("USERNAME", "maija");
    env.unset("OS");
    g().gQWProjekti = "QK";
    const std::string report =
        "Pvm ja klo: 27.8.2024 14:03:05\r\n\r\nNumeromuoto: 12 345,67\r\nNeg. nromuoto: -12 345,67\r\n\r\n"
        "Numeromuoto: 123 456 789,12\r\nNeg. nromuoto: -123 456 789,12\r\n\r\nfe_LokaaliLevyasema = c:\r\n"
        "fe_apppath = " + app() + "\r\napp.path = " + app() + "\r\napp.exename = kuvero-muistio\r\n"
        "gJuurenPolku = " + app() + "\\\r\ngQWProjekti = QK\r\nPilvi = ?\r\n\r\n%USERPROFILE%: C:\\Users\\maija\r\n"
        "%COMPUTERNAME% = TYOASEMA\r\n%HOMEDRIVE% = C:\r\n%HOMEPATH% = \\Users\\maija\r\n"
        "%LOCALAPPDATA% = C:\\Users\\maija\\AppData\\Local\r\n%SESSIONNAME% = Console\r\n%TEMP% = C:\\Temp\r\n"
        "%USERNAME% = maija\r\n%OS% = \r\n\nVersio:27.8.2024";
    ui.clipboard = "ennen";
    ui.answerMsgBox(mb::No);
    se_NaytaMaaAsetukset();
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_EQ(ui.shown[0].prompt, report + "\n\nKopioidaanko leikepöydälle?"_a);
    EXPECT_EQ(ui.shown[0].title, "MAA -ASETUKSIA JA YMPÄRISTÖMUUTTUJIA"_a);
    EXPECT_EQ(ui.shown[0].buttons, mb::YesNo + mb::Question);
    EXPECT_EQ(ui.clipboard, "ennen");
    ui.answerMsgBox(mb::Yes);
    se_NaytaMaaAsetukset();
    EXPECT_EQ(ui.clipboard, report);

    // The host's own values where the Windows names are not set, and its own ways of writing.
    env.unset("USERPROFILE");
    env.set("HOME", "/home/maija");
    vb::locale().decimal = '.';
    pf::SetShortDateWriter([](int y, int m, int d) { return std::to_string(m) + "/" + std::to_string(d) + "/" +
                                                             std::to_string(y % 100); });
    ui.answerMsgBox(mb::No);
    se_NaytaMaaAsetukset();
    const std::string& shown = ui.shown.back().prompt;
    EXPECT_EQ(shown.rfind("Pvm ja klo: 8/27/24 14:03:05\r\n\r\nNumeromuoto: 12 345.67\r\n", 0), 0u) << shown;
    EXPECT_NE(shown.find("%USERPROFILE%: /home/maija\r\n"), std::string::npos) << shown;
}

// ---- Start-up checks ----

TEST_F(Settings, ProgramPathAtStart) {
    struct Case {
        std::string folder;
        bool refused;
    } cases[] = {
        {"\\\\palvelin\\jako\\ohjelma", true},
        {"\\ohjelma", true},
        {"//palvelin/jako/ohjelma", true},
        {"C:\\Ohjelma", false},
        {"/home/maija/kuvero", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        pf::SetAppLocation(c.folder, "kuvero-palvelut");
        resetAppPathCache();
        ui.shown.clear();
        if (c.refused) ui.answerMsgBox(mb::OK);
        EXPECT_EQ(OnkoVirheitaKaynnistyksessa(), c.refused);
        EXPECT_EQ(ui.shown.size(), c.refused ? 1u : 0u);
        if (c.refused) {
            EXPECT_EQ(ui.shown[0].title, pf::AppTitle());
            EXPECT_EQ(ui.shown[0].prompt.rfind("En voi käynnistää ohjelmaa, koska sen polku alkaa merkillä / tai \\."_a, 0), 0u);
        }
    }
}

TEST_F(Settings, DateFormAtStart) {
    struct Case {
        std::string shortDate;
        bool twoDots, advice;
    } cases[] = {
        {"27.8.2024", true, false},   {"27.08.2024", true, false}, {" 27.8.2024 ", true, false},
        {"2024-08-27", false, true},  {"8/27/2024", false, true},  {"27.8.24", true, true},
        {"27 Aug 2024", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shortDate);
        pf::SetShortDateWriter([&](int, int, int) { return c.shortDate; });
        ui.shown.clear();
        if (!c.twoDots) ui.answerMsgBox(mb::OK);
        EXPECT_EQ(fe_OnkoWindowsinPaivamaaramuotoSuomalainen(), c.twoDots);
        if (!c.twoDots) {
            EXPECT_EQ(ui.shown.back().prompt,
                      "Vaihda Windowsin aluekohtaiset asetukset suomalaisiksi.\nPäivämääärä ei ole muotoa p.k.vvvv\n"
                      "Tässä järjestelmässä: valitse työpöydän alueasetuksista Suomi tai käynnistä ohjelma "
                      "suomalaisella maa-asetuksella (LANG=fi_FI.UTF-8)."_a);
        }
        ui.shown.clear();
        if (c.advice) ui.answerMsgBox(mb::OK);
        se_TarkistaPaivamaaramuoto();
        ASSERT_EQ(ui.shown.size(), c.advice ? 1u : 0u);
        if (c.advice) {
            EXPECT_EQ(ui.shown[0].title, "Aseta käyttöjärjestelmän asetuksista päivämäärän muodoksi P.K.VVVV"_a);
            EXPECT_EQ(ui.shown[0].buttons, mb::Exclamation);
            EXPECT_EQ(ui.shown[0].prompt,
                      "Tietokoneen päivämäärämuoto on nyt "_a + vb::Trim(c.shortDate) +
                          "\nMuuta päivämäärämuoto maa-asetuksista muotoon 27.8.2024\n\n"
                          "Kuvero toimii parhaiten, kun päivämäärämuoto on P.K.VVVV.\n\n"
                          "Win10: Alueasetukset / Valitse maa tai alue: Suomi / Valitse Alueasetut: Suositus "
                          "[suomi(Suomi)]/ valitse alhaalta: vaihda datamuotoa / lyhyt päivämäärä / 27.8.2024\n\n"
                          "Tässä järjestelmässä: valitse työpöydän alueasetuksista Suomi tai käynnistä ohjelma "
                          "suomalaisella maa-asetuksella (LANG=fi_FI.UTF-8).\n"_a);
        }
    }
}

TEST_F(Settings, WindowsVersionNames) {
    EXPECT_EQ(GetWindowsVersion(), "Ei pystytty tunnistamaan Windows-versiota");
    EXPECT_EQ(fe_WindowsVersionumero(), "");
    EXPECT_FALSE(fe_OnkoVanhaWindows());
    struct Case {
        int major, minor, build;
        const char* name;
        const char* number;
    } cases[] = {
        {5, 0, 2195, "Windows 2000", "5"},     {5, 1, 2600, "Windows XP", "5,1"},
        {5, 2, 3790, "Windows XP Professional x64 Edition", "5,2"},
        {6, 0, 6000, "Windows Vista", "6"},    {6, 1, 7601, "Windows 7", "6,1"},
        {6, 2, 9200, "Windows 8", "6,2"},      {6, 3, 9600, "Windows 8.1", "6,3"},
        {6, 4, 9800, "", "6,4"},               {5, 3, 1, "", "5,3"},
        {10, 0, 19045, "Windows 10", "10"},    {10, 0, 21999, "Windows 10", "10"},
        {10, 0, 22000, "Windows 11", "10"},    {10, 0, 22631, "Windows 11", "10"},
        {4, 0, 1381, "Tuntematon Windows-versio", "4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        pf::SetWindowsVersion(pf::WindowsVersionRecord{c.major, c.minor, c.build});
        EXPECT_EQ(GetWindowsVersion(), c.name);
        EXPECT_EQ(fe_WindowsVersionumero(), c.number);
        EXPECT_FALSE(fe_OnkoVanhaWindows());
    }
    env.unset("OS");
    pf::SetWindowsVersion(pf::WindowsVersionRecord{3, 10, 0});
    EXPECT_TRUE(fe_OnkoVanhaWindows());
    env.set("OS", "Windows_NT");
    EXPECT_FALSE(fe_OnkoVanhaWindows());
}

// ---- Sent keys ----

TEST(SendKeys, TheNotationAsKeys) {
    using K = pf::KeyStroke;
    constexpr int S = pf::shift::Shift, C = pf::shift::Ctrl, A = pf::shift::Alt;
    const unsigned char ae = static_cast<unsigned char>("ä"_a[0]), AE = static_cast<unsigned char>("Ä"_a[0]);
    const K enter{13, 0, 13}, down{40, 0, 0};
    struct Case {
        std::string keys;
        std::vector<K> want;
    } cases[] = {
        {"%U", {{'U', A | S, 'U'}}},
        {"%u", {{'U', A, 'u'}}},
        {"%UK", {{'U', A | S, 'U'}, {'K', S, 'K'}}},
        {"%U{DOWN}{ENTER}", {{'U', A | S, 'U'}, down, enter}},
        {"{down 3}~", {down, down, down, enter}},
        {"{ENTER 2}", {enter, enter}},
        {"{x 2}", {{'X', 0, 'x'}, {'X', 0, 'x'}}},
        {"{%}{+}{^}{~}{(}{)}{{}{}}", {{'5', S, '%'}, {187, 0, '+'}, {0, 0, '^'}, {0, 0, '~'}, {'8', S, '('},
                                       {'9', S, ')'}, {0, 0, '{'}, {0, 0, '}'}}},
        {"+a", {{'A', S, 'A'}}},
        {"+1", {{'1', S, '!'}}},
        {"^c", {{'C', C, 3}}},
        {"+(ab)c", {{'A', S, 'A'}, {'B', S, 'B'}, {'C', 0, 'c'}}},
        {"%(^x)", {{'X', A | C, 24}}},
        {"ä"_a, {{222, 0, ae}}},
        {"+ä"_a, {{222, S, AE}}},
        {"{F5}{f12}{TAB}{BS}{esc}", {{116, 0, 0}, {123, 0, 0}, {9, 0, 9}, {8, 0, 8}, {27, 0, 27}}},
        {"1710#*", {{'1', 0, '1'}, {'7', 0, '7'}, {'1', 0, '1'}, {'0', 0, '0'}, {'3', S, '#'}, {191, S, '*'}}},
        {"{DOWN 0}", {}},
        {"", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        EXPECT_EQ(pf::ParseSendKeys(c.keys), c.want);
    }
    for (std::string bad : {"{DOWN", "{NOSUCH}", "{DOWN 1000000}", "{DOWN 10001}", "}", "+", "(ab", "ab)", "{}",
                            "{DOWN x}", "{F17}", "((((((((((a))))))))))"}) {
        SCOPED_TRACE(bad);
        try {
            pf::ParseSendKeys(bad);
            ADD_FAILURE() << "accepted";
        } catch (const VbError& e) {
            EXPECT_EQ(e.number(), 5);
        }
    }
    EXPECT_EQ(pf::ParseSendKeys("{DOWN 10000}").size(), 10000u);
    EXPECT_THROW(pf::ParseSendKeys("{DOWN 5000}{UP 5001}"), VbError);
}

// ---- Favourites ----

// A main window of the family with the favourites menu.
class Paaikkuna : public pf::Form {
public:
    Paaikkuna() : Form("frmPaaikkuna") {}

protected:
    void design() override {
        auto menu = [&](const char* name, const char* caption, const char* parent, int index = -1) -> pf::Control& {
            ControlDesign d = ControlDesign::of(name, Kind::Menu, caption, 0, 0, 0, 0, index);
            d.container = parent;
            return add(std::move(d));
        };
        menu("mnuTiedosto", "&Tiedosto", "");
        menu("mnuSuosikit", "&Suosikit", "").setVisible(false);
        menu("mnuSuosikki", "", "mnuSuosikit", 0);
        menu("mnuOhje", "&Ohje", "");
        setDesign("Pääikkuna"_a, 6000, 4000);
    }
};

class Favourites : public Settings {
protected:
    struct Item {
        std::string caption, keys;
        bool enabled;
        bool operator==(const Item&) const = default;
    };
    std::vector<Item> items(pf::Form& f) {
        std::vector<Item> out;
        for (auto& c : f.controls())
            if (c->name() == "mnuSuosikki" && c->index() > 0) {
                EXPECT_TRUE(c->visible()) << c->caption();
                out.push_back({c->caption(), c->tag(), c->enabled()});
            }
        return out;
    }
    std::shared_ptr<Paaikkuna> built() {
        auto f = std::make_shared<Paaikkuna>();
        f->load();
        se_suosikit(*f, 0);
        return f;
    }
};

TEST_F(Favourites, MenuFromTheFile) {
    // No file: the template is hidden and nothing else changes.
    auto f = built();
    EXPECT_FALSE(f->ctl("mnuSuosikki", 0).visible());
    EXPECT_FALSE(f->ctl("mnuSuosikit").visible());
    EXPECT_TRUE(items(*f).empty());

    writeFile(root / "app" / "suosikit.oma",
              "; kommentti\r\n\r\n   Pääkirja=%UK  \r\nOtsikko\r\n-\r\nPitkä=%U{DOWN};\r\n; välissä kommentti\r\n"
              "  {ENTER}  \r\nJatko=%A_\r\nB=c\r\nOhje=a=b\r\nT&ulosta = %U \r\nTyhjä=\r\n"_a);
    f = built();
    EXPECT_TRUE(f->ctl("mnuSuosikit").visible());
    EXPECT_FALSE(f->ctl("mnuSuosikki", 0).visible());
    EXPECT_EQ(items(*f), (std::vector<Item>{
                             {"Pääkirja"_a, "%UK", true},
                             {"Otsikko", "", false},
                             {"-", "", true},
                             {"Pitkä"_a, "%U{DOWN}{ENTER}", true},
                             {"Jatko", "%AB=c", true},
                             {"Ohje", "a", true},
                             {"T&ulosta", "%U", true},
                             {"Tyhjä"_a, "", false},
                         }));

    // Running item 1 sends its keys and waits for them.
    se_suosikit(*f, 1);
    ASSERT_EQ(ui.sentKeys.size(), 1u);
    EXPECT_TRUE(ui.sentKeys[0].wait);
    EXPECT_EQ(ui.sentKeys[0].keys, pf::ParseSendKeys("%UK"));
    se_suosikit(*f, -3);
    se_suosikit(*f, 2);  // a heading sends nothing
    EXPECT_EQ(ui.sentKeys.size(), 1u);
    EXPECT_TRUE(ui.shown.empty());
}

TEST_F(Favourites, OnlyCommentsAndTheBookkeepingProgramsOwnItem) {
    writeFile(root / "app" / "suosikit.oma", "; vain kommentteja\r\n\r\n;\r\n");
    auto f = built();
    EXPECT_TRUE(f->ctl("mnuSuosikit").visible());
    EXPECT_TRUE(items(*f).empty());
    g().gQWProjekti = "QK";
    f = built();
    EXPECT_EQ(items(*f), (std::vector<Item>{{"Muodosta valituista riveistä kirjausmakro leikepöydälle"_a,
                                             "muodostamakro", true}}));
}

TEST_F(Favourites, TheCompanysOwnFileComesFirst) {
    fs::create_directories(root / "yritys");
    g().gYrityksenHakemisto = (root / "yritys").string();
    writeFile(root / "app" / "suosikit.oma", "Yhteinen=%Y\r\n");
    EXPECT_EQ(items(*built()), (std::vector<Item>{{"Yhteinen", "%Y", true}}));
    writeFile(root / "yritys" / "suosikit.oma", "Oma=%O\r\n");
    EXPECT_EQ(fe_SuosikkiTiedosto(), (root / "yritys").string() + "\\suosikit.oma");
    EXPECT_EQ(items(*built()), (std::vector<Item>{{"Oma", "%O", true}}));
}

TEST_F(Favourites, DefaultFileByProgram) {
    g().gQWProjekti = "QL";
    g().gYrityksenHakemisto = "C:\\Yritys";
    auto f = built();
    se_suosikit(*f, -2);
    const std::string made = readFile(root / "app" / "suosikit.oma");
    const std::string site = webSite();
    EXPECT_EQ(made, text::ansi(
              "; rakenna oma suosikkivalikkosi\r\n;   " + site + "/suosikit-valikko/\r\n"
              "; & alleviivaa kirjaimen pikavalinnaksi, esim T&ulosta=%U\r\n"
              "; - pelkästään tekee valikkoon jakoviivan komentojen ryhmittelemiseksi\r\n"
              "; = erottaa valikkotekstin ja lähetettävän näppäinkäskyn\r\n"
              "; puolipiste rivin alussa tarkoittaa kommenttiriviä tai piilotettua komentoa\r\n"
              "; % tarkoittaa Alt näppäintä, esim %U = Alt U, joka avaa tulosta valikon\r\n"
              "; {DOWN} = nuoli alas\r\n; {DOWN 7} = nuoli alas 7 kertaa\r\n"
              "; {RIGHT} = NuoliOikealle (esim. alivalikon alivalikon avaaminen)\r\n; {ENTER} = Enter\r\n"
              "; harmaan valikon valinnan saa, jos = (yhtä suuri kuin merkki) puuttuu (esim. otsikko- tai ohjeteksti)\r\n"
              ";\r\n; Perustilanteessa suosikit-valikko on kaikille yrityksille yhteinen\r\n"
              "; Kopioimalla suosikit.oma ohjelmakansiosta (esim " + app() +
              "\\suosikit.oma) yrityksen kansioon (esim C:\\Yritys\\suosikit.oma) saat yrityskohtaisen suosikit valikon\r\n"
              ";\r\n"
              "Tulosta palkanmaksukerran tuloste&nippu=%U{ENTER}\r\nTulosta / &Tiliöintitosite / DOS-päiväkirjaksi=%UND\r\n"
              "Tulosta / &SEPA tilisiirron XML=%UX\r\nTulosta / &verkkopalkka / luo=%U.\r\n"
              "Tulorekisteri / &Palkkatietoilmoitus =%LP\r\n"
              "Tulorekisteri / Työnantajan &erillisilmoitus / tältä kuukaudelta=%LET\r\n&Lopeta=%TL\r\n-\r\n"));

    // The example menu parses, and an existing file is never rewritten; -1 opens it.
    EXPECT_EQ(items(*built()).size(), 8u);
    writeFile(root / "app" / "suosikit.oma", "Oma=%O\r\n");
    program(root / "app" / "kuvero-muistio");
    se_suosikit(*f, -1);
    EXPECT_EQ(readFile(root / "app" / "suosikit.oma"), "Oma=%O\r\n");
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0].back(), (root / "app" / "suosikit.oma").string());

    // Other programs' examples: the bookkeeping program's macros end in the favourites page.
    for (const char* code : {"MU", "QM", "QP", "QK"}) {
        SCOPED_TRACE(code);
        g().gQWProjekti = code;
        const std::string content = fe_SuosikkienOletussisalto();
        const std::size_t examples = content.find(";\r\n", content.find("saat yrityskohtaisen")) + 3;
        std::string rest = content.substr(examples);
        if (std::string(code) == "MU") {
            EXPECT_EQ(rest, "-\r\n");
        }
        if (std::string(code) == "QP") {
            EXPECT_EQ(rest, "Merkitse kaikki maksettaviksi=%S{RIGHT}{ENTER}{ESC}\r\nPoista merkinnät=%Spk\r\n-\r\n"_a);
        }
        if (std::string(code) == "QK") {
            EXPECT_NE(rest.find("; ks. " + site + "/suosikit-valikko/#:~:text=Kirjausmakro  \r\n\r\n&Etsi=%ME\r\n"),
                      std::string::npos) << rest;
            EXPECT_NE(rest.find("\r\nTallenna ikkunoiden paikat=%I{DOWN 7}\r\n-\r\n"), std::string::npos);
            EXPECT_NE(rest.find("varmistetaan, missä solussa ollaan \r\n"_a), std::string::npos);
            writeFile(root / "app" / "suosikit.oma", content);
            EXPECT_EQ(items(*built()).size(), 19u) << "17 examples, the closing line and the program's own item";
        }
    }
}

TEST_F(Favourites, BadFilesAndKeys) {
    // Ten thousand items, each with its keys.
    std::string many;
    for (int i = 1; i <= 10000; ++i) many += "Kohta " + std::to_string(i) + "={DOWN " + std::to_string(i % 7) + "}\r\n";
    writeFile(root / "app" / "suosikit.oma", many);
    auto f = built();
    auto list = items(*f);
    ASSERT_EQ(list.size(), 10000u);
    EXPECT_EQ(list.back(), (Item{"Kohta 10000", "{DOWN 4}", true}));
    se_suosikit(*f, 10000);
    ASSERT_EQ(ui.sentKeys.size(), 1u);
    EXPECT_EQ(ui.sentKeys[0].keys.size(), 4u);

    // Keys the notation does not allow are refused before any is sent, and reported.
    writeFile(root / "app" / "suosikit.oma", "Auki=%U{DOWN\r\nTuntematon={ALAS}\r\nPaljon={DOWN 1000000}\r\n");
    f = built();
    for (int i = 1; i <= 3; ++i) {
        SCOPED_TRACE(i);
        std::string report;
        answerProblem(&report);
        se_suosikit(*f, i);
        EXPECT_NE(report.find("Kutsurivi      20220121\r\nModuulista   RudeRedAzu2\r\nRutiinista     se_suosikit"),
                  std::string::npos)
            << report;
    }
    EXPECT_EQ(ui.sentKeys.size(), 1u);

    // An item that does not exist is an error of its own.
    answerProblem();
    se_suosikit(*f, 99);

    // A favourites file that cannot be read leaves the items made so far.
    fs::remove(root / "app" / "suosikit.oma");
    fs::create_directories(root / "app" / "suosikit.oma");
    f = built();
    EXPECT_FALSE(f->ctl("mnuSuosikit").visible()) << "a folder is no favourites file";
}

TEST_F(Favourites, ALongFileFillsTheMenuUpToItsLimit) {
    // Past the limit the menu's last item, disabled, tells how many favourites it leaves out:
    // the keys that go on in the next line still complete the last item shown, separators are
    // no favourites, comments no items at all.
    const int raja = kSuosikkejaValikossaEnintaan;
    std::string data;
    for (int i = 1; i < raja; ++i) data += "Kohta " + std::to_string(i) + "=%K{DOWN " + std::to_string(i % 7) + "}\r\n";
    data += "Viimeinen=%U{DOWN};\r\n{ENTER}\r\n";
    for (int i = 1; i <= 90000; ++i) data += i % 5 == 0 ? "-\r\n" : "; ohi\r\nYli " + std::to_string(i) + "=%Y\r\n";
    writeFile(root / "app" / "suosikit.oma", data);
    g().gQWProjekti = "QK";
    auto f = built();
    const auto list = items(*f);
    ASSERT_EQ(list.size(), static_cast<std::size_t>(raja) + 2);
    EXPECT_EQ(list[0], (Item{"Kohta 1", "%K{DOWN 1}", true}));
    EXPECT_EQ(list[raja - 2], (Item{"Kohta " + std::to_string(raja - 1), "%K{DOWN " + std::to_string((raja - 1) % 7) + "}", true}));
    EXPECT_EQ(list[raja - 1], (Item{"Viimeinen", "%U{DOWN}{ENTER}", true}));
    EXPECT_EQ(list[raja], (Item{"Muodosta valituista riveistä kirjausmakro leikepöydälle"_a, "muodostamakro", true}));
    EXPECT_EQ(list[raja + 1], (Item{"… ja 72000 muuta suosikkia: muokkaa suosikit.oma"_a, "", false}));

    // The items run by their place in the menu; the note runs nothing.
    se_suosikit(*f, raja);
    se_suosikit(*f, raja + 2);
    ASSERT_EQ(ui.sentKeys.size(), 1u);
    EXPECT_EQ(ui.sentKeys[0].keys, pf::ParseSendKeys("%U{DOWN}{ENTER}"));
    EXPECT_TRUE(ui.shown.empty());
}

TEST_F(Favourites, ArrayElementsAreFoundAndPlacedByIndex) {
    auto f = std::make_shared<Paaikkuna>();
    f->load();
    pf::Control& kolme = f->loadElement("mnuSuosikki", 3);
    pf::Control& yksi = f->loadElement("mnuSuosikki", 1);
    pf::Control& kaksi = f->loadElement("mnuSuosikki", 2);
    // Each new element goes after the array's last one, in the order loaded, before the
    // controls that follow the array; it has the lowest element's design, hidden.
    std::vector<std::string> order;
    for (auto& c : f->controls()) order.push_back(c->name() + "(" + std::to_string(c->index()) + ")");
    EXPECT_EQ(order, (std::vector<std::string>{"mnuTiedosto(-1)", "mnuSuosikit(-1)", "mnuSuosikki(0)", "mnuSuosikki(3)",
                                               "mnuSuosikki(1)", "mnuSuosikki(2)", "mnuOhje(-1)"}));
    EXPECT_EQ(kaksi.design().container, "mnuSuosikit");
    EXPECT_EQ(kaksi.kind(), Kind::Menu);
    EXPECT_FALSE(kaksi.visible());
    EXPECT_EQ(f->find("mnuSuosikki", 2), &kaksi);
    EXPECT_EQ(&f->ctl("mnuSuosikki", 3), &kolme);
    EXPECT_EQ(f->find("mnuSuosikki"), nullptr) << "an array has no element without an index";
    EXPECT_EQ(f->find("mnuOhje", 0), nullptr);
    EXPECT_EQ(f->elementBefore("mnuSuosikki", 3), &kaksi);
    EXPECT_EQ(f->elementBefore("mnuSuosikki", 2), &yksi);
    EXPECT_EQ(f->elementBefore("mnuSuosikki", 0), nullptr);

    struct Bad {
        const char* name;
        int index, error;
    } bad[] = {{"mnuSuosikki", 2, 360}, {"mnuSuosikki", 0, 360}, {"mnuOhje", 1, 340},
               {"mnuEiOle", 1, 340},    {"mnuSuosikki", -1, 340}, {"mnuSuosikki", 32768, 340}};
    for (const Bad& b : bad) {
        SCOPED_TRACE(std::string(b.name) + " " + std::to_string(b.index));
        try {
            f->loadElement(b.name, b.index);
            ADD_FAILURE() << "loaded";
        } catch (const VbError& e) {
            EXPECT_EQ(e.number(), b.error);
        }
    }
    EXPECT_EQ(f->controls().size(), 7u);

    // A window loaded anew has its design's controls only.
    f->unload();
    f->load();
    EXPECT_EQ(f->find("mnuSuosikki", 1), nullptr);
    EXPECT_EQ(f->controls().size(), 4u);
    EXPECT_EQ(f->loadElement("mnuSuosikki", 1).index(), 1);
}

// ---- The services window ----

class ServicesWindow : public Settings {};

TEST_F(ServicesWindow, StartsForTheGivenProgramAndCompany) {
    fs::create_directories(root / "yritys");
    writeFile(root / "yritys" / "suosikit.oma", "&Asetukset=%A{ENTER}\r\n");
    program(root / "app" / "kuvero-muistio");
    g().gQWProjekti.clear();
    g().gJuurenPolku.clear();
    MainPalvelut({"QK", "Yritys Oy", (root / "yritys").string()});
    FrmKuveroPalvelut& w = frmKuveroPalvelut();
    ASSERT_TRUE(w.isVisible());
    EXPECT_EQ(w.caption(), "Kuvero palvelut - Yritys Oy");
    EXPECT_EQ(g().gQWProjekti, "QK");
    EXPECT_EQ(g().gJuurenPolku, app() + "\\");
    EXPECT_EQ(g().gYrityksenHakemisto, (root / "yritys").string());
    EXPECT_EQ(pf::AppTitle(), "Kuvero palvelut");
    // Folders are shown as this system's paths, without a Windows separator.
    EXPECT_EQ(w.ctl("lblLevyasema").caption(), "Käyttäjäkohtainen levyasema: c: ("_a + (root / "c").string() + ")");
    EXPECT_EQ(w.ctl("lblJuurenPolku").caption(), "Juuren polku: " + app());
    EXPECT_EQ(w.ctl("lblYrityksenKansio").caption(), "Yrityksen kansio: " + (root / "yritys").string());
    EXPECT_TRUE(w.ctl("mnuTallennaPaikat").enabled());
    EXPECT_TRUE(ui.shown.empty());

    // The company's favourite sends its keys through the window's handler.
    EXPECT_TRUE(w.ctl("mnuSuosikit").visible());
    w.ctl("mnuSuosikki", 1).click();
    ASSERT_EQ(ui.sentKeys.size(), 1u);
    EXPECT_EQ(ui.sentKeys[0].keys, pf::ParseSendKeys("%A{ENTER}"));

    // The settings window opens modally from the menu; its choice shows in the window after OK.
    ui.answerModal("frmKayttajakohtainenLevyasema", [](pf::Form& d) {
        d.ctl("optMuu").setValue(1);
        d.ctl("lstLevyasema").setListIndex('M' - 'A');
        d.ctl("cmdOK").click();
    });
    w.ctl("mnuLevyasema").click();
    EXPECT_EQ(w.ctl("lblLevyasema").caption(),
              "Käyttäjäkohtainen levyasema: M: ("_a + pf::files::DriveRoot('m').string() + ")");
    EXPECT_NE(readFile(root / "app" / "kuverohk.oma").find("lstLevyasema = M\r\n"), std::string::npos);

    // So does the printer question's settings dialog: its OK keeps them in "kysytulo.oma".
    ui.answerModal("frmTulostimenKysyminen", [](pf::Form& d) {
        d.ctl("chkKysyTulostin").setValue(0);
        d.ctl("cmdOK").click();
    });
    w.ctl("mnuTulostimenKysyminen").click();
    EXPECT_NE(readFile(root / "app" / "kysytulo.oma").find("chkKysyTulostin = 0\r\n"), std::string::npos);

    // Lopeta ends the program and keeps the window's place.
    w.ctl("mnuLopeta").click();
    EXPECT_TRUE(pf::Runtime::get().ended());
    EXPECT_FALSE(w.loaded());
    EXPECT_EQ(readFile(root / "app" / "palvikk.oma").rfind("frmKuveroPalvelut.WindowState = 0\r\n", 0), 0u);
}

TEST_F(ServicesWindow, RunFromTheMakersBuildFolderItIsInDeveloperMode) {
    // The build folder's Windows name maps to a folder of drive C here.
    const fs::path build = root / "c" / "kuvero" / "kehitys" / "ruzarir";
    fs::create_directories(build);
    pf::SetAppLocation(build.string(), "kuvero-palvelut");
    resetAppPathCache();
    MainPalvelut({});
    EXPECT_TRUE(g().gKehitystila);
    EXPECT_TRUE(g().gDebug);
    EXPECT_TRUE(frmKayttajakohtainenLevyasema().ctl("cmdPilvi", 0).visible());
}

TEST_F(ServicesWindow, ANetworkPathStopsTheStart) {
    pf::SetAppLocation("\\\\palvelin\\jako", "kuvero-palvelut");
    resetAppPathCache();
    // The share cannot be reached here: reading the settings window's file from it is a missing
    // path (76), which the reader reports, and then the start stops.
    ui.answerMsgBox(mb::OK);
    ui.answerMsgBox(mb::OK);
    MainPalvelut({});
    ASSERT_EQ(ui.shown.size(), 2u);
    EXPECT_EQ(ui.shown[0].title, "Pulma lomakkeen oletusarvoja luettaessa76");
    EXPECT_TRUE(pf::Runtime::get().ended());
    EXPECT_FALSE(frmKuveroPalvelut().isVisible());
}

// A favourites file edited on this host ends its lines with LF alone; it reads like one with
// CR LF, a continued item too.
TEST_F(Favourites, AFileWithLineFeedsOnlyReadsLikeOneWithCrLf) {
    writeFile(root / "app" / "suosikit.oma", "; kommentti\nYksi=%Y\nPitkä=%U{DOWN};\n{ENTER}\n\nKaksi=%K\n"_a);
    auto f = built();
    EXPECT_EQ(items(*f), (std::vector<Item>{
                             {"Yksi", "%Y", true},
                             {"Pitkä"_a, "%U{DOWN}{ENTER}", true},
                             {"Kaksi", "%K", true},
                         }));
}

// A chosen notepad is a host program: a path of the family's form in its parameter text goes
// over as the host path; text that is no path goes over as it is.
TEST_F(Shell, AChosenNotepadGetsTheHostPathOfTheFile) {
    program(root / "c" / "Ohjelmat" / "muokkain");
    fs::create_directories(root / "c" / "kuverohk");
    writeFile(root / "c" / "kuverohk" / "ttnimi.oma", "Nimi\r\n");
    const std::string muokkain = (root / "c" / "Ohjelmat" / "muokkain").string();
    const fs::path kansio = root / "c" / "kuverohk";
    struct Case {
        std::string parameters, argument;
    } cases[] = {
        {"c:\\kuverohk\\ttnimi.oma", (kansio / "ttnimi.oma").string()},
        {"C:\\kuverohk\\uusi.txt", (kansio / "uusi.txt").string()},  // to be made, in an existing folder
        {"c:\\kuverohk", kansio.string()},
        {(kansio / "ttnimi.oma").string(), (kansio / "ttnimi.oma").string()},
        {"c:\\ei-ole\\uusi.txt", "c:\\ei-ole\\uusi.txt"},
        {"-n c:\\kuverohk\\ttnimi.oma", "-n c:\\kuverohk\\ttnimi.oma"},
        {"https://www.kuvero.fi/?a=1", "https://www.kuvero.fi/?a=1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.parameters);
        int failure = 0;
        EXPECT_EQ(resolve("C:\\Ohjelmat\\muokkain", c.parameters, failure),
                  (std::vector<std::string>{muokkain, c.argument}));
    }

    // The way the family opens its files: the chosen program with the file's path.
    pf::SetProgramStarter([this](const std::vector<std::string>& argv) {
        started.push_back(argv);
        return pf::shell::Started;
    });
    dialog().ctl("optMuistionSijaanOhjelma").setValue(1);
    dialog().ctl("txtMuistionSijaanOhjelma").setText("C:\\Ohjelmat\\muokkain");
    se_AvaaMuistiossa("c:\\kuverohk\\ttnimi.oma");
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0], (std::vector<std::string>{muokkain, (kansio / "ttnimi.oma").string()}));
}

// Where text files open is shown as the program that will start, never as "NOTEPAD".
TEST_F(Shell, TheNotepadIsShownByTheProgramThatOpens) {
    program(root / "bin" / "muokkain");
    program(root / "c" / "Ohjelmat" / "muokkain");
    const std::string oma = (root / "app" / "kuvero-muistio").string();
    struct Case {
        const char* option;
        std::string program;  // of the named-program choice
        std::string desktopEntry;  // empty: the desktop names no editor
        bool ownEditor;
        std::string shown;
    } cases[] = {
        {"optNotepad", "", "[Desktop Entry]\nName=Muokkain\nName[fi]=Tekstimuokkain\nExec=muokkain %f\n", true,
         "Tekstimuokkain"},
        {"optNotepad", "", "[Desktop Entry]\nName=Muokkain\nExec=muokkain %f\n", false, "Muokkain"},
        {"optNotepad", "", "", true, oma},
        {"optKuveroMuistio", "", "[Desktop Entry]\nName=Muokkain\nExec=muokkain %f\n", true, oma},
        {"optMuistionSijaanOhjelma", "C:\\Ohjelmat\\muokkain", "", false,
         (root / "c" / "Ohjelmat" / "muokkain").string()},
        {"optKuveroVirevadiziz", "", "", true, "Ohjelman omassa ikkunassa (Virevadiziz)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.option) + " " + c.shown);
        std::error_code ec;
        fs::remove_all(root / "data" / "applications", ec);
        fs::remove(root / "app" / "kuvero-muistio", ec);
        pf::ResetShell();  // the desktop's editor is asked once a session: each case is a new one
        if (!c.desktopEntry.empty()) desktopEditor(c.desktopEntry);
        if (c.ownEditor) program(root / "app" / "kuvero-muistio");
        dialog().ctl(c.option).setValue(1);
        if (!c.program.empty()) dialog().ctl("txtMuistionSijaanOhjelma").setText(c.program);
        EXPECT_EQ(fe_MuistionNimi(), c.shown);
        dialog().unload();
    }
    EXPECT_TRUE(ui.shown.empty());
}

TEST_F(ServicesWindow, ShowsTheEditorThatOpensTextFilesByItsHostPath) {
    program(root / "app" / "kuvero-muistio");
    MainPalvelut({"QK", "", ""});
    EXPECT_EQ(frmKuveroPalvelut().ctl("lblMuistio").caption(),
              "Tekstitiedostot avataan: " + (root / "app" / "kuvero-muistio").string());
    ui.answerMsgBox(mb::OK);
    frmKuveroPalvelut().ctl("mnuMuistio").click();
    EXPECT_EQ(ui.shown.back().prompt, "Tekstitiedostot avataan: " + (root / "app" / "kuvero-muistio").string() +
                                          "\nKuvero Muistio: " + (root / "app" / "kuvero-muistio").string());
}

}  // namespace kr::test
