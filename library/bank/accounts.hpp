#pragma once
// Finnish bank account numbers and the IBAN built from them.
// library/ includes library/, services/, platform/ and text/; never a program (editor/,
// services_window/, startup/, cli/, capi/) or Qt.
//
// Plain form: 6-digit bank prefix, "-", the rest (123456-785). Machine form: 14 digits with
// zeros inserted after the prefix, or for bank groups 4 and 5 after the seventh digit
// (12345600000785, 42345670000081). A Finnish IBAN is "FI", two check digits and the machine
// form. Every routine takes any text, traps its own failures and never raises.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kr {

// A value that may be Null (an empty database cell): std::nullopt.
using Arvo = std::optional<std::string>;

std::string fe_konetili(std::string_view tili);
// True for a valid Finnish account in plain or machine form; a Null value is reported and
// gives false.
bool fe_TarkistaTili(const Arvo& tili);
bool fe_TarkistaTili(std::string_view tili);
inline bool fe_TarkistaTili(const std::string& tili) { return fe_TarkistaTili(std::string_view(tili)); }
inline bool fe_TarkistaTili(const char* tili) { return fe_TarkistaTili(std::string_view(tili)); }
std::string fe_selvatili(std::string_view konetili);
std::string fe_suomitili(std::string_view iban);
std::string fe_etunollatpois(std::string_view teksti);
// Mode 2: check (the argument as passed when it passes, else ""); mode 1: create grouped;
// any other mode: create without spaces.
std::string fe_IBAN(std::string_view teksti, std::int16_t tila);
bool fe_TarkistaIBAN(std::string_view teksti);
bool fe_onkoIBANFI(std::string_view teksti);
std::string fe_ryhmittele(std::string_view teksti, std::int16_t ryhma);
std::string sepa_IlmanValiviivaa(std::string_view teksti);

// The remainder modulo 97 of a digit string (ISO 7064 MOD 97-10), nine digits at a time;
// -1 when a character is not a digit.
int jakojaannos97(std::string_view numerot);

}  // namespace kr
