#include "library/bank/accounts.hpp"

#include <array>

#include "services/errors.hpp"
#include "text/ansi.hpp"
#include "text/vb.hpp"

namespace kr {

namespace {

inline bool isDigit(char c) { return c >= '0' && c <= '9'; }
inline int digitValue(char c) { return isDigit(c) ? c - '0' : 0; }

std::string withoutSpaces(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (char c : s)
        if (c != ' ') out += c;
    return out;
}

// The machine form of an account of 9 to 15 characters, built into a small buffer. Once the
// spaces are gone, the seventh character is the hyphen's place in the plain form for every
// bank group (bank groups 4 and 5 keep the eighth, the first digit behind the hyphen, in the
// head). That character is dropped, so it must be the hyphen and no other may stand anywhere
// else: a text like 1234567-785 would otherwise lose a digit unseen and pass as another
// account. Such a text gives the empty form. Raises error 5 when too few characters remain.
struct Konetili {
    std::array<char, 32> buf{};
    std::size_t len = 0;
    std::string_view view() const { return {buf.data(), len}; }
};

Konetili konetiliLyhyesta(std::string_view t) {
    std::array<char, 16> s{};
    std::size_t n = 0;
    for (char c : t)
        if (c != ' ') s[n++] = c;
    const bool ryhma45 = n > 0 && (s[0] == '4' || s[0] == '5');
    const std::size_t skip = ryhma45 ? 8 : 7;  // where the tail begins
    if (n < skip) raise(err::InvalidArgument);
    for (std::size_t i = 0; i < n; ++i)
        if ((s[i] == '-') != (i == 6)) return {};
    Konetili k;
    for (std::size_t i = 0; i < 6; ++i) k.buf[k.len++] = s[i];
    if (ryhma45) k.buf[k.len++] = s[7];
    for (std::size_t z = k.len + (n - skip); z < 14; ++z) k.buf[k.len++] = '0';
    for (std::size_t i = skip; i < n; ++i) k.buf[k.len++] = s[i];
    return k;
}

// The check digit of a machine-form account (digits 1 to 13; a non-digit counts as 0).
int tarkiste(std::string_view t) {
    auto d = [&](std::size_t n) { return n <= t.size() ? digitValue(t[n - 1]) : 0; };
    int s = 0;
    if (t.substr(0, 6) == "888888") {
        s = 7 * d(7) + d(8) + 3 * d(9) + 7 * d(10) + d(11) + 3 * d(12) + 7 * d(13);
    } else {
        for (std::size_t n = 1; n <= 13; ++n) {
            int p = d(n) * (n % 2 == 1 ? 2 : 1);
            s += p > 9 ? p - 9 : p;
        }
    }
    return (10 - s % 10) % 10;
}

bool tarkistaTili(std::string_view t) {
    if (t.size() > 15 || t.size() < 9) return false;
    int viivat = 0;
    for (char c : t) {
        if (c == '-') ++viivat;
        else if (!isDigit(c)) return false;
    }
    if (viivat > 1) return false;
    Konetili k;
    std::string_view m = t;
    if (viivat == 1) {
        k = konetiliLyhyesta(t);
        m = k.view();
    } else if (t.size() != 14) {
        return false;
    }
    if (m.empty()) return false;
    return '0' + tarkiste(m) == m.back();
}

// Letters as numbers: A is 10 ... Z is 35.
inline bool isLetter(char c) { return c >= 'A' && c <= 'Z'; }

// The mod-97 test of an IBAN of any country: spaces ignored, the first four characters moved
// to the end, letters counted as two digits, the remainder taken as the characters stream
// past; nothing is copied.
bool ibanKelpaa(std::string_view teksti) {
    std::array<char, 4> alku{};
    std::size_t nAlku = 0, n = 0;
    int r = 0;
    auto feed = [&](char c) {
        c = static_cast<char>(text::upperAnsi(static_cast<unsigned char>(c)));
        if (isDigit(c)) {
            r = (r * 10 + (c - '0')) % 97;
        } else if (isLetter(c)) {
            r = (r * 100 + (c - 'A' + 10)) % 97;
        } else {
            return false;
        }
        ++n;
        return true;
    };
    for (char c : teksti) {
        if (c == ' ') continue;
        if (nAlku < 4) {
            alku[nAlku++] = c;
            continue;
        }
        if (!feed(c)) return false;
    }
    for (std::size_t i = 0; i < nAlku; ++i)
        if (!feed(alku[i])) return false;
    return n > 0 && r == 1;
}

}  // namespace

int jakojaannos97(std::string_view numerot) {
    int r = 0;
    for (char c : numerot) {
        if (!isDigit(c)) return -1;
        r = (r * 10 + (c - '0')) % 97;
    }
    return r;
}

std::string fe_konetili(std::string_view t) {
    return trapped(2043, "euro", "fe_konetili", std::string(), [&]() -> std::string {
        if (t.size() == 14 && t.find('-') == std::string_view::npos) return std::string(t);
        if (t.size() >= 9 && t.size() <= 15) return std::string(konetiliLyhyesta(t).view());
        if (t.size() > 15) {
            std::string s = withoutSpaces(t);
            return s.compare(0, 2, "FI") == 0 ? s.substr(std::min<std::size_t>(4, s.size())) : std::string();
        }
        return std::string();
    });
}

namespace {
bool tiliTrap(std::string_view tili) {
    VbError e = toVbError(std::current_exception());
    setCurrentError(e.number(), e.description());
    se_Pulma(2044, "euro:fe_TarkistaTili", "Tarkistettava tili:" + std::string(tili));
    return false;
}
}  // namespace

bool fe_TarkistaTili(std::string_view tili) {
    try {
        return tarkistaTili(tili);
    } catch (...) {
        return tiliTrap(tili);
    }
}

bool fe_TarkistaTili(const Arvo& tili) {
    try {
        // A Null cell cannot be taken as text.
        if (!tili) raise(94, "Invalid use of Null");
        return tarkistaTili(*tili);
    } catch (...) {
        return tiliTrap(tili.value_or(std::string()));
    }
}

std::string fe_etunollatpois(std::string_view teksti) {
    return trappedNormalPointer(6018, "SEPA", "fe_etunollatpois", std::string(), [&] {
        std::string t = vb::Trim(teksti);
        std::size_t i = 0;
        while (i < t.size() && t[i] == '0') ++i;
        return t.substr(i);
    });
}

namespace {
// Machine form to plain form, from its second step (the text is already trimmed).
std::string selvaksi(std::string_view t) {
    if (t.size() == 14) {
        std::string out(t.substr(0, 6));
        out += '-';
        if (t[0] == '4' || t[0] == '5') {
            out += t[6];
            out += fe_etunollatpois(t.substr(7));
        } else {
            out += fe_etunollatpois(t.substr(6));
        }
        return out;
    }
    if (t.find('-') != std::string_view::npos) return std::string(t);
    return {};
}
}  // namespace

std::string fe_selvatili(std::string_view konetili) {
    return trappedNormalPointer(6020, "SEPA", "fe_selvatili", std::string(), [&] { return selvaksi(vb::Trim(konetili)); });
}

std::string fe_suomitili(std::string_view iban) {
    return trappedNormalPointer(6920, "SEPA", "fe_suomitili", std::string(), [&] {
        if (vb::UCase(iban.substr(0, 2)) != "FI") return std::string();
        const std::string t = vb::Trim(iban);
        return selvaksi(withoutSpaces(t.size() > 4 ? std::string_view(t).substr(4) : std::string_view()));
    });
}

std::string fe_IBAN(std::string_view teksti, std::int16_t tila) {
    return trappedNormalPointer(6021, "SEPA", "fe_IBAN", std::string(), [&]() -> std::string {
        if (tila == 2) return ibanKelpaa(teksti) ? std::string(teksti) : std::string();
        const std::string w = withoutSpaces(vb::UCase(vb::Trim(teksti)));
        if (!fe_TarkistaTili(w)) return {};
        const std::string m = fe_konetili(w);
        // A checked account has a machine form of digits only; anything else makes no IBAN.
        const int mr = jakojaannos97(m);
        if (m.empty() || mr < 0) return {};
        const int r = (mr * 1000000 + 151800) % 97;
        const int k = 98 - r;
        std::string iban = "FI";
        iban += static_cast<char>('0' + k / 10);
        iban += static_cast<char>('0' + k % 10);
        iban += m;
        return tila == 1 ? fe_ryhmittele(iban, 4) : iban;
    });
}

bool fe_TarkistaIBAN(std::string_view teksti) {
    return trappedNormalPointer(6017, "SEPA", "fe_TarkistaIBAN", false, [&] { return ibanKelpaa(teksti); });
}

bool fe_onkoIBANFI(std::string_view teksti) {
    return trappedNormalPointer(6019, "SEPA", "fe_onkoIBANFI", false, [&] {
        const std::string s = vb::UCase(withoutSpaces(teksti));
        if (s.compare(0, 2, "FI") != 0) return false;
        if (!fe_TarkistaTili(s.size() > 4 ? s.substr(4) : std::string())) return false;
        return !fe_IBAN(teksti, 2).empty();
    });
}

std::string fe_ryhmittele(std::string_view teksti, std::int16_t ryhma) {
    return trappedNormalPointer(6024, "SEPA", "fe_ryhmittele", std::string(), [&] {
        // A group length below one would never shorten the rest.
        if (ryhma < 1) raise(err::InvalidArgument);
        std::string ilman;
        std::string_view rest = teksti;
        if (teksti.find(' ') != std::string_view::npos) rest = ilman = withoutSpaces(teksti);
        const auto n = static_cast<std::size_t>(ryhma);
        std::string out;
        out.reserve(rest.size() + rest.size() / n + 1);
        for (std::size_t i = 0; i < rest.size(); i += n) {
            if (i > 0) out += ' ';
            out.append(rest.substr(i, n));
        }
        return out;
    });
}

std::string sepa_IlmanValiviivaa(std::string_view teksti) {
    return trappedNormalPointer(9533, "SEPA", "sepa_IlmanValiviivaa", std::string(), [&] {
        std::string out;
        for (char c : teksti)
            if (isDigit(c)) out += c;
        return out;
    });
}

}  // namespace kr
