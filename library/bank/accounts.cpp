#include "library/bank/accounts.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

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

// The check digit of a machine form of 14 digits (digits 1 to 13). The doubled digits' sums
// come from a table: random digits would mispredict a "more than 9" test.
int tarkiste(const char* m) {
    int s = 0;
    if (std::memcmp(m, "888888", 6) == 0) {
        s = 7 * (m[6] - '0') + (m[7] - '0') + 3 * (m[8] - '0') + 7 * (m[9] - '0') + (m[10] - '0') +
            3 * (m[11] - '0') + 7 * (m[12] - '0');
    } else {
        static constexpr int tuplattu[10] = {0, 2, 4, 6, 8, 1, 3, 5, 7, 9};
        for (int i = 0; i < 12; i += 2) s += tuplattu[m[i] - '0'] + (m[i + 1] - '0');
        s += tuplattu[m[12] - '0'];
    }
    return (10 - s % 10) % 10;
}

// A text of 9 to 15 characters, digits and at most one hyphen: 14 digits are the machine form
// itself, a hyphen must stand seventh (konetiliLyhyesta's rule), and the plain form's machine
// form is built straight into a buffer of 14 digits. Checked once, the digits need no test in
// the sum.
bool tarkistaTili(std::string_view t) {
    const std::size_t n = t.size();
    if (n > 15 || n < 9) return false;
    int viivat = 0;
    std::size_t viiva = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const char c = t[i];
        if (c == '-') {
            ++viivat;
            viiva = i;
        } else if (!isDigit(c)) {
            return false;
        }
    }
    if (viivat > 1) return false;
    char m[14];
    if (viivat == 0) {
        if (n != 14) return false;
        std::memcpy(m, t.data(), 14);
    } else {
        if (viiva != 6) return false;
        const bool ryhma45 = t[0] == '4' || t[0] == '5';
        const std::size_t skip = ryhma45 ? 8 : 7, hanta = n - skip;
        std::memcpy(m, t.data(), 6);
        std::size_t k = 6;
        if (ryhma45) m[k++] = t[7];
        const std::size_t nollat = 14 - k - hanta;
        std::memset(m + k, '0', nollat);
        std::memcpy(m + k + nollat, t.data() + skip, hanta);
    }
    return '0' + tarkiste(m) == m[13];
}

// Letters as numbers: A is 10 ... Z is 35.
inline bool isLetter(char c) { return c >= 'A' && c <= 'Z'; }

// The mod-97 test of an IBAN of any country: spaces ignored, the first four characters moved
// to the end, letters counted as two digits, the remainder taken as the characters stream
// past; nothing is copied. The digits gather in 64 bits and are reduced only when more might
// not fit. Only ASCII letters have a capital that is a letter A..Z, so a byte from 0x80 on is
// no IBAN character whatever its capital.
bool ibanKelpaa(std::string_view teksti) {
    std::array<char, 4> alku{};
    std::size_t nAlku = 0, n = 0;
    std::uint64_t r = 0;
    auto feed = [&](char c) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        if (isDigit(c)) {
            r = r * 10 + static_cast<unsigned>(c - '0');
        } else if (isLetter(c)) {
            r = r * 100 + static_cast<unsigned>(c - 'A' + 10);
        } else {
            return false;
        }
        if (r >= 1'000'000'000'000'000ULL) r %= 97;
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
    return n > 0 && r % 97 == 1;
}

}  // namespace

int jakojaannos97(std::string_view numerot) {
    // The digits gather in 64 bits and are reduced only when another might not fit.
    std::uint64_t r = 0;
    for (char c : numerot) {
        if (!isDigit(c)) return -1;
        r = r * 10 + static_cast<unsigned>(c - '0');
        if (r >= 100'000'000'000'000'000ULL) r %= 97;
    }
    return static_cast<int>(r % 97);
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
        // Spaces out and capitals in one pass (trimming first would change nothing).
        std::string w;
        w.reserve(teksti.size());
        for (char c : teksti)
            if (c != ' ') w += static_cast<char>(text::upperAnsi(static_cast<unsigned char>(c)));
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
