#pragma once
// The Finnish bank barcode (pankkiviivakoodi): 54 digits holding the payee's account, the
// amount, the reference and the due date, printed as digits (the virtual barcode) or drawn as
// a Code 128 symbol in code set C. Versions 4 (IBAN and Finnish reference), 5 (IBAN and RF
// reference) and the older 1 and 2 (domestic account number).
//
// Every function takes the account, the reference, the amount in the currency's main unit and
// the due date (d.m.yyyy; empty for none), and answers "" when the account fails its check.
// The Code 128 character text (see barcodes.hpp) is 30 characters: start C, 27 digit pairs,
// the check value and the stop; fe_Code128Kuvio turns it into its 332 modules. None of these
// functions traps.
#include <cstdint>
#include <string>
#include <string_view>

namespace kr {

// The calling program's currency: the text "mk" (markka) makes fe_Pankkiviivakoodi2 build
// version 1, anything else version 2.
inline std::string gValuutta;

// Version 4 as 54 digits. An RF reference is turned into its Finnish form; one whose Finnish
// part fails its check digit leaves the marker x in the last place of the reference.
std::string fe_Virtuaaliviivakoodi4(std::string_view tili, std::string_view viite, double summa,
                                    std::string_view erapaiva);
// Version 4 as the Code 128 character text.
std::string fe_Pankkiviivakoodi4(std::string_view tili, std::string_view viite, double summa,
                                 std::string_view erapaiva);
// Version 5: muoto 2 gives the 54 digits, any other value the Code 128 character text. A
// Finnish reference is turned into its RF form; a reference base with letters gives 23 zeros.
std::string fe_Pankkiviivakoodi5(std::string_view tili, std::string_view viite, double summa, std::string_view erapaiva,
                                 std::int16_t muoto);
// Version 1 or 2 (see gValuutta) as the Code 128 character text, from a domestic account number.
std::string fe_Pankkiviivakoodi2(std::string_view tili, std::string_view viite, double summa,
                                 std::string_view erapaiva);
// The digit text followed by its 7-3-1 check digit (weights 7, 3, 1, ... from the right).
std::string fe_LisaaTarkiste731(std::string_view numerot);

}  // namespace kr
