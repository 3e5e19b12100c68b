/*
 * Lets the user pick the printer for a paper printout and keeps the choices in three settings
 * files: the question settings and the optional list of shown printers under the root path, and
 * the dialog's own saved values in the company folder. fe_AloitaTulostus reads the question
 * setting and, when asking is on, shows frmTulostin modally. That dialog fills its list from the
 * system enumeration, the list file or all installed printers, and on OK makes the chosen printer
 * current with the requested copy count. frmTulostimenKysyminen edits the question settings and
 * writes or deletes the list file. The global gPeruttu carries the dialog's cancel back to
 * fe_AloitaTulostus.
 */
#include "services/printer_choice.hpp"

#include <cmath>
#include <limits>

#include "platform/files.hpp"
#include "platform/printer.hpp"
#include "platform/printer_list.hpp"
#include "platform/services.hpp"
#include "platform/shell.hpp"
#include "services/debug_title.hpp"
#include "services/errors.hpp"
#include "services/form_defaults.hpp"
#include "services/globals.hpp"
#include "services/paths.hpp"
#include "services/user_drive.hpp"
#include "text/ansi.hpp"
#include "text/vb.hpp"

namespace kr {

using namespace text::literals;
namespace pf = platform;
using pf::ControlDesign;
using pf::Kind;

namespace {

const std::string CRLF = "\r\n";

// The question settings and the restriction list sit under the root path; the dialog's saved
// values sit in the company folder.
std::string kysytulo() { return fe_JuurenPolku() + "kysytulo.oma"; }
std::string rajaustiedosto() { return fe_JuurenPolku() + "tulostimet.oma"; }
std::string tulostinOma() { return g().gYrityksenHakemisto + "tulostin.oma"; }

// True when the exception maps to the platform's printer error; callers show eiKaytettavissa for
// it and handle every other error their own way.
bool onPrinterError(const std::exception_ptr& e) { return toVbError(e).number() == err::PrinterError; }

void eiKaytettavissa() {
    pf::MsgBox("Tulostinta ei löydy tai sille ei voi tulostaa."_a + CRLF + "Valitse toinen tulostin",
               pf::mb::Exclamation, "TULOSTIN EI KÄYTETTÄVISSÄ"_a);
}

// Every installed printer's name followed by CR LF; redirected ones left out when hidden.
std::string kaikkiNimet(bool piilotaOhjatut) {
    std::string teksti;
    for (const auto& p : pf::Printers().printers())
        if (!(piilotaOhjatut && onUudelleenohjattu(p.name))) teksti += p.name + CRLF;
    return teksti;
}

void poistaTiedosto(const std::string& path) {
    std::error_code ec;
    // Raises PathFileAccess both when removal reports an error and when remove returns false, as
    // it does for a path with nothing to remove.
    if (!pf::files::fs::remove(pf::files::HostPath(path), ec) || ec) raise(err::PathFileAccess);
}

}  // namespace

// Case-insensitive substring test for either language's marker, so "Laser (Redirected 2)" matches
// while a name holding "redirected" without the opening parenthesis does not.
bool onUudelleenohjattu(std::string_view nimi) {
    const std::string pieni = vb::LCase(nimi);
    return pieni.find("(redirected ") != std::string::npos || pieni.find("(uudelleenohjattu ") != std::string::npos;
}

double fe_yleisval(std::string_view text) {
    // Any error inside the reader is reported under number 2000 and yields 0.0, which onLoad then
    // treats as a count below 1.
    return trapped(2000, "euro", "fe_yleisval", 0.0, [&] { return vb::YleisVal(text); });
}

// Fills lista with one element per enumerated printer at indexes 1..n, leaving element 0
// default-built; an empty enumeration leaves lista empty and returns 0. For three printers the
// vector has size 4 and 3 is returned.
std::int32_t fe_HaeTulostimet(std::vector<TulostinTieto>& lista, std::uint32_t flags, bool, std::string_view) {
    lista.clear();
    const auto loydetyt = pf::Printers().enumerate(flags);
    if (loydetyt.empty()) return 0;
    lista.resize(loydetyt.size() + 1);
    for (std::size_t i = 0; i < loydetyt.size(); ++i) lista[i + 1] = {loydetyt[i].flags, loydetyt[i].name};
    return static_cast<std::int32_t>(loydetyt.size());
}

// Returns true unless the dialog was cancelled or the current printer cannot be set up. paikka
// records the last step reached so the error report names it; an error in the first part is
// reported and returns the result so far without touching the printer's drawing settings.
bool fe_AloitaTulostus() {
    bool tulos = true;
    std::string paikka = "1";
    try {
        paikka = "2";
        const std::string kysy = fe_LueOletusarvo(kysytulo(), "", "chkKysyTulostin");
        // Asking is on unless the saved setting reads "0"; otherwise the default printer is
        // followed without a dialog.
        if (kysy != "0") {
            paikka = "3";
            g().gTulostusPeruttu = false;
            // The PDF-message setting is read only while the global is still empty, so once per
            // run, and kept as a yes/no word.
            if (g().gHiljennaPdf482.empty())
                g().gHiljennaPdf482 =
                    fe_LueOletusarvo(kysytulo(), "", "chkHiljennaMicrosoftPrintToPDF482") == "1" ? "kyllä"_a : "ei";
            paikka = "4";
            // The current printer follows the system default before the dialog opens, so the
            // dialog's list can preselect it.
            pf::FollowDefaultPrinter();
            paikka = "5";
            // Shown modally, so gPeruttu holds the dialog's answer when it returns: cmdPeruuta
            // sets it true and cmdOK false.
            frmTulostin().show(true);
            paikka = "6";
            if (g().gPeruttu) tulos = false;
        } else {
            paikka = "7";
            pf::FollowDefaultPrinter();
        }
    } catch (...) {
        const VbError e = toVbError(std::current_exception());
        setCurrentError(e.number(), e.description());
        se_Pulma(7277, "RudeRedAzu2", "fe_AloitaTulostus, paikka = " + paikka);
        return tulos;
    }
    // Setting the drawing mode fails when no printer is reachable; that is shown to the user and
    // makes the result false even after an OK.
    try {
        pf::Printer& p = pf::CurrentPrinter();
        p.setScaleMode(pf::ScaleMode::Centimeters);
        p.drawStyle = pf::DrawStyle::Solid;
        p.FontTransparent = true;
    } catch (...) {
        pf::MsgBox("Pulma: Tulostinta ei löydy. Tarkista kirjoitinasetukset tai vaihda kirjoitinporttia."_a);
        normaaliOsoitin();
        tulos = false;
    }
    return tulos;
}

// --- frmTulostin ---------------------------------------------------------------------------

FrmTulostin& frmTulostin() { return pf::defaultForm<FrmTulostin>(); }

// Builds the dialog from one table of controls and then binds the click handlers; lblRajattu and
// lblVainYksiKopio start hidden and are shown by onLoad and lst_Click.
void FrmTulostin::design() {
    setDesign("Valitse tulostin", 10140 - pf::kFrameWidth, 5625 - pf::kTitleHeight);
    setBorder(pf::BorderStyle::FixedDialog, false);
    struct Rivi {
        const char* name;
        Kind kind;
        std::string caption;
        int l, t, w, h;
        int style;
        bool visible;
    };
    const std::string ominaisuudet = "Ominaisuudet..." + std::string(84, ' ') +
                                     "(HUOM! Tämän painikkeen painaminen ja ominaisuuksien asettaminen saattaa vaihtaa Windowsin oletuskirjoittimen)"_a;
    const Rivi rivit[] = {
        {"Label1", Kind::Label, "Valitse tulostin. Valinta ei vaihda Windowsin oletuskirjoitinta:", 555, 165, 4425, 270, 0, true},
        {"lblRajattu", Kind::Label, "(valittavissa olevat tulostimet rajattu, ks tulostin.oma)", 555, 425, 5760, 330, 0, false},
        {"lst", Kind::ComboBox, "", 465, 810, 5850, 315, 2, true},
        {"chkPiilotaRedirectPrinters", Kind::CheckBox, "Piilota (redirected -tulostimet", 7080, 60, 2520, 285, 0, true},
        {"lblKpl", Kind::Label, "Tulosteita kpl", 7020, 525, 1050, 240, 0, true},
        {"txtKpl", Kind::ComboBox, "", 8235, 450, 1185, 315, 0, true},
        {"lblVainYksiKopio", Kind::Label, "(tulosteita aina 1 kpl)", 7065, 690, 2820, 195, 0, false},
        {"cmdOminaisuudet", Kind::Button, ominaisuudet, 7080, 1005, 2595, 1455, 0, true},
        {"cmdTulostimienNimetLeikeP", Kind::Button, "Tulostimien nimet leikepöydälle"_a, 7000, 2565, 2670, 465, 0, true},
        {"cmdOK", Kind::Button, "&Tulosta!", 7095, 3300, 1245, 540, 0, true},
        {"cmdPeruuta", Kind::Button, "&Peruuta", 7095, 3915, 1245, 540, 0, true},
        {"CommonDialog1", Kind::CommonDialog, "", 0, 0, 0, 0, 0, true},
    };
    for (const Rivi& r : rivit) {
        ControlDesign d = ControlDesign::of(r.name, r.kind, r.caption, r.l, r.t, r.w, r.h);
        d.style = r.style;
        d.visible = r.visible;
        add(std::move(d));
    }
    ctl("lst").on().click = [this] { lst_Click(); };
    ctl("cmdOK").on().click = [this] { cmdOK_Click(); };
    ctl("cmdPeruuta").on().click = [this] { cmdPeruuta_Click(); };
    // Clicks while ladataan_ is set come from restoring the saved check-box value and are dropped,
    // so the list is filled only by the rest of onLoad.
    ctl("chkPiilotaRedirectPrinters").on().click = [this] {
        if (!ladataan_) chkPiilotaRedirectPrinters_Click();
    };
    ctl("cmdOminaisuudet").on().click = [this] { cmdOminaisuudet_Click(); };
    ctl("cmdTulostimienNimetLeikeP").on().click = [this] { cmdTulostimienNimetLeikeP_Click(); };
    ctl("lblRajattu").on().click = [this] { lblRajattu_Click(); };
}

void FrmTulostin::onLoad() {
    // The load steps run under error trap 5503; when they fail, the cursor is restored and no
    // printer is preselected.
    const bool valmis = trapped(5503, "frmTulostin", "Form_Load", false, [&] {
        pika_ = false;
        se_DebugOtsikko(*this);
        pf::Control& yksi = ctl("lblVainYksiKopio");
        // The one-copy label is placed over the copies label so lst_Click can show one or the
        // other in the same spot.
        yksi.move(ctl("lblKpl").left(), ctl("lblKpl").top(), yksi.width(), yksi.height());

        pf::Control& kpl = ctl("txtKpl");
        // Offers copy counts 1 to 100 before the saved value is restored into the box.
        for (int i = 1; i <= 100; ++i) kpl.addItem(std::to_string(i));

        // The saved check box must not rebuild the list while the saved values are read.
        ladataan_ = true;
        try {
            se_LueLomakkeenOletusarvot(tulostinOma(), *this);
        } catch (...) {
            // ladataan_ is cleared before the error is passed on, so a failed read does not leave
            // the check box's handler switched off.
            ladataan_ = false;
            throw;
        }
        ladataan_ = false;
        // An empty, unreadable or below-1 saved count is reset to 1; "0,5" reads as 0.5 and
        // becomes "1".
        if (kpl.text().empty() || fe_yleisval(kpl.text()) < 1) kpl.setText("1");

        pf::Control& lst = ctl("lst");
        lst.clearList();
        // Three sources, first match wins: the system enumeration when that setting is "1", else
        // the restriction file when it exists, else every installed printer. The enumeration path
        // skips blank names and adds a placeholder item when nothing is left.
        if (fe_LueOletusarvo(kysytulo(), "", "chkHaeTulostimetAPIlla") == "1") {
            std::vector<TulostinTieto> lista;
            const std::int32_t n = fe_HaeTulostimet(lista, 6, false, "");
            for (std::int32_t i = 1; i <= n; ++i)
                if (!vb::Trim(lista[static_cast<std::size_t>(i)].pName).empty())
                    lst.addItem(lista[static_cast<std::size_t>(i)].pName);
            if (lst.listCount() == 0) lst.addItem("[No printers available]");
        } else if (fe_OnkoTiedosto(rajaustiedosto())) {
            pf::Control& rajattu = ctl("lblRajattu");
            rajattu.setCaption("(valittavissa olevat tulostimet rajattu, ks " + fe_NaytettavaPolku(rajaustiedosto()) + ")");
            rajattu.setVisible(true);
            std::vector<std::string> asennetut;
            for (const auto& p : pf::Printers().printers()) asennetut.push_back(p.name);
            // Blank lines are skipped. "pika", in any case, counts only before the first printer
            // item is added and makes the rest of the file listed unchecked; without it a line is
            // kept only when it equals an installed printer's name exactly, case included.
            for (const std::string& rivi : vb::SettingsLines(pf::files::ReadSettingsFile(rajaustiedosto()))) {
                if (vb::Trim(rivi).empty()) continue;
                if (lst.listCount() == 0 && vb::LCase(rivi) == "pika") {
                    pika_ = true;
                    continue;
                }
                if (pika_) {
                    lst.addItem(rivi);
                } else {
                    for (const std::string& nimi : asennetut)
                        if (nimi == rivi) {
                            lst.addItem(rivi);
                            break;
                        }
                }
            }
            // With a restriction list in force the hide-redirected option is not offered.
            ctl("chkPiilotaRedirectPrinters").setVisible(false);
        } else {
            ctl("lblRajattu").setVisible(false);
            taytaKaikilla();
        }
        return true;
    });
    if (!valmis) {
        normaaliOsoitin();
        return;
    }
    try {
        // Preselects the default printer; any failure here is ignored so the dialog still opens.
        pf::FollowDefaultPrinter();
        valitseNykyinen();
    } catch (...) {
    }
    normaaliOsoitin();
}

// Appends installed printers to lst, skipping redirected ones while the hide box is checked, and
// shows that box only when at least one redirected printer exists, hidden or not.
void FrmTulostin::taytaKaikilla() {
    pf::Control& lst = ctl("lst");
    const bool piilota = ctl("chkPiilotaRedirectPrinters").value() == 1;
    bool ohjattuja = false;
    for (const auto& p : pf::Printers().printers()) {
        if (onUudelleenohjattu(p.name)) {
            ohjattuja = true;
            if (piilota) continue;
        }
        lst.addItem(p.name);
    }
    ctl("chkPiilotaRedirectPrinters").setVisible(ohjattuja);
}

// Selects the item equal to the current printer's device name; with duplicates the last one wins,
// and with no match the selection is left as it was.
void FrmTulostin::valitseNykyinen() {
    pf::Control& lst = ctl("lst");
    const std::string nykyinen = pf::CurrentPrinter().DeviceName();
    int valinta = -1;
    for (int i = 0; i < lst.listCount(); ++i)
        if (lst.list(i) == nykyinen) valinta = i;
    if (valinta >= 0) lst.setListIndex(valinta);
}

// Probes the clicked printer and shows either the copies box or the one-copy label: it selects the
// printer, tries to set two copies, then puts back the remembered printer object and its copy
// count. A printer error shows the not-available message and returns at once; any other failure
// marks the printer as one-copy.
void FrmTulostin::lst_Click() {
    trapped(230420, "frmTulostin", "lst_Click", [&] {
        pf::Control& lst = ctl("lst");
        if (lst.listIndex() < 0) return;
        const std::string valittu = lst.list(lst.listIndex());
        const std::shared_ptr<pf::Printer> muistettu = pf::CurrentPrinterObject();
        const int kopiot = muistettu->Copies;

        bool loytyi = false;
        // Only installed names are probed; an unchecked name from a "pika" list leaves the copy
        // controls as they are.
        for (const auto& p : pf::Printers().printers())
            if (p.name == valittu) loytyi = true;
        if (loytyi) {
            try {
                pf::SelectPrinter(valittu);
                ctl("lblVainYksiKopio").setVisible(false);
                ctl("lblKpl").setVisible(true);
                ctl("txtKpl").setVisible(true);
                pf::Printers().setCopies(pf::CurrentPrinter(), 2);
            } catch (...) {
                if (onPrinterError(std::current_exception())) {
                    eiKaytettavissa();
                    return;
                }
                pf::CurrentPrinter().Copies = 1;
                ctl("lblVainYksiKopio").setVisible(true);
                ctl("lblKpl").setVisible(false);
                ctl("txtKpl").setVisible(false);
            }
        }
        pf::SetCurrentPrinter(muistettu);
        // A remembered count of zero or less is not written back.
        if (kopiot > 0) muistettu->Copies = kopiot;
    });
}

// Saves the dialog's values first, so the check box and the count are kept even when selecting
// fails. The chosen printer becomes current only if its name is still installed.
void FrmTulostin::cmdOK_Click() {
    try {
        se_TallennaLomakkeenOletusarvot(tulostinOma(), *this);
        g().gPeruttu = false;
        pf::Control& lst = ctl("lst");
        if (lst.listIndex() >= 0) {
            const std::string valittu = lst.list(lst.listIndex());
            for (const auto& p : pf::Printers().printers())
                if (p.name == valittu) pf::SelectPrinter(valittu);
        }
        // The count is truncated and must fit a 16-bit integer, else Overflow goes to the outer
        // handler and report 5501; "2,7" gives 2, while "0" or "-3" become 1.
        const double luku = std::trunc(fe_yleisval(ctl("txtKpl").text()));
        if (luku > std::numeric_limits<std::int16_t>::max() || luku < std::numeric_limits<std::int16_t>::min())
            raise(err::Overflow);
        int kopiot = static_cast<int>(luku);
        if (kopiot <= 0) kopiot = 1;
        // A printer error here keeps the dialog open for another choice; any other failure falls
        // back to one copy and still closes.
        try {
            pf::Printers().setCopies(pf::CurrentPrinter(), kopiot);
        } catch (...) {
            if (onPrinterError(std::current_exception())) {
                eiKaytettavissa();
                return;
            }
            pf::CurrentPrinter().Copies = 1;
        }
        unload();
    } catch (...) {
        normaaliOsoitin();
        // A printer error from selecting is shown as not-available and the dialog stays open;
        // other errors are reported under 5501.
        if (onPrinterError(std::current_exception())) {
            eiKaytettavissa();
            return;
        }
        const VbError e = toVbError(std::current_exception());
        setCurrentError(e.number(), e.description());
        se_Pulma(5501, "frmTulostin", "cmdOK_Click");
    }
}

void FrmTulostin::cmdPeruuta_Click() {
    trapped(5502, "frmTulostin", "cmdPeruuta_Click", [&] {
        // fe_AloitaTulostus reads gPeruttu after the modal dialog and then returns false.
        g().gPeruttu = true;
        unload();
    });
}

// Rebuilds the list for the new check-box state, selecting the first item as a fallback before
// trying the current printer.
void FrmTulostin::chkPiilotaRedirectPrinters_Click() {
    pf::Control& lst = ctl("lst");
    lst.clearList();
    taytaKaikilla();
    if (lst.listCount() > 0) lst.setListIndex(0);
    valitseNykyinen();
}

void FrmTulostin::cmdOminaisuudet_Click() {
    pf::Control& lst = ctl("lst");
    if (lst.listIndex() >= 0) {
        const std::string valittu = lst.list(lst.listIndex());
        for (const auto& p : pf::Printers().printers())
            if (p.name == valittu) pf::SelectPrinter(valittu);
    }
    CommonDialog1.Flags = 64;
    // The properties dialog can change the system default printer, so afterwards the current
    // printer follows the default again and the list selection is brought in line with it.
    pf::Printers().printSetup(pf::CurrentPrinter());
    pf::FollowDefaultPrinter();
    valitseNykyinen();
}

// Copies the names, honouring the hide box, then offers to seed the restriction file when none
// exists; declining skips opening it, while an existing file is opened unchanged.
void FrmTulostin::cmdTulostimienNimetLeikeP_Click() {
    const std::string teksti = kaikkiNimet(ctl("chkPiilotaRedirectPrinters").value() == 1);
    pf::ClipboardClear();
    pf::ClipboardSetText(teksti);
    pf::MsgBox("Tulostinlista kopioitu leikepöydälle"_a, pf::mb::OKOnly, "LEIKEPÖYDÄLLÄ ON KAIKKIEN TULOSTIMIEN NIMET!"_a);
    const std::string polku = rajaustiedosto();
    if (!fe_OnkoTiedosto(polku)) {
        if (pf::MsgBox("Kirjoitetaanko tulostinlista tiedostoon " + fe_NaytettavaPolku(polku) + "?", pf::mb::YesNo | pf::mb::Exclamation,
                       "LUODAAN LISTA VALINTALISTALLA NÄYTETTÄVISTÄ TULOSTIMISTA"_a) == pf::mb::No)
            return;
        // The extra trailing line is blank, and onLoad skips blank lines when reading the file.
        pf::files::WriteAll(polku, teksti + CRLF);
        pf::MsgBox("Poista muistiosta ne tulostimet, joiden et halua näkyvän valintalistalla ja tallenna tiedosto"_a,
                   pf::mb::OKOnly, "JÄTÄ LISTALLE HALUTUT TULOSTIMET"_a);
    }
    se_AvaaMuistiossa(polku);
}

// Clicking the restriction note offers to delete the file; the list now shown is not rebuilt, so
// the change shows on the next printout.
void FrmTulostin::lblRajattu_Click() {
    const std::string polku = rajaustiedosto();
    if (!fe_OnkoTiedosto(polku)) return;
    if (pf::MsgBox("Poistetaanko tulostimien rajaustiedosto " + fe_NaytettavaPolku(polku) + " ?", pf::mb::YesNo | pf::mb::Exclamation,
                   "POISTETAANKO RAJAUKSET") != pf::mb::Yes)
        return;
    poistaTiedosto(polku);
    pf::MsgBox("Poistettu. Seuraavalla tulostuskerralla näyttää kaikki tulostimet"_a, pf::mb::OKOnly, "POISTETTU " + fe_NaytettavaPolku(polku));
}

// --- frmTulostimenKysyminen --------------------------------------------------------------

FrmTulostimenKysyminen& frmTulostimenKysyminen() { return pf::defaultForm<FrmTulostimenKysyminen>(); }

// The three cmdRajaaTulostimet buttons share a name with indexes 0 to 2, forming one array whose
// index reaches the handler; the value column sets each check box's initial state, with asking on
// by default.
void FrmTulostimenKysyminen::design() {
    setDesign("Tulostimen kysyminen", 13275 - pf::kFrameWidth, 8880 - pf::kTitleHeight);
    setBorder(pf::BorderStyle::FixedDialog, false);
    struct Rivi {
        const char* name;
        int index;
        Kind kind;
        std::string caption;
        int l, t, w, h;
        int value;
    };
    const std::string ohje =
        "Jos tulostimia on hyvin paljon, valintalista voi avautua hitaasti. Silloin auttaa joko tulostimien haku "
        "Windowsin rajapinnalla (valinta yllä) tai sana pika tulostinlistan ensimmäisellä rivillä, jolloin listan "
        "nimet näytetään tarkistamatta niitä asennettuja tulostimia vasten. Esimerkki:"_a +
        CRLF + "pika" + CRLF + "Laskutustulostin" + CRLF + "Varaston tulostin";
    const Rivi rivit[] = {
        {"chkKysyTulostin", -1, Kind::CheckBox,
         "kysy jokaisen paperitulosteen yhteydessä, mille kirjoittimelle tulostetaan"_a, 360, 240, 9000, 300, 1},
        {"chkVaakaKirjoitin", -1, Kind::CheckBox, "Vaakatulosteelle oma kirjoitinmääritys"_a, 360, 720, 4500, 300, 0},
        {"cboVaakaKirjoitin", -1, Kind::ComboBox, "", 4980, 690, 6000, 315, 0},
        {"chkHaeTulostimetAPIlla", -1, Kind::CheckBox, "Hae tulostimet Windowsin rajapinnalla (nopea)", 360, 1200, 9000, 300, 0},
        {"chkHiljennaMicrosoftPrintToPDF482", -1, Kind::CheckBox,
         "Älä näytä virheilmoitusta, kun PDF-tulostimen tiedostonimen kysyminen peruutetaan"_a, 360, 1620, 9000, 300, 0},
        {"Label1", -1, Kind::Label,
         "Rajoita tulostimien valintalistalla näkymään vain halutut tulostimet (esim. etäkäytössä näkyvät 'vieraat tulostimet pois')"_a,
         360, 2160, 12300, 300, 0},
        {"cmdRajaaTulostimet", 0, Kind::Button,
         "Luo lista kaikista tulostimista, poista mitä et halua näyttää valintalistalla"_a, 360, 2580, 12300, 420, 0},
        {"cmdRajaaTulostimet", 1, Kind::Button,
         "Näytä muistiossa ne tulostimet, jotka on määritetty näkymään"_a, 360, 3060, 12300, 420, 0},
        {"cmdRajaaTulostimet", 2, Kind::Button,
         "Poista rajoitukset, Näytä jatkossa kaikki tulostimet valintalistalla"_a, 360, 3540, 12300, 420, 0},
        {"Label2", -1, Kind::Label, ohje, 360, 4140, 12300, 3000, 0},
        {"cmdOK", -1, Kind::Button, "&OK", 360, 7680, 1245, 540, 0},
        {"cmdPeruuta", -1, Kind::Button, "&Peruuta", 1740, 7680, 1245, 540, 0},
    };
    for (const Rivi& r : rivit) {
        ControlDesign d = ControlDesign::of(r.name, r.kind, r.caption, r.l, r.t, r.w, r.h, r.index);
        d.value = r.value;
        // Only the landscape-printer combo gets style 2, the same style as frmTulostin's printer
        // list.
        if (std::string_view(r.name) == "cboVaakaKirjoitin") d.style = 2;
        add(std::move(d));
    }
    for (int i = 0; i <= 2; ++i) ctl("cmdRajaaTulostimet", i).on().click = [this, i] { cmdRajaaTulostimet_Click(i); };
    // OK saves to the question settings file that fe_AloitaTulostus and frmTulostin read; Peruuta
    // closes without saving.
    ctl("cmdOK").on().click = [this] {
        se_TallennaLomakkeenOletusarvot(kysytulo(), *this);
        unload();
    };
    ctl("cmdPeruuta").on().click = [this] { unload(); };
}

// Fills the landscape combo with installed printers before the saved values are restored into the
// controls.
void FrmTulostimenKysyminen::onLoad() {
    pf::Control& vaaka = ctl("cboVaakaKirjoitin");
    for (const auto& p : pf::Printers().printers()) vaaka.addItem(p.name);
    se_LueLomakkeenOletusarvot(kysytulo(), *this);
}

// Index 2 deletes the restriction file if present and reports the removal in either case. Index 0
// always rewrites the file with every installed name, redirected ones included; index 1 writes it
// only when missing. Both then open it in a text editor.
void FrmTulostimenKysyminen::cmdRajaaTulostimet_Click(int index) {
    const std::string polku = rajaustiedosto();
    if (index == 2) {
        if (fe_OnkoTiedosto(polku)) poistaTiedosto(polku);
        pf::MsgBox("Poistettu tiedosto " + fe_NaytettavaPolku(polku) + ". Jatkossa tulostimien valintalistalla näkyy kaikki tulostimet"_a,
                   pf::mb::OKOnly, "POISTETTU TULOSTIMIEN RAJOITUKSET");
        return;
    }
    if (index == 0 || !fe_OnkoTiedosto(polku)) pf::files::WriteAll(polku, kaikkiNimet(false));
    pf::ShellRunProgram("NOTEPAD", polku);
}

}  // namespace kr
