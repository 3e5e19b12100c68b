#include "library/bank/iban_layouts.hpp"

#include <algorithm>
#include <cstdint>
#include <iterator>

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

IbanVika ibanVika(std::string_view iban) {
    if (!std::all_of(iban.begin(), iban.end(), [](char c) { return iso(c) || numero(c); })) return IbanVika::Merkit;
    if (iban.size() < 4) return IbanVika::Pituus;
    if (!iso(iban[0]) || !iso(iban[1]) || !numero(iban[2]) || !numero(iban[3])) return IbanVika::Merkit;
    const std::string_view rakenne = ibanRakenne(iban.substr(0, 2));
    if (rakenne.empty()) return IbanVika::Maa;
    if (static_cast<int>(iban.size()) != 4 + bbanPituus(rakenne)) return IbanVika::Pituus;
    if (!sopii(iban.substr(4), rakenne)) return IbanVika::Rakenne;
    if (jakojaannos(iban) != 1) return IbanVika::Tarkiste;
    // A Finnish BBAN is the account's machine form, which has a check digit of its own.
    if (iban.substr(0, 2) == "FI" && !fe_TarkistaTili(iban.substr(4))) return IbanVika::Tili;
    return IbanVika::Ei;
}

}  // namespace kr
