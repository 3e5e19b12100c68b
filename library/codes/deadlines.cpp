#include "library/codes/deadlines.hpp"

#include <cmath>
#include <optional>

#include "platform/services.hpp"
#include "services/errors.hpp"
#include "text/ansi.hpp"
#include "text/error.hpp"
#include "text/vb.hpp"

namespace kr {

namespace db = platform::db;
using namespace text::literals;

namespace {

constexpr std::string_view kRaroZed = "RaroZedUduzored";
constexpr std::string_view kRudeRed = "RudeRedAzu2";

// The platform's date range: 1.1.100 to 31.12.9999 as date values.
constexpr std::int64_t kPieninPaiva = -657434;
constexpr std::int64_t kSuurinPaiva = 2958465;
// Digit runs saturate here: every amount this large already overflows a date or an Integer,
// and a rule of 10 000 digits must not overflow the reader itself.
constexpr std::int64_t kNumeroKatto = 1'000'000'000'000;

void tarkistaPaiva(std::int64_t paiva) {
    if (paiva < kPieninPaiva || paiva > kSuurinPaiva) raise(err::Overflow);
}

// A date moved by n days; past the platform's range is an overflow, as date arithmetic is.
std::int64_t siirra(std::int64_t paiva, std::int64_t n) {
    tarkistaPaiva(paiva);
    if (n > kNumeroKatto || n < -kNumeroKatto) raise(err::Overflow);
    const std::int64_t tulos = paiva + n;
    tarkistaPaiva(tulos);
    return tulos;
}

// A date from year, month and day by the normalising rule; one that falls outside the
// platform's range cannot be built.
std::int64_t rakenna(std::int16_t vuosi, std::int16_t kuukausi, std::int16_t paiva) {
    const std::int64_t tulos = vb::DateSerial(vuosi, kuukausi, paiva);
    if (tulos < kPieninPaiva || tulos > kSuurinPaiva) raise(err::InvalidArgument);
    return tulos;
}

bool onNumero(char c) { return c >= '0' && c <= '9'; }

// The digits from 1-based position alku on, up to the first non-digit; none gives 0.
std::int64_t lueNumerot(std::string_view s, std::size_t alku) {
    std::int64_t n = 0;
    for (std::size_t i = alku - 1; i < s.size() && onNumero(s[i]); ++i)
        if (n < kNumeroKatto) n = n * 10 + (s[i] - '0');
    return n;
}

// The conversion of a text to a number in the locale (current month and year, a phase
// number, a day field): surrounding spaces, a sign, digits and the locale's decimal mark.
// Anything else is a type mismatch.
double muunnaLuvuksi(std::string_view teksti) {
    std::size_t i = 0, loppu = teksti.size();
    while (i < loppu && teksti[i] == ' ') ++i;
    while (loppu > i && teksti[loppu - 1] == ' ') --loppu;
    bool negatiivinen = false;
    if (i < loppu && (teksti[i] == '+' || teksti[i] == '-')) {
        negatiivinen = teksti[i] == '-';
        ++i;
    }
    double mantissa = 0;
    std::int64_t desimaalit = 0;
    bool piste = false, numeroita = false;
    for (; i < loppu; ++i) {
        const char c = teksti[i];
        if (onNumero(c)) {
            mantissa = mantissa * 10 + (c - '0');
            numeroita = true;
            if (piste && desimaalit < kNumeroKatto) ++desimaalit;
        } else if (c == vb::locale().decimal && !piste) {
            piste = true;
        } else {
            raise(err::TypeMismatch);
        }
    }
    if (!numeroita) raise(err::TypeMismatch);
    // Dividing by the power of ten rounds once; multiplying by its inverse would round twice.
    const double arvo = desimaalit == 0 ? mantissa : mantissa / std::pow(10.0, static_cast<double>(desimaalit));
    if (!std::isfinite(arvo)) raise(err::Overflow);
    return negatiivinen ? -arvo : arvo;
}

// A number as an Integer: rounded half to even, an overflow outside -32768 ... 32767.
std::int16_t kokonaisluku(double x) {
    if (!std::isfinite(x)) raise(err::Overflow);
    const double r = std::nearbyint(x);
    if (r < -32768 || r > 32767) raise(err::Overflow);
    return static_cast<std::int16_t>(r);
}

// The ISO 8601 week number: the week belongs to the year of its Thursday.
std::int64_t isoViikko(std::int64_t paiva) {
    const std::int64_t torstai = paiva + 4 - vb::Weekday(paiva, true);
    const int vuosi = vb::SplitDate(torstai).year;
    return (torstai - vb::DateSerial(vuosi, 1, 1)) / 7 + 1;
}

// The weekday (Monday = 1) of an abbreviation, 0 for anything else.
int viikonpaivanNumero(std::string_view lyhenne) {
    static constexpr std::string_view kLyhenteet[] = {"ma", "ti", "ke", "to", "pe", "la", "su"};
    for (int i = 0; i < 7; ++i)
        if (lyhenne == kLyhenteet[i]) return i + 1;
    return 0;
}

// A date field of a phase record. The store keeps dates as text: the short date form, or the
// database's own yyyy-mm-dd; a time after the date is not part of a deadline.
std::int64_t paivaKentasta(const db::Value& arvo) {
    if (!arvo) raise(94);
    std::string_view t = *arvo;
    while (!t.empty() && t.front() == ' ') t.remove_prefix(1);
    if (const std::size_t valilyonti = t.find_first_of(" T"); valilyonti != std::string_view::npos)
        t = t.substr(0, valilyonti);
    if (auto paiva = vb::ReadDate(t)) return *paiva;
    if (t.size() == 10 && t[4] == '-' && t[7] == '-') {
        int osat[3] = {0, 0, 0};
        const std::size_t alut[3] = {0, 5, 8}, pituudet[3] = {4, 2, 2};
        bool kelpaa = true;
        for (int k = 0; k < 3; ++k)
            for (std::size_t i = alut[k]; i < alut[k] + pituudet[k]; ++i) {
                if (!onNumero(t[i])) kelpaa = false;
                else osat[k] = osat[k] * 10 + (t[i] - '0');
            }
        if (kelpaa && osat[0] >= 100 && osat[1] >= 1 && osat[1] <= 12 && osat[2] >= 1) {
            const std::int64_t paiva = vb::DateSerial(osat[0], osat[1], osat[2]);
            if (vb::SplitDate(paiva).day == osat[2]) return paiva;
        }
    }
    raise(err::TypeMismatch);
}

const std::string& sarakeVaihe() {
    static const std::string s = "Vaihenumero";
    return s;
}
const std::string& sarakeTavoite() {
    static const std::string s = "Tavoitepäivä"_a;
    return s;
}
const std::string& sarakeMaara() {
    static const std::string s = "Määräpäivä"_a;
    return s;
}

// The date of the last phase record whose phase number is the given text, or nothing when
// none is. The phase number is matched as a bound value, never written into a criterion, so
// a quote or any other character in it is just part of the number sought. The record set is
// left on the record found.
std::optional<std::int64_t> vaiheenPaiva(db::Recordset* vaiheet, const std::string& vaihe, bool tavoite) {
    if (!vaiheet) raise(91, "Object variable or With block variable not set");
    if (!vaiheet->findFirst(sarakeVaihe(), vaihe)) return std::nullopt;
    // findFirst stops at the first match; the phase's date comes from the last one.
    std::size_t viimeinen = 0, i = 0;
    for (vaiheet->moveFirst(); !vaiheet->eof(); vaiheet->moveNext(), ++i)
        if (vaiheet->field(sarakeVaihe()) == vaihe) viimeinen = i;
    vaiheet->moveFirst();
    for (i = 0; i < viimeinen; ++i) vaiheet->moveNext();
    return paivaKentasta(vaiheet->field(tavoite ? sarakeTavoite() : sarakeMaara()));
}

enum class Avainsana { Nyt, Ed, Et };

std::string saannonPaiva(std::string_view saanto, std::string_view kuukausi, std::string_view vuosi,
                         db::Recordset* vaiheet, const db::Value& vaihenumero, std::int16_t tavoitepaiva,
                         const db::Value& nimettyVaihe) {
    const std::int64_t tanaan = platform::Now().date;

    // "nyt" wins over the other two wherever they stand.
    Avainsana avain = Avainsana::Nyt;
    std::int64_t p = vb::InStr(saanto, "nyt");
    if (p == 0 && (p = vb::InStr(saanto, "ed")) > 0) avain = Avainsana::Ed;
    if (p == 0 && (p = vb::InStr(saanto, "et")) > 0) avain = Avainsana::Et;

    if (p > 0) {
        const std::size_t sana = avain == Avainsana::Nyt ? 3 : 2;
        if (saanto.size() < sana + 1) return vb::ShortDate(tanaan);
        // 1-based: the sign right after the keyword, the number after the sign.
        const std::size_t merkinPaikka = static_cast<std::size_t>(p) + sana;
        const char merkki = merkinPaikka <= saanto.size() ? saanto[merkinPaikka - 1] : '\0';
        const std::int64_t n = lueNumerot(saanto, merkinPaikka + 1);

        std::int64_t pohja = tanaan;
        if (avain != Avainsana::Nyt && vaihenumero) {
            const std::string haettava = avain == Avainsana::Ed ? vb::CStr(muunnaLuvuksi(*vaihenumero) - 1)
                                                                : nimettyVaihe.value_or(std::string());
            pohja = vaiheenPaiva(vaiheet, haettava, tavoitepaiva != 0).value_or(tanaan);
        }

        if (merkki == '+') return vb::ShortDate(siirra(pohja, n));
        if (merkki == '-') return vb::ShortDate(siirra(pohja, -n));
        const char* rivi = avain == Avainsana::Nyt  ? "nyt-sanan jälkeen pitää olla miinusmerkki tai plusmerkki"
                           : avain == Avainsana::Ed ? "ed-sanan jälkeen pitää olla miinusmerkki tai plusmerkki"
                                                    : "et-sanan jälkeen pitää olla miinusmerkki tai plusmerkki";
        platform::MsgBox("Virhe määräaikasäännössä "_a + std::string(saanto) + "\n" + text::ansi(rivi),
                         platform::mb::OKOnly);
        return vb::ShortDate(pohja);
    }

    // day.month.year
    std::string_view kentat[3];
    std::string_view loput = saanto;
    for (int k = 0; k < 3; ++k) {
        const std::size_t piste = loput.find('.');
        kentat[k] = loput.substr(0, piste);
        if (piste == std::string_view::npos) break;
        loput.remove_prefix(piste + 1);
    }
    const std::string_view d = kentat[0], m = kentat[1], y = kentat[2];

    // The year field only moves the current year; a year written in it is not read.
    double v = muunnaLuvuksi(vuosi);
    if (const std::size_t plus = y.find('+'); plus != std::string_view::npos) {
        v += static_cast<double>(lueNumerot(y, plus + 2));
    } else if (const std::size_t miinus = y.find('-'); miinus != std::string_view::npos) {
        v -= static_cast<double>(lueNumerot(y, miinus + 2));
    }
    const std::int16_t vv = kokonaisluku(v);

    std::int16_t kk;
    if (const double luettu = vb::Val(m); luettu > 0) {
        kk = kokonaisluku(luettu);
    } else {
        double k = muunnaLuvuksi(kuukausi);
        if (const std::size_t plus = m.find('+'); plus != std::string_view::npos) {
            k += static_cast<double>(lueNumerot(m, plus + 2));
        } else if (const std::size_t miinus = m.find('-'); miinus != std::string_view::npos) {
            k -= static_cast<double>(lueNumerot(m, miinus + 2));
        }
        kk = kokonaisluku(k);
    }

    std::int16_t pv;
    if (vb::Val(d) > 0 && d != "31") {
        pv = kokonaisluku(muunnaLuvuksi(d));
    } else {
        // Day 0 of the next month is the last day of this one.
        if (kk == 32767) raise(err::Overflow);
        ++kk;
        pv = 0;
    }
    return vb::ShortDate(rakenna(vv, kk, pv));
}

enum class Viikkolaji { Joka, Pariton, Parillinen };

// The weekday and kind of a weekday rule; a rule that names neither is invalid, so no
// earlier rule's weekday or kind can stand in for it.
std::pair<int, Viikkolaji> lueViikkosaanto(std::string_view saanto) {
    const int paiva = saanto.size() >= 2 ? viikonpaivanNumero(saanto.substr(0, 2)) : 0;
    if (paiva == 0) raise(err::InvalidArgument);
    if (saanto.size() == 2) return {paiva, Viikkolaji::Joka};
    const std::string_view laji = saanto.substr(2);
    if (laji == "1") return {paiva, Viikkolaji::Pariton};
    if (laji == "2") return {paiva, Viikkolaji::Parillinen};
    raise(err::InvalidArgument);
}

// The first day on or after alku that falls on the weekday (Monday = 1).
std::int64_t seuraavaViikonpaiva(std::int64_t alku, int paiva) {
    tarkistaPaiva(alku);
    const int w = vb::Weekday(alku, true);
    return siirra(alku, paiva >= w ? paiva - w : paiva - w + 7);
}

}  // namespace

std::string fe_MaaraAikaSaannosta(std::string_view saanto, std::string_view kuukausi, std::string_view vuosi,
                                  db::Recordset* vaiheet, const db::Value& vaihenumero, std::int16_t tavoitepaiva,
                                  const db::Value& nimettyVaihe) {
    return trappedNormalPointer(8102, kRaroZed, "fe_MaaraAikaSaannosta", std::string(), [&] {
        return saannonPaiva(saanto, kuukausi, vuosi, vaiheet, vaihenumero, tavoitepaiva, nimettyVaihe);
    });
}

std::int64_t fe_MaaraAikaViikkoSaannosta(std::string_view saanto, std::int64_t alku) {
    return trappedNormalPointer(3659, kRudeRed, "fe_MaaraAikaViikkoSaannosta", std::int64_t{0}, [&] {
        const auto [paiva, laji] = lueViikkosaanto(saanto);
        const std::int64_t d = seuraavaViikonpaiva(alku, paiva);
        if (laji == Viikkolaji::Joka) return d;
        // One step on, without looking again: week 53 is followed by an odd week 1.
        const bool pariton = isoViikko(d) % 2 == 1;
        return pariton == (laji == Viikkolaji::Pariton) ? d : siirra(d, 7);
    });
}

std::int64_t fe_MaaraAika3ViikkoSaannosta(std::string_view saanto, std::int64_t alku) {
    return trappedNormalPointer(3659, kRudeRed, "fe_MaaraAika3ViikkoSaannosta", std::int64_t{0}, [&] {
        const auto [paiva, laji] = lueViikkosaanto(saanto);
        const std::int64_t d = seuraavaViikonpaiva(alku, paiva);
        return laji == Viikkolaji::Joka ? d : siirra(d, 21);
    });
}

std::int64_t fe_MaaraAikaMaarapaivasta(std::string_view saanto, std::int64_t maarapaiva) {
    return trappedNormalPointer(3660, kRudeRed, "fe_MaaraAikaMaarapaivasta", std::int64_t{0}, [&] {
        if (saanto.substr(0, 2) != "mp") return maarapaiva;
        const std::int16_t n = kokonaisluku(vb::Val(saanto.size() > 3 ? saanto.substr(3) : std::string_view()));
        return siirra(maarapaiva, saanto.size() >= 3 && saanto[2] == '-' ? -std::int64_t{n} : std::int64_t{n});
    });
}

std::string fe_5pvm(std::string_view pvm) {
    return trappedNormalPointer(9309, kRudeRed, "fe_5pvm", std::string(), [&] {
        const std::size_t piste = pvm.find('.');
        const std::string_view paiva = pvm.substr(0, piste);
        std::string_view kuukausi;
        if (piste != std::string_view::npos) kuukausi = pvm.substr(piste + 1, pvm.find('.', piste + 1) - piste - 1);
        // Each field as two digits at least, as the "00" pattern writes a number.
        const auto kaksi = [](std::string_view kentta) { return vb::Format(muunnaLuvuksi(kentta), "00"); };
        std::string tulos = kaksi(paiva);
        tulos += kaksi(kuukausi);
        tulos += pvm.back();
        return tulos;
    });
}

bool OnkoRakPalvKaannAlvErapaiva(std::string_view pvm) {
    return trapped(9050, "euro", "OnkoRakPalvKaannAlvErapaiva", false, [&] {
        const std::optional<std::int64_t> paiva = vb::ReadDate(pvm);
        if (!paiva) raise(err::TypeMismatch);
        const vb::DateParts osat = vb::SplitDate(*paiva);
        return osat.year > 2011 || (osat.year == 2011 && osat.month >= 6);
    });
}

}  // namespace kr
