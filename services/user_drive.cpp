/*
 * Shows a dialog that sets the user-specific drive, the program used to open text files, and the
 * hosted-desktop ("pilvi") set-up, and answers those settings to the rest of the program. The
 * settings are not kept apart from the dialog: fe_LokaaliLevyasema, notepad, fe_MuistionNimi and
 * se_AvaaMuistiossa read the controls of the one default instance of the form. The form's values
 * are loaded from and saved to "kuverohk.oma" in the root path. fe_pilvi reads the hosted-desktop
 * marker from "pilvi.oma", keeps it for the run and forgets it on a runtime reset. Every
 * hosted-desktop decision in the dialog and in the editor search goes through fe_pilvi.
 */
#include "services/user_drive.hpp"

#include "platform/files.hpp"
#include "platform/services.hpp"
#include "platform/shell.hpp"
#include "services/debug_title.hpp"
#include "services/errors.hpp"
#include "services/file_dialogs.hpp"
#include "services/form_defaults.hpp"
#include "services/globals.hpp"
#include "services/paths.hpp"
#include "services/web.hpp"
#include "text/ansi.hpp"
#include "text/vb.hpp"

namespace kr {

using namespace text::literals;
namespace pf = platform;
using pf::ControlDesign;
using pf::Kind;

namespace {

// Message boxes here join their lines with this single line feed.
const std::string LF = "\n";

// The editor program under its host file name, and its short name.
constexpr const char* kMuistio = "kuvero-muistio";
// Tried last in the application folder by fe_KuveroMuistio, after the full name.
constexpr const char* kMuistioLyhyt = "kuvero-m";
// The tax administration's filing service, named in the Chrome choice.
constexpr const char* kIlmoituspalvelu = "Ilmoitin.fi";

// Opened by the help button, and also when the user agrees to download a missing editor.
std::string ohjesivu() { return webSite() + "/kuvero-muistio/"; }

// The caption of cmdAsetaVXPilvi once a hosted desktop is set; pilviAsetettu shows the button
// disabled, as a notice.
std::string pilviOtsikko() { return "Pilveksi asetettu VX Pilvi" + LF + "määritys on tiedostossa z:\\kuverohk\\pilvi.oma"_a; }

// Empty until asetaOmaMuistio gives a maker. Being a function-local static, it exists before any
// caller's first use.
std::function<std::shared_ptr<pf::Form>()>& omaMuistio() {
    static std::function<std::shared_ptr<pf::Form>()> maker;
    return maker;
}

// A program without a maker gets a raised error with its own message, not a call of an empty
// function.
std::shared_ptr<pf::Form> uusiOmaMuistio() {
    if (!omaMuistio()) raise(err::InvalidArgument, "Tässä ohjelmassa ei ole muistioikkunaa"_a);
    return omaMuistio()();
}

// The hosted-desktop marker, kept once found for the rest of the run.
std::string& pilviMerkki() {
    // Empty means "not found yet", so fe_pilvi tries the files again on every call until a marker
    // is read.
    static std::string merkki;
    // Registered once, on first use, so that a test's new run looks for the marker again.
    static const bool forgetOnReset = [] {
        pf::Runtime::get().onReset([] { pilviMerkki().clear(); });
        return true;
    }();
    (void)forgetOnReset;
    return merkki;
}

// Drive Z: of a hosted desktop is a drive of its own. Mapped to this host's root folder (the
// usual mapping) it is the whole file system, and no hosted desktop could be set up on it.
bool pilviAsemaOlemassa() {
    // The canonical form is taken with an error code, so a broken mapping gives false instead of
    // an exception. If Z: resolves to the host's root "/", it equals its root_path and the answer
    // is false. If it resolves to a folder such as "/home/u/z", the answer is true.
    if (!fe_OnkoHakemisto("Z:\\")) return false;
    std::error_code ec;
    const auto kansio = pf::files::fs::canonical(pf::files::HostPath("Z:\\"), ec);
    return !ec && kansio != kansio.root_path();
}

// A drive letter whose folder as the user-specific drive is not the folder it names directly
// (z:, the host's root, without a mapping of its own) stands for its per-user folder by that
// folder's host path, which every caller's "\kuverohk\..." extends. The folder is made at
// once, as a drive is always there; one that cannot be made fails where a file goes into it.
std::string kayttajanAsema(std::string asema) {
    // Only a bare letter and colon such as "O:" is mapped. Folder paths, such as the one from the
    // path option, come back unchanged.
    if (asema.size() != 2 || asema[1] != ':') return asema;
    const pf::files::fs::path oma = pf::files::UserDriveRoot(asema[0]);
    // With no per-user folder, or one that is the drive's own root, the letter stays as given.
    if (oma.empty() || oma == pf::files::DriveRoot(asema[0])) return asema;
    std::error_code ec;
    // A failure is ignored here; it surfaces where a file is first written into the folder.
    pf::files::fs::create_directories(oma, ec);
    return pf::files::FromHost(oma);
}

}  // namespace

// The single default instance; every settings function below reads its controls.
FrmKayttajakohtainenLevyasema& frmKayttajakohtainenLevyasema() {
    return platform::defaultForm<FrmKayttajakohtainenLevyasema>();
}

void asetaOmaMuistio(std::function<std::shared_ptr<pf::Form>()> maker) { omaMuistio() = std::move(maker); }

// A set root path wins. Otherwise the application folder gets a trailing separator, e.g. "C:\app"
// becomes "C:\app\", so callers append file names directly.
std::string fe_JuurenPolku() {
    if (!g().gJuurenPolku.empty()) return g().gJuurenPolku;
    std::string folder = fe_apppath();
    if (folder.empty() || (folder.back() != '\\' && folder.back() != '/')) folder += "\\";
    return folder;
}

void FrmKayttajakohtainenLevyasema::design() {
    // The form's size is given with the frame width and the title height taken off.
    setDesign("Määritä käyttäjäkohtainen levyasema"_a, 17910 - pf::kFrameWidth, 10035 - pf::kTitleHeight);
    setBorder(pf::BorderStyle::FixedDialog, false);
    setDefaultButton("cmdOK");
    setCancelButton("cmdPeruuta");
    // One row per control. Index -1 marks a lone control, while indexes 0 to 5 make cmdPilvi one
    // array. value is the starting state: optC and optKuveroMuistio start chosen. Rows with
    // visible false are shown only by onLoad.
    struct Rivi {
        const char* name;
        int index;
        Kind kind;
        std::string caption;
        int l, t, w, h;
        const char* container;
        int value;
        bool visible;
    };
    const std::string chrome = "Käytä Chromea nettiselaimena "_a + kIlmoituspalvelu + " kanssa";
    const Rivi rivit[] = {
        {"Label1", -1, Kind::Label,
         "Määritä, mihin levyasemakirjaimeen tehdään aikaleiman työntekijänimen tallennus ja muut käyttäjäkohtaiset määritykset ja väliaikaistiedostot."_a,
         255, 225, 12045, 270, "", 0, true},
        {"Label2", -1, Kind::Label, "Tämä määritys on erityisen tärkeä verkkokäytössä ja pilvessä."_a, 195, 615, 4620, 315,
         "", 0, true},
        {"Frame1", -1, Kind::Frame, "Käyttäjäkohtainen levyasema on"_a, 210, 1020, 15330, 2595, "", 0, true},
        {"optC", -1, Kind::Option, "oletuslevyasema eli yleensä c"_a, 300, 360, 3855, 375, "Frame1", 1, true},
        {"optMuu", -1, Kind::Option, "levyasema", 300, 765, 1200, 375, "Frame1", 0, true},
        {"lstLevyasema", -1, Kind::ComboBox, "", 1620, 810, 1560, 315, "Frame1", 0, true},
        {"optHakemistopolku", -1, Kind::Option, "hakemistopolku, esim. %USERPROFILE%\\Documents", 375, 1410, 4305, 225,
         "Frame1", 0, true},
        {"cboHakemistopolku", -1, Kind::ComboBox, "", 4770, 1365, 9165, 315, "Frame1", 0, true},
        {"cmdTestaaHakemistoPolku", -1, Kind::Button, "Testaa", 825, 1725, 1605, 300, "Frame1", 0, true},
        {"lblHakemistopolku", -1, Kind::Label, "", 2670, 1755, 11640, 240, "Frame1", 0, true},
        {"chkTutkiVarattu", -1, Kind::CheckBox, "Huomauta, jos yhtiössä on jo toinen käyttäjä sisällä"_a, 405, 3810, 4740,
         300, "", 0, false},
        {"chkKaytaChromea", -1, Kind::CheckBox, chrome, 405, 4155, 6210, 300, "", 0, false},
        {"cmdAsetaVXPilvi", -1, Kind::Button,
         "Aseta VX pilviasetukset (z: käyttäjäkohtaiseksi levyasemaksi, varmuuskopioinnit pois, Chrome oletusselaimeksi)"_a,
         8040, 3765, 5415, 795, "", 0, false},
        {"fraMuistio", -1, Kind::Frame, "Ruzarir", 135, 4650, 9075, 4155, "", 0, true},
        {"Label3", -1, Kind::Label,
         "Perustilanteessa Kuvero avaa tiedostoja Windowsin Muistioon (Notepad). \r\nTarvittaessa voit määrittää, että käytetään Kuvero Muistiota\r\ntai määritettyä ohjelmaa (esim NPP)\r\n\r\nAvataan Muistiossa avattavat tiedostot:"_a,
         240, 255, 6975, 1095, "fraMuistio", 0, true},
        {"optNotepad", -1, Kind::Option, "Windowsin Muistiossa (Notepad)", 450, 1380, 4185, 255, "fraMuistio", 0, true},
        {"optKuveroVirevadiziz", -1, Kind::Option, "Ohjelman omassa ikkunassa (Virevadiziz)", 450, 1725, 6240, 270,
         "fraMuistio", 0, true},
        {"cmdAvaaKuveroVirevadiziz", -1, Kind::Button, "Avaa Virevadiziz", 6720, 1605, 2050, 345, "fraMuistio", 0, true},
        {"optKuveroMuistio", -1, Kind::Option, "Kuvero Muistiossa (erillinen ohjelma, kuvero-muistio.exe)", 450, 2115,
         6240, 270, "fraMuistio", 1, true},
        {"cmdKaynnistaKuveroMuistio", -1, Kind::Button, "Käynnistä Kuvero Ruzarir"_a, 6750, 2085, 2050, 345,
         "fraMuistio", 0, true},
        {"Command1", -1, Kind::Button, "Avaa Kuvero Muistion ohjesivu", 1245, 2430, 3255, 285, "fraMuistio", 0, true},
        {"optMuistionSijaanOhjelma", -1, Kind::Option, "Ohjelmalla", 450, 2940, 1095, 225, "fraMuistio", 0, true},
        {"txtMuistionSijaanOhjelma", -1, Kind::TextBox, "C:\\Program Files\\Notepad++\\notepad++.exe", 1800, 2865, 4860,
         375, "fraMuistio", 0, true},
        {"cmdSelaaSijaanOhjelma", -1, Kind::Button, "Selaa", 6750, 2865, 2050, 345, "fraMuistio", 0, true},
        {"cmdKäynnistäSijaanOhjelma", -1, Kind::Button, "Testaa, käynnistyykö"_a, 6750, 3315, 2050, 345, "fraMuistio", 0,
         true},
        {"chkAlaMuistaSeurJaksIkkPaikkaa", -1, Kind::CheckBox,
         "Älä muista seurantajaksot -ikkunan paikkaa (ruksaa tämä, jos seurantajaksot eivät tule listalle)"_a, 9675, 6285,
         7815, 330, "", 0, true},
        {"cmdOK", -1, Kind::Button, "&OK", 315, 9135, 930, 435, "", 0, true},
        {"cmdPeruuta", -1, Kind::Button, "&Peruuta", 1305, 9135, 930, 435, "", 0, true},
        {"cmdPilvi", 0, Kind::Button, "fe_pilvi(0)", 15600, 330, 2250, 540, "", 0, false},
        {"cmdPilvi", 1, Kind::Button, "Missä pilvessä ollaan?"_a, 15600, 1050, 2250, 540, "", 0, false},
        {"cmdPilvi", 2, Kind::Button, "fe_pilvi(2)", 15600, 1695, 2250, 540, "", 0, false},
        {"cmdPilvi", 3, Kind::Button, "Mikä levyasemakirjain tai hakemisto on pilvi?"_a, 15600, 2355, 2250, 540, "", 0,
         false},
        {"cmdPilvi", 4, Kind::Button, "Voidaanko luoda pilvi", 15600, 3015, 2250, 540, "", 0, false},
        {"cmdPilvi", 5, Kind::Button, "Luodaan VX pilvi", 15600, 3645, 2250, 540, "", 0, false},
        {"cmdEnd", -1, Kind::Button, "End", 15600, 4425, 2085, 615, "", 0, false},
        {"CommonDialog1", -1, Kind::CommonDialog, "", 0, 0, 0, 0, "", 0, true},
    };
    for (const Rivi& r : rivit) {
        // Names are source text too: "cmdKäynnistäSijaanOhjelma" is Windows-1252 inside the system.
        ControlDesign d = ControlDesign::of(text::ansi(r.name), r.kind, r.caption, r.l, r.t, r.w, r.h, r.index);
        // Controls inside a frame name it here; an empty name places the control on the form
        // itself.
        d.container = r.container;
        d.value = r.value;
        d.visible = r.visible;
        if (std::string_view(r.name) == "lstLevyasema") d.style = 2;
        add(std::move(d));
    }

    // ctl finds controls by the names added above, so the handlers are bound only after the loop.
    ctl("cmdOK").on().click = [this] { cmdOK_Click(); };
    ctl("cmdPeruuta").on().click = [this] { unload(); };
    ctl("optKuveroMuistio").on().click = [this] { optKuveroMuistio_Click(); };
    ctl("cmdKaynnistaKuveroMuistio").on().click = [this] { cmdKaynnistaKuveroMuistio_Click(); };
    ctl("cmdAvaaKuveroVirevadiziz").on().click = [this] { cmdAvaaKuveroVirevadiziz_Click(); };
    ctl("Command1").on().click = [] { se_AvaaNettisivu(ohjesivu()); };
    ctl("cmdSelaaSijaanOhjelma").on().click = [this] { cmdSelaaSijaanOhjelma_Click(); };
    // The name goes through the same conversion as in the loop, or the lookup would miss the
    // control.
    ctl("cmdKäynnistäSijaanOhjelma"_a).on().click = [this] { cmdKaynnistaSijaanOhjelma_Click(); };
    ctl("cmdTestaaHakemistoPolku").on().click = [this] { cmdTestaaHakemistoPolku_Click(); };
    ctl("cmdAsetaVXPilvi").on().click = [this] { cmdAsetaVXPilvi_Click(); };
    // i is captured by value, so each button passes its own mode to fe_pilvi. Modes 0 and 2 fall
    // to the default case and show the marker.
    for (std::int16_t i = 0; i <= 5; ++i) ctl("cmdPilvi", i).on().click = [i] { pf::MsgBox(fe_pilvi(i)); };
    ctl("cmdEnd").on().click = [] { pf::Runtime::get().end(); };
}

void FrmKayttajakohtainenLevyasema::onLoad() {
    se_DebugOtsikko(*this);
    // Development mode reveals the hidden test buttons.
    if (g().gKehitystila) {
        ctl("cmdEnd").setVisible(true);
        for (int i = 0; i <= 5; ++i) ctl("cmdPilvi", i).setVisible(true);
    }

    pf::Control& polut = ctl("cboHakemistopolku");
    // The entries name environment variables that fe_MuodostaHakemistopolkuEnv expands; the first
    // is preselected.
    for (const char* t : {"%USERPROFILE%\\Documents", "%HOMEDRIVE%", "%HOMEDRIVE%%HOMEPATH%", "%LOCALAPPDATA%",
                          "%ProgramData%", "%PUBLIC%", "%TEMP%"})
        polut.addItem(t);
    polut.setListIndex(0);

    // Read before the saved values. "vx" means a hosted desktop is set. With no marker, a Z: that
    // is a drive of its own offers the set-up button.
    const std::string merkki = fe_pilvi(1);
    if (merkki == "vx") {
        pilviAsetettu();
    } else if (merkki.empty() && fe_pilvi(4) == "ehkävx"_a) {
        ctl("cmdAsetaVXPilvi").setVisible(true);
        ctl("cmdAsetaVXPilvi").setEnabled(true);
    }

    pf::Control& kirjaimet = ctl("lstLevyasema");
    for (char l = 'A'; l <= 'Z'; ++l) kirjaimet.addItem(std::string(1, l));
    // The letter O is selected as a default; the saved values are read only after every list is
    // filled.
    kirjaimet.setListIndex('O' - 'A');

    const std::string& koodi = g().gQWProjekti;
    // The program code decides which optional check boxes appear; only QL also ticks the occupancy
    // check by default.
    if (koodi == "QL") {
        ctl("chkTutkiVarattu").setVisible(true);
        ctl("chkTutkiVarattu").setValue(1);
    } else if (koodi == "QR" || koodi == "QP") {
        ctl("chkTutkiVarattu").setVisible(true);
    }
    pf::Control& chrome = ctl("chkKaytaChromea");
    if (koodi == "QK" || koodi == "QL") {
        chrome.setVisible(true);
        chrome.setCaption("Käytä Chromea "_a + kIlmoituspalvelu + " kanssa sekä oletusselaimena"_a);
    } else if (koodi == "QM" || koodi == "QP" || koodi == "QR" || koodi == "QU" || koodi == "QS" || koodi == "QT") {
        chrome.setVisible(true);
        chrome.setCaption("Käytä Chromea oletusselaimena"_a);
    }

    // A hint for a program whose start-up sets the root path too late; without a program code
    // no program's start-up has run at all (the library used on its own).
    if (g().gJuurenPolku.empty() && !koodi.empty() && koodi != "MU")
        pf::MsgBox("Nosta gJuurenPolku asetus SUB main alkuun");

    // The saved values override the defaults set above; the hosted-desktop block below overrides
    // them again.
    se_LueLomakkeenOletusarvot(fe_JuurenPolku() + "kuverohk.oma", *this);
    // Shows the expanded form of the path the saved values selected.
    ctl("lblHakemistopolku").setCaption(fe_MuodostaHakemistopolkuEnv(ctl("cboHakemistopolku").text()));

    if (merkki == "vx") {
        // A hosted desktop always uses drive Z:, Chrome and no backups, whatever the file says.
        ctl("optMuu").setValue(1);
        ctl("lstLevyasema").setListIndex('Z' - 'A');
        chrome.setValue(1);
        // Rewritten on every load of a hosted desktop, so the backup setting cannot drift.
        pf::files::WriteAll(fe_JuurenPolku() + "varmuus.oma", "ei\r\n");
    }
}

void FrmKayttajakohtainenLevyasema::pilviAsetettu() {
    pf::Control& b = ctl("cmdAsetaVXPilvi");
    b.setCaption(pilviOtsikko());
    b.setEnabled(false);
    b.setVisible(true);
}

// Saving happens only through OK; Peruuta unloads without writing, though control changes stay in
// the default instance.
void FrmKayttajakohtainenLevyasema::cmdOK_Click() {
    se_TallennaLomakkeenOletusarvot(fe_JuurenPolku() + "kuverohk.oma", *this);
    unload();
}

void FrmKayttajakohtainenLevyasema::optKuveroMuistio_Click() {
    // Choosing the editor option when no editor file is found leads at once to the download offer.
    if (ctl("optKuveroMuistio").value() && fe_KuveroMuistio().empty()) eiloytynytKuveroMuistiota();
}

void FrmKayttajakohtainenLevyasema::cmdKaynnistaKuveroMuistio_Click() {
    const std::string polku = fe_KuveroMuistio();
    if (polku.empty()) eiloytynytKuveroMuistiota();
    else fe_ShellRun(polku, "");
}

void FrmKayttajakohtainenLevyasema::cmdAvaaKuveroVirevadiziz_Click() { uusiOmaMuistio()->show(true); }

void FrmKayttajakohtainenLevyasema::cmdSelaaSijaanOhjelma_Click() {
    // Programs on this host carry no extension: the list shows every file.
    const std::string valittu = fe_AvaaTiedosto(CommonDialog1, "?" + ctl("txtMuistionSijaanOhjelma").text(),
                                                "Valitse Muistion sijaan avattava ohjelma", "ohjelmat", "ohjelmat|*||");
    // A cancelled dialog gives an empty name and leaves the text as it was.
    if (!valittu.empty()) ctl("txtMuistionSijaanOhjelma").setText(valittu);
}

void FrmKayttajakohtainenLevyasema::cmdKaynnistaSijaanOhjelma_Click() {
    fe_ShellRun(ctl("txtMuistionSijaanOhjelma").text(), "");
}

void FrmKayttajakohtainenLevyasema::cmdTestaaHakemistoPolku_Click() {
    pf::Control& label = ctl("lblHakemistopolku");
    const std::string polku = fe_MuodostaHakemistopolkuEnv(ctl("cboHakemistopolku").text());
    label.setCaption(polku);
    // The expanded path is shown first, then marked as found or missing.
    if (fe_OnkoHakemisto(polku)) {
        label.setCaption(label.caption() + " <<== OK");
    } else {
        label.setCaption(label.caption() + " <<== EI OLE!");
        pf::MsgBox("Määrittämääsi hakemistoa ei löytynyt. Tarkista!"_a);
    }
}

void FrmKayttajakohtainenLevyasema::cmdAsetaVXPilvi_Click() {
    // fe_pilvi(5) writes the marker and reads it back. Any answer but "vx", including the empty
    // one after a trapped error, means the file was not made.
    if (fe_pilvi(5) != "vx") {
        pf::MsgBox("Ei onnistunut." + LF + "Ei saatu muodostettua tiedostoa z:\\kuverohk\\pilvi.oma", pf::mb::Question);
        return;
    }
    ctl("optMuu").setValue(1);
    ctl("lstLevyasema").setListIndex('Z' - 'A');
    ctl("chkKaytaChromea").setValue(1);
    pilviAsetettu();
    // Saved at once, so the hosted-desktop choice holds even if the dialog is then cancelled.
    se_TallennaLomakkeenOletusarvot(fe_JuurenPolku() + "kuverohk.oma", *this);
    pf::MsgBox("Onnnistui." + LF + "Pilveksi on asetettu nyt VX Pilvi" + LF + "Asetustiedosto z:\\kuverohk\\pilvi.oma");
}

// The drive comes from the chosen option: the listed letter, the expanded folder path, or else the
// lowercased first letter of the Windows folder ("c" when that is blank). A single character gains
// a colon ("O" becomes "O:"), and a trailing backslash is dropped ("C:\Users\x\" becomes
// "C:\Users\x"). Either way, kayttajanAsema may then turn a letter into its per-user folder.
std::string fe_LokaaliLevyasema(bool showWindowsFolder) {
    return trappedNormalPointer(3662, "RudeRedAzu2", "fe_LokaaliLevyasema", std::string(), [&] {
        auto& dlg = frmKayttajakohtainenLevyasema();
        std::string result;
        if (dlg.ctl("optMuu").value()) {
            result = dlg.ctl("lstLevyasema").text();
        } else if (dlg.ctl("optHakemistopolku").value()) {
            result = fe_MuodostaHakemistopolkuEnv(dlg.ctl("cboHakemistopolku").text());
        } else {
            std::string windows = pf::WindowsDirectory();
            if (showWindowsFolder) pf::MsgBox("Windows-hakemisto = " + windows);
            result = vb::Trim(windows).empty() ? "c" : vb::LCase(windows.substr(0, 1));
        }
        if (result.size() == 1) result += ":";
        else if (result.size() > 1 && result.back() == '\\') result.pop_back();
        return kayttajanAsema(result);
    });
}

std::string notepad() {
    // Any error gives "NOTEPAD", as does a chosen file that does not exist. The own-window option
    // also ends in "NOTEPAD" here, because se_AvaaMuistiossa handles that case before running
    // anything.
    return trapped(202403202, "EurobasVamu", "notepad", std::string("NOTEPAD"), [] {
        auto& dlg = frmKayttajakohtainenLevyasema();
        std::string polku;
        if (dlg.ctl("optKuveroMuistio").value()) polku = fe_KuveroMuistio();
        else if (dlg.ctl("optMuistionSijaanOhjelma").value()) polku = dlg.ctl("txtMuistionSijaanOhjelma").text();
        else polku = "NOTEPAD";
        if (!fe_OnkoTiedosto(polku)) polku = "NOTEPAD";
        return polku;
    });
}

std::string fe_MuistionNimi() {
    return trapped(202403203, "EurobasVamu", "fe_MuistionNimi", std::string("NOTEPAD"), [] {
        pf::Control& oma = frmKayttajakohtainenLevyasema().ctl("optKuveroVirevadiziz");
        // The own window is named by its option's caption; otherwise the display name of the
        // program notepad chose.
        if (oma.value()) return oma.caption();
        return pf::ProgramDisplayName(notepad());
    });
}

std::string fe_KuveroMuistio() {
    return trapped(202403201, "EurobasVamu", "fe_KuveroMuistio", std::string(), [] {
        // The candidates are tried in order and the first existing file wins; the answer is empty
        // when none exists. With L = "Z:", the second candidate is "Z:\kuverohk\kuvero-muistio".
        const std::string L = fe_LokaaliLevyasema();
        const std::string A = fe_apppath();
        const std::string nimi = kMuistio;
        std::vector<std::string> polut;
        if (fe_pilvi(1) == "vx") polut.push_back(L + "\\kuverohk\\" + nimi);
        polut.push_back(L + "\\kuverohk\\" + nimi);
        polut.push_back("c:\\kuverohk\\" + nimi);
        polut.push_back(A + "\\..\\kuverohk\\" + nimi);
        polut.push_back(vb::Left(A, 1) + ":\\kuverohk\\" + nimi);
        polut.push_back(A + "\\" + nimi);
        polut.push_back(A + "\\" + kMuistioLyhyt);
        // Installed on this host the programs live apart from the data folder: last, the
        // folder of the running program.
        polut.push_back(pf::AppPath() + "\\" + nimi);
        for (const std::string& p : polut)
            if (fe_OnkoTiedosto(p)) return p;
        return std::string();
    });
}

void se_AvaaMuistiossa(const std::string& path) {
    const std::string ohjelma = notepad();
    // Any choice but the own window runs the chosen program with the file's path as its argument.
    if (!frmKayttajakohtainenLevyasema().ctl("optKuveroVirevadiziz").value()) {
        fe_ShellRun(ohjelma, path);
        return;
    }
    std::shared_ptr<pf::Form> ikkuna;
    try {
        ikkuna = uusiOmaMuistio();
        ikkuna->ctl("lblTd").setCaption(path);
        ikkuna->ctl("lblExecute").setCaption(pf::NowText());
        ikkuna->show(false);
        return;
    } catch (const VbError& e) {
        // Only a modal-form error after the window was made leads to the modal retry. Any other
        // error is shown, and the file is not opened.
        if (e.number() != err::ModalFormShowing || !ikkuna) {
            pf::MsgBox("An unexpected error occurred. Error Number: " + vb::CStr(std::int64_t{e.number()}) +
                           " Error Description: " + e.description(),
                       pf::mb::Critical);
            return;
        }
    }
    // A modal window is up: the new window shows modally, without the commands that would
    // open further windows beside it.
    ikkuna->ctl("mnuMonista").setVisible(false);
    ikkuna->ctl("mnuUusiIkkuna").setVisible(false);
    ikkuna->show(true);
}

std::string fe_pilvi(std::int16_t mode) {
    return trapped(2024032040, "EuroBasVamu", "fe_pilvi", std::string(), [&] {
        std::string& merkki = pilviMerkki();
        if (merkki.empty()) {
            // z: is tried before the application folder. A file whose first line is empty does not
            // stop the search.
            for (const std::string& p : {std::string("z:\\kuverohk\\pilvi.oma"), fe_apppath() + "\\kuverohk\\pilvi.oma"}) {
                if (!fe_OnkoTiedosto(p)) continue;
                merkki = fe_LueEnsimmainenRivi(p);
                if (!merkki.empty()) break;
            }
        }
        switch (mode) {
        // Mode 3 names the hosted drive, mode 4 probes whether Z: could host one, mode 5 creates
        // the marker, and any other mode returns the marker.
        case 3: return merkki == "vx" ? std::string("z:") : std::string();
        case 4: return pilviAsemaOlemassa() ? "ehkävx"_a : std::string();
        case 5: {
            std::string kansio = "z:\\kuverohk";
            if (!fe_OnkoHakemisto(kansio)) fe_LuoKansio(kansio);
            pf::files::WriteAll("z:\\kuverohk\\pilvi.oma", "vx\r\n");
            // The marker is read back after writing; on a mismatch the cached marker is left as it
            // was.
            if (fe_LueEnsimmainenRivi("z:\\kuverohk\\pilvi.oma") != "vx") return std::string("ei onnistunut");
            merkki = "vx";
            return merkki;
        }
        default: return merkki;
        }
    });
}

// The caller's string loses its trailing backslash, since it is passed by reference. The answer is
// whether the folder exists afterwards; any exception gives false.
bool fe_LuoKansio(std::string& path) {
    try {
        if (!path.empty() && path.back() == '\\') path.pop_back();
        pf::files::MakeDirectory(path);
        return fe_OnkoHakemisto(path);
    } catch (...) {
        return false;
    }
}

void eiloytynytKuveroMuistiota() {
    // On a hosted desktop only a notice is shown. Elsewhere a Yes opens the help page and then the
    // download link.
    if (fe_pilvi(1) == "vx") {
        pf::MsgBox("Kuvero Muistiota ei löytynyt pilvestä"_a + LF + "Asenna Kuvero Ruzarir z:\\kuverohk kansioon" + LF,
                   pf::mb::OKOnly, "KUVERO MUISTIOTA EI LÖYTYNYT PILVESTÄ"_a);
        return;
    }
    const int vastaus = pf::MsgBox("Kuvero Muistiota ei löytynyt"_a + LF +
                                       "Lataa Kuvero Ruzarir ja tallenna se c:\\kuverohk kansioon" + LF + LF +
                                       "Ladataanko?" + LF,
                                   pf::mb::YesNo + pf::mb::Question, "LADATAANKO KUVERO MUISTIO");
    if (vastaus != pf::mb::Yes) return;
    se_AvaaNettisivu(ohjesivu());
    se_AvaaNettisivu(webSite() + "/tiedostot/kuvero-muistio/kuvero-muistio.exe");
}

}  // namespace kr
