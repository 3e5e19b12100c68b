#include "library/bank/iban_countries.hpp"

#include <algorithm>
#include <array>
#include <string>

#include "library/bank/accounts.hpp"

namespace kr {

namespace {

struct Pituus {
    char maa[3];
    int pituus;
};

// The IBAN registry's countries and lengths, sorted by code.
constexpr Pituus kPituudet[] = {
    {"AD", 24}, {"AE", 23}, {"AL", 28}, {"AT", 20}, {"AZ", 28}, {"BA", 20}, {"BE", 16}, {"BG", 22}, {"BH", 22},
    {"BI", 27}, {"BR", 29}, {"BY", 28}, {"CH", 21}, {"CR", 22}, {"CY", 28}, {"CZ", 24}, {"DE", 22}, {"DJ", 27},
    {"DK", 18}, {"DO", 28}, {"EE", 20}, {"EG", 29}, {"ES", 24}, {"FI", 18}, {"FK", 18}, {"FO", 18}, {"FR", 27},
    {"GB", 22}, {"GE", 22}, {"GI", 23}, {"GL", 18}, {"GR", 27}, {"GT", 28}, {"HN", 28}, {"HR", 21}, {"HU", 28},
    {"IE", 22}, {"IL", 23}, {"IQ", 23}, {"IS", 26}, {"IT", 27}, {"JO", 30}, {"KW", 30}, {"KZ", 20}, {"LB", 28},
    {"LC", 32}, {"LI", 21}, {"LT", 20}, {"LU", 20}, {"LV", 21}, {"LY", 25}, {"MC", 27}, {"MD", 24}, {"ME", 22},
    {"MK", 19}, {"MN", 20}, {"MR", 27}, {"MT", 31}, {"MU", 30}, {"NI", 28}, {"NL", 18}, {"NO", 15}, {"OM", 23},
    {"PK", 24}, {"PL", 28}, {"PS", 29}, {"PT", 25}, {"QA", 29}, {"RO", 24}, {"RS", 22}, {"RU", 33}, {"SA", 24},
    {"SC", 31}, {"SD", 18}, {"SE", 24}, {"SI", 19}, {"SK", 24}, {"SM", 27}, {"SO", 23}, {"ST", 25}, {"SV", 28},
    {"TL", 23}, {"TN", 24}, {"TR", 26}, {"UA", 29}, {"VA", 22}, {"VG", 24}, {"XK", 20}, {"YE", 30},
};

// ISO 3166-1 alpha-2, two letters each, sorted.
constexpr std::string_view kMaat =
    "ADAEAFAGAIALAMAOAQARASATAUAWAXAZBABBBDBEBFBGBHBIBJBLBMBNBOBQBRBSBTBVBWBYBZCACCCDCFCGCHCICKCLCMCNCOCRCUCVCWCX"
    "CYCZDEDJDKDMDODZECEEEGEHERESETFIFJFKFMFOFRGAGBGDGEGFGGGHGIGLGMGNGPGQGRGSGTGUGWGYHKHMHNHRHTHUIDIEILIMINIOIQIR"
    "ISITJEJMJOJPKEKGKHKIKMKNKPKRKWKYKZLALBLCLILKLRLSLTLULVLYMAMCMDMEMFMGMHMKMLMMMNMOMPMQMRMSMTMUMVMWMXMYMZNANCNE"
    "NFNGNINLNONPNRNUNZOMPAPEPFPGPHPKPLPMPNPRPSPTPWPYQAREROXKRSRURWSASBSCSDSESGSHSISJSKSLSMSNSOSRSSSTSVSXSYSZTCTD"
    "TFTGTHTJTKTLTMTNTOTRTTTVTWTZUAUGUMUSUYUZVAVCVEVGVIVNVUWFWSYEYTZAZMZW";

bool iso(char c) { return c >= 'A' && c <= 'Z'; }
bool numero(char c) { return c >= '0' && c <= '9'; }

}  // namespace

int fe_IBANinPituus(std::string_view maa) {
    if (maa.size() != 2) return 0;
    const auto* it = std::lower_bound(std::begin(kPituudet), std::end(kPituudet), maa,
                                      [](const Pituus& p, std::string_view m) { return std::string_view(p.maa, 2) < m; });
    return it != std::end(kPituudet) && std::string_view(it->maa, 2) == maa ? it->pituus : 0;
}

bool fe_OnkoTaydellinenIBAN(std::string_view iban) {
    if (iban.size() < 5 || !iso(iban[0]) || !iso(iban[1]) || !numero(iban[2]) || !numero(iban[3])) return false;
    if (static_cast<int>(iban.size()) != fe_IBANinPituus(iban.substr(0, 2))) return false;
    if (!std::all_of(iban.begin() + 4, iban.end(), [](char c) { return iso(c) || numero(c); })) return false;
    if (!fe_TarkistaIBAN(iban)) return false;
    return iban.substr(0, 2) != "FI" || fe_onkoIBANFI(iban);
}

bool fe_OnkoISOMaakoodi(std::string_view koodi) {
    if (koodi.size() != 2 || !iso(koodi[0]) || !iso(koodi[1])) return false;
    for (std::size_t i = 0; i < kMaat.size(); i += 2)
        if (kMaat.substr(i, 2) == koodi) return true;
    return false;
}

bool fe_OnkoBICMuoto(std::string_view b) {
    if (b.size() != 8 && b.size() != 11) return false;
    for (std::size_t i = 0; i < 6; ++i)
        if (!iso(b[i])) return false;
    if (!(iso(b[6]) || (b[6] >= '2' && b[6] <= '9'))) return false;
    if (!(iso(b[7]) || numero(b[7])) || b[7] == 'O') return false;
    for (std::size_t i = 8; i < b.size(); ++i)
        if (!iso(b[i]) && !numero(b[i])) return false;
    return true;
}

}  // namespace kr
