#include "editor/muistio_form.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <vector>

#include "editor/document.hpp"
#include "editor/save_form.hpp"
#include "editor/search.hpp"
#include "editor/utf8_repair.hpp"
#include "platform/files.hpp"
#include "platform/printer.hpp"
#include "platform/services.hpp"
#include "services/debug_title.hpp"
#include "services/errors.hpp"
#include "services/file_dialogs.hpp"
#include "services/globals.hpp"
#include "services/paths.hpp"
#include "services/placement.hpp"
#include "services/printer_choice.hpp"
#include "services/remote_support.hpp"
#include "services/text_helpers.hpp"
#include "services/web.hpp"
#include "text/ansi.hpp"
#include "text/vb.hpp"

namespace kr {

using namespace text::literals;
namespace pf = platform;
using pf::ControlDesign;
using pf::Kind;

namespace {
constexpr const char* kModuuli = "frmKuveroMuistio";

template <class F> void trap(std::int32_t site, const char* routine, F&& body) {
    trapped(site, kModuuli, routine, std::forward<F>(body));
}

// The whole text in the text box's font, as one print call; page breaks and long lines are
// the printer's.
void tulostaAsiakirja(pf::Control& teksti) {
    pf::Printer& p = pf::CurrentPrinter();
    const pf::Font& f = teksti.font();
    p.Font.name = f.name;
    p.Font.size = f.size;
    p.Font.bold = f.bold;
    p.Font.italic = f.italic;
    p.Font.underline = f.underline;
    p.Font.strikethrough = f.strikethrough;
    // A UTF-8 document prints as the characters it holds.
    p.Font.utf8 = teksti.store().encoding() == pf::TextEncoding::Utf8;
    struct Palauta {
        pf::Printer& p;
        ~Palauta() { p.Font.utf8 = false; }
    } palauta{p};
    teksti.withText([&](std::string_view t) { p.PrintWrapped(t); });
    p.EndDoc();
}
}  // namespace

FrmKuveroMuistio& frmKuveroMuistio() { return platform::defaultForm<FrmKuveroMuistio>(); }

std::shared_ptr<FrmKuveroMuistio> uusiMuistio() { return std::make_shared<FrmKuveroMuistio>(); }

void FrmKuveroMuistio::design() {
    auto c = [&](const char* name, Kind kind, std::string caption, int l, int t, int w, int h) -> pf::Control& {
        return add(ControlDesign::of(name, kind, std::move(caption), l, t, w, h));
    };
    auto menu = [&](const char* name, std::string caption, const char* parent = "") -> pf::Control& {
        ControlDesign d = ControlDesign::of(name, Kind::Menu, std::move(caption), 0, 0, 0, 0);
        d.container = parent;
        return add(std::move(d));
    };
    auto label = [&](const char* name, std::string caption, int l, int t, int w, int h) -> pf::Control& {
        ControlDesign d = ControlDesign::of(name, Kind::Label, std::move(caption), l, t, w, h);
        d.visible = false;  // message labels are never seen
        return add(std::move(d));
    };
    const pf::Font suuri{"MS Sans Serif", 12};

    menu("mnuTiedosto", "Tiedosto").on().click = [this] {
        trap(2024032027, "mnuTiedosto_Click", [&] {
            ctl("mnuTulostaOletustulostimelle").setCaption("Tulosta oletustulostimelle (" + pf::PrinterDeviceName() + ")");
        });
    };
    menu("mnuMonista", "Monista (uusi ikkuna samalla sisällöllä)"_a, "mnuTiedosto").on().click = [this] { mnuMonista_Click(); };
    menu("mnuUusiIkkuna", "Uusi ikkuna", "mnuTiedosto").on().click = [this] { mnuUusiIkkuna_Click(); };
    menu("mnuUusi", "Tyhjennä"_a, "mnuTiedosto").on().click = [this] { mnuUusi_Click(); };
    menu("mnuAvaa", "Avaa", "mnuTiedosto").on().click = [this] { mnuAvaa_Click(); };
    menu("mnuTallenna", "Tallenna", "mnuTiedosto").on().click = [this] { mnuTallenna_Click(); };
    menu("mnuTallennaNimella", "Tallenna nimellä .."_a, "mnuTiedosto").on().click = [this] { mnuTallennaNimella_Click(); };
    menu("mnuTulostaOletustulostimelle", "Tulosta oletustulostimelle", "mnuTiedosto").on().click = [this] {
        trap(2024032031, "mnuTulostaOletustulostimelle_Click", [&] { tulostaAsiakirja(teksti()); });
    };
    menu("mnuTulosta", "Tulosta", "mnuTiedosto").on().click = [this] {
        trap(2024032030, "mnuTulosta_Click", [&] {
            if (fe_AloitaTulostus()) tulostaAsiakirja(teksti());
        });
    };
    menu("mnuPoistu", "Sulje", "mnuTiedosto").on().click = [this] { unload(); };
    menu("mnuSuljeKaikki", "Sulje kaikki", "mnuTiedosto").on().click = [this] { mnuSuljeKaikki_Click(); };
    menu("mnuMuokkaa", "Muokkaa");
    menu("mnuUTF8toANSI", "Korvaa UTF-8 merkit ANSI merkeillä"_a, "mnuMuokkaa").on().click = [this] { mnuUTF8toANSI_Click(); };
    menu("mnuKopioi", "Kopioi leikepöydälle"_a, "mnuMuokkaa").on().click = [this] { mnuKopioi_Click(); };
    menu("mnuLiita", "Liitä leikepöydältä"_a, "mnuMuokkaa").on().click = [this] { mnuLiita_Click(); };
    menu("mnuOhje", "Ohje");
    menu("mnuKuveroMuistioEtatuki", "&Etätuki"_a, "mnuOhje").on().click = [] { sremo_KaynnistaAsenna(); };
    menu("mnuOhjeSivuNetissa", "Ohjesivu netissä"_a, "mnuOhje").on().click = [] {
        se_AvaaNettisivu(webSite() + "/kuvero-muistio/");
    };
    menu("mnuNaytaMaaAs", "Näytä maa -asetuksia ja ympäristötietoja"_a, "mnuOhje").on().click = [] {
        se_NaytaMaaAsetukset();
    };
    menu("mnuOhjeSeparator1", "-", "mnuOhje");
    menu("mnuTietojaKuveroMuistiosta", "&Tietoja Kuvero Muistiosta ...", "mnuOhje").on().click = [this] {
        mnuTietojaKuveroMuistiosta_Click();
    };

    setDesign("Kuvero Ruzarir", 19170, 10620);
    setKeyPreview(true);
    setCancelButton("cmdKeskitaIkkuna");
    setInitialFocus("txtKuveroMuistio");

    c("cmdTallenna", Kind::Button, "Tallenna", 45, 50, 1290, 315).on().click = [this] {
        trap(202403208, "cmdTallenna_Click", [&] { mnuTallenna_Click(); });
    };
    c("cmdTallennaNimella", Kind::Button, "Tallenna nimellä"_a, 1485, 50, 1380, 300).on().click = [this] {
        trap(202403209, "cmdTallennaNimella_Click", [&] { mnuTallennaNimella_Click(); });
    };
    {
        ControlDesign d = ControlDesign::of("cmdSuurennaFontti", Kind::Button, "+", 3270, 50, 250, 315);
        d.font = suuri;
        add(std::move(d)).on().click = [this] { cmdSuurennaFontti_Click(); };
        ControlDesign e = ControlDesign::of("cmdPienennaFontti", Kind::Button, "-", 3675, 50, 250, 315);
        e.font = suuri;
        add(std::move(e)).on().click = [this] { cmdPienennaFontti_Click(); };
    }
    {
        ControlDesign d = ControlDesign::of("cmdEtsi", Kind::Button, "<< Etsi edellinen", 4320, 50, 1560, 300, 1);
        add(std::move(d)).on().click = [this] { cmdEtsi_Click(1); };
    }
    {
        ControlDesign d = ControlDesign::of("txtEtsi", Kind::TextBox, "", 6030, 50, 1980, 285);
        d.accessibleName = "Etsi";
        d.unicode = true;  // any character a document may hold
        add(std::move(d));
    }
    {
        ControlDesign d = ControlDesign::of("cmdEtsi", Kind::Button, "Etsi Seuraava >>", 8100, 50, 1665, 300, 0);
        add(std::move(d)).on().click = [this] { cmdEtsi_Click(0); };
    }
    c("chkSamaKirjasinkoko", Kind::CheckBox, "sama kirjasinkoko", 9945, 50, 1575, 255);
    {
        ControlDesign d = ControlDesign::of("Label1", Kind::Label, "Korvaava:", 12495, 50, 825, 300);
        d.rightAlign = true;
        add(std::move(d));
    }
    {
        ControlDesign d = ControlDesign::of("txtKorvaa", Kind::TextBox, "", 13500, 50, 1725, 285);
        d.accessibleName = "Korvaava";
        d.unicode = true;
        add(std::move(d));
    }
    c("cmdKorvaa", Kind::Button, "Korvaa", 15420, 50, 1170, 300).on().click = [this] { cmdKorvaa_Click(); };
    c("cmdPoistu", Kind::Button, "Poistu", 17175, 50, 1170, 300).on().click = [this] { unload(); };
    {
        ControlDesign d = ControlDesign::of("cmdEnd", Kind::Button, "End", 18555, 50, 855, 315);
        d.visible = false;
        // Even the developer's way out asks about every window's unsaved text first.
        add(std::move(d)).on().click = [this] { mnuSuljeKaikki_Click(); };
    }
    c("cmdKeskitaIkkuna", Kind::Button, "Keskitä ikkuna"_a, 210, 555, 1530, 450).on().click = [this] {
        cmdKeskitaIkkuna_Click();
    };
    c("lblTiedot", Kind::Label, "", 105, 10335, 14700, 270);

    label("lblTd", "lblTd", 10335, 4590, 3075, 390);
    label("lblExecute", "lblExecute", 10335, 3225, 3000, 270).on().change = [this] {
        trap(2024032015, "lblExecute_Change", [&] {
            const std::string polku = ctl("lblTd").caption();
            // A path that names no readable file opens nothing, silently.
            if (!polku.empty() && fe_OnkoTiedosto(polku) && pf::files::IsReadable(polku)) levylta(polku);
        });
    };
    label("lblMonistettu", "lblMonistettu", 10320, 5265, 2925, 495).on().change = [this] {
        trap(2024032017, "lblMonistettu_Change", [&] {
            const std::string td = ctl("lblTd").caption();
            if (!td.empty() && td != "lblTd") mPolku = td;
            mTallennettu.asetaNykyinen(teksti().store());
            mTila = "Kopioitu toisen ikkunan sisältö tähän Kuvero Muistioon "_a + pf::NowText();
            alaohje();
        });
    };
    label("lblAsetaFocusTextBoxiin", "lblAsetaFocusTextBoxiin", 10410, 3825, 3405, 420).on().change = [this] {
        trap(2024032014, "lblAsetaFocusTextBoxiin_Change", [&] { teksti().setFocus(); });
    };
    label("lblExt", "*", 10365, 2745, 3000, 270).on().change = [this] {
        trap(2024032016, "lblExt_Change", [&] {
            ctl("lblSuodatin").setCaption(editor::suodatinNimi(ctl("lblExt").caption()));
        });
    };
    label("lblSuodatin", "Kaikki tiedostot", 10350, 2355, 3000, 270);
    label("lblOhjeteksti", "Avaa", 10380, 1965, 3000, 270);
    label("lblHakemisto", "", 10410, 1560, 3000, 270);

    // The document's box comes last, so that it lies above the controls it covers.
    ControlDesign d = ControlDesign::of("txtKuveroMuistio", Kind::TextBox, "", 0, 450, 9630, 8430);
    d.multiLine = true;
    d.scrollBars = true;
    d.font = pf::Font{"Lucida Console", 9.75};
    d.accessibleName = "Teksti";
    auto& box = add(std::move(d)).on();
    box.change = [this] { alaohje(); };
    box.keyDown = [this](int& keyCode, int shift) {
        if (keyCode == pf::key::A && shift == pf::shift::Ctrl) {
            teksti().setSelection(0, teksti().textLength());
        }
        alaohje();
    };
    box.keyPress = [this](int&) { alaohje(); };
    box.keyUp = [this](int&, int) { alaohje(); };
    box.mouseDown = [this](int, int) { alaohje(); };
}

void FrmKuveroMuistio::onLoad() {
    trap(2024032011, "Form_Load", [&] {
        if (g().gKehitystila) ctl("cmdEnd").setVisible(true);
        teksti().store().onForeignCharacters = [this](std::string_view utf8) { return vieraitaMerkkeja(utf8); };
        // Every edit goes to the recovery journal as it happens; a failure to keep the journal
        // is said in the status line and the error log, on the window's own thread.
        mJournaali = std::make_unique<editor::Palautusjournaali>();
        std::weak_ptr<pf::Form> ikkuna = weak_from_this();
        mJournaali->kunEpaonnistuu([ikkuna](const std::string& viesti) {
            pf::Runtime::get().backend().postToMain([ikkuna, viesti] {
                auto f = std::static_pointer_cast<FrmKuveroMuistio>(ikkuna.lock());
                if (!f || !f->loaded()) return;
                f->mTila = viesti;
                f->alaohje();
                se_KirjoitaVirhelokiin(fe_VirhelokinMerkinta(2026121335, kModuuli, "Palautusjournaali", viesti), 75,
                                       "Palautustiedostoa ei voitu kirjoittaa");
            });
        });
        teksti().store().setEditListener([this](std::int64_t at, std::int64_t poistettu, std::string_view lisatty) {
            if (mJournaloi && mJournaali) mJournaali->muutos(at, poistettu, lisatty);
        });
        if (g().gQWProjekti == "MU") mVersioteksti = "Versio: " + g().gVersio;
        otsikkorivi();
        se_DebugOtsikko(*this);
        alaohje();
        ctl("mnuSuljeKaikki").setVisible(g().gQWProjekti == "MU");
    });
}

void FrmKuveroMuistio::otsikkorivi() {
    trap(2024032037, "otsikkorivi", [&] {
        std::string otsikko = g().gQWProjekti == "MU" ? "Kuvero Ruzarir" : "Virevadiziz";
        if (!mPolku.empty()) otsikko = fe_PaljasTiedosto(mPolku) + " - " + otsikko;
        setCaption(otsikko);
    });
}

void FrmKuveroMuistio::onResize() {
    trap(2024032013, "Form_Resize", [&] {
        if (height() <= 2160 || width() <= 5760) return;
        const int leveys = width() - 80 - 200;
        const int rivit = asetteleTyokalurivi(leveys);
        const int alku = 450 + rivit * kTyokalurivinKorkeus;
        // The centring button lies under the text wherever the text starts.
        auto& keskita = ctl("cmdKeskitaIkkuna");
        if (const int yla = keskita.design().top + rivit * kTyokalurivinKorkeus; keskita.top() != yla)
            keskita.move(keskita.left(), yla, keskita.width(), keskita.height());
        teksti().move(0, alku, leveys, height() - 1065 - alku - 150);
        auto& tiedot = ctl("lblTiedot");
        tiedot.move(tiedot.left(), height() - 975 - 150, leveys, tiedot.height());
    });
}

// The toolbar keeps its designed places while they fit the width; a narrower window (a small
// screen, a large scale) takes its groups onto further rows, each group whole, so that every
// button stays in sight. Returns the number of rows added.
int FrmKuveroMuistio::asetteleTyokalurivi(int leveys) {
    struct Osa {
        const char* nimi;
        int indeksi;
    };
    static const std::vector<std::vector<Osa>> ryhmat = {
        {{"cmdTallenna", -1}, {"cmdTallennaNimella", -1}, {"cmdSuurennaFontti", -1}, {"cmdPienennaFontti", -1}},
        {{"cmdEtsi", 1}, {"txtEtsi", -1}, {"cmdEtsi", 0}, {"chkSamaKirjasinkoko", -1}},
        {{"Label1", -1}, {"txtKorvaa", -1}, {"cmdKorvaa", -1}},
        {{"cmdPoistu", -1}},
        {{"cmdEnd", -1}},
    };
    constexpr int vali = 195, alku = 45;  // between groups; a row's first place
    // A group wider than a whole row goes control by control.
    std::vector<std::vector<pf::Control*>> yksikot;
    for (const auto& ryhma : ryhmat) {
        std::vector<pf::Control*> osat;
        for (const Osa& o : ryhma)
            if (pf::Control* c = find(o.nimi, o.indeksi); c && c->visible()) osat.push_back(c);
        if (osat.empty()) continue;
        const int ala = osat.back()->design().left + osat.back()->design().width - osat.front()->design().left;
        if (ala <= leveys - alku) yksikot.push_back(std::move(osat));
        else
            for (pf::Control* c : osat) yksikot.push_back({c});
    }
    int rivi = 0, kohta = 0;
    for (const auto& osat : yksikot) {
        const int vasen = osat.front()->design().left;
        const int oikea = osat.back()->design().left + osat.back()->design().width;
        int x = vasen;
        if (rivi > 0 || vasen < kohta || oikea > leveys) {
            if (kohta > alku && kohta + (oikea - vasen) > leveys) {
                ++rivi;
                kohta = alku;
            }
            x = std::max(kohta, alku);
        }
        for (pf::Control* c : osat) {
            const auto& d = c->design();
            const int uusiVasen = x + d.left - vasen, uusiYla = d.top + rivi * kTyokalurivinKorkeus;
            if (c->left() != uusiVasen || c->top() != uusiYla) c->move(uusiVasen, uusiYla, c->width(), c->height());
        }
        kohta = x + (oikea - vasen) + vali;
    }
    return rivi;
}

bool FrmKuveroMuistio::jatketaanko() {
    return trapped(2024032035, kModuuli, "jatketaanko", false, [&] {
        // Only spaces: nothing to lose. Looked at in place, a large text is not copied.
        bool tyhja = false;
        teksti().withText([&](std::string_view t) { tyhja = t.find_first_not_of(' ') == std::string_view::npos; });
        if (tyhja) return true;
        if (mTallennettu.vastaa(teksti().store())) return true;
        // The question may wait long, and the session may end meanwhile: the edits are on disk
        // before it is asked.
        if (mJournaali) mJournaali->tahdista();
        int vastaus = pf::MsgBox("Tekstiä on muutettu. Tallennetaanko?"_a, pf::mb::YesNoCancel, "TALLENNETAANKO?");
        if (vastaus == pf::mb::Cancel) return false;
        if (vastaus == pf::mb::Yes) {
            mnuTallenna_Click();
            return mTallennettu.vastaa(teksti().store());
        }
        return true;
    });
}

void FrmKuveroMuistio::mnuUusi_Click() {
    trap(2024032033, "mnuUusi_Click", [&] {
        if (!jatketaanko()) return;
        mPolku.clear();
        mTila = "Tyhjennetty";
        mTallennettu = std::string_view();
        {
            EiJournaloida hiljaa(*this);
            teksti().setText("");
        }
        asetaMuoto({});
        aloitaJournaali();
        alaohje();
        otsikkorivi();
    });
}

void FrmKuveroMuistio::mnuUusiIkkuna_Click() {
    trap(2024032034, "mnuUusiIkkuna_Click", [&] { uusiMuistio()->show(); });
}

void FrmKuveroMuistio::mnuMonista_Click() {
    trap(2024032022, "mnuMonista_Click", [&] {
        auto uusi = uusiMuistio();
        // The new box takes the whole text as its own starting text (nothing to undo there),
        // with the caret after it.
        uusi->asetaMuoto(mMuoto);
        auto& box = uusi->teksti();
        box.setText(teksti().text());
        box.setSelStart(box.textLength());
        if (!mPolku.empty()) {
            uusi->ctl("lblHakemisto").setCaption(fe_PaljasHakemisto(mPolku));
            if (std::int64_t piste = fe_cposr(mPolku, "."); piste > 0)
                uusi->ctl("lblExt").setCaption(vb::Mid(mPolku, piste + 1));
        }
        uusi->ctl("lblMonistettu").setCaption(pf::NowText());
        uusi->show();
    });
}

void FrmKuveroMuistio::onQueryUnload(bool& cancel) {
    trap(2024032012, "Form_QueryUnload", [&] {
        if (!jatketaanko()) {
            g().gSuljeKaikkiPeruttu = true;
            cancel = true;
            return;
        }
        if (g().gQWProjekti != "MU") {
            tallennaPaikka();
            return;
        }
        auto& rt = pf::Runtime::get();
        if (rt.count() > 1) {
            // The hidden helper windows (the settings store that start-up loaded, a problem
            // dialog waiting for the next report) do not keep the program running.
            for (std::size_t i = rt.count(); i-- > 0;) {
                if (i >= rt.count()) continue;
                auto f = rt.forms()[i];
                if (f->name() == "frmKayttajakohtainenLevyasema" || (f->name() == "frmPulma" && !f->isVisible()))
                    f->unload();
            }
        }
        if (rt.count() > 1) return;
        tallennaPaikka();
        rt.end();
    });
}

void FrmKuveroMuistio::tallennaPaikka() { se_TallennaIkkunanPaikka(*this, fe_apppath() + "\\muisikk.oma"); }

void FrmKuveroMuistio::mnuSuljeKaikki_Click() {
    trap(2024032024, "mnuSuljeKaikki_Click", [&] {
        auto& rt = pf::Runtime::get();
        g().gSuljeKaikkiPeruttu = false;
        // Newest first. A close may unload other windows too and shorten the list; the walk
        // then goes on from the newest window still open.
        for (auto i = static_cast<std::int64_t>(rt.count()) - 1; i >= 0 && !rt.ended(); --i) {
            i = std::min<std::int64_t>(i, static_cast<std::int64_t>(rt.count()) - 1);
            if (i < 0) break;
            auto f = rt.forms()[static_cast<std::size_t>(i)];
            f->unload();
            if (g().gSuljeKaikkiPeruttu) return;
        }
        if (rt.count() == 0 && !rt.ended()) rt.end();
    });
}

void FrmKuveroMuistio::mnuTietojaKuveroMuistiosta_Click() {
    trap(2024032028, "mnuTietojaKuveroMuistiosta_Click",
         [&] { pf::MsgBox("Kuvero Ruzarir\n" + mVersioteksti + "\n", pf::mb::OKOnly, "Kuvero Ruzarir"); });
}

void FrmKuveroMuistio::cmdKeskitaIkkuna_Click() {
    trap(202403204, "cmdKeskitaIkkuna_Click", [&] {
        setWindowState(pf::WindowState::Normal);
        move(10, 10, width(), height());
        if (mKeskitysVuoro == 1) tallennaPaikka();
        mKeskitysVuoro = static_cast<std::int16_t>(1 - mKeskitysVuoro);
    });
}

// ---- Document files ----

void FrmKuveroMuistio::levylta(const std::string& path) {
    trap(2024032036, "levylta", [&] {
        // The document replaces the box's text whole (the history of the previous one goes with
        // it), read straight into the box, and the caret ends after the last character.
        auto& box = teksti();
        {
            EiJournaloida hiljaa(*this);
            mMuoto = editor::lueTekstiLaatikkoon(path, box.store());
        }
        mUtf8Kysytty = false;
        box.setSelStart(box.textLength());
        mPolku = path;
        mTila = "Luettu tiedosto " + path;
        // The box holds every byte read.
        mTallennettu.asetaNykyinen(box.store());
        aloitaJournaali();
        alaohje();
        otsikkorivi();
    });
}

void FrmKuveroMuistio::komentorivinTiedosto(const std::string& path) {
    trap(2026121330, "komentorivinTiedosto", [&] {
        namespace fs = std::filesystem;
        const fs::path host = pf::files::HostPath(path);
        std::error_code ec;
        const fs::file_status tila = fs::status(host, ec);
        std::string syy;
        if (tila.type() == fs::file_type::not_found) {
            if (fs::is_directory(host.parent_path(), ec)) {
                mPolku = path;
                mTila = "Uusi tiedosto";
                aloitaJournaali();  // what is typed belongs to that name, also after a kill
                alaohje();
                otsikkorivi();
                return;
            }
            syy = "sen kansiota ei ole";
        } else if (tila.type() == fs::file_type::directory) {
            syy = "se on kansio";
        } else if (tila.type() != fs::file_type::regular) {
            syy = "se ei ole tavallinen tiedosto (se on laite, putki tai muu erikoistiedosto)";
        } else if (!pf::files::IsReadable(path)) {
            syy = "sinulla ei ole oikeutta lukea sitä";
        } else {
            syy = ec ? ec.message() : "se ei avautunut";
        }
        pf::MsgBox("Tiedostoa ei voi avata:\n" + path + "\n\nSyy: "_a + syy + ".", pf::mb::OKOnly | pf::mb::Exclamation,
                   "Kuvero Ruzarir");
    });
}

void FrmKuveroMuistio::mnuAvaa_Click() {
    trap(2024032018, "mnuAvaa_Click", [&] {
        // Another document would replace this one: unsaved changes are asked about first.
        if (!jatketaanko()) return;
        std::string polku = fe_AvaaTiedosto(CommonDialog1, ctl("lblHakemisto").caption(), ctl("lblOhjeteksti").caption(),
                                            ctl("lblSuodatin").caption(), ctl("lblExt").caption());
        if (!polku.empty()) levylta(polku);
    });
}

void FrmKuveroMuistio::mnuTallenna_Click() {
    trap(2024032025, "mnuTallenna_Click", [&] {
        if (mPolku.empty()) {
            mnuTallennaNimella_Click();
            return;
        }
        kirjoita(mPolku);
        merkitseTallennetuksi();
        mTila = "Tallennettu tiedoston " + mPolku;
        alaohje();
    });
}

void FrmKuveroMuistio::mnuTallennaNimella_Click() {
    trap(2024032026, "mnuTallennaNimella_Click", [&] {
        std::string polku = fe_TallennaTiedosto(CommonDialog1, mPolku, "", "Tallenna", ctl("lblSuodatin").caption(),
                                                ctl("lblExt").caption());
        if (polku.empty()) return;
        // The form to save in: the document's own offered, another one the user's choice.
        const auto muoto = kysyTallennusmuoto(mMuoto);
        if (!muoto) return;
        if (!(*muoto == mMuoto) && !vaihdaMuoto(*muoto)) return;
        kirjoita(polku);
        mPolku = polku;
        mTila = "Tallennettu nimelle " + polku;
        merkitseTallennetuksi();
        alaohje();
        otsikkorivi();
    });
}

// The text and the final line break go to the file as they lie in the box, in the document's
// own encoding: a large ANSI or UTF-8 document is not copied for saving (a byte-order mark or
// UTF-16 takes one copy). Looking at the end first costs no copy either.
void FrmKuveroMuistio::kirjoita(const std::string& polku) {
    // What the new file could not keep of the old one (its owner, its access lists) is told to
    // the user once the text is safely saved, and logged as before.
    std::vector<std::string> huomiot;
    struct Kuuntelija {
        pf::files::ReplaceReporter aiempi;
        ~Kuuntelija() { pf::files::SetReplaceReporter(std::move(aiempi)); }
    } kuuntelija{pf::files::SetReplaceReporter(nullptr)};
    pf::files::SetReplaceReporter([&huomiot, aiempi = kuuntelija.aiempi](std::string_view p, const std::string& mita) {
        huomiot.push_back(mita);
        if (aiempi) aiempi(p, mita);
    });
    kirjoitaTiedostoon(polku);
    if (!huomiot.empty()) {
        std::string viesti = "Teksti on tallennettu tiedostoon\n" + polku + "\nmutta:"_a;
        for (const std::string& h : huomiot) viesti += "\n- " + h;
        pf::MsgBox(viesti, pf::mb::OKOnly | pf::mb::Exclamation, "Kuvero Ruzarir");
    }
}

void FrmKuveroMuistio::kirjoitaTiedostoon(const std::string& polku) {
    std::string_view loppu;
    teksti().withText([&](std::string_view t) { loppu = editor::tallennuksenLoppu(t, mMuoto); });
    const editor::Merkisto m = mMuoto.merkisto;
    teksti().withText(loppu, [&](std::string_view tiedosto) {
        if (m == editor::Merkisto::Utf16Le || m == editor::Merkisto::Utf16Be) {
            std::string tavut(editor::merkinTavut(m));
            tavut += editor::utf8ToUtf16(tiedosto, m == editor::Merkisto::Utf16Be);
            pf::files::WriteAll(polku, tavut);
        } else if (m == editor::Merkisto::Utf8Bom) {
            std::string tavut(editor::merkinTavut(m));
            tavut += tiedosto;
            pf::files::WriteAll(polku, tavut);
        } else {
            pf::files::WriteAll(polku, tiedosto);
        }
    });
}

void FrmKuveroMuistio::asetaMuoto(const editor::Tiedostomuoto& muoto) {
    mMuoto = muoto;
    auto& store = teksti().store();
    store.setEncoding(editor::onUtf8(muoto.merkisto) ? pf::TextEncoding::Utf8 : pf::TextEncoding::Ansi);
    store.setLineBreak(muoto.rivinvaihto);
}

bool FrmKuveroMuistio::vaihdaMuoto(const editor::Tiedostomuoto& uusi) {
    auto& box = teksti();
    const bool utf8Nyt = editor::onUtf8(mMuoto.merkisto), utf8Sitten = editor::onUtf8(uusi.merkisto);
    // Mixed breaks stay as they are unless the new form names one break for every line.
    const bool rivit = !uusi.sekalaiset && (uusi.rivinvaihto != mMuoto.rivinvaihto || mMuoto.sekalaiset);
    if (utf8Nyt == utf8Sitten && !rivit) {
        asetaMuoto(uusi);
        return true;
    }
    std::string t = box.text();
    const std::int64_t alku = box.selStart(), loppu = alku + box.selLength();
    std::string ennen = t.substr(0, static_cast<std::size_t>(alku)), valinta = t.substr(static_cast<std::size_t>(alku), static_cast<std::size_t>(loppu - alku));
    auto muunna = [&](std::string s) -> std::optional<std::string> {
        if (utf8Nyt && !utf8Sitten) {
            if (!editor::ensimmainenVieras(s).empty()) return std::nullopt;
            s = text::utf8ToAnsi(s);
        } else if (!utf8Nyt && utf8Sitten) {
            s = text::ansiToUtf8(s);
        }
        if (rivit) s = editor::vaihdaRivinvaihdot(s, uusi.rivinvaihto);
        return s;
    };
    auto kaikki = muunna(t);
    if (!kaikki) {
        const std::string merkki = editor::ensimmainenVieras(t);
        pf::MsgBox("Tekstiä ei voi tallentaa ANSI-muodossa: siinä on merkkejä, joita ANSI-merkistössä (Windows-1252) ei ole, "
                   "ensimmäisenä "_a + editor::koodipiste(merkki) + ".\n\nTallenna se UTF-8- tai UTF-16-muodossa."_a,
                   pf::mb::OKOnly | pf::mb::Exclamation, "Kuvero Ruzarir");
        return false;
    }
    const std::int64_t uusiAlku = static_cast<std::int64_t>(muunna(ennen)->size());
    const std::int64_t uusiPituus = static_cast<std::int64_t>(muunna(valinta)->size());
    t.clear();
    t.shrink_to_fit();
    // The text is set whole in its new form; the caret and the selection keep to their text.
    asetaMuoto(uusi);
    box.setText(*kaikki);
    box.setSelection(uusiAlku, uusiPituus);
    return true;
}

bool FrmKuveroMuistio::vieraitaMerkkeja(std::string_view utf8) {
    return trapped(2026121331, kModuuli, "vieraitaMerkkeja", false, [&] {
        const std::string merkki = editor::koodipiste(editor::ensimmainenVieras(utf8));
        if (editor::onUtf8(mMuoto.merkisto)) return true;
        if (!mUtf8Kysytty) {
            mUtf8Kysytty = true;
            const int vastaus = pf::MsgBox(
                "Merkkiä "_a + merkki + " ei ole ANSI-merkistössä (Windows-1252), jossa tämä teksti on.\n\n"
                "Muutetaanko teksti UTF-8-muotoon? Silloin merkki säilyy, ja tiedosto tallennetaan UTF-8-muodossa."_a,
                pf::mb::YesNo | pf::mb::Question, "Kuvero Ruzarir");
            if (vastaus == pf::mb::Yes) {
                // Only the encoding changes: the breaks stay as they are, mixed ones too.
                editor::Tiedostomuoto uusi = mMuoto;
                uusi.merkisto = editor::Merkisto::Utf8;
                if (!vaihdaMuoto(uusi)) return false;
                mTila = "Teksti on nyt UTF-8-muodossa"_a;
                alaohje();
                return true;
            }
        }
        pf::Beep();
        mTila = "Merkkiä "_a + merkki + " ei voi kirjoittaa ANSI-tekstiin: tallenna teksti UTF-8-muodossa (Tallenna nimellä)"_a;
        alaohje();
        return false;
    });
}

// Called once the text is safely on disk.
void FrmKuveroMuistio::merkitseTallennetuksi() {
    mTallennettu.asetaNykyinen(teksti().store());
    aloitaJournaali();
}

namespace {
// A moment as the status line gives times: d.m.yyyy hh:mm, in the host's time zone.
std::string aikaTekstina(std::int64_t ns) {
    const std::time_t s = static_cast<std::time_t>(ns / 1000000000);
    std::tm t{};
    if (::localtime_r(&s, &t) == nullptr) return "?";
    char out[32];
    std::snprintf(out, sizeof out, "%d.%d.%d %02d:%02d", t.tm_mday, t.tm_mon + 1, t.tm_year + 1900, t.tm_hour, t.tm_min);
    return out;
}

std::string muotoMerkintana(const editor::Tiedostomuoto& m) {
    return editor::merkistonNimi(m.merkisto) + "|" + m.rivinvaihto + "|" + (m.sekalaiset ? "1" : "0");
}
}  // namespace

void FrmKuveroMuistio::aloitaJournaali() {
    if (!mJournaali) return;
    editor::JournaalinPohja pohja;
    pohja.polku = mPolku;
    pohja.pituus = teksti().textLength();
    pohja.muoto = muotoMerkintana(mMuoto);
    const auto h = editor::tekstinTiiviste(teksti().store());
    pohja.tiivisteAla = h.first;
    pohja.tiivisteYla = h.second;
    if (!mPolku.empty()) {
        struct stat st {};
        if (::stat(pf::files::HostPath(mPolku).c_str(), &st) == 0) {
            pohja.koko = st.st_size;
            pohja.muutettuNs = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
        }
    }
    mJournaali->aloita(pohja);
}

void FrmKuveroMuistio::onUnload() {
    // Closed on purpose (saved, unchanged, or its changes let go): nothing to recover.
    if (mJournaali) mJournaali->poista();
    mJournaali.reset();
}

bool FrmKuveroMuistio::palauta(const editor::LoydettyJournaali& j) {
    std::string teksti_;
    if (!j.pohja.polku.empty()) {
        if (j.pohja.koko < 0) {
            // A new file that was never saved: its text starts empty.
            mPolku = j.pohja.polku;
        } else {
            levylta(j.pohja.polku);
            const auto h = editor::tekstinTiiviste(teksti().store());
            if (mPolku != j.pohja.polku || teksti().textLength() != j.pohja.pituus || h.first != j.pohja.tiivisteAla ||
                h.second != j.pohja.tiivisteYla || muotoMerkintana(mMuoto) != j.pohja.muoto) {
                pf::MsgBox("Tiedoston\n" + j.pohja.polku +
                               "\ntallentamattomia muutoksia ei voi palauttaa, koska tiedosto on muuttunut tai kadonnut sen "
                               "jälkeen. Muutokset ovat tallessa tiedostossa\n"_a +
                               j.tiedosto.string(),
                           pf::mb::OKOnly | pf::mb::Exclamation, "Kuvero Ruzarir");
                return false;
            }
            teksti_ = teksti().text();
        }
    }
    std::string syy;
    if (!editor::toista(j.tiedosto, teksti_, &syy)) {
        pf::MsgBox("Tallentamattomia muutoksia ei voi palauttaa tiedostosta\n" + j.tiedosto.string() + "\n\nSyy: "_a + syy,
                   pf::mb::OKOnly | pf::mb::Exclamation, "Kuvero Ruzarir");
        return false;
    }
    // The recovered text is an unsaved change of the file as it was: the journal of this
    // window keeps it from now on, and the old journal goes once that is on disk.
    auto& box = teksti();
    box.setText(teksti_);
    box.setSelStart(box.textLength());
    if (mJournaali) mJournaali->tahdista();
    std::error_code ec;
    std::filesystem::remove(j.tiedosto, ec);
    mTila = "Palautettu tallentamattomat muutokset"_a;
    alaohje();
    otsikkorivi();
    return true;
}

void FrmKuveroMuistio::palautaKeskeneraiset() {
    trap(2026121336, "palautaKeskeneraiset", [&] {
        std::vector<editor::LoydettyJournaali> loydetyt;
        try {
            loydetyt = editor::orvotJournaalit();
        } catch (const VbError& e) {
            // Said where the user looks and logged; the start goes on.
            mTila = "Palautustiedostojen kansiota ei voi lukea: "_a + e.description();
            se_KirjoitaVirhelokiin(fe_VirhelokinMerkinta(2026121336, kModuuli, "palautaKeskeneraiset"), e.number(),
                                   e.description());
            alaohje();
            return;
        }
        bool tamaKaytetty = false;
        for (const auto& j : loydetyt) {
            if (!j.vika.empty() || j.muutoksia == 0) continue;
            const std::string aika = aikaTekstina(j.aikaNs);
            const std::string kysymys =
                j.pohja.polku.empty()
                    ? "Nimetön teksti jäi tallentamatta, kun Kuvero Ruzarir sulkeutui odottamatta ("_a + aika + ").\n\nPalautetaanko se?"
                    : "Tiedoston\n" + j.pohja.polku + "\nmuutokset jäivät tallentamatta, kun Kuvero Ruzarir sulkeutui odottamatta ("_a +
                          aika + ").\n\nPalautetaanko ne?";
            if (pf::MsgBox(kysymys, pf::mb::YesNo | pf::mb::Question, "Palautetaanko tallentamattomat muutokset?"_a) != pf::mb::Yes) {
                std::error_code ec;
                std::filesystem::remove(j.tiedosto, ec);
                continue;
            }
            // The first recovered text goes into this window when it holds nothing of its own.
            std::shared_ptr<FrmKuveroMuistio> uusi;
            FrmKuveroMuistio* kohde = this;
            if (tamaKaytetty || !mPolku.empty() || teksti().textLength() > 0) {
                uusi = uusiMuistio();
                kohde = uusi.get();
            }
            tamaKaytetty = true;
            if (kohde->palauta(j) && uusi) uusi->show();
        }
    });
}

// ---- Find, replace, status line, keys and font ----

void FrmKuveroMuistio::etsi(int suunta) {
    auto& box = teksti();
    const bool utf8 = editor::onUtf8(mMuoto.merkisto);
    // The search bar holds UTF-8, any character; an ANSI document is searched for the same
    // characters as its bytes, and holds none that ANSI lacks.
    const std::string haettavaUtf8 = ctl("txtEtsi").text();
    if (!utf8 && !editor::ensimmainenVieras(haettavaUtf8).empty()) {
        alaohje();
        return;
    }
    const std::string haettava = utf8 ? haettavaUtf8 : text::utf8ToAnsi(haettavaUtf8);
    const bool tarkka = ctl("chkSamaKirjasinkoko").value() == 1;
    const std::int64_t alku = box.selStart(), pituus = box.selLength();
    std::int64_t pos = 0;
    if (utf8 && !tarkka && !haettava.empty()) {
        // Letters of every alphabet compare by their lower-case forms, character by character.
        box.withText([&](std::string_view t) {
            std::int64_t i = suunta == 0 ? editor::etsiUtf8(t, haettava, alku + pituus) : editor::etsiUtf8Taakse(t, haettava, alku);
            if (i < 0) i = suunta == 0 ? editor::etsiUtf8(t, haettava, 0) : editor::etsiUtf8Taakse(t, haettava, static_cast<std::int64_t>(t.size()));
            pos = i + 1;
        });
    } else {
        // Searched where it lies, in the pieces that hold it: a large document is neither
        // copied nor moved, and a search costs the way to the next occurrence.
        box.store().withPieces([&](std::string_view a, std::string_view b) {
            const editor::Palat t{a, b};
            pos = suunta == 0 ? editor::etsiSeuraava(t, haettava, alku, pituus, tarkka)
                              : editor::etsiEdellinen(t, haettava, alku, tarkka);
        });
    }
    if (pos > 0) {
        // The occurrence's own length: case-insensitive letters may differ in bytes.
        std::int64_t pituusLoydetty = static_cast<std::int64_t>(haettava.size());
        if (utf8 && !tarkka) {
            box.withText([&](std::string_view t) { pituusLoydetty = editor::osumanPituus(t, pos - 1, haettava); });
        }
        box.setSelection(pos - 1, pituusLoydetty);
        box.setFocus();
    }
    // The status line follows the selection a search makes.
    alaohje();
}

void FrmKuveroMuistio::cmdEtsi_Click(int index) {
    trap(202403203, "cmdEtsi_Click", [&] {
        etsi(index);
        mEtsintaSuunta = static_cast<std::int16_t>(index);
    });
}

void FrmKuveroMuistio::cmdKorvaa_Click() {
    trap(202403205, "cmdKorvaa_Click", [&] {
        auto& box = teksti();
        if (box.selLength() == 0) {
            pf::MsgBox("Valitse teksti, joka korvataan", pf::mb::OKOnly, "Kuvero Ruzarir");
            return;
        }
        // The replacement bar holds UTF-8: a character an ANSI text lacks is asked about as a
        // typed one is.
        const std::string korvaava = ctl("txtKorvaa").text();
        if (!editor::onUtf8(mMuoto.merkisto) && !editor::ensimmainenVieras(korvaava).empty() && !vieraitaMerkkeja(korvaava))
            return;
        box.setSelText(editor::onUtf8(mMuoto.merkisto) ? korvaava : text::utf8ToAnsi(korvaava));
        etsi(mEtsintaSuunta);
    });
}

void FrmKuveroMuistio::onKeyDown(int& keyCode, int shift) {
    trap(2024032010, "Form_KeyDown", [&] {
        namespace key = pf::key;
        namespace sh = pf::shift;
        const int k = keyCode;
        const bool ctrl = shift == sh::Ctrl, ctrlShift = shift == (sh::Ctrl | sh::Shift);
        // Shift+F3 looks backwards once; the direction the buttons chose stays.
        if ((k == key::F && ctrl) || k == key::F3) {
            keyCode = 0;
            if (!ctl("txtEtsi").text().empty()) etsi(k == key::F3 && shift == sh::Shift ? 1 : mEtsintaSuunta);
            else ctl("txtEtsi").setFocus();
            return;
        }
        // The keys every editor of the desktop answers to; each runs what its menu item or
        // button runs, questions and all.
        const char* komento = nullptr;
        if (ctrl && k == key::S) komento = "mnuTallenna";
        else if (ctrlShift && k == key::S) komento = "mnuTallennaNimella";
        else if (ctrl && k == key::O) komento = "mnuAvaa";
        else if (ctrl && k == key::N) komento = "mnuUusiIkkuna";
        else if (ctrl && k == key::P) komento = "mnuTulosta";
        if (komento) {
            keyCode = 0;
            ctl(komento).click();
            return;
        }
        // Between the text and the search bar: F6 and Ctrl+Tab move, Ctrl+H goes to the
        // replacement, Escape comes back to the text (in the text it stays the cancel button's).
        pf::Control* fokus = pf::Runtime::get().backend().focusedControl(*this);
        const bool tekstissa = fokus == nullptr || fokus == &teksti();
        if (ctrl && k == key::H) {
            keyCode = 0;
            ctl("txtKorvaa").setFocus();
        } else if ((k == key::F6 && (shift & ~sh::Shift) == 0) || (k == key::Tab && (ctrl || ctrlShift))) {
            keyCode = 0;
            if (tekstissa) ctl("txtEtsi").setFocus();
            else teksti().setFocus();
        } else if (k == key::Escape && shift == 0 && !tekstissa) {
            keyCode = 0;
            teksti().setFocus();
        }
    });
}

void FrmKuveroMuistio::alaohje() {
    trap(2024032029, "alaohje", [&] {
        auto& box = teksti();
        const std::int64_t pituus = box.textLength();
        const std::string muoto = editor::muodonNimi(mMuoto);
        if (pituus >= editor::kSuuriTeksti) {
            ctl("lblTiedot").setCaption(editor::tilariviSuuri(box.selStart(), muoto, mPolku, mTila));
            return;
        }
        const std::string teksti_ = box.text();
        const editor::Sijainti paikka = editor::sijainti(teksti_, box.selStart(), editor::onUtf8(mMuoto.merkisto));
        ctl("lblTiedot").setCaption(editor::tilarivi(paikka, muoto, mPolku, !mTallennettu.vastaa(box.store()), mTila));
    });
}

void FrmKuveroMuistio::cmdSuurennaFontti_Click() {
    trap(202403207, "cmdSuurennaFontti_Click", [&] { teksti().setFontSize(teksti().font().size + 1); });
}

void FrmKuveroMuistio::cmdPienennaFontti_Click() {
    trap(202403206, "cmdPienennaFontti_Click", [&] {
        if (teksti().font().size > 4) teksti().setFontSize(teksti().font().size - 1);
    });
}

void FrmKuveroMuistio::mnuKopioi_Click() {
    trap(2024032019, "mnuKopioi_Click", [&] {
        pf::ClipboardClear();
        if (editor::onUtf8(mMuoto.merkisto)) pf::ClipboardSetUtf8(teksti().text());
        else pf::ClipboardSetText(teksti().text());
    });
}

void FrmKuveroMuistio::mnuLiita_Click() {
    trap(2024032023, "mnuLiita_Click", [&] {
        // The clipboard's line breaks become the document's own.
        std::string leike = editor::vaihdaRivinvaihdot(pf::ClipboardGetUtf8(), mMuoto.rivinvaihto);
        if (leike.empty()) return;
        if (!editor::onUtf8(mMuoto.merkisto) && !editor::ensimmainenVieras(leike).empty() && !vieraitaMerkkeja(leike))
            return;
        teksti().setSelText(editor::onUtf8(mMuoto.merkisto) ? leike : text::utf8ToAnsi(leike));
    });
}

void FrmKuveroMuistio::mnuUTF8toANSI_Click() {
    trap(2024032032, "mnuUTF8toANSI_Click", [&] {
        if (editor::onUtf8(mMuoto.merkisto)) {
            // The repair reads Windows-1252 text that holds UTF-8 bytes; a UTF-8 document shows
            // its characters already.
            pf::MsgBox("Teksti on jo UTF-8-muodossa: sen merkit näkyvät sellaisinaan, eikä korjattavaa ole."_a,
                       pf::mb::OKOnly | pf::mb::Information, "Kuvero Ruzarir");
            return;
        }
        pf::SetPointer(pf::Pointer::Hourglass);
        auto& box = teksti();
        std::string tulos;
        box.withText([&](std::string_view t) { tulos = editor::fe_KorvaaUtf8Merkit(t); });
        // The result replaces the whole text in one edit, which one undo takes back; the caret
        // ends after it.
        box.setSelection(0, box.textLength());
        box.setSelText(tulos);
        pf::SetPointer(pf::Pointer::Normal);
    });
}

}  // namespace kr
