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
    std::string juhannuspaiva = "juhannuspäivä"_a;
    std::string pyhainpaiva = "pyhäinpäivä"_a;
    std::string marianIlmestyspaiva = "marian ilmestyspäivä"_a;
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
// was a banking day.
//
// Until 1954 three church holidays kept their dates whatever the weekday: Midsummer Day on
// 24 June (its eve on 23 June), All Saints' Day on 1 November and the Annunciation on 25 March.
// The amendment of section 18 of the Church Act of 23 December 1953 (Suomen asetuskokoelma
// 535/1953), in force from 1955, moved Midsummer Day to the Saturday after 19 June, All Saints'
// Day to the Saturday after 30 October and the Annunciation to a Sunday, so that none of them
// has fallen on a weekday since. python-holidays has the first two; the Annunciation is here
// by the same act. A 25 March that was Good Friday or Easter Monday is named as that.
struct Kausi {
    std::int64_t alkaen, asti;  // the years in which the rule held, both included
};
constexpr Kausi kLoppiainenJaHelatorstaiArkena[] = {{0, 1972}, {1991, 9999}};
constexpr std::int64_t kPyhatViikonloppuunVuodesta = 1955;

bool voimassa(const Kausi* kaudet, std::size_t n, std::int64_t vuosi) {
    for (std::size_t i = 0; i < n; ++i)
        if (vuosi >= kaudet[i].alkaen && vuosi <= kaudet[i].asti) return true;
    return false;
}

bool loppiainenJaHelatorstaiArkena(std::int64_t vuosi) {
    return voimassa(kLoppiainenJaHelatorstaiArkena, std::size(kLoppiainenJaHelatorstaiArkena), vuosi);
}

// d.m.yyyy with a year of four digits, the form of nearly every date a register holds, read as
// the date reader reads it (a day that its month lacks is no date) without a round trip
// through the day number; nothing for any other text, which the reader itself takes.
std::optional<vb::DateParts> tavallinenPvm(std::string_view t) {
    int osat[3] = {0, 0, 0};
    std::size_t i = 0;
    for (int k = 0; k < 3; ++k) {
        const std::size_t alku = i, enintaan = k < 2 ? 2 : 4;
        while (i < t.size() && i - alku < enintaan && t[i] >= '0' && t[i] <= '9') osat[k] = osat[k] * 10 + (t[i++] - '0');
        if (i == alku || (k == 2 && i - alku != 4)) return std::nullopt;
        if (k < 2 && (i >= t.size() || t[i++] != '.')) return std::nullopt;
    }
    if (i != t.size()) return std::nullopt;
    const int vuosi = osat[2], kuukausi = osat[1], paiva = osat[0];
    if (kuukausi < 1 || kuukausi > 12 || paiva < 1) return std::nullopt;
    static constexpr int kPituus[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool karkaus = (vuosi % 4 == 0 && vuosi % 100 != 0) || vuosi % 400 == 0;
    if (paiva > kPituus[kuukausi - 1] + (kuukausi == 2 && karkaus)) return std::nullopt;
    return vb::DateParts{vuosi, kuukausi, paiva};
}

// The reason why the date is no banking day, "" for a banking day. A text that is not a date
// is a type mismatch: it has no weekday, so no answer about it would be true.
const std::string* syy(std::string_view pvm) {
    std::optional<std::int64_t> paiva;
    vb::DateParts osat;
    if (const auto tavallinen = tavallinenPvm(pvm)) {
        osat = *tavallinen;
        paiva = vb::DateSerial(osat.year, osat.month, osat.day);
    } else {
        paiva = vb::ReadDate(pvm);
        if (!paiva) raise(err::TypeMismatch);
        osat = vb::SplitDate(*paiva);
    }
    const Syyt& s = syyt();

    // Sunday = 1 ... Saturday = 7; holidays on a weekend are not looked at.
    const int viikonpaiva = vb::Weekday(*paiva);
    if (viikonpaiva == 1) return &s.sunnuntai;
    if (viikonpaiva == 7) return &s.lauantai;

    const auto on = [&](int kuukausi, int pv) { return osat.month == kuukausi && osat.day == pv; };
    if (on(1, 1)) return &s.uusiVuosi;
    if (on(5, 1)) return &s.vappu;
    if (on(12, 24)) return &s.jouluaatto;
    if (on(12, 25)) return &s.joulupaiva;
    if (on(12, 26)) return &s.tapaninpaiva;
    if (on(1, 6) && loppiainenJaHelatorstaiArkena(osat.year)) return &s.loppiainen;
    if (on(12, 6)) return &s.itsenaisyyspaiva;
    const bool kiinteatPyhat = osat.year < kPyhatViikonloppuunVuodesta;
    if (kiinteatPyhat && on(11, 1)) return &s.pyhainpaiva;

    // Movable holidays fall in March to June; other months need no Easter.
    if (osat.month >= 3 && osat.month <= 6) {
        const std::int64_t paasiainen = paasiaispaiva(osat.year);
        if (*paiva == paasiainen - 2) return &s.pitkaperjantai;
        if (*paiva == paasiainen + 1) return &s.toinenPaasiaispaiva;
        if (*paiva == paasiainen + 39 && loppiainenJaHelatorstaiArkena(osat.year)) return &s.helatorstai;
        // Monday to Friday already: a Friday from 19 to 25 June, or 23 June before the move.
        if (!kiinteatPyhat) {
            if (osat.month == 6 && osat.day >= 19 && osat.day <= 25 && viikonpaiva == 6) return &s.juhannusaatto;
        } else if (on(6, 23)) {
            return &s.juhannusaatto;
        } else if (on(6, 24)) {
            return &s.juhannuspaiva;
        } else if (on(3, 25)) {
            return &s.marianIlmestyspaiva;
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
