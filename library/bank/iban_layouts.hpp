#pragma once
// The IBAN registry's layout of each country's IBANs: which places of the BBAN (what follows
// the country code and the two check digits) hold digits, which capitals and which either, and
// with them the IBAN's length. One table for every rule that needs a country's IBAN.
#include <cstdint>
#include <string_view>

namespace kr {

// The BBAN of a country's IBANs as the registry writes it, or "" for a country without IBANs
// (two capitals): groups of <count>!<kind>, where n is a digit, a a capital A-Z and c either.
// "3!n11!n" is three digits and eleven more.
std::string_view ibanRakenne(std::string_view maa);
// The length of a country's IBANs by its layout, 0 for a country without IBANs.
int ibanPituus(std::string_view maa);

// What the registry's rules find wrong with an IBAN, the first thing in this order.
enum class IbanVika : std::uint8_t {
    Ei,           // nothing: a valid IBAN
    Merkit,       // a character other than a capital or a digit, or no capitals then digits in front
    Pituus,       // shorter than the country code and check digits, or not the country's length
    Maa,          // a country without IBANs
    Rakenne,      // a letter where the registry has a digit, or the reverse
    Tarkiste,     // the check digits are not 02 to 98 (ISO 13616), or the mod-97 check fails
    Kansallinen,  // the BBAN's own check digits do not match (a Finnish account's, a Spanish D.C., ...)
};

// The IBAN, without spaces and in capitals (the caller normalises), by the registry: country,
// length, BBAN layout, the check digits, and with kansallinen the check digits the country
// puts inside its BBAN (ibanKansallinenTarkiste). Allocates nothing, reports nothing.
IbanVika ibanVika(std::string_view iban, bool kansallinen = true);

// The check digits ISO 13616 gives an IBAN: 02 to 98. 00, 01 and 99 pass the mod-97 check in
// place of 97, 98 and 02, but no IBAN carries them.
bool ibanTarkistenumerotSallitut(std::string_view iban);

// The national check of an IBAN's BBAN, for the countries whose account numbers carry check
// digits of their own (iban_layouts.cpp names them and their rules): true when they match, or
// when the country has none. The IBAN is in capitals without spaces; a BBAN that is not of the
// registry's layout where the rule reads digits fails it.
bool ibanKansallinenTarkiste(std::string_view iban);

}  // namespace kr
