#pragma once
// The checks in front of the credit-transfer file's writers. Every door that makes a file (the
// kuvero tool, the C library and the Python module over it) puts each payment and each payer
// through them, so that a payment is refused for the same reason wherever it comes from, and
// whatever passes makes a file that the bank's schema takes and a bank pays. The writers
// themselves write what they are given.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kr {

// A refused value: the field it is in, named as the C interface and the Python module name it
// (amount, iban, bank_party_id, ...), and why (Windows-1252, English).
struct SepaVika {
    std::string kentta;
    std::string syy;
};

// What the file is like where the payment goes.
struct SepaMuoto {
    bool sepaEra = false;  // a SEPA batch: an address and an identity code, no tax payments
    bool utf8 = true;      // gSepaUtf8 "ok"; otherwise free texts go in the plain form
    bool ainaBic = true;   // gSepaAinaBIC 1: every payment names the payee's bank
};

// A payment as a door hands it over, Windows-1252 texts; an empty text is a field not given.
struct SepaMaksu {
    double summa = 0;  // euros
    // The amount as a person typed it; when given, it is read in place of summa.
    std::optional<std::string> summaTekstina;
    std::string nimi, iban, bic, viite, viesti, vero, katu, kaupunki, maa, hetu;
};

// The payer and the date of a block.
struct SepaMaksaja {
    std::string pvm, nimi, tunnus, iban, bic;
};

// Checks a payment, field by field in the order of the tool's columns, and puts it in the form
// the file writes: texts trimmed, the IBAN, BIC, reference and country in capitals without
// spaces, the amount in whole cents, and the payee's BIC found from the IBAN when the payment
// must name its bank. The first fault, or nothing.
std::optional<SepaVika> tarkistaMaksu(SepaMaksu& m, const SepaMuoto& muoto);

// Checks a payer the same way. nimellinen: the block names the payer (a SEPA batch, or the
// initiating party of the tool's file); otherwise it takes no name.
std::optional<SepaVika> tarkistaMaksaja(SepaMaksaja& d, bool nimellinen, bool utf8);

// What a text becomes in the file. A free text (a name, an address, a message) goes through
// the free-text rule; an identifier (BkPtyId, an identity code, a tax text) is written as it
// is, so it must be ASCII.
enum class SepaTeksti { Vapaa, Tunnus };
// Why the text cannot stand in the file (a control character, more than enintaan characters,
// a character the form cannot carry), or nothing.
std::optional<std::string> sepaTekstinVika(std::string_view ansi, std::size_t enintaan, SepaTeksti laji, bool utf8);

// The banks' amounts: 0,01 to 999 999 999,99 in whole cents.
inline constexpr std::int64_t kPieninSentteina = 1;
inline constexpr std::int64_t kSuurinSentteina = 99999999999;

// An amount as a person types it: digits, at most one decimal mark ("," or ".") with at most
// two decimals, thousands grouped by spaces. When both marks occur, the last one is the
// decimal mark and the others group thousands, as the family's number reader takes them:
// "1.234,56" and "1,234.56" are both 1234.56. Exponents, hexadecimal, signs and anything that
// rounds away are refused. The amount in cents; nothing, with the reason, for a text that is
// not one.
std::optional<std::int64_t> lueSentit(std::string_view text, std::string* reason = nullptr);

}  // namespace kr
