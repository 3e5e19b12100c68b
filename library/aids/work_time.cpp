/*
 * Keeps the employee name that time stamps carry, asks about it at start-up, and runs the break
 * between two stamps. The name is the first line of a one-line file.
 * se_AikaleimaKysyTyontekijamaaritys writes "xx" there on a new machine; otherwise it asks for a
 * new name only when the question form's check box is set. The three forms build their controls in
 * design() and refresh in onLoad(). The question form's check box is saved to and read back from
 * "ttkysymi.oma" through the form-defaults routines.
 */
#include "library/aids/work_time.hpp"

#include "platform/files.hpp"
#include "platform/services.hpp"
#include "services/debug_title.hpp"
#include "services/errors.hpp"
#include "services/file_dialogs.hpp"
#include "services/form_defaults.hpp"
#include "services/globals.hpp"
#include "services/paths.hpp"
#include "services/time_stamp.hpp"
#include "services/user_drive.hpp"
#include "text/ansi.hpp"
#include "text/error.hpp"

namespace kr {

using namespace text::literals;
namespace pf = platform;
using pf::ControlDesign;
using pf::Kind;

namespace {

std::string selite() {
    return "Tämä ohjelma merkitsee aikaleiman, kun menet johonkin yritykseen tai tulet sieltä pois. Aikaleimoja "
           "käytetään työskentelyajan raportointiin Kuvero Deririzidoruzid -ohjelmassa. Aikaleimaan voit määrittää "
           "työntekijän nimen. Määritys on konekohtainen (verkkokäytössä työasemakohtainen), kaikille "
           "Kuvero-ohjelmille yhteinen."_a;
}

// The name file is written whole; a failure is ignored.
void kirjoitaNimi(const std::string& polku, const std::string& nimi) {
    // The CR LF end makes a one-line file whose first line, read by ensimmainenRivi, is exactly
    // the name.
    try {
        pf::files::WriteAll(polku, nimi + "\r\n");
    } catch (...) {
    }
}

// A missing file and a failed read both give an empty name, so a dialog opens with an empty field
// instead of failing.
std::string ensimmainenRivi(const std::string& polku) {
    try {
        return fe_OnkoTiedosto(polku) ? fe_LueEnsimmainenRivi(polku) : std::string();
    } catch (...) {
        return {};
    }
}

ControlDesign rivi(const char* nimi, Kind laji, std::string teksti, int l, int t, int w, int h) {
    return ControlDesign::of(nimi, laji, std::move(teksti), l, t, w, h);
}

}  // namespace

FrmTyontekijanNimi& frmTyontekijanNimi() { return pf::defaultForm<FrmTyontekijanNimi>(); }
FrmTyontekijanNimenKysyminen& frmTyontekijanNimenKysyminen() { return pf::defaultForm<FrmTyontekijanNimenKysyminen>(); }
FrmTauko& frmTauko() { return pf::defaultForm<FrmTauko>(); }

// Only the path is built here; unlike fe_AikaleimaTyontekijakansio, its folder is not created.
std::string fe_AikaleimaTyontekijanKysymistiedosto() {
    return trappedNormalPointer(8106, "RudeRedAzu2", "fe_AikaleimaTyontekijanKysymistiedosto", std::string(),
                                [] { return fe_LokaaliLevyasema() + "\\kuverohk\\ttkysymi.oma"; });
}

std::string fe_AikaleimaTyontekijakansio() {
    return trappedNormalPointer(8108, "RudeRedAzu2", "fe_AikaleimaTyontekijakansio", std::string(), [] {
        const std::string asema = fe_LokaaliLevyasema();
        // The test uses the folder path with a trailing backslash, but the folder is created from
        // the path without it.
        if (!fe_OnkoHakemisto(asema + "\\kuverohk\\")) pf::files::MakeDirectory(asema + "\\kuverohk");
        return asema + "\\kuverohk\\";
    });
}

void se_AikaleimaKysyTyontekijamaaritys() {
    std::string polku;
    try {
        polku = fe_AikaleimaTyontekijanNimitiedosto();
        std::string nimi;
        // On a machine without a name file, "xx" is written without asking, so the user is not
        // questioned on the first run.
        if (!fe_OnkoTiedosto(polku)) {
            nimi = "xx";
        } else {
            // When the question form's check box is unset, the existing name file is left
            // untouched and nothing is written.
            if (!frmTyontekijanNimenKysyminen().ctl("chkKysyAinaUudelleen").value()) return;
            const std::string oletus = ensimmainenRivi(polku);
            // An empty answer needs a Yes to stand; No shows the input box again with the old name
            // as its default.
            for (;;) {
                nimi = pf::InputBox("Mitä käytetään tämän koneen työntekijän nimenä aikaleimassa (esim. tyhjä tai "
                                    "nimikirjaimesi, Kuvero Deririzidoruzid -ohjelmaa varten)"_a,
                                    "Aikaleiman työntekijä"_a, oletus);
                if (!nimi.empty()) break;
                if (pf::MsgBox("Haluatko työntekijän nimen tyhjäksi?"_a, pf::mb::YesNo | pf::mb::DefaultButton2,
                               pf::AppTitle()) == pf::mb::Yes)
                    break;
            }
        }
        // The name file's folder is made first because kirjoitaNimi swallows its own write
        // failures, and a missing folder would lose the name unseen.
        const std::string kansio = fe_PaljasHakemisto(polku);
        if (!fe_OnkoHakemisto(kansio)) pf::files::MakeDirectory(kansio);
        kirjoitaNimi(polku, nimi);
    } catch (...) {
        // polku is declared outside the try so the report can show whatever path was reached. A
        // path-not-found error adds a hint pointing the user to the user-specific drive setting.
        const VbError e = toVbError(std::current_exception());
        normaaliOsoitin();
        setCurrentError(e.number(), e.description());
        std::optional<std::string> vaihe;
        if (e.number() == err::PathNotFound)
            vaihe = "Hakemistoa " + polku + " ei ehkä ole tai voitu luoda. Tarkista!\n\n"_a +
                    "Tarkista käyttäjäkohtainen levyasema valinnalla 'määritä / käyttäjäkohtainen levyasema'"_a;
        se_Pulma(8105, "RudeRedAzu2:se_AikaleimaKysyTyontekijamaaritys", "tsto=" + polku, vaihe);
    }
}

void se_AikaleimaTauko() {
    // Each step is wrapped on its own, so one failure does not stop the later steps. For example,
    // a failed end stamp still shows the window and stamps the new start. If the question itself
    // fails, alkaa stays false and nothing is stamped.
    auto yrita = [](auto&& askel) {
        try {
            askel();
        } catch (...) {
        }
    };
    bool alkaa = false;
    yrita([&] {
        alkaa = pf::MsgBox("Leimaanko tauon alkaneeksi?", pf::mb::YesNo | pf::mb::DefaultButton2, "Aikaleima tauolle") ==
                pf::mb::Yes;
    });
    if (!alkaa) return;
    yrita([] { se_Aikaleima(g().gYritys, g().gYrityksenHakemisto, "päättyi"_a); });
    yrita([] {
        FrmTauko& f = frmTauko();
        f.load();
        f.setCaption(pf::AppTitle() + " - " + g().gYritys + " - Tauko");
        se_DebugOtsikko(f);
    });
    // The new start is stamped only after this call returns, that is, after the break window has
    // been closed.
    yrita([] { frmTauko().show(true); });
    yrita([] { se_Aikaleima(g().gYritys, g().gYrityksenHakemisto, "alkoi"); });
}

void FrmTyontekijanNimi::design() {
    setDesign("Aikaleiman työntekijännimen syöttäminen"_a, 8460, 2280);
    setBorder(pf::BorderStyle::FixedDialog, false);
    setDefaultButton("cmdOK");
    setCancelButton("cmdPeruuta");
    add(rivi("Label1", Kind::Label, selite(), 195, 210, 6225, 840));
    add(rivi("Label2", Kind::Label, "Tällä koneella työntekijän nimi on"_a, 315, 1260, 2415, 240));
    add(rivi("txtTyontekijanNimi", Kind::TextBox, "", 2775, 1245, 3495, 285));
    // OK stores the text box's contents as the name; a failed write is ignored and the dialog
    // still closes.
    add(rivi("cmdOK", Kind::Button, "&OK", 180, 1710, 675, 330)).on().click = [this] {
        kirjoitaNimi(fe_AikaleimaTyontekijanNimitiedosto(), ctl("txtTyontekijanNimi").text());
        unload();
    };
    add(rivi("cmdPeruuta", Kind::Button, "&Peruuta", 930, 1710, 675, 330)).on().click = [this] { unload(); };
}

void FrmTyontekijanNimi::onLoad() {
    se_DebugOtsikko(*this);
    ctl("txtTyontekijanNimi").setText(ensimmainenRivi(fe_AikaleimaTyontekijanNimitiedosto()));
}

void FrmTyontekijanNimenKysyminen::design() {
    setDesign("Aikaleiman työntekijännimen kysymisen määritys"_a, 8895, 2385);
    setBorder(pf::BorderStyle::FixedDialog, false);
    setDefaultButton("cmdOK");
    setCancelButton("cmdPeruuta");
    add(rivi("Label1", Kind::Label, selite(), 195, 210, 6225, 840));
    add(rivi("chkKysyAinaUudelleen", Kind::CheckBox,
             "Kysy aikaleiman työntekijän nimi uudelleen jokaisella käynnistyskerralla"_a, 360, 1320, 5460, 225));
    // OK stores the form's control values, including the check box, in the question's settings
    // file; onLoad reads that same file back.
    add(rivi("cmdOK", Kind::Button, "&OK", 180, 1815, 675, 330)).on().click = [this] {
        se_TallennaLomakkeenOletusarvot(fe_AikaleimaTyontekijanKysymistiedosto(), *this);
        unload();
    };
    add(rivi("cmdPeruuta", Kind::Button, "&Peruuta", 930, 1815, 675, 330)).on().click = [this] { unload(); };
}

void FrmTyontekijanNimenKysyminen::onLoad() {
    se_DebugOtsikko(*this);
    se_LueLomakkeenOletusarvot(fe_AikaleimaTyontekijanKysymistiedosto(), *this);
}

void FrmTauko::design() {
    setDesign("Tauko", 5190, 1470);
    setBorder(pf::BorderStyle::FixedDialog, false);
    add(rivi("Label1", Kind::Label, "Olet kirjautunut tauolle.", 1620, 315, 1755, 255));
    // The break window closes only after the user answers Yes. It has no cancel button, so the
    // break ends only through this button.
    add(rivi("cmdLopetaTauko", Kind::Button, "Lopeta tauko", 1845, 780, 1200, 390)).on().click = [this] {
        if (pf::MsgBox("Leimaanko tauon päättyneeksi?"_a, pf::mb::YesNo | pf::mb::DefaultButton2, "Aikaleima tauolta") ==
            pf::mb::Yes)
            unload();
    };
}

void FrmTauko::onLoad() { se_DebugOtsikko(*this); }

}  // namespace kr
