/*
 * Checks a payment or a payer field by field and rewrites each field in place into the form the
 * file writes, returning the first fault with its field's name. Amounts come either from a double
 * or from typed text. Both are reduced to whole cents by `lue`, `luvunVika` or `tekstinVika`,
 * which share their refusal texts so that the same amount fails in the same words. IBAN, BIC,
 * reference and country are normalised to capitals, and free texts are checked against the limits
 * of the chosen `SepaMuoto`. Callers must write the rewritten structs, not the originals.
 */
#include "library/bank/sepa_validation.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

#include "library/bank/accounts.hpp"
#include "library/bank/bic.hpp"
#include "library/bank/iban_countries.hpp"
#include "library/bank/sepa_file.hpp"
#include "library/codes/references.hpp"
#include "text/ansi.hpp"
#include "text/vb.hpp"

namespace kr {

namespace {

// The reasons an amount shares between the doors: a number from C or Python and a text from
// the tool that mean the same amount are refused in the same words.
constexpr const char* kEiAarellinen = "the amount is not a finite number";
constexpr const char* kDesimaaleja = "an amount has at most two decimals";
constexpr const char* kLiianPieni = "a payment is at least 0,01";
constexpr const char* kLiianSuuri = "at most 999 999 999,99 goes into one payment";

// The kind of failure lets `tekstinVika` give the shared reasons for too many decimals or too
// large an amount, and the reader's own reason for any other malformed text.
enum class Lukuvika { Muoto, Desimaaleja, Suuri };
struct Luettu {
    std::optional<std::int64_t> sentit;
    Lukuvika vika = Lukuvika::Muoto;
    const char* syy = "";
};

// Trace of "1.234,56": the marks are mixed, so the last one (',') is the decimal mark and '.'
// groups thousands. The groups "1" and "234" give 1234, then ×100 plus 50 plus 6 gives 123456
// cents.
Luettu lue(std::string_view s) {
    auto fail = [](Lukuvika v, const char* why) { return Luettu{std::nullopt, v, why}; };
    // Leading and trailing blanks are no part of the amount.
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    if (s.empty()) return fail(Lukuvika::Muoto, "the amount is empty");

    // The decimal mark is the last "," or "." when there are both kinds, or the only one.
    std::size_t pilkkuja = 0, pisteita = 0;
    // Inner spaces are allowed here; an inner tab or any other character is refused, since only
    // the ends were stripped of tabs.
    for (char c : s) {
        if (c == ',') ++pilkkuja;
        else if (c == '.') ++pisteita;
        else if (c != ' ' && (c < '0' || c > '9')) return fail(Lukuvika::Muoto, "an amount has only digits and one decimal mark");
    }
    // npos stands for no decimal mark: `substr(0, npos)` then takes the whole text as the whole
    // part.
    std::size_t desimaali = std::string_view::npos;
    // Unless both marks occur, only spaces group thousands. A lone mark is always the decimal
    // mark, so "1.234" is refused for three decimals rather than read as a thousand.
    char ryhmamerkki = ' ';
    if (pilkkuja && pisteita) {
        desimaali = s.find_last_of(",.");
        ryhmamerkki = s[desimaali] == ',' ? '.' : ',';
        // In "1,234,5.6" the decimal mark '.' occurs once, so this passes. The extra commas become
        // separators, and the grouping rule then refuses the text.
        if ((s[desimaali] == ',' ? pilkkuja : pisteita) != 1) return fail(Lukuvika::Muoto, "an amount has one decimal mark");
    } else if (pilkkuja + pisteita == 1) {
        desimaali = s.find_first_of(",.");
    } else if (pilkkuja + pisteita > 1) {
        // E.g. "1.234.567" has no other kind of mark to show which one is decimal, so it is
        // refused.
        return fail(Lukuvika::Muoto, "an amount has one decimal mark");
    }

    const std::string_view kokonaiset = s.substr(0, desimaali);
    const std::string_view desimaalit = desimaali == std::string_view::npos ? std::string_view() : s.substr(desimaali + 1);
    for (char c : desimaalit)
        if (c < '0' || c > '9') return fail(Lukuvika::Muoto, "the decimals of an amount are digits");
    if (desimaalit.size() > 2) return fail(Lukuvika::Desimaaleja, kDesimaaleja);
    if (desimaali != std::string_view::npos && desimaalit.empty())
        return fail(Lukuvika::Muoto, "the decimal mark has no decimals after it");

    // The whole part: digits, optionally in groups of three after the first group, the groups
    // parted by one space or by the other mark.
    std::vector<std::string_view> ryhmat;
    std::size_t alku = 0;
    // Running to `i == size` pushes the last group. Two separators in a row yield an empty group,
    // which the loop below refuses.
    for (std::size_t i = 0; i <= kokonaiset.size(); ++i) {
        if (i == kokonaiset.size() || kokonaiset[i] == ' ' || kokonaiset[i] == ryhmamerkki) {
            ryhmat.push_back(kokonaiset.substr(alku, i - alku));
            alku = i + 1;
        }
    }
    bool valilla = false, merkilla = false;
    // With `ryhmamerkki` left at ' ', the `c != ' '` test keeps a space from counting as both
    // kinds of grouping.
    for (char c : kokonaiset) {
        if (c == ' ') valilla = true;
        else if (c == ryhmamerkki && c != ' ') merkilla = true;
    }
    if (valilla && merkilla) return fail(Lukuvika::Muoto, "the thousands of an amount are grouped one way");
    // A text starting with its decimal mark, such as ",50", leaves one empty group and is refused.
    if (ryhmat.size() == 1 && ryhmat[0].empty()) return fail(Lukuvika::Muoto, "an amount begins with a digit");
    for (std::size_t k = 0; k < ryhmat.size(); ++k) {
        // An ungrouped whole part may have any number of digits ("1234567"). Once grouped, the
        // first group has 1–3 digits and every later group exactly 3, so "12 3456" is refused.
        if (ryhmat[k].empty() || (k > 0 && ryhmat[k].size() != 3) || (k == 0 && ryhmat.size() > 1 && ryhmat[k].size() > 3))
            return fail(Lukuvika::Muoto, "the thousands of an amount are grouped by three");
    }

    std::int64_t sentit = 0;
    std::size_t numeroita = 0;
    for (std::string_view r : ryhmat)
        for (char c : r) {
            // Leading zeros do not count toward the 15-digit limit. Fifteen digits times 100 stays
            // far below the int64 range.
            if (sentit == 0 && c == '0' && numeroita == 0) continue;  // leading zeros
            if (++numeroita > 15) return fail(Lukuvika::Suuri, "the amount is too large");
            sentit = sentit * 10 + (c - '0');
        }
    sentit *= 100;
    if (desimaalit.size() >= 1) sentit += 10 * (desimaalit[0] - '0');
    if (desimaalit.size() == 2) sentit += desimaalit[1] - '0';
    return {sentit};
}

// `euroa` is written only for an amount in range; zero and negative cents fall below the minimum.
std::optional<std::string> senttienVika(std::int64_t sentit, double& euroa) {
    if (sentit < kPieninSentteina) return kLiianPieni;
    if (sentit > kSuurinSentteina) return kLiianSuuri;
    euroa = static_cast<double>(sentit) / 100;
    return std::nullopt;
}

// An amount that C or Python gives as a number. It has at most two decimals when it is whole
// cents but for the rounding a double cannot avoid (0.1 + 0.2), and the file then carries
// exactly those cents.
std::optional<std::string> luvunVika(double x, double& euroa) {
    if (!std::isfinite(x)) return kEiAarellinen;
    // Beyond a hundred billion euros a double carries no cents any more.
    if (x >= 1e11) return kLiianSuuri;
    if (x <= -1e11) return kLiianPieni;
    // The tolerance absorbs binary rounding: 0.1+0.2 gives c = 30.000000000000004, which is within
    // 1e-6 of 30, so it becomes 30 cents. 1.005 gives c ≈ 100.4999999, about 0.5 off, and is
    // refused for its decimals. Negatives pass through here and are refused as too small.
    const double c = x * 100;
    const double r = std::nearbyint(c);
    if (std::fabs(c - r) > std::max(1e-6, std::fabs(c) * 1e-13)) return kDesimaaleja;
    return senttienVika(static_cast<std::int64_t>(r), euroa);
}

// The same amount as the tool reads it from a text. A sign, NaN and infinities are no amounts
// the reader takes, but they are refused for what they would be as a number.
std::optional<std::string> tekstinVika(std::string_view teksti, double& euroa) {
    // The sign is split off before `lue`, which takes no sign. The rest is trimmed again, so "- 5"
    // reads as −5 and is refused as too small.
    const std::string s = vb::Trim(teksti);
    if (s.empty()) return std::string("the amount is empty");
    const bool miinus = s.front() == '-';
    const std::string luku = vb::LCase(vb::Trim(std::string_view(s).substr(miinus ? 1 : 0)));
    if (luku == "nan" || luku == "inf" || luku == "infinity") return kEiAarellinen;
    const Luettu l = lue(luku);
    if (!l.sentit) {
        if (l.vika == Lukuvika::Desimaaleja) return kDesimaaleja;
        // A minus in front makes an overlong amount a too-small one, as the number path would call
        // it.
        if (l.vika == Lukuvika::Suuri) return miinus ? kLiianPieni : kLiianSuuri;
        return "'" + s + "' is not an amount: " + l.syy;
    }
    return senttienVika(miinus ? -*l.sentit : *l.sentit, euroa);
}

std::string ilmanValeja(std::string_view s) {
    std::string out;
    for (char c : s)
        if (c != ' ') out += c;
    return out;
}

std::string isoiksi(std::string s) {
    for (auto& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    return s;
}

// An IBAN as the file writes it: capitals without spaces, complete and checked.
std::optional<std::string> ibanVika(std::string& teksti) {
    // Spaces are removed and letters capitalised before the country's length is looked up. The
    // message still quotes the text as given.
    const std::string iban = isoiksi(ilmanValeja(teksti));
    if (iban.empty()) return std::string("the IBAN is empty");
    const int pituus = fe_IBANinPituus(iban.substr(0, 2));
    if (pituus == 0) return "'" + teksti + "' is not an IBAN: no country " + iban.substr(0, 2) + " has IBANs";
    if (static_cast<int>(iban.size()) != pituus)
        return "'" + teksti + "' is not an IBAN: one of " + iban.substr(0, 2) + " has " + std::to_string(pituus) +
               " characters, this one " + std::to_string(iban.size());
    // A Finnish IBAN that `fe_TarkistaIBAN` passes but that is still not complete is blamed on the
    // account number's check digit. Every other incomplete IBAN is blamed on its own check digits.
    if (!fe_OnkoTaydellinenIBAN(iban)) {
        const bool tili = iban.substr(0, 2) == "FI" && fe_TarkistaIBAN(iban);
        return "'" + teksti + "' is not a valid IBAN: " +
               (tili ? "the account number's check digit is wrong" : "its check digits are wrong");
    }
    // The field is overwritten only on success, so every refusal quotes what the caller gave.
    teksti = iban;
    return std::nullopt;
}

std::optional<std::string> bicVika(std::string& teksti) {
    // Only letters are capitalised here; unlike an IBAN, a BIC keeps any spaces and is then
    // refused by the format check.
    const std::string bic = isoiksi(teksti);
    if (!fe_OnkoBICMuoto(bic)) return "'" + teksti + "' is not a BIC (8 or 11 letters and digits)";
    teksti = bic;
    return std::nullopt;
}

// A reference as the file writes it: without spaces; a Finnish one of 4 to 20 digits with its
// check digit, an RF one in capitals with its check digits and at most 25 characters.
std::optional<std::string> viitteenVika(std::string& teksti) {
    std::string v = isoiksi(ilmanValeja(teksti));
    // The test runs after capitalising, so "rf…" is taken as an RF reference too.
    if (v.rfind("RF", 0) == 0) {
        if (v.size() > 25) return "'" + teksti + "': an RF reference has at most 25 characters";
        if (!std::all_of(v.begin(), v.end(), [](char c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }) ||
            !rf_OnkoRFviiteOK(v))
            return "'" + teksti + "' is not a valid RF reference";
    } else {
        // Any reference not starting with RF is read as Finnish and must be all digits.
        if (v.empty() || !std::all_of(v.begin(), v.end(), [](char c) { return c >= '0' && c <= '9'; }))
            return "'" + teksti + "' is not a reference: a Finnish reference has only digits";
        if (v.size() < 4 || v.size() > 20)
            return "'" + teksti + "' is not a reference: a Finnish reference has 4 to 20 digits";
        if (!fe_OnkoViiteOK(v)) return "'" + teksti + "' is not a reference: its check digit is wrong";
    }
    teksti = v;
    return std::nullopt;
}

std::optional<std::string> maanVika(std::string& teksti) {
    const std::string maa = isoiksi(teksti);
    if (!fe_OnkoISOMaakoodi(maa)) {
        // EL and UK are common non-ISO country codes, so they get a hint to the proper code.
        const std::string vihje = maa == "EL" ? " (Greece is GR)" : maa == "UK" ? " (the United Kingdom is GB)" : "";
        return "'" + teksti + "' is not an ISO 3166 country code of two letters" + vihje;
    }
    teksti = maa;
    return std::nullopt;
}

// Runs one check of a field: its fault, with the field's name.
std::optional<SepaVika> kentassa(const char* kentta, std::optional<std::string> syy) {
    if (!syy) return std::nullopt;
    return SepaVika{kentta, std::move(*syy)};
}

}  // namespace

std::optional<std::int64_t> lueSentit(std::string_view text, std::string* reason) {
    const Luettu l = lue(text);
    // The reason is written only on failure, and only when a pointer is given.
    if (!l.sentit && reason) *reason = l.syy;
    return l.sentit;
}

std::optional<std::string> sepaTekstinVika(std::string_view ansi, std::size_t enintaan, SepaTeksti laji, bool utf8) {
    // Refused bytes: below 0x20, DEL, and those 0x80–0x9F bytes that `ansiToUnicode` maps below
    // U+00A0. They are refused before length, so such a character is named even in an overlong
    // text.
    for (unsigned char c : ansi)
        if (c < 0x20 || c == 0x7F || (c >= 0x80 && c <= 0x9F && text::ansiToUnicode(c) < 0xA0))
            return std::string("a control character cannot be written into the file");
    // One Windows-1252 byte is one character, so the byte count is the character count.
    if (ansi.size() > enintaan)
        return std::to_string(ansi.size()) + " characters, at most " + std::to_string(enintaan) + " fit the file";
    // An identifier is written as it is, so it must be ASCII in both the UTF-8 and the plain form.
    if (laji == SepaTeksti::Tunnus) {
        for (unsigned char c : ansi)
            if (c >= 0x80) return std::string("an identifier is written in ASCII letters and digits");
    } else if (!utf8) {
        // The plain form first passes the text through `sepa_IlmanSkandeja`; any remaining high
        // byte without an OEM counterpart (reported as '?') is refused.
        for (unsigned char c : sepa_IlmanSkandeja(ansi))
            if (c >= 0x80 && text::ansiToOemByte(c) == '?')
                return "the character " + std::string(1, static_cast<char>(c)) +
                       " has no place in the plain form, only in the UTF-8 form of the file";
    }
    return std::nullopt;
}

std::optional<SepaVika> tarkistaMaksu(SepaMaksu& m, const SepaMuoto& muoto) {
    // Every text checked through this helper is trimmed in place, whether or not it passes.
    const auto teksti = [&](const char* kentta, std::string& arvo, std::size_t enintaan, SepaTeksti laji) {
        arvo = vb::Trim(arvo);
        return kentassa(kentta, sepaTekstinVika(arvo, enintaan, laji, muoto.utf8));
    };
    std::optional<SepaVika> v;

    m.nimi = vb::Trim(m.nimi);
    if (m.nimi.empty()) return SepaVika{"name", "the payee's name is empty"};
    if ((v = teksti("name", m.nimi, 70, SepaTeksti::Vapaa))) return v;

    m.iban = vb::Trim(m.iban);
    if ((v = kentassa("iban", ibanVika(m.iban)))) return v;

    m.bic = vb::Trim(m.bic);
    if (!m.bic.empty() && (v = kentassa("bic", bicVika(m.bic)))) return v;

    double euroa = 0;
    // Typed text takes precedence over `summa`. On success `summa` is replaced by the exact cents
    // over 100.
    if ((v = kentassa("amount", m.summaTekstina ? tekstinVika(*m.summaTekstina, euroa) : luvunVika(m.summa, euroa))))
        return v;
    m.summa = euroa;

    m.viite = vb::Trim(m.viite);
    if (!m.viite.empty() && (v = kentassa("reference", viitteenVika(m.viite)))) return v;
    if ((v = teksti("message", m.viesti, 140, SepaTeksti::Vapaa))) return v;
    // Reference and message are each checked first; only when both are valid is carrying both
    // refused.
    if (!m.viite.empty() && !m.viesti.empty())
        return SepaVika{"message", "a payment carries a reference or a message, not both"};

    m.vero = vb::Trim(m.vero);
    if (!m.vero.empty()) {
        // A tax text needs a non-SEPA batch and a reference, and it is ASCII because it is written
        // as an identifier.
        if (muoto.sepaEra) return SepaVika{"tax_text", "a SEPA batch carries no tax payments"};
        if (m.viite.empty()) return SepaVika{"tax_text", "the additional text of a tax payment goes with a reference"};
        if ((v = teksti("tax_text", m.vero, 140, SepaTeksti::Tunnus))) return v;
    }

    // The payee's address and identity code: the SEPA batch's own fields.
    const struct {
        const char* kentta;
        std::string* arvo;
    } sepanOmat[] = {{"street", &m.katu}, {"town", &m.kaupunki}, {"country", &m.maa}, {"personal_id", &m.hetu}};
    // All four fields are trimmed before the batch test, so whitespace alone does not count as
    // given. Empty fields then pass the text checks below, and an empty country is skipped.
    for (const auto& k : sepanOmat) {
        *k.arvo = vb::Trim(*k.arvo);
        if (!muoto.sepaEra && !k.arvo->empty()) return SepaVika{k.kentta, "only a SEPA batch carries it"};
    }
    if ((v = teksti("street", m.katu, 70, SepaTeksti::Vapaa))) return v;
    if ((v = teksti("town", m.kaupunki, 35, SepaTeksti::Vapaa))) return v;
    if (!m.maa.empty() && (v = kentassa("country", maanVika(m.maa)))) return v;
    if ((v = teksti("personal_id", m.hetu, 35, SepaTeksti::Tunnus))) return v;

    // The payee's bank, where the file names it: a bank that cannot be found stops the payment.
    const bool suomalainen = m.iban.substr(0, 2) == "FI";
    // This lookup needs the IBAN already normalised, so it must stay after the IBAN check. A
    // Finnish account without `ainaBic` keeps an empty BIC.
    if (m.bic.empty() && (muoto.ainaBic || !suomalainen)) {
        m.bic = fe_BIC(m.iban, 0);
        if (m.bic.empty())
            return SepaVika{"bic", suomalainen ? "the bank of this Finnish account is not known: give its BIC"
                                               : "a foreign account needs its bank's BIC"};
    }
    return std::nullopt;
}

std::optional<SepaVika> tarkistaMaksaja(SepaMaksaja& d, bool nimellinen, bool utf8) {
    std::optional<SepaVika> v;
    d.nimi = vb::Trim(d.nimi);
    if (nimellinen) {
        if (d.nimi.empty()) return SepaVika{"name", "the debtor's name is empty"};
        if ((v = kentassa("name", sepaTekstinVika(d.nimi, 70, SepaTeksti::Vapaa, utf8)))) return v;
    } else if (!d.nimi.empty()) {
        // Outside a named block, a payer's name is refused rather than ignored.
        return SepaVika{"name", "only a SEPA batch names the debtor"};
    }

    d.iban = vb::Trim(d.iban);
    if ((v = kentassa("iban", ibanVika(d.iban)))) return v;

    d.bic = vb::Trim(d.bic);
    // Unlike a payee's BIC, the payer's BIC is never looked up and must be given.
    if (d.bic.empty()) return SepaVika{"bic", "the debtor's BIC is empty"};
    if ((v = kentassa("bic", bicVika(d.bic)))) return v;

    d.tunnus = vb::Trim(d.tunnus);
    if (d.tunnus.empty()) return SepaVika{"bank_party_id", "the debtor's identifier is empty"};
    if ((v = kentassa("bank_party_id", sepaTekstinVika(d.tunnus, 35, SepaTeksti::Tunnus, utf8)))) return v;

    d.pvm = vb::Trim(d.pvm);
    // `d.pvm` stays trimmed even when refused; the message quotes the trimmed text.
    if (!vb::ReadDate(d.pvm)) return SepaVika{"date", "'" + d.pvm + "' is not a date d.m.yyyy"};
    return std::nullopt;
}

}  // namespace kr
