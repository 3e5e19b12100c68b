#pragma once
// Finnish personal identity codes (henkilötunnus, PPKKVVXNNNY) and business IDs (Y-tunnus,
// NNNNNNN-T), with the field-type driven check of the payroll and tax-filing screens.
//
// The checks return a message text: empty when the input is valid, otherwise a label, the
// examined text, " ei kelpaa.", a line feed and what is wrong. Presenting it is the caller's
// business; nothing here shows a box. Every routine takes any text. The checks allocate
// nothing for a valid input (callers run them over whole registers).
//
// The century signs accepted are "-", "+" and "A"; with g().UudetVuosisatamerkit set, the
// thirteen signs of the 2023 reform.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kr {

// The strict argument of fe_HetunTarkistus: only its presence counts.
struct Tiukasti {};
inline constexpr Tiukasti tiukasti{};

// An identity code, or a 9-character text as a business ID. With the strict argument the
// code goes straight to the century sign and check character tests (no length or upper-case
// test, no business ID), and an ending "UUUU" no longer passes. Trapped (site 3002).
std::string fe_HetunTarkistus(std::string_view hetu, std::optional<Tiukasti> tiukka = std::nullopt);

// The check of a screen or file field by its kind ("IBAN", "BIC", "YTUNNUS", "ALITP", "HETU"
// inside the kind; "YTUNNUS_AN2" exactly is not examined). A sub-accounting unit code (13
// characters, kind "ALITP") is cut to its business ID, the first 9 characters, in arvo too.
// Trapped (site 3002).
std::string fe_HetunYnAlitpnTarkistus(std::string& arvo, std::string_view kentanLaji);

// True for a complete, valid identity code: 11 characters after trimming, not ending "UUUU",
// and fe_HetunTarkistus of the code as passed finds nothing.
bool fe_OnkoHetuOK(std::string_view hetu);

// The individual number NNN of an identity code (its 8th to 10th characters), as the
// Digital and Population Data Services Agency gives them (the form of the code is set by the
// population information decree 128/2010; the agency's description of the code gives the
// ranges): 002 to 899 to people, 900 to 999 only in the temporary codes that an organisation
// such as a hospital gives until a person has a code (never entered in the population
// register), 000 and 001 never. The family's routines above take any of them;
// the checks of numbers as people type them refuse what is never given, and a temporary code
// unless the caller takes those.
enum class Yksilonumero : std::uint8_t {
    Annettu,     // 002 to 899, or no three digits in those places (nothing to say about them)
    EiAnneta,    // 000 or 001
    Tilapainen,  // 900 to 999
};
Yksilonumero hetunYksilonumero(std::string_view hetu) noexcept;
// What is wrong with the individual number of a code that fe_HetunTarkistus has passed, in the
// family's form ("Henkilötunnus <code> ei kelpaa.", a line feed, why); "" when it is given to
// people, or is temporary and tilapainenKay.
std::string hetunYksilonumeronVika(std::string_view hetu, bool tilapainenKay);

// The stand-alone business ID check with its own messages (no label, no line feed).
std::string fe_YtunnuksenTarkistus(std::string_view ytunnus);

// The first 10 characters of a code followed by its check character; nothing is validated.
// Trapped (site 9305).
std::string fe_HetuLuoMalliTarkisteineen(std::string_view alku);

// The birth-date digits PPKKVV of a natural person's identity code; empty for a business ID;
// the trimmed text itself when it has no recognised century sign at position 7. Trapped
// (site 9302).
std::string fe_LuonnollisenHenkilonSyntymaAika(std::string_view hetu);

// Writes 100 random valid test codes to "c:\hetuja.txt" (replacing it) and opens the file.
// Errors (a file that cannot be written) go to the caller.
void se_HetujaTiedostoon();

}  // namespace kr
