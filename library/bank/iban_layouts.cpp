#include "library/bank/iban_layouts.hpp"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <utility>

#include "library/bank/accounts.hpp"

namespace kr {

namespace {

struct Rakenne {
    char maa[3];
    std::string_view bban;
};

// The BBAN layouts of the IBAN registry (SWIFT), sorted by country code. Generated on
// 13.12.2026 from the layouts as Debian's python3-stdnum 1.18 carries them (stdnum/iban.dat,
// made from the registry file swift_standards_infopaper_ibanregistry_1.txt); FK, HN, MN, NI,
// OM, SO and YE, which the registry added after that file, from its later releases. A change
// of the registry changes this table and nothing else: the IBAN lengths follow from it.
constexpr Rakenne kRakenteet[] = {
    {"AD", "4!n4!n12!c"}, {"AE", "3!n16!n"}, {"AL", "8!n16!c"}, {"AT", "5!n11!n"}, {"AZ", "4!a20!c"},
    {"BA", "3!n3!n8!n2!n"}, {"BE", "3!n7!n2!n"}, {"BG", "4!a4!n2!n8!c"}, {"BH", "4!a14!c"}, {"BI", "5!n5!n11!n2!n"},
    {"BR", "8!n5!n10!n1!a1!c"}, {"BY", "4!c4!n16!c"}, {"CH", "5!n12!c"}, {"CR", "4!n14!n"}, {"CY", "3!n5!n16!c"},
    {"CZ", "4!n6!n10!n"}, {"DE", "8!n10!n"}, {"DJ", "5!n5!n11!n2!n"}, {"DK", "4!n9!n1!n"}, {"DO", "4!c20!n"},
    {"EE", "2!n2!n11!n1!n"}, {"EG", "4!n4!n17!n"}, {"ES", "4!n4!n1!n1!n10!n"}, {"FI", "3!n11!n"}, {"FK", "2!a12!n"},
    {"FO", "4!n9!n1!n"}, {"FR", "5!n5!n11!c2!n"}, {"GB", "4!a6!n8!n"}, {"GE", "2!a16!n"}, {"GI", "4!a15!c"},
    {"GL", "4!n9!n1!n"}, {"GR", "3!n4!n16!c"}, {"GT", "4!c20!c"}, {"HN", "4!a20!n"}, {"HR", "7!n10!n"},
    {"HU", "3!n4!n1!n15!n1!n"}, {"IE", "4!a6!n8!n"}, {"IL", "3!n3!n13!n"}, {"IQ", "4!a3!n12!n"},
    {"IS", "4!n2!n6!n10!n"}, {"IT", "1!a5!n5!n12!c"}, {"JO", "4!a4!n18!c"}, {"KW", "4!a22!c"}, {"KZ", "3!n13!c"},
    {"LB", "4!n20!c"}, {"LC", "4!a24!c"}, {"LI", "5!n12!c"}, {"LT", "5!n11!n"}, {"LU", "3!n13!c"},
    {"LV", "4!a13!c"}, {"LY", "3!n3!n15!n"}, {"MC", "5!n5!n11!c2!n"}, {"MD", "2!c18!c"}, {"ME", "3!n13!n2!n"},
    {"MK", "3!n10!c2!n"}, {"MN", "4!n12!n"}, {"MR", "5!n5!n11!n2!n"}, {"MT", "4!a5!n18!c"},
    {"MU", "4!a2!n2!n12!n3!n3!a"}, {"NI", "4!a20!n"}, {"NL", "4!a10!n"}, {"NO", "4!n6!n1!n"}, {"OM", "3!n16!c"},
    {"PK", "4!a16!c"}, {"PL", "8!n16!n"}, {"PS", "4!a21!c"}, {"PT", "4!n4!n11!n2!n"}, {"QA", "4!a21!c"},
    {"RO", "4!a16!c"}, {"RS", "3!n13!n2!n"}, {"RU", "9!n5!n15!c"}, {"SA", "2!n18!c"}, {"SC", "4!a2!n2!n16!n3!a"},
    {"SD", "2!n12!n"}, {"SE", "3!n16!n1!n"}, {"SI", "5!n8!n2!n"}, {"SK", "4!n6!n10!n"}, {"SM", "1!a5!n5!n12!c"},
    {"SO", "4!n3!n12!n"}, {"ST", "4!n4!n11!n2!n"}, {"SV", "4!a20!n"}, {"TL", "3!n14!n2!n"}, {"TN", "2!n3!n13!n2!n"},
    {"TR", "5!n1!n16!c"}, {"UA", "6!n19!c"}, {"VA", "3!n15!n"}, {"VG", "4!a16!n"}, {"XK", "4!n10!n2!n"},
    {"YE", "4!a4!n18!c"},
};

constexpr bool numero(char c) { return c >= '0' && c <= '9'; }
constexpr bool iso(char c) { return c >= 'A' && c <= 'Z'; }

// Calls f(count, kind) for each group of a layout; false for a layout that is not in the
// registry's notation.
template <class F>
constexpr bool ryhmittain(std::string_view bban, F&& f) {
    std::size_t i = 0;
    while (i < bban.size()) {
        int maara = 0;
        const std::size_t alku = i;
        while (i < bban.size() && numero(bban[i])) maara = maara * 10 + (bban[i++] - '0');
        if (i == alku || maara == 0 || i + 2 > bban.size() || bban[i] != '!') return false;
        const char laji = bban[i + 1];
        if (laji != 'n' && laji != 'a' && laji != 'c') return false;
        f(maara, laji);
        i += 2;
    }
    return !bban.empty();
}

constexpr int bbanPituus(std::string_view bban) {
    int n = 0;
    return ryhmittain(bban, [&](int maara, char) { n += maara; }) ? n : -1;
}

// The table is sorted for the binary search, and every layout reads; an IBAN is at most 34
// characters long (ISO 13616).
constexpr bool kelvollinenTaulu() {
    for (std::size_t i = 0; i < std::size(kRakenteet); ++i) {
        const std::string_view maa(kRakenteet[i].maa, 2);
        if (!iso(maa[0]) || !iso(maa[1])) return false;
        if (i > 0 && !(std::string_view(kRakenteet[i - 1].maa, 2) < maa)) return false;
        const int n = bbanPituus(kRakenteet[i].bban);
        if (n < 1 || n + 4 > 34) return false;
    }
    return true;
}
static_assert(kelvollinenTaulu(), "the IBAN layouts are sorted by country and written in the registry's notation");

// A BBAN of the layout's length in the layout's kinds of character (it holds capitals and
// digits only, so a c place takes any).
bool sopii(std::string_view bban, std::string_view rakenne) noexcept {
    std::size_t i = 0;
    bool ok = true;
    ryhmittain(rakenne, [&](int maara, char laji) {
        for (int k = 0; ok && k < maara; ++k, ++i)
            if (laji == 'n' ? !numero(bban[i]) : laji == 'a' && !iso(bban[i])) ok = false;
    });
    return ok;
}

// The remainder of the IBAN modulo 97, its first four characters moved to the end and each
// letter read as two digits (A = 10 ... Z = 35). Capitals and digits only. The digits gather in
// 64 bits and are reduced only when more might not fit: one division for a dozen digits.
unsigned jakojaannos(std::string_view iban) noexcept {
    std::uint64_t r = 0;
    auto lue = [&](char c) {
        r = numero(c) ? r * 10 + static_cast<unsigned>(c - '0') : r * 100 + static_cast<unsigned>(c - 'A' + 10);
        if (r >= 1'000'000'000'000'000ULL) r %= 97;
    };
    for (char c : iban.substr(4)) lue(c);
    for (char c : iban.substr(0, 4)) lue(c);
    return static_cast<unsigned>(r % 97);
}

// ---- The check digits inside the BBAN ----
//
// The account numbers of many countries carried check digits of their own long before the
// IBAN, and the IBAN keeps them in its BBAN: an account typed wrong whose IBAN check digits
// were worked out afresh over it, or the rare typing error the mod-97 check misses, still
// fails them. Each rule is the one its country publishes for its domestic account number,
// read over the BBAN's places as the registry lays them out; the table below names the
// countries. A rule reads only a BBAN of its country's length (ibanKansallinenTarkiste sees to
// it) and fails where it finds a letter in place of a digit it reads; the mod-97 rules and
// the CIN read any letter, as the IBAN's own check does.

bool numerot(std::string_view s) { return !s.empty() && std::all_of(s.begin(), s.end(), numero); }

// The digits weighted in turn by the weights from the left (repeated when the digits are more),
// summed. Digits only.
template <std::size_t N>
int painosumma(std::string_view s, const int (&painot)[N]) {
    int summa = 0;
    for (std::size_t i = 0; i < s.size(); ++i) summa += (s[i] - '0') * painot[i % N];
    return summa;
}

// The remainder of the BBAN modulo 97, a letter read as two digits (A = 10 ... Z = 35) as the
// IBAN's own check reads it.
unsigned bbanJaannos(std::string_view bban) {
    std::uint64_t r = 0;
    for (char c : bban) {
        r = numero(c) ? r * 10 + static_cast<unsigned>(c - '0') : r * 100 + static_cast<unsigned>(c - 'A' + 10);
        if (r >= 1'000'000'000'000'000ULL) r %= 97;
    }
    return static_cast<unsigned>(r % 97);
}

// Montenegro, Serbia, Slovenia, North Macedonia, Bosnia and Herzegovina and Portugal (the
// account number standards of their central banks; Portugal's is the NIB of the Banco de
// Portugal): the BBAN ends in two check digits by ISO 7064 MOD 97-10, so that the whole BBAN
// leaves 1 modulo 97.
bool mod97(std::string_view b) { return bbanJaannos(b) == 1; }

// Belgium (the Belgian account number of Febelfin): bank 3 digits, account 7, and two check
// digits, the remainder of the first ten digits modulo 97 (97 for a remainder of 0).
bool belgia(std::string_view b) {
    if (!numerot(b)) return false;
    const int r = jakojaannos97(b.substr(0, 10));
    return (r == 0 ? 97 : r) == (b[10] - '0') * 10 + (b[11] - '0');
}

// Spain (the código cuenta cliente of the Spanish banks): entity 4 digits, office 4, two
// "D.C." digits, account 10. The first D.C. checks "00", the entity and the office, the second
// the account: each is 11 less the sum of the ten digits weighted 1 2 4 8 5 10 9 7 3 6,
// modulo 11, with 11 written 0 and 10 written 1. The "00" weigh nothing, so the entity and the
// office take the weights from 4 on.
bool espanja(std::string_view b) {
    static constexpr int kPankki[8] = {4, 8, 5, 10, 9, 7, 3, 6};
    static constexpr int kTili[10] = {1, 2, 4, 8, 5, 10, 9, 7, 3, 6};
    if (!numerot(b)) return false;
    auto dc = [](int summa) {
        const int r = 11 - summa % 11;
        return r == 11 ? 0 : r == 10 ? 1 : r;
    };
    return dc(painosumma(b.substr(0, 8), kPankki)) == b[8] - '0' && dc(painosumma(b.substr(10, 10), kTili)) == b[9] - '0';
}

// France and Monaco (the clé RIB of the French banks' standard, CFONB): bank 5 digits, branch
// 5, account 11 digits or letters, key 2 digits. The account's letters count as digits (A and
// J 1, B, K and S 2, C, L and T 3, ... I, R and Z 9), and 89 x bank + 15 x branch + 3 x
// account + key is a multiple of 97.
bool ribAvain(std::string_view b) {
    static constexpr std::string_view kKirjaimet = "12345678912345678923456789";
    if (!numerot(b.substr(0, 10)) || !numerot(b.substr(21, 2))) return false;
    std::uint64_t tili = 0;
    for (char c : b.substr(10, 11)) tili = tili * 10 + static_cast<unsigned>((numero(c) ? c : kKirjaimet[c - 'A']) - '0');
    const auto luku = [&](std::size_t alku, std::size_t n) {
        std::uint64_t v = 0;
        for (char c : b.substr(alku, n)) v = v * 10 + static_cast<unsigned>(c - '0');
        return v;
    };
    return (89 * luku(0, 5) + 15 * luku(5, 5) + 3 * tili + luku(21, 2)) % 97 == 0;
}

// Italy and San Marino (the CIN of the Italian banks' account number, ABI): a check letter,
// then ABI 5 digits, CAB 5 and the account 12 digits or letters. Of these 22 characters the
// first, third, ... count by the table below (a digit as the letter of its place, 0 as A), the
// second, fourth, ... as their place in 0-9 or A-Z from 0; the sum modulo 26 is the check
// letter's place in A-Z.
bool cin(std::string_view b) {
    static constexpr int kParittomat[26] = {1,  0, 5,  7,  9,  13, 15, 17, 19, 21, 2,  4,  18,
                                            20, 11, 3, 6, 8, 12, 14, 16, 10, 22, 25, 24, 23};
    int summa = 0;
    for (std::size_t i = 1; i < b.size(); ++i) {
        const int paikka = numero(b[i]) ? b[i] - '0' : b[i] - 'A';
        summa += i % 2 == 1 ? kParittomat[paikka] : paikka;
    }
    return iso(b[0]) && b[0] - 'A' == summa % 26;
}

// Norway (the Norwegian banks' account number, MOD11): 11 digits, the last the check of the
// ten before it weighted 5 4 3 2 7 6 5 4 3 2: 11 less the sum modulo 11, 0 for 11; no account
// is given a number that would need 10.
bool norja(std::string_view b) {
    static constexpr int kPainot[10] = {5, 4, 3, 2, 7, 6, 5, 4, 3, 2};
    if (!numerot(b)) return false;
    const int r = 11 - painosumma(b.substr(0, 10), kPainot) % 11;
    return r != 10 && (r == 11 ? 0 : r) == b[10] - '0';
}

// Finland: the BBAN is the account's machine form, with the check digit of the Finnish banks'
// account numbers (the Luhn method; bank 888888 its own weights): fe_TarkistaTili.
bool suomi(std::string_view b) { return fe_TarkistaTili(b); }

// Estonia (the Estonian banks' account number, Eesti Pangaliit): bank 2 digits, then the
// domestic account in 14, whose last digit is the 7-3-1 check of the digits before it
// (weighted 7, 3, 1, 7, ... from the right; 10 less the sum modulo 10, 0 for 10).
bool viro(std::string_view b) {
    static constexpr int kPainot[3] = {7, 3, 1};
    if (!numerot(b)) return false;
    std::string_view tili = b.substr(2, 13);
    int summa = 0;
    for (std::size_t i = 0; i < tili.size(); ++i) summa += (tili[tili.size() - 1 - i] - '0') * kPainot[i % 3];
    return (10 - summa % 10) % 10 == b[15] - '0';
}

// The Czech Republic (the Czech National Bank's decree 169/2011 Coll. on account numbers) and
// Slovakia (the same rule, National Bank of Slovakia): bank 4 digits, then a prefix of 6 and a
// number of 10, each of which, weighted 10 5 8 4 2 1 and 6 3 7 9 10 5 8 4 2 1, sums to a
// multiple of 11.
bool tsekki(std::string_view b) {
    static constexpr int kEtuliite[6] = {10, 5, 8, 4, 2, 1};
    static constexpr int kNumero[10] = {6, 3, 7, 9, 10, 5, 8, 4, 2, 1};
    return numerot(b) && painosumma(b.substr(4, 6), kEtuliite) % 11 == 0 && painosumma(b.substr(10, 10), kNumero) % 11 == 0;
}

// Hungary (the payment account number, pénzforgalmi jelzőszám, as the Magyar Nemzeti Bank
// sets it): the bank and branch's 8 digits, then the account's 16 (an 8-digit account followed
// by eight zeros); each group ends in a check digit that makes its digits, weighted 9 7 3 1 9 7
// 3 1 ..., sum to a multiple of 10.
bool unkari(std::string_view b) {
    static constexpr int kPainot[4] = {9, 7, 3, 1};
    return numerot(b) && painosumma(b.substr(0, 8), kPainot) % 10 == 0 && painosumma(b.substr(8, 16), kPainot) % 10 == 0;
}

// ISO 7064 MOD 11,10 over digits whose last is the check digit.
bool mod1110(std::string_view s) {
    int p = 10;
    for (std::size_t i = 0; i + 1 < s.size(); ++i) {
        const int t = (p + s[i] - '0') % 10;
        p = (t == 0 ? 10 : t) * 2 % 11;
    }
    return (p + s.back() - '0') % 10 == 1;
}

// Croatia (the Croatian National Bank's account number): the bank's 7-digit code and the
// 10-digit account each end in an ISO 7064 MOD 11,10 check digit.
bool kroatia(std::string_view b) { return numerot(b) && mod1110(b.substr(0, 7)) && mod1110(b.substr(7, 10)); }

struct KansallinenTarkiste {
    char maa[3];
    bool (*tarkista)(std::string_view bban);
};

// The countries whose BBAN carries check digits of its own, sorted by country code.
constexpr KansallinenTarkiste kKansalliset[] = {
    {"BA", mod97}, {"BE", belgia}, {"CZ", tsekki}, {"EE", viro},    {"ES", espanja}, {"FI", suomi}, {"FR", ribAvain},
    {"HR", kroatia}, {"HU", unkari}, {"IT", cin}, {"MC", ribAvain}, {"ME", mod97},   {"MK", mod97}, {"NO", norja},
    {"PT", mod97}, {"RS", mod97},  {"SI", mod97},  {"SK", tsekki}, {"SM", cin},
};

// Sorted, and each a country of the registry whose layout the rule was written for.
constexpr bool kelvollisetKansalliset() {
    constexpr std::pair<std::string_view, std::string_view> kOdotetut[] = {
        {"BA", "3!n3!n8!n2!n"}, {"BE", "3!n7!n2!n"}, {"CZ", "4!n6!n10!n"}, {"EE", "2!n2!n11!n1!n"},
        {"ES", "4!n4!n1!n1!n10!n"}, {"FI", "3!n11!n"}, {"FR", "5!n5!n11!c2!n"}, {"HR", "7!n10!n"},
        {"HU", "3!n4!n1!n15!n1!n"}, {"IT", "1!a5!n5!n12!c"}, {"MC", "5!n5!n11!c2!n"}, {"ME", "3!n13!n2!n"},
        {"MK", "3!n10!c2!n"}, {"NO", "4!n6!n1!n"}, {"PT", "4!n4!n11!n2!n"}, {"RS", "3!n13!n2!n"},
        {"SI", "5!n8!n2!n"}, {"SK", "4!n6!n10!n"}, {"SM", "1!a5!n5!n12!c"},
    };
    if (std::size(kOdotetut) != std::size(kKansalliset)) return false;
    for (std::size_t i = 0; i < std::size(kKansalliset); ++i) {
        const std::string_view maa(kKansalliset[i].maa, 2);
        if (i > 0 && !(std::string_view(kKansalliset[i - 1].maa, 2) < maa)) return false;
        if (kOdotetut[i].first != maa) return false;
        bool loytyi = false;
        for (const Rakenne& r : kRakenteet)
            if (std::string_view(r.maa, 2) == maa) loytyi = r.bban == kOdotetut[i].second;
        if (!loytyi) return false;
    }
    return true;
}
static_assert(kelvollisetKansalliset(), "each national check reads the layout it was written for");

}  // namespace

std::string_view ibanRakenne(std::string_view maa) {
    if (maa.size() != 2) return {};
    const auto* it = std::lower_bound(std::begin(kRakenteet), std::end(kRakenteet), maa,
                                      [](const Rakenne& r, std::string_view m) { return std::string_view(r.maa, 2) < m; });
    return it != std::end(kRakenteet) && std::string_view(it->maa, 2) == maa ? it->bban : std::string_view();
}

int ibanPituus(std::string_view maa) {
    const std::string_view rakenne = ibanRakenne(maa);
    return rakenne.empty() ? 0 : 4 + bbanPituus(rakenne);
}

bool ibanTarkistenumerotSallitut(std::string_view iban) {
    if (iban.size() < 4 || !numero(iban[2]) || !numero(iban[3])) return false;
    const int k = (iban[2] - '0') * 10 + (iban[3] - '0');
    return k >= 2 && k <= 98;
}

bool ibanKansallinenTarkiste(std::string_view iban) {
    if (iban.size() < 4) return false;
    const std::string_view maa = iban.substr(0, 2);
    const auto* it = std::lower_bound(std::begin(kKansalliset), std::end(kKansalliset), maa,
                                      [](const KansallinenTarkiste& k, std::string_view m) { return std::string_view(k.maa, 2) < m; });
    if (it == std::end(kKansalliset) || std::string_view(it->maa, 2) != maa) return true;
    const std::string_view bban = iban.substr(4);
    if (static_cast<int>(iban.size()) != ibanPituus(maa) ||
        !std::all_of(bban.begin(), bban.end(), [](char c) { return iso(c) || numero(c); }))
        return false;
    return it->tarkista(bban);
}

IbanVika ibanVika(std::string_view iban, bool kansallinen) {
    if (!std::all_of(iban.begin(), iban.end(), [](char c) { return iso(c) || numero(c); })) return IbanVika::Merkit;
    if (iban.size() < 4) return IbanVika::Pituus;
    if (!iso(iban[0]) || !iso(iban[1]) || !numero(iban[2]) || !numero(iban[3])) return IbanVika::Merkit;
    const std::string_view rakenne = ibanRakenne(iban.substr(0, 2));
    if (rakenne.empty()) return IbanVika::Maa;
    if (static_cast<int>(iban.size()) != 4 + bbanPituus(rakenne)) return IbanVika::Pituus;
    if (!sopii(iban.substr(4), rakenne)) return IbanVika::Rakenne;
    if (jakojaannos(iban) != 1 || !ibanTarkistenumerotSallitut(iban)) return IbanVika::Tarkiste;
    if (kansallinen && !ibanKansallinenTarkiste(iban)) return IbanVika::Kansallinen;
    return IbanVika::Ei;
}

}  // namespace kr
