// The family's services without a display: form-defaults files, window placement, the
// settings window with the notepad choice and the hosted desktop, the shell, the environment
// report, the start-up checks, sent keys and the favourites menu.
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "editor/muistio_form.hpp"
#include "fixture.hpp"
#include "library/aids/favourites.hpp"
#include "platform/send_keys.hpp"
#include "platform/shell.hpp"
#include "services/errors.hpp"
#include "services/form_defaults.hpp"
#include "services/palvelut_form.hpp"
#include "services/placement.hpp"
#include "services/startup_checks.hpp"
#include "services/user_drive.hpp"
#include "services/web.hpp"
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
        // A lone CR ends a line; a lone LF is a character of the line.
        {"txtYksi = a\nb\rchkValinta = 1\r",
         [](Asetukset& f) {
             EXPECT_EQ(f.ctl("txtYksi").text(), "a\nb");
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

}  // namespace kr::test
