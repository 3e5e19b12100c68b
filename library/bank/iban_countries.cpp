#include "library/bank/iban_countries.hpp"

#include <algorithm>
#include <array>
#include <string>

#include "library/bank/accounts.hpp"
#include "library/bank/iban_layouts.hpp"

namespace kr {

namespace {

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

// The lengths follow from the registry's layouts (iban_layouts.cpp), so the two never disagree.
int fe_IBANinPituus(std::string_view maa) { return ibanPituus(maa); }

bool fe_OnkoTaydellinenIBAN(std::string_view iban) {
    if (iban.size() < 5 || !iso(iban[0]) || !iso(iban[1]) || !numero(iban[2]) || !numero(iban[3])) return false;
    if (static_cast<int>(iban.size()) != fe_IBANinPituus(iban.substr(0, 2))) return false;
    if (!std::all_of(iban.begin() + 4, iban.end(), [](char c) { return iso(c) || numero(c); })) return false;
    if (!fe_TarkistaIBAN(iban) || !ibanTarkistenumerotSallitut(iban)) return false;
    return ibanKansallinenTarkiste(iban);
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
