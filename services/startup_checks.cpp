/*
 * Start-up checks that warn through message boxes: a program path starting at a network share's
 * root, a system short date not in day.month.year form, and the Windows version as a name or a
 * number. Each check returns its result after any message, and the trapped ones fall back to a
 * fixed value when an error occurs.
 */
#include "services/startup_checks.hpp"

#include <algorithm>
#include <cstdio>

#include "platform/services.hpp"
#include "services/errors.hpp"
#include "services/paths.hpp"
#include "text/ansi.hpp"
#include "text/vb.hpp"

namespace kr {

using namespace text::literals;
namespace pf = platform;

namespace {

// The family's date-format advice names the original platform's settings; on this host the form
// of dates comes from the locale, so the user is told that as well.
std::string tassaJarjestelmassa() {
    return "Tässä järjestelmässä: valitse työpöydän alueasetuksista Suomi tai käynnistä ohjelma suomalaisella "
           "maa-asetuksella (LANG=fi_FI.UTF-8)."_a;
}

const char* const kEiTunnistettu = "Ei pystytty tunnistamaan Windows-versiota";

// Today's date in the system's short form, which both date checks inspect.
std::string tanaan() { return pf::ShortDateText(pf::Now().date); }

// Today as day.month.year, with or without leading zeros.
std::string tanaanPisteittain(bool nollat) {
    const vb::DateParts p = vb::SplitDate(pf::Now().date);
    char buf[32];
    // Day and month get two digits and the year four only when nollat is true.
    std::snprintf(buf, sizeof buf, nollat ? "%02d.%02d.%04d" : "%d.%d.%d", p.day, p.month, p.year);
    return buf;
}

}  // namespace

bool OnkoVirheitaKaynnistyksessa() {
    // On any error the trap reports 3661 and returns false, so the start goes on.
    return trappedNormalPointer(3661, "RudeRedAzu2", "OnkoVirheitaKaynnistyksessa", false, [] {
        const std::string polku = fe_apppath();
        // A path from the root without a drive: a network share ("\\palvelin\jako", or its
        // host form "//palvelin/jako"). An absolute path of this host begins with one "/" and
        // is the usual thing here.
        const bool verkko = (!polku.empty() && polku[0] == '\\') || polku.rfind("//", 0) == 0;
        if (!verkko) return false;
        pf::MsgBox("En voi käynnistää ohjelmaa, koska sen polku alkaa merkillä / tai \\. Muuta käynnistyskuvakkeen ominaisuuksista ohjelman polku alkamaan sillä kirjaimella, joksi verkkosijainti on mäpätty."_a,
                   pf::mb::OKOnly, pf::AppTitle());
        return true;
    });
}

bool fe_OnkoWindowsinPaivamaaramuotoSuomalainen() {
    return trapped(4401, "ruderedazu2", "fe_OnkoWindowsinPaivamaaramuotoSuomalainen", false, [] {
        const std::string t = tanaan();
        // Exactly two dots pass, whatever the order of the parts; an error in the trap returns
        // false.
        if (std::count(t.begin(), t.end(), '.') == 2) return true;
        pf::MsgBox("Vaihda Windowsin aluekohtaiset asetukset suomalaisiksi.\nPäivämääärä ei ole muotoa p.k.vvvv"_a + "\n" +
                       tassaJarjestelmassa(),
                   pf::mb::OKOnly, pf::AppTitle());
        return false;
    });
}

void se_TarkistaPaivamaaramuoto() {
    const std::string T = vb::Trim(tanaan());
    const std::string F = tanaanPisteittain(false);
    // Passes only when the trimmed short date equals today's text with or without leading zeros;
    // the advice names the form without zeros as the target.
    if (T == F || T == tanaanPisteittain(true)) return;
    const std::string LF = "\n";
    const std::string teksti =
        "Tietokoneen päivämäärämuoto on nyt "_a + T + LF + "Muuta päivämäärämuoto maa-asetuksista muotoon "_a + F + LF +
        LF + "Kuvero toimii parhaiten, kun päivämäärämuoto on P.K.VVVV."_a + LF + LF +
        "Win10: Alueasetukset / Valitse maa tai alue: Suomi / Valitse Alueasetut: Suositus [suomi(Suomi)]/ valitse alhaalta: vaihda datamuotoa / lyhyt päivämäärä / "_a +
        F + LF + LF + tassaJarjestelmassa() + LF;
    pf::MsgBox(teksti, pf::mb::Exclamation, "Aseta käyttöjärjestelmän asetuksista päivämäärän muodoksi P.K.VVVV"_a);
}

std::string GetWindowsVersion() {
    // Major 10 splits into 10 and 11 at build 22000, listed 5.x and 6.x pairs get their names, an
    // unlisted minor of 5 or 6 gives "", and any other major gives the unknown-version text; an
    // error returns the not-recognised text.
    return trapped(2024032038, "EuroBasVamu", "GetWindowsVersion", std::string(kEiTunnistettu), [] {
        const auto v = pf::WindowsVersion();
        if (!v) return std::string(kEiTunnistettu);
        struct Nimi {
            int major, minor;
            const char* nimi;
        };
        static constexpr Nimi nimet[] = {{5, 0, "Windows 2000"},  {5, 1, "Windows XP"},
                                         {5, 2, "Windows XP Professional x64 Edition"},
                                         {6, 0, "Windows Vista"}, {6, 1, "Windows 7"},
                                         {6, 2, "Windows 8"},     {6, 3, "Windows 8.1"}};
        if (v->major == 10) return std::string(v->build < 22000 ? "Windows 10" : "Windows 11");
        if (v->major == 5 || v->major == 6) {
            for (const Nimi& n : nimet)
                if (n.major == v->major && n.minor == v->minor) return std::string(n.nimi);
            return std::string();
        }
        return std::string("Tuntematon Windows-versio");
    });
}

std::string fe_WindowsVersionumero() {
    const auto v = pf::WindowsVersion();
    if (!v) return {};
    // Val reads "6.1" as 6.1 and CStr writes it back in the system's number form.
    return vb::CStr(vb::Val(vb::CStr(std::int64_t{v->major}) + "." + vb::CStr(std::int64_t{v->minor})));
}

bool fe_OnkoVanhaWindows() {
    // A host without a Windows version is no old Windows.
    const auto v = pf::WindowsVersion();
    if (!v) return false;
    const double numero = vb::Val(vb::CStr(std::int64_t{v->major}) + "." + vb::CStr(std::int64_t{v->minor}));
    // Both a number of at most 3.12 and an OS variable other than Windows_NT are needed; version
    // 10.0 gives false.
    return numero <= 3.12 && pf::Environ("OS") != "Windows_NT";
}

}  // namespace kr
