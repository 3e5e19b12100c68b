#pragma once
// Barcodes: EAN-13 product codes, Code 39 and Code 128 as module patterns, and the routines
// that draw a pattern on the current printer.
//
// A module pattern is a text of "1" (dark module) and "0" (light module), one character a
// module, left to right. A Code 128 character text holds each symbol value v as the byte
// v + 32 (start C is 137, stop 138, the digit pair 00 is the space).
//
// None of these routines traps: a run-time error (a character outside the Code 128 range, a
// width that is not a number) goes to the caller's trap. An invalid EAN code is no error; the
// drawing routine draws nothing and fe_EANKoodinVirhe tells why.
#include <cstdint>
#include <string>
#include <string_view>

namespace kr {

// Set by a calling program that keeps its print document open across the page-ending
// pattern routines (se_ViivakuvioPaperille, se_ViivakuvioPaperillePikseleina): while it is
// true they draw but leave the document to the caller.
inline bool gPidaTulostusAuki = false;

// --- EAN-13 (module EuroBasVamu) ---

// "" for a valid EAN-13 code, otherwise the message of the last failing test: the length,
// a forbidden character (with its position), the check digit.
std::string fe_EANKoodinVirhe(std::string_view koodi);
// The check digit of a 12- or 7-digit body, or of a 13- or 8-digit code whose own check digit
// is ignored; "" for any other length. A non-digit counts as 0.
std::string fe_EANTarkiste(std::string_view koodi);
// The 95-module pattern of a 13-digit code; a character that is not a digit adds nothing.
std::string fe_EAN13Kuvio(std::string_view koodi);
// One digit's seven modules in the left odd set (A), the left even set (B) and the right set
// (C); "" for anything but one digit.
std::string fe_EANMerkistoA(std::string_view numero);
std::string fe_EANMerkistoB(std::string_view numero);
std::string fe_EANMerkistoC(std::string_view numero);
// The sets (letters A and B) of the six left digits, picked by the first digit.
std::string fe_EANPariteetti(std::string_view numero);
// Draws the code (12 digits get a leading 0) at the printer's current position with its
// digits under the bars. Width in centimetres, or empty for 3.135 cm of bars; height in
// centimetres, "1/2" for a half-height symbol, or empty. A width or height that is not a
// number raises error 13. Saves and restores the printer settings it changes.
void se_EAN13Paperille(std::string_view koodi, std::string_view leveys = {}, std::string_view korkeus = {});

// --- Code 39 and Code 128 (module RaroZedUduzored) ---

// The pattern of "*" + text + "*", 14 modules a character; a character that Code 39 lacks
// (lower-case letters too) is 14 light modules.
std::string fe_Code39Kuvio(std::string_view teksti);
// Draws the Code 39 symbol at the current position with its characters under it; the caller's
// text becomes "*" + text + "*".
void se_Code39Paperille(std::string& teksti);
// The pattern of a Code 128 character text; a byte below 32 or above 138 raises error 5.
std::string fe_Code128Kuvio(std::string_view merkit);
// The check value (0..102) of a set C digit text: 105 plus each digit pair's value times its
// position, modulo 103. A last single digit is a pair of its own; a non-digit counts as 0.
std::int16_t fe_Code128CTarkiste(std::string_view numerot);

// Draws a pattern in centimetres with filled boxes: x, y, height and width of the whole
// symbol; a zero argument takes its default (5, 25, 1.1, 10), which is written back. Ends the
// print document unless gPidaTulostusAuki. An empty pattern draws nothing.
void se_ViivakuvioPaperille(std::string_view kuvio, float& x, float& y, float& korkeus, float& leveys);
// The same drawing; restores the pen width, scale unit and text transparency and leaves the
// document open.
void se_ViivakuvioPaperilleEiEndDoc(std::string_view kuvio, float& x, float& y, float& korkeus, float& leveys);
// Draws a pattern in printer pixels sized for the 332 modules of the bank barcode (10.5 cm):
// x and y in the printer's current unit (zero gives 5 and 25), written back in pixels; the
// bar height (1.1 cm) is written back into korkeus. Ends the print document unless
// gPidaTulostusAuki.
void se_ViivakuvioPaperillePikseleina(std::string_view kuvio, float& x, float& y, float& korkeus);

}  // namespace kr
