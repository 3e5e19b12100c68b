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
    Ei,        // nothing: a valid IBAN
    Merkit,    // a character other than a capital or a digit, or no capitals then digits in front
    Pituus,    // shorter than the country code and check digits, or not the country's length
    Maa,       // a country without IBANs
    Rakenne,   // a letter where the registry has a digit, or the reverse
    Tarkiste,  // the mod-97 check digits do not match
    Tili,      // a Finnish IBAN whose account fails its own check digit
};

// The IBAN, without spaces and in capitals (the caller normalises), by the registry: country,
// length, BBAN layout, the mod-97 check digits, and for FI the account inside. Allocates
// nothing, reports nothing.
IbanVika ibanVika(std::string_view iban);

}  // namespace kr
