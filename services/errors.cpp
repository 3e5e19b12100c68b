#include "services/errors.hpp"

#include <cstdio>

#include "platform/files.hpp"
#include "platform/services.hpp"
#include "services/frm_pulma.hpp"
#include "services/globals.hpp"
#include "services/paths.hpp"
#include "text/ansi.hpp"
#include "text/vb.hpp"

namespace kr {

using namespace text::literals;
namespace pf = platform;

namespace {
const std::string CRLF = "\r\n";
const std::string LF = "\n";

std::string printerAdvice() {
    return "HUOM1:"_a + LF +
           "Jos käytössäsi on Windows 11, tarkista tulostimien asetuksista, että kohdassa 'Anna Windowsin hallita oletustulostintani' valittu 'Ei käytössä'"_a +
           LF + LF + "HUOM2:" + LF +
           "Jos tulostat Microsoft Print to PDF tai Microsoft XPS Document Writer -tulostimelle, anna tiedostonimi ja paina TALLENNA (Save)" +
           LF + LF +
           "Jos tulostat Microsoft Print to PDF tai Microsoft XPS Document Writer  -tulostimelle, " +
           "ja painat PERUUTA (Cancel) siinä kohdassa, missä syötetään tallennettavan tiedoston nimi, "_a +
           "tulee tämä virheilmoitus."_a + LF + LF +
           "RATKAISU: Kun tulostimena on 'Microsoft Print to PDF', anna hyväksyttävä tiedostonimi ja paina [Tallenna] (Save)"_a +
           LF + LF;
}

PulmanVastaanottaja& vastaanottaja() {
    static PulmanVastaanottaja v;
    return v;
}

std::string lokinPolku() {
    std::string folder = fe_apppath();
    return folder + (folder.empty() || folder.back() != '\\' ? "\\" : "") + "virhelog.txt";
}

std::string lokinMerkinta(const std::string& otsake, const std::string& problem) {
    return otsake + CRLF + problem + CRLF + std::string(70, '-') + CRLF;
}

// The problem as the dialog shows it and the log keeps it.
std::string pulmanTeksti(std::int32_t N, std::string_view D, std::int32_t site, std::string_view module,
                         std::string_view routine) {
    return std::string(D) + CRLF + "(virhe " + vb::CStr(std::int64_t{N}) + ")" + CRLF + CRLF + "Kutsurivi     " +
           vb::Str(site) + CRLF + "Moduulista   " + std::string(module) + CRLF + "Rutiinista     " +
           std::string(routine);
}

// Standard error is the last place left to tell of a problem the log could not take.
void kerroVakiovirheeseen(std::string_view ohjelma, std::string_view loki, std::string_view syy,
                          std::string_view problem) noexcept {
    try {
        std::fprintf(stderr, "%s: the error log %s could not be written (%s); the problem was:\n%s\n",
                     text::ansiToUtf8(ohjelma).c_str(), text::ansiToUtf8(loki).c_str(),
                     text::ansiToUtf8(syy).c_str(), text::ansiToUtf8(vb::Replace(problem, CRLF, LF)).c_str());
    } catch (...) {
        std::fputs("the error log could not be written\n", stderr);
    }
}
}  // namespace

PulmanVastaanottaja asetaPulmanVastaanottaja(PulmanVastaanottaja v) {
    std::swap(vastaanottaja(), v);
    return v;
}

void se_Pulma(std::int32_t site, std::string_view module, std::string_view routine, std::optional<std::string> step) {
    try {
        if (vastaanottaja()) {
            vastaanottaja()(PulmaRaportti{site, std::string(module), std::string(routine), currentError().number,
                                          currentError().description});
            return;
        }
        const std::int32_t N = currentError().number;
        const std::string D = currentError().description;
        const std::string title = pf::AppTitle();

        if (N == 94)
            pf::MsgBox("Pulma 94. Invalid use of null." + LF +
                           "Jossain taulukossa tai kentässä on tyhjää, vaikkei saisi olla."_a + LF +
                           "Poistele turhat tyhjät rivit, täydennä puuttuvat tiedot ja yritä sitten uudelleen."_a,
                       pf::mb::OKOnly, title);

        if (vb::InStr(vb::LCase(D), "keysta32.ocx") > 0 && g().gQWProjekti == "QL") {
            pf::MsgBox("Aputiedosto KEYSTA32.OCX puuttuu tai ei ole kunnolla rekisteröity."_a + LF +
                           "Sammutan Kuvero Palkanmaksun ja käynnistän tukisivun."_a + LF +
                           "Asenna ensiasennus (varmuuskopioi ensin)",
                       pf::mb::OKOnly, title);
            pf::ShellOpen(webSite() + "/kayttajalle/paivitykset/");
            pf::Runtime::get().end();
            return;
        }

        if (N == err::PrinterError && g().gHiljennaPdf482 == "kyllä"_a) {
            std::string printer = vb::LCase(pf::PrinterDeviceName());
            // The built-in PDF printer's cancelled file prompt counts as theirs.
            if (vb::InStr(printer, "microsoft print to pdf") > 0 || vb::InStr(printer, "microsoft xps document writer") > 0 ||
                printer == "kuvero pdf") {
                g().gTulostusPeruttu = true;
                pf::SetPointer(pf::Pointer::Normal);
                return;
            }
        }

        pf::SetPointer(pf::Pointer::Normal);

        const std::string P = pulmanTeksti(N, D, site, module, routine);
        const std::string Q = "terms=" + fe_UrlKoodaa(D) + "+" + "virhe;" + fe_UrlKoodaa(vb::CStr(std::int64_t{N})) + "+" +
                              fe_UrlKoodaa(vb::CStr(std::int64_t{site})) + "+" + fe_UrlKoodaa(module) + "+" +
                              fe_UrlKoodaa(routine);

        std::string A;
        if (N == 3050)
            A = CRLF + "Virheilmoituksen voi aiheuttaa" + CRLF + "* varmuuskopiointiohjelma varmuuskopioi samalla" + CRLF +
                "* virustorjuhtaohjelma pitää tiedostoa varattuna"_a + CRLF + "* kovalevy täynnä"_a + CRLF +
                "* käyttöoikeudet (poista *.tmp tiedostot)"_a + CRLF;

        std::string S = step ? "Vaihe: " + *step : std::string();
        if (N == err::PrinterError) S = printerAdvice() + S;

        try {
            FrmPulma& dlg = frmPulma();
            dlg.ctl("lblPulma").setCaption(P + A);
            dlg.ctl("lblUrl").setCaption(Q);
            dlg.ctl("lblVaihe").setCaption(S);
            dlg.show(true);
        } catch (...) {
            return;  // the dialog could not be shown (already on screen): no log entry
        }
        if (pf::Runtime::get().ended()) return;

        std::string loki;
        try {
            loki = lokinPolku();
            pf::files::Append(loki, lokinMerkinta(fe_VirheraportinOtsake(), P));
        } catch (...) {
            // The user saw the problem; whoever reads the log later learns of it here.
            kerroVakiovirheeseen(pf::AppExeName(), loki, toVbError(std::current_exception()).description(), P);
            return;
        }

        if (N == 3014)
            pf::MsgBox("Pulma 3014. Sammuta ohjelma ja käynnistä se uudelleen, niin pääset jatkamaan työskentelyä."_a,
                       pf::mb::OKOnly, title);
    } catch (const std::exception& e) {
        // The reporter itself raises nothing to its caller.
        std::fprintf(stderr, "error reporter failed: %s\n", e.what());
    } catch (...) {
        std::fprintf(stderr, "error reporter failed\n");
    }
}

void normaaliOsoitin() { pf::SetPointer(pf::Pointer::Normal); }

void ilmoitaVirhe(std::int32_t site, std::string_view module, std::string_view routine, std::int32_t number,
                  bool normaaliOsoitinEnsin) {
    if (normaaliOsoitinEnsin) normaaliOsoitin();
    setCurrentError(number, standardDescription(number));
    se_Pulma(site, module, routine);
}

void se_NaytaVirhe(const std::string& title) {
    pf::MsgBox("Virhe:" + vb::CStr(std::int64_t{currentError().number}) + LF + currentError().description,
               pf::mb::Exclamation, title);
}

std::string fe_Heksa2(int code) {
    static const char digits[] = "0123456789ABCDEF";
    code &= 0xFF;
    return {digits[code / 16], digits[code % 16]};
}

std::string fe_KorvaaKaikki(std::string_view text, std::string_view sought, std::string_view replacement) {
    // Every replacement restarts the search from the start; as the replacement never
    // contains the sought text, one left-to-right pass gives the same result.
    if (sought.empty()) return std::string(text);
    return vb::Replace(text, sought, replacement);
}

std::string fe_UrlKoodaa(std::string_view value) {
    static const std::string_view kept = "abcdefghijklmnopqrstuvwxyz0123456789;.-";
    std::string s = fe_KorvaaKaikki(value, " ", ";");
    std::string out;
    out.reserve(s.size() * 3);
    for (unsigned char c : s) {
        if (kept.find(static_cast<char>(text::lowerAnsi(c))) != std::string_view::npos) out += static_cast<char>(c);
        else out += "%" + fe_Heksa2(c);
    }
    return out;
}

VirhelokinMerkinta fe_VirhelokinMerkinta(std::int32_t site, std::string_view module, std::string_view routine,
                                         std::optional<std::string> step) {
    VirhelokinMerkinta m;
    try {
        m.loki = lokinPolku();
    } catch (...) {
        // No data folder: the entry goes to standard error when it is written.
    }
    m.otsake = fe_VirheraportinOtsake();
    m.ohjelma = pf::AppExeName();
    m.site = site;
    m.module = std::string(module);
    m.routine = std::string(routine);
    m.step = std::move(step);
    return m;
}

void se_KirjaaTiedostojenKorvaukset() {
    platform::files::SetReplaceReporter([](std::string_view path, const std::string& what) {
        const VirhelokinMerkinta m = fe_VirhelokinMerkinta(2026121334, "RudeRedAzu2", "WriteAll", std::string(path));
        se_KirjoitaVirhelokiin(m, 70, what);
    });
}

bool se_KirjoitaVirhelokiin(const VirhelokinMerkinta& m, std::int32_t number, std::string_view description) noexcept {
    std::string problem;
    try {
        problem = pulmanTeksti(number, description, m.site, m.module, m.routine);
        if (m.step) problem += CRLF + "Vaihe: " + *m.step;
        if (m.loki.empty()) raise(err::PathNotFound, "no data folder");
        pf::files::Append(m.loki, lokinMerkinta(m.otsake, problem));
        return true;
    } catch (...) {
        try {
            kerroVakiovirheeseen(m.ohjelma, m.loki, toVbError(std::current_exception()).description(),
                                 problem.empty() ? std::string(description) : problem);
        } catch (...) {
            std::fputs("the error log could not be written\n", stderr);
        }
        return false;
    }
}

std::string fe_VirheraportinOtsake() {
    std::string h;
    try {
        h += pf::AppTitle() + " - virheraportti" + CRLF;
        h += CRLF;
        h += "6.0-versio: " + g().gVersio + CRLF;
        h += "fe_apppath(): " + fe_apppath() + CRLF;
        h += "App.EXEName: " + pf::AppExeName() + CRLF;
        h += "Työhakemisto: "_a + g().gYrityksenHakemisto + CRLF;
        vb::DateTime now = pf::Now();
        h += "Tulostettu: " + vb::ShortDate(now.date) + CRLF;
        h += "Kello: " + vb::TimeText(now.hour, now.minute, now.second) + CRLF;
        h += CRLF;
    } catch (...) {
        VbError e = toVbError(std::current_exception());
        h += CRLF + "Virhe virherivin muodostuksessa:" + e.description();
    }
    return h;
}

}  // namespace kr
