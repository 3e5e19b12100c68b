#include "library/codes/banking_days.hpp"

#include <cstdint>
#include <iterator>
#include <optional>

#include "platform/services.hpp"
#include "services/errors.hpp"
#include "text/ansi.hpp"
#include "text/error.hpp"
#include "text/vb.hpp"

namespace kr {

using namespace text::literals;

namespace {

constexpr std::string_view kModuuli = "SEPA";

// The reason texts, converted once: the check runs over whole payment registers.
struct Syyt {
    std::string sunnuntai = "sunnuntai";
    std::string lauantai = "lauantai";
    std::string uusiVuosi = "uudenvuodenpäivä"_a;
    std::string vappu = "vappu";
    std::string jouluaatto = "jouluaatto";
    std::string joulupaiva = "joulupäivä"_a;
    std::string tapaninpaiva = "tapaninpäivä"_a;
    std::string loppiainen = "loppiainen";
    std::string itsenaisyyspaiva = "itsenäisyyspäivä"_a;
    std::string pitkaperjantai = "pitkäperjantai"_a;
    std::string toinenPaasiaispaiva = "toinen pääsiäispäivä"_a;
    std::string helatorstai = "helatorstai";
    std::string juhannusaatto = "juhannusaatto";
};
const Syyt& syyt() {
    static const Syyt s;
    return s;
}

// Easter Sunday of a year by the Gregorian rule (the anonymous algorithm of Meeus, Jones and
// Butcher), for every year the date reader gives.
std::int64_t paasiaispaiva(std::int64_t vuosi) {
    const std::int64_t a = vuosi % 19, b = vuosi / 100, c = vuosi % 100;
    const std::int64_t d = b / 4, e = b % 4, f = (b + 8) / 25, g = (b - f + 1) / 3;
    const std::int64_t h = (19 * a + b - d - g + 15) % 30;
    const std::int64_t i = c / 4, k = c % 4;
    const std::int64_t l = (32 + 2 * e + 2 * i - h - k) % 7;
    const std::int64_t m = (a + 11 * h + 22 * l) / 451;
    const std::int64_t kuukausi = (h + l - 7 * m + 114) / 31;
    const std::int64_t paiva = (h + l - 7 * m + 114) % 31 + 1;
    return vb::DateSerial(vuosi, kuukausi, paiva);
}

// Holidays that have not always stood on the same day. From the Finnish holiday acts, as
// python-holidays' Finland calendar has them (checked 2026-12): Epiphany and Ascension Day were
// kept on the Saturday that followed them from 1973 to 1990, so in those years their own weekday
// was a banking day; Midsummer moved to the weekend in 1955, before which its eve was 23 June.
struct Kausi {
    std::int64_t alkaen, asti;  // the years in which the rule held, both included
};
constexpr Kausi kLoppiainenJaHelatorstaiArkena[] = {{0, 1972}, {1991, 9999}};
constexpr std::int64_t kJuhannusViikonloppuunVuodesta = 1955;

bool voimassa(const Kausi* kaudet, std::size_t n, std::int64_t vuosi) {
    for (std::size_t i = 0; i < n; ++i)
        if (vuosi >= kaudet[i].alkaen && vuosi <= kaudet[i].asti) return true;
    return false;
}

bool loppiainenJaHelatorstaiArkena(std::int64_t vuosi) {
    return voimassa(kLoppiainenJaHelatorstaiArkena, std::size(kLoppiainenJaHelatorstaiArkena), vuosi);
}

// The reason why the date is no banking day, "" for a banking day. A text that is not a date
// is a type mismatch: it has no weekday, so no answer about it would be true.
const std::string* syy(std::string_view pvm) {
    const std::optional<std::int64_t> paiva = vb::ReadDate(pvm);
    if (!paiva) raise(err::TypeMismatch);
    const Syyt& s = syyt();

    // Sunday = 1 ... Saturday = 7; holidays on a weekend are not looked at.
    const int viikonpaiva = vb::Weekday(*paiva);
    if (viikonpaiva == 1) return &s.sunnuntai;
    if (viikonpaiva == 7) return &s.lauantai;

    const vb::DateParts osat = vb::SplitDate(*paiva);
    const auto on = [&](int kuukausi, int pv) { return osat.month == kuukausi && osat.day == pv; };
    if (on(1, 1)) return &s.uusiVuosi;
    if (on(5, 1)) return &s.vappu;
    if (on(12, 24)) return &s.jouluaatto;
    if (on(12, 25)) return &s.joulupaiva;
    if (on(12, 26)) return &s.tapaninpaiva;
    if (on(1, 6) && loppiainenJaHelatorstaiArkena(osat.year)) return &s.loppiainen;
    if (on(12, 6)) return &s.itsenaisyyspaiva;

    // Movable holidays fall in March to June; other months need no Easter.
    if (osat.month >= 3 && osat.month <= 6) {
        const std::int64_t paasiainen = paasiaispaiva(osat.year);
        if (*paiva == paasiainen - 2) return &s.pitkaperjantai;
        if (*paiva == paasiainen + 1) return &s.toinenPaasiaispaiva;
        if (*paiva == paasiainen + 39 && loppiainenJaHelatorstaiArkena(osat.year)) return &s.helatorstai;
        // Monday to Friday already: a Friday from 19 to 25 June, or 23 June before the move.
        if (osat.year >= kJuhannusViikonloppuunVuodesta) {
            if (osat.month == 6 && osat.day >= 19 && osat.day <= 25 && viikonpaiva == 6) return &s.juhannusaatto;
        } else if (on(6, 23)) {
            return &s.juhannusaatto;
        }
    }
    return nullptr;
}

}  // namespace

std::string SEPA_PankkipaivattomyydenSyy(std::string_view pvm) {
    return trappedNormalPointer(9558, kModuuli, "SEPA_PankkipaivattomyydenSyy", std::string(), [&] {
        const std::string* s = syy(pvm);
        return s ? *s : std::string();
    });
}

bool SEPA_PankkipaivallaJatketaanko(std::string_view pvm) {
    return trappedNormalPointer(9559, kModuuli, "SEPA_PankkipaivallaJatketaanko", false, [&] {
        const std::string* s = syy(pvm);
        if (!s) return true;
        const std::string kysymys = std::string(pvm) + " on " + *s +
                                    ", joka ei ehkä ole pankkipäivä Suomessa."_a + "\n" +
                                    "Maksetaanko silti silloin?";
        return platform::MsgBox(kysymys, platform::mb::YesNo | platform::mb::DefaultButton2) == platform::mb::Yes;
    });
}

}  // namespace kr
