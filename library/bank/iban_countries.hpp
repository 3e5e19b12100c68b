#pragma once
// What a bank takes as an account and a country: the IBAN length of every country that has
// IBANs, and the ISO 3166 alpha-2 codes.
#include <string_view>

namespace kr {

// The length of the IBANs of a country (two capitals), or 0 for a country without IBANs.
int fe_IBANinPituus(std::string_view maa);
// A complete IBAN of any country: two capitals, two check digits from 02 to 98 (ISO 13616),
// capitals and digits to the country's length, the mod-97 check, and the check digits the
// country's BBAN carries (a Finnish IBAN's account, a Spanish one's D.C., ...;
// ibanKansallinenTarkiste). No spaces, capitals only: the caller normalises first.
bool fe_OnkoTaydellinenIBAN(std::string_view iban);
// An ISO 3166 alpha-2 country code in capitals (XK, used by banks for Kosovo, included).
bool fe_OnkoISOMaakoodi(std::string_view koodi);
// A BIC (ISO 9362): 8 or 11 characters in capitals and digits as its pattern gives them.
bool fe_OnkoBICMuoto(std::string_view bic);

}  // namespace kr
