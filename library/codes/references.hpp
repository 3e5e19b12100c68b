#pragma once
// Payment references: the Finnish reference number (digits whose last digit is the 7-3-1
// check digit of the rest) and the international creditor reference built on it, "RF", two
// mod-97 check digits and the Finnish reference.
//
// Every routine takes any text, traps its own failures (reported, then the empty or false
// result) and never raises. The check and conversion routines run in loops over whole
// registers: they allocate nothing beyond what their result needs.
//
// library/ includes library/, services/, platform/ and text/; never a program (editor/,
// services_window/, startup/, cli/, capi/) or Qt.
//
// A routine taking std::string& hands the reference back without its spaces.
#include <string>
#include <string_view>

namespace kr {

// The check digit of a reference base, one character; "" for an empty base. A character that
// is not a digit counts as 0 but keeps its weight position.
std::string fe_ViitteenTarkiste(std::string_view pohja);
// The same digit; the payment module's own copy with its own trap texts.
std::string ViitteenTarkiste(std::string_view pohja);
// True when the last character is the check digit of the rest; an empty reference is valid.
// Spaces are not removed: a space is a 0 digit.
bool fe_OnkoViiteOK(std::string_view viite);

// The RF reference of a Finnish reference, grouped in fours ("RF18 5390 0754 7034").
std::string rf_RFviiteFIviitteesta(std::string& viite);
// True when the RF check digits are right for the rest of the text (capital "RF" only).
bool rf_OnkoRFviiteOK(std::string& viite);
// The Finnish reference inside an RF reference, or "x" when its own check digit is wrong or
// nothing is left. The RF check digits are not examined.
std::string rf_FIviiteRFviitteesta(std::string_view viite);
// A reference of either kind as an RF reference; one already beginning "RF" is returned as
// passed.
std::string rf_RFviitteena(std::string& viite);
// A reference of either kind as a Finnish reference, or "x"; one not beginning "RF" is
// returned as passed.
std::string rf_FIviitteena(std::string_view viite);
// True when some character is not a decimal digit.
bool rf_SisaltaaKirjaimia(std::string_view teksti);
// The reference spaced for printing: an RF reference in fours from the left, anything else in
// fives from the right in the template "&&&&& &&&&& &&&&& &&&&&" (always three spaces).
std::string rf_ViiteRyhmina(std::string& viite);

}  // namespace kr
