#include "services_window/palvelut_form.hpp"

#include "library/aids/favourites.hpp"
#include "library/aids/work_time.hpp"
#include "platform/files.hpp"
#include "services/debug_title.hpp"
#include "services/error_log_viewer.hpp"
#include "services/errors.hpp"
#include "services/file_dialogs.hpp"
#include "services/frm_pulma.hpp"
#include "services/globals.hpp"
#include "services/paths.hpp"
#include "services/placement.hpp"
#include "services/printer_choice.hpp"
#include "services/remote_support.hpp"
#include "services/startup_checks.hpp"
#include "services/time_stamp.hpp"
#include "services/user_drive.hpp"
#include "services/web.hpp"
#include "text/ansi.hpp"
#include "text/vb.hpp"

namespace kr {

using namespace text::literals;
namespace pf = platform;
using pf::ControlDesign;
using pf::Kind;

namespace {

constexpr const char* kModuuli = "frmKuveroPalvelut";
const std::string LF = "\n";

template <class F> void trap(std::int32_t site, const char* routine, F&& body) {
    trapped(site, kModuuli, routine, std::forward<F>(body));
}

}  // namespace

FrmKuveroPalvelut& frmKuveroPalvelut() { return pf::defaultForm<FrmKuveroPalvelut>(); }

std::string FrmKuveroPalvelut::paikkatiedosto() { return fe_apppath() + "\\palvikk.oma"; }

void FrmKuveroPalvelut::design() {
    auto menu = [&](const char* name, std::string caption, const char* parent, std::function<void()> click = {},
                    int index = -1) -> pf::Control& {
        ControlDesign d = ControlDesign::of(name, Kind::Menu, std::move(caption), 0, 0, 0, 0, index);
        d.container = parent;
        pf::Control& c = add(std::move(d));
        if (click) c.on().click = std::move(click);
        return c;
    };

    menu("mnuTiedosto", "&Tiedosto", "");
    menu("mnuAvaaMuistiossa", "&Avaa tiedosto muistiossa...", "mnuTiedosto", [this] { mnuAvaaMuistiossa_Click(); });
    menu("mnuTiedostoViiva", "-", "mnuTiedosto");
    menu("mnuLopeta", "&Lopeta", "mnuTiedosto", [this] { unload(); });

    menu("mnuAsetukset", "&Asetukset", "");
    menu("mnuLevyasema", "&Käyttäjäkohtainen levyasema ja muistio..."_a, "mnuAsetukset", [this] {
        trap(2026121301, "mnuLevyasema_Click", [&] {
            frmKayttajakohtainenLevyasema().show(true);
            naytaAsetukset();
        });
    });
    menu("mnuTulostimenKysyminen", "&Tulostimen kysyminen ja tulostinlista...", "mnuAsetukset", [] {
        trap(2026121314, "mnuTulostimenKysyminen_Click", [] { frmTulostimenKysyminen().show(true); });
    });
    menu("mnuMuokkaaSuosikkeja", "&Muokkaa suosikkeja...", "mnuAsetukset", [this] { se_suosikit(*this, -1); });
    menu("mnuLuoSuosikit", "&Luo suosikkitiedosto", "mnuAsetukset", [this] {
        trap(2026121302, "mnuLuoSuosikit_Click", [&] {
            se_suosikit(*this, -2);
            if (fe_OnkoTiedosto(fe_SuosikkiTiedosto()))
                pf::MsgBox("Suosikit ovat tiedostossa " + fe_NaytettavaPolku(fe_SuosikkiTiedosto()) + LF +
                               "Muutokset näkyvät valikossa, kun ohjelma käynnistetään seuraavan kerran."_a,
                           pf::mb::Information, "SUOSIKIT");
        });
    });

    menu("mnuIkkuna", "&Ikkuna", "");
    menu("mnuKeskita", "&Keskitä ikkuna"_a, "mnuIkkuna", [this] {
        trap(2026121303, "mnuKeskita_Click", [&] {
            if (fe_NaytotKpl() == 1) se_KeskitaIkkuna(*this);
            else pf::MsgBox("Ikkunaa ei keskitetä, kun näyttöjä on useampi kuin yksi."_a, pf::mb::Information);
        });
    });
    menu("mnuTallennaPaikka", "&Tallenna ikkunan paikka", "mnuIkkuna",
         [this] { se_TallennaIkkunanPaikka(*this, paikkatiedosto()); });
    menu("mnuLuePaikka", "&Palauta tallennettu paikka", "mnuIkkuna",
         [this] { se_LueIkkunanPaikka(*this, paikkatiedosto()); });
    menu("mnuIkkunaViiva", "-", "mnuIkkuna");
    menu("mnuTallennaPaikat", "Tallenna &yrityksen ikkunoiden paikat", "mnuIkkuna",
         [] { se_TallennaIkkunoidenPaikat("\\palvmdikk.oma"); });
    menu("mnuLuePaikat", "Palauta y&rityksen ikkunoiden paikat", "mnuIkkuna",
         [] { se_LueIkkunoidenPaikat("\\palvmdikk.oma"); });
    menu("mnuNaytot", "&Näyttöjen määrä"_a, "mnuIkkuna", [] {
        trap(2026121304, "mnuNaytot_Click",
             [] { pf::MsgBox("Näyttöjä: "_a + vb::CStr(std::int64_t{fe_NaytotKpl()}), pf::mb::Information); });
    });

    menu("mnuYmparisto", "&Ympäristö"_a, "");
    menu("mnuMaaAsetukset", "&Näytä maa -asetuksia ja ympäristötietoja"_a, "mnuYmparisto", [] { se_NaytaMaaAsetukset(); });
    menu("mnuLokaaliLevyasema", "&Käyttäjäkohtainen levyasema"_a, "mnuYmparisto", [] {
        trap(2026121305, "mnuLokaaliLevyasema_Click", [] {
            pf::MsgBox("Käyttäjäkohtainen levyasema on "_a + fe_LokaaliLevyasema(true), pf::mb::Information);
        });
    });
    menu("mnuMuistio", "&Muistio", "mnuYmparisto", [] {
        trap(2026121306, "mnuMuistio_Click", [] {
            const std::string muistio = fe_KuveroMuistio();
            // Paths shown for the user to act on are the host's.
            pf::MsgBox("Tekstitiedostot avataan: " + fe_MuistionNimi() + LF + "Kuvero Muistio: " +
                           (muistio.empty() ? "ei löytynyt"_a : fe_NaytettavaPolku(muistio)),
                       pf::mb::Information);
        });
    });
    menu("mnuYmparistoViiva", "-", "mnuYmparisto");
    menu("mnuTarkistaPolku", "Tarkista ohjelman &polku", "mnuYmparisto", [] {
        trap(2026121307, "mnuTarkistaPolku_Click", [] {
            if (!OnkoVirheitaKaynnistyksessa())
                pf::MsgBox("Ohjelman polku on kunnossa: " + fe_NaytettavaPolku(fe_apppath()), pf::mb::Information);
        });
    });
    menu("mnuOnkoPvmSuomalainen", "Onko päivämäärämuoto &suomalainen"_a, "mnuYmparisto", [] {
        trap(2026121308, "mnuOnkoPvmSuomalainen_Click", [] {
            if (fe_OnkoWindowsinPaivamaaramuotoSuomalainen())
                pf::MsgBox("Päivämäärämuoto on suomalainen: "_a + pf::ShortDateText(pf::Now().date), pf::mb::Information);
        });
    });
    menu("mnuTarkistaPvm", "&Tarkista päivämäärämuoto"_a, "mnuYmparisto", [] { se_TarkistaPaivamaaramuoto(); });
    menu("mnuWindowsVersio", "&Windows-versio", "mnuYmparisto", [] {
        trap(2026121309, "mnuWindowsVersio_Click", [] {
            const std::string numero = fe_WindowsVersionumero();
            pf::MsgBox(GetWindowsVersion() + LF + "Versionumero: " + (numero.empty() ? "-" : numero) + LF +
                           "Vanha Windows: " + (fe_OnkoVanhaWindows() ? "kyllä"_a : "ei"),
                       pf::mb::Information);
        });
    });

    menu("mnuAikaleimat", "Aika&leimat", "");
    menu("mnuTauko", "&Tauko...", "mnuAikaleimat", [] { se_AikaleimaTauko(); });
    menu("mnuTyontekijanNimi", "Työntekijän &nimi..."_a, "mnuAikaleimat",
         [] { frmTyontekijanNimi().show(true); });
    menu("mnuNimenKysyminen", "Työntekijän nimen &kysyminen käynnistettäessä..."_a, "mnuAikaleimat",
         [] { frmTyontekijanNimenKysyminen().show(true); });

    menu("mnuSuosikit", "&Suosikit", "").setVisible(false);
    menu("mnuSuosikki", "", "mnuSuosikit", {}, 0).setVisible(false);

    menu("mnuOhje", "&Ohje", "");
    menu("mnuOhjesivu", "Kuvero Muistion &ohjesivu netissä"_a, "mnuOhje",
         [] { se_AvaaNettisivu(webSite() + "/kuvero-muistio/"); });
    menu("mnuSuosikkiohje", "&Suosikit-valikon ohje netissä"_a, "mnuOhje",
         [] { se_AvaaNettisivu(webSite() + "/suosikit-valikko/"); });
    menu("mnuPaivitykset", "&Päivitykset netissä"_a, "mnuOhje",
         [] { se_AvaaNettisivu(webSite() + "/kayttajalle/paivitykset/"); });
    menu("mnuOhjekirja", "Ohje&kirja", "mnuOhje", [] { se_AvaaTukisivu(3); });
    menu("mnuPaivita", "Päivitä ohjelma &netistä..."_a, "mnuOhje", [] { se_AvaaTukisivu(1); });
    menu("mnuVirheloki", "&Virhelokin tarkastelu...", "mnuOhje", [] { frmVirheLokinTarkastelu().show(); });
    menu("mnuEtatuki", "&Etätuki"_a, "mnuOhje", [] { sremo_KaynnistaAsenna(); });
    menu("mnuOhjeViiva", "-", "mnuOhje");
    menu("mnuTietoja", "&Tietoja Kuvero palveluista...", "mnuOhje", [] {
        pf::MsgBox("Kuvero palvelut" + LF + "Versio: " + g().gVersio + LF + LF +
                       "Kuvero-ohjelmien yhteiset asetukset ja palvelut."_a,
                   pf::mb::Information, "Kuvero palvelut");
    });

    setDesign("Kuvero palvelut", 9000, 3600);

    auto label = [&](const char* name, std::string caption, int t, int h = 285) -> pf::Control& {
        return add(ControlDesign::of(name, Kind::Label, std::move(caption), 240, t, 8520, h));
    };
    {
        ControlDesign d = ControlDesign::of("lblOtsikko", Kind::Label, "Kuvero palvelut", 240, 180, 8520, 420);
        d.font = pf::Font{"MS Sans Serif", 12, true};
        add(std::move(d));
    }
    label("lblOhjelma", "", 720);
    label("lblYritys", "", 1020);
    label("lblYrityksenKansio", "", 1320);
    label("lblJuurenPolku", "", 1620);
    label("lblLevyasema", "", 1920);
    label("lblMuistio", "", 2220);
    label("lblOhje",
          "Palvelut löytyvät valikoista. Omat pikavalintasi saat Suosikit-valikkoon kohdasta Asetukset / Muokkaa suosikkeja."_a,
          2700, 600);
}

void FrmKuveroPalvelut::onLoad() {
    trap(2026121310, "Form_Load", [&] {
        setCaption(g().gYritys.empty() ? std::string("Kuvero palvelut") : "Kuvero palvelut - " + g().gYritys);
        se_DebugOtsikko(*this);
        ctl("lblOhjelma").setCaption("Ohjelma: " + g().gQWProjekti + "   Versio: " + g().gVersio);
        ctl("lblYritys").setCaption("Yritys: " + (g().gYritys.empty() ? std::string("-") : g().gYritys));
        ctl("lblYrityksenKansio")
            .setCaption("Yrityksen kansio: " +
                        (g().gYrityksenHakemisto.empty() ? std::string("-") : fe_NaytettavaPolku(g().gYrityksenHakemisto)));
        ctl("lblJuurenPolku").setCaption("Juuren polku: " + fe_NaytettavaPolku(g().gJuurenPolku));
        const bool yritys = !g().gYrityksenHakemisto.empty();
        ctl("mnuTallennaPaikat").setEnabled(yritys);
        ctl("mnuLuePaikat").setEnabled(yritys);
        naytaAsetukset();
        se_suosikit(*this, 0);
        // The favourites run through the array's one handler, by their index.
        for (auto& c : controls())
            if (c->name() == "mnuSuosikki" && c->index() > 0)
                c->on().click = [this, i = c->index()] { se_suosikit(*this, i); };
        se_LueIkkunanPaikka(*this, paikkatiedosto());
    });
}

void FrmKuveroPalvelut::naytaAsetukset() {
    trap(2026121311, "naytaAsetukset", [&] {
        const std::string levy = fe_LokaaliLevyasema();
        ctl("lblLevyasema").setCaption("Käyttäjäkohtainen levyasema: "_a + levy + " (" + fe_NaytettavaPolku(levy + "\\") + ")");
        ctl("lblMuistio").setCaption("Tekstitiedostot avataan: " + fe_MuistionNimi());
    });
}

void FrmKuveroPalvelut::onActivate() { naytaAsetukset(); }

void FrmKuveroPalvelut::onQueryUnload(bool& cancel) {
    trap(2026121312, "Form_QueryUnload", [&] {
        // The program ends with its main window: the other windows close first, newest first,
        // and an editor window that keeps its changes keeps the program running.
        auto& rt = pf::Runtime::get();
        for (std::size_t i = rt.count(); i-- > 0;) {
            if (i >= rt.count()) continue;
            auto f = rt.forms()[i];
            if (f.get() == this) continue;
            if (!f->unload()) {
                cancel = true;
                return;
            }
        }
        se_TallennaIkkunanPaikka(*this, paikkatiedosto());
        // The visit to the company ends with the program.
        if (!g().gYrityksenHakemisto.empty()) se_Aikaleima(g().gYritys, g().gYrityksenHakemisto, "päättyi"_a);
        rt.end();
    });
}

void FrmKuveroPalvelut::mnuAvaaMuistiossa_Click() {
    trap(2026121313, "mnuAvaaMuistiossa_Click", [&] {
        const std::string polku =
            fe_AvaaTiedosto(CommonDialog1, fe_JuurenPolku(), "Avaa tiedosto muistiossa", "",
                            "Asetustiedostot (*.oma)|*.oma|Tekstitiedostot (*.txt)|*.txt|Kaikki tiedostot (*.*)|*.*||");
        if (!polku.empty()) se_AvaaMuistiossa(polku);
    });
}

}  // namespace kr
