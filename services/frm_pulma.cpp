/*
 * Builds the problem dialog and runs its buttons: copying or printing the problem and step texts,
 * quitting the program, and opening the family's support pages. The error reporter fills lblPulma,
 * lblVaihe and the hidden lblUrl, and the handlers read those captions back when a button is
 * pressed. se_AvaaTukisivu chooses between the update, the support-site search, the manual and the
 * program's own page. The last two of these, and the update's marker check, go by gQWProjekti, and
 * sivut() looks that code up in kSivut. Every web address starts from webSite().
 */
#include "services/frm_pulma.hpp"

#include <string>

#include "platform/files.hpp"
#include "platform/services.hpp"
#include "services/debug_title.hpp"
#include "services/errors.hpp"
#include "services/globals.hpp"
#include "services/paths.hpp"
#include "services/text_printing.hpp"
#include "services/time_stamp.hpp"
#include "services/user_drive.hpp"
#include "services/web.hpp"
#include "text/ansi.hpp"
#include "text/error.hpp"
#include "text/vb.hpp"

namespace kr {

using namespace text::literals;
namespace pf = platform;
using pf::ControlDesign;
using pf::Kind;

namespace {

// The back colour given to the dialog and to each label, so the labels blend into the form.
constexpr std::int32_t kHarmaa = 0xC0C0C0;
// Line end for both the report text and the batch file written by the support search.
const std::string CRLF = "\r\n";

// The program's file name without its extension, as the support site knows the caller.
std::string kutsuja() {
    // The extension is cut at the last dot, so "app.exe" gives "app". The piste > 0 test keeps a
    // name that starts with its only dot, such as ".app", whole.
    std::string nimi = pf::AppExeName();
    const auto piste = nimi.rfind('.');
    if (piste != std::string::npos && piste > 0) nimi.erase(piste);
    return nimi;
}

void lopeta() {
    const int vastaus =
        pf::MsgBox("Tämä valinta lopettaa ohjelman ajon\n"
                   "Valinta on tarkoitettu sellaisia tilanteita varten, \n"
                   "jossa ohjelma on virhetilanteen takia jäänyt jumiin\n"
                   "\n"
                   "Lopetatko ohjelman"_a,
                   pf::mb::YesNo | pf::mb::Question | pf::mb::DefaultButton2, "Ohjelman lopettaminen");
    // Any answer but Yes leaves the program running; the default button is No.
    if (vastaus != pf::mb::Yes) return;
    se_Aikaleima(g().gYritys, g().gYrityksenHakemisto, "päättyi"_a);
    // The program ends here and now: no window is asked, nothing is saved.
    pf::Runtime::get().end();
}

void leikepoydalle(FrmPulma& f) {
    // The report is the header line, then the problem text. A non-empty step text follows after a
    // blank line, framed above and below by 27 dashes. Unlike printing, a step text of only blanks
    // still counts here.
    std::string t = fe_VirheraportinOtsake() + CRLF + f.ctl("lblPulma").caption();
    const std::string& vaihe = f.ctl("lblVaihe").caption();
    if (!vaihe.empty()) {
        const std::string viivat(27, '-');
        t += CRLF + CRLF + viivat + CRLF + vaihe + CRLF + viivat;
    }
    // The clipboard is emptied first so that only this text is left on it.
    pf::ClipboardClear();
    pf::ClipboardSetText(t);
}

void vaiheLeikepoydalle(FrmPulma& f) {
    pf::ClipboardClear();
    pf::ClipboardSetText(f.ctl("lblVaihe").caption());
    pf::MsgBox("kopioitu leikepöydälle vaihe -teksti"_a, pf::mb::OKOnly, pf::AppTitle());
}

void tulosta(FrmPulma& f) {
    // Any failure in building or printing the text is shown to the user as a message and goes no
    // further.
    try {
        std::string t = fe_VirheraportinOtsake() + CRLF + f.ctl("lblPulma").caption();
        const std::string& vaihe = f.ctl("lblVaihe").caption();
        // A step text of only blanks is left out of the printout.
        if (!vb::Trim(vaihe).empty()) {
            const std::string viivat(14, '-');
            t += CRLF + viivat + CRLF + "Vaihe:" + vaihe + CRLF + viivat + CRLF;
        }
        se_TulostaTeksti(t);
    } catch (...) {
        const VbError e = toVbError(std::current_exception());
        pf::MsgBox("Tulostus ei onnistunut: " + e.description(), pf::mb::OKOnly, pf::AppTitle());
    }
}

// A page opened as se_AvaaNettisivu opens it, but a failure of the shell is an error here: the
// support search has fallbacks of its own for a page that would not appear.
void avaaTaiVirhe(const std::string& osoite) {
    // The checkbox on the user-specific drive form decides the browser: a non-zero value runs
    // Chrome with the address, otherwise the shell opens it.
    const bool chrome = frmKayttajakohtainenLevyasema().ctl("chkKaytaChromea").value() != 0;
    const std::int32_t r = chrome ? fe_ShellRun("CHROME", osoite) : fe_ShellOpen(osoite);
    // A shell result of 32 or below is treated as failure and raised, so the caller can turn to
    // its fallbacks.
    if (r <= 32) raise(err::FileNotFound, "Selain ei avannut sivua (" + std::to_string(r) + ")");
}

void tukihaku() {
    std::string osoite;
    try {
        // The query is the hidden lblUrl caption, followed by the URL-encoded caller name and
        // version text. A throw while building it or opening the page falls through to the batch
        // file.
        osoite = webSite() + "/cgi-bin/search.pl?" + frmPulma().ctl("lblUrl").caption() +
                 "&kutsuja=" + fe_UrlKoodaa(kutsuja()) + "&versio=" + fe_UrlKoodaa(g().gVersio);
        avaaTaiVirhe(osoite);
        return;
    } catch (...) {
    }
    // Stays 0 when the batch file cannot be written, so the message then shows "(r:0)".
    std::int32_t tulos = 0;
    try {
        // The family's second way: a batch file that starts the address, run without focus.
        const std::string bat = "c:\\~astemp.bat";
        pf::files::WriteAll(bat, "start \"" + osoite + "\"" + CRLF);
        tulos = fe_ShellRun(bat, "");
        // The same above-32 rule as avaaTaiVirhe: a success ends the search here.
        if (tulos > 32) return;
    } catch (...) {
    }
    // The last resort shows the address and offers to put it on the clipboard for the user to
    // paste into a browser.
    const int vastaus = pf::MsgBox("Avaa selainohjelmaasi sivu \n"_a + osoite + "(r:" + std::to_string(tulos) + ")\n\n" +
                                       "Kopioidaanko linkki leikepöydälle?"_a,
                                   pf::mb::YesNo, "Avaa selaimeesi sivu");
    if (vastaus == pf::mb::Yes) {
        pf::ClipboardClear();
        pf::ClipboardSetText(osoite);
    }
}

// The program's own pages on the family's web site, by program code.
struct Sivut {
    const char* koodi;
    const char* tuote;   // the product page
    const char* ohje;    // the manual's file name
};
// Looked up by sivut(). A program code missing here gets the general fallbacks: "kuvero.pdf" for
// the manual and "/tietopankki/" for the web page.
constexpr Sivut kSivut[] = {
    {"MU", "/kuvero-muistio/", "kuvero-muistio.pdf"},
    {"QK", "/kirjanpito/", "kuvero-kirjanpito.pdf"},
    {"QL", "/palkanmaksu/", "kuvero-palkanmaksu.pdf"},
    {"QM", "/laskutus/", "kuvero-laskutus.pdf"},
    {"QP", "/pikapalkka/", "kuvero-pikapalkka.pdf"},
    {"QR", "/reskontra/", "kuvero-reskontra.pdf"},
    {"QS", "/sijoitukset/", "kuvero-sijoitukset.pdf"},
    {"QT", "/tyoajat/", "kuvero-tyoajat.pdf"},
    {"QU", "/urakat/", "kuvero-urakat.pdf"},
};

const Sivut* sivut() {
    for (const Sivut& s : kSivut)
        if (g().gQWProjekti == s.koodi) return &s;
    // No match, for example an empty gQWProjekti, gives nullptr, and each caller then picks its
    // own fallback.
    return nullptr;
}

void paivitys() {
    const int vastaus = pf::MsgBox("Ohjelma sammutetaan, jotta päivitys voidaan asentaa sen tilalle.\nJatketaanko?"_a,
                                   pf::mb::YesNo | pf::mb::Question, "Päivitä ohjelma netistä"_a);
    if (vastaus != pf::mb::Yes) return;
    const std::string& koodi = g().gQWProjekti;
    // The default address for a code not in the list below, "MU" among them: the general updates
    // page.
    std::string osoite = webSite() + "/kayttajalle/paivitykset/";
    // With QK, for example, the address becomes webSite() + "/lataa/kuvero-qk-asennus.exe".
    for (const char* k : {"QK", "QL", "QM", "QP", "QR", "QS", "QT", "QU"})
        if (koodi == k) {
            std::string nimi = vb::LCase(koodi);
            // The invoicing program has a second installer where its marker file says so.
            if (koodi == "QM" && pf::files::IsFile(fe_JuurenPolku() + "laskutus2.oma")) nimi += "-2";
            osoite = webSite() + "/lataa/kuvero-" + nimi + "-asennus.exe";
        }
    se_AvaaNettisivu(osoite);
    // The program ends right after the page is asked for, as the user has agreed to above.
    pf::Runtime::get().end();
}

void ohjekirja() {
    const Sivut* s = sivut();
    const std::string nimi = s ? s->ohje : "kuvero.pdf";
    // A manual in the data root folder wins; only when it is missing is the web copy under
    // /tiedostot/pdf/ opened.
    auto avaa = [](const std::string& tiedosto) {
        const std::string paikallinen = fe_JuurenPolku() + tiedosto;
        if (pf::files::IsFile(paikallinen)) fe_ShellOpen(paikallinen);
        else se_AvaaNettisivu(webSite() + "/tiedostot/pdf/" + tiedosto);
    };
    avaa(nimi);
    // The same QM marker file as for the update also opens the second manual after the first.
    if (g().gQWProjekti == "QM" && pf::files::IsFile(fe_JuurenPolku() + "laskutus2.oma")) avaa("kuvero-laskutus-2.pdf");
}

}  // namespace

FrmPulma& frmPulma() { return platform::defaultForm<FrmPulma>(); }

void FrmPulma::design() {
    // The outer size is 12180 x 9855 twips; a fixed dialog has no menu.
    setDesign("Pulma", 12180 - platform::kFrameWidth, 9855 - platform::kTitleHeight);
    setPosition(1695, 1650);
    setBorder(platform::BorderStyle::FixedDialog, false);
    setControlBox(false);  // no close button: the dialog is left through its buttons
    setDefaultButton("cmdOK");
    // Escape goes on with the program, as OK does: the one answer that changes nothing.
    setCancelButton("cmdOK");
    setBackColor(kHarmaa);

    // Builds a label from its name and twip bounds, gives it the dialog's back colour and returns
    // it, so that a click handler can be attached to it.
    auto label = [&](const char* name, int l, int t, int w, int h, bool visible = true) -> pf::Control& {
        ControlDesign d = ControlDesign::of(name, Kind::Label, "", l, t, w, h);
        d.visible = visible;
        pf::Control& c = add(d);
        c.setBackColor(kHarmaa);
        return c;
    };
    auto button = [&](const char* name, std::string caption, int l, int t, int w, int h,
                      bool visible = true) -> pf::Control& {
        ControlDesign d = ControlDesign::of(name, Kind::Button, std::move(caption), l, t, w, h);
        d.visible = visible;
        return add(d);
    };
    label("lblAppPath", 495, 225, 9735, 285);
    label("lblgFirmanPolku", 525, 555, 9825, 255);
    label("lblgJuurenPolku", 525, 930, 9825, 255);
    // Clicking the step text copies only that text to the clipboard and confirms it with a
    // message.
    label("lblVaihe", 585, 1725, 11160, 3960).on().click = [this] { vaiheLeikepoydalle(*this); };
    label("lblPulma", 735, 6345, 6780, 2715);
    // Hidden: its caption is the query string that tukihaku sends to the support site.
    label("lblUrl", 7950, 6795, 480, 195, false);
    button("cmdAsenna6", "Asenna 6-version paketti", 7965, 6045, 2190, 540, false);
    button("cmdLeikepoydalle", "Lei&kepöydälle"_a, 8850, 6675, 1320, 480).on().click = [this] { leikepoydalle(*this); };
    button("cmdVinkki", "&Vinkki", 7965, 7260, 900, 510, false);
    button("cmdNettiNeuvot", "&Nettineuvot", 9000, 7245, 1155, 510).on().click = [] { se_AvaaTukisivu(2); };
    button("cmdLopeta", "&Lopeta", 7980, 7845, 885, 510).on().click = [] { lopeta(); };
    button("cmdEtatuki", "&etäKuvero"_a, 9000, 7845, 1155, 510);
    // OK only hides the dialog, so the form and its label texts stay loaded.
    button("cmdOK", "&OK", 7965, 8520, 915, 510).on().click = [this] { hide(); };
    button("cmdTulosta", "&Tulosta", 9000, 8520, 1155, 495).on().click = [this] { tulosta(*this); };
}

void FrmPulma::onLoad() {
    // The version text goes after whatever caption the form has when it loads.
    setCaption(caption() + " - " + g().gVersio);
    se_DebugOtsikko(*this);
    // Shows the data folder resolved by fe_apppath, then the company folder and the root path from
    // the globals.
    ctl("lblAppPath").setCaption("Ohjelman kansio " + fe_apppath());
    ctl("lblgFirmanPolku").setCaption("Yrityksen kansio " + g().gYrityksenHakemisto);
    ctl("lblgJuurenPolku").setCaption("Juuren polku :" + g().gJuurenPolku);
}

void se_AvaaTukisivu(std::int16_t tila) {
    switch (tila) {
    case 1: paivitys(); return;
    case 2: tukihaku(); return;
    case 3: ohjekirja(); return;
    // Any mode other than 1 to 3, 0 included, opens the program's product page, or "/tietopankki/"
    // when the code is not in kSivut.
    default: {
        const Sivut* s = sivut();
        se_AvaaNettisivu(webSite() + (s ? s->tuote : "/tietopankki/"));
    }
    }
}

}  // namespace kr
