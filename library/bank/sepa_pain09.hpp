#pragma once
// The credit-transfer file of the SEPA rulebook in force since 2023: ISO 20022
// pain.001.001.09, the customer-to-bank form that banks take today. It is written beside the
// family's pain.001.001.02 from the same payer and payments, in the same block forms, with the
// same identifier counters and the same checks of a payment; what the older form leaves to its
// writers (the debtor's and payees' addresses, the reference's issuer, the charges) is written
// as this form's usage rules want it.
//
// A file is made whole in memory from checked payments, and only then saved (a temporary file
// renamed into place): a payment that is refused, a counter that cannot be drawn or a folder
// that cannot take the file leaves nothing behind. The identifier counters are those of the
// company folder in the shared settings (g().gYrityksenHakemisto, g().gQWProjekti), as for
// every writer of the family.
#include <cstddef>
#include <ctime>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "library/bank/sepa_validation.hpp"

namespace kr {

// The block forms of the family's files.
enum class Sepa09Muoto {
    Yksittain,   // one transaction per block, the block's identifier its end-to-end identifier
    Kotimainen,  // a domestic batch: one block
    Sepa,        // a SEPA batch: one block; payees' addresses and identity codes
};

// A postal address; empty texts are parts not given.
struct SepaOsoite {
    std::string katu, kaupunki, maa;
};

struct Sepa09Asetukset {
    Sepa09Muoto muoto = Sepa09Muoto::Yksittain;
    bool palkka = false;        // salaries (category purpose SALA): a SEPA batch only
    bool perusmerkit = false;   // texts in the rulebook's basic character set (a-z A-Z 0-9 / - ? : ( ) . , ' + space)
    bool eraKirjaus = true;     // the blocks ask for batch booking (BtchBookg)
    SepaOsoite maksajanOsoite = {};  // the debtor's address, when the file gives one
};

// A refused value: the fault as the payment checks name it, and whose it is: a payment's (its
// index in the list), or the payer's (debtor.FIELD in the C interface's terms).
struct Sepa09Vika {
    SepaVika vika;
    std::optional<std::size_t> maksu;
};

class Sepa09Hylatty : public std::runtime_error {
public:
    explicit Sepa09Hylatty(Sepa09Vika v);
    const Sepa09Vika& vika() const noexcept { return vika_; }

private:
    Sepa09Vika vika_;
};

// The checks of this form, in the form it writes: first those every door applies
// (tarkistaMaksaja, tarkistaMaksu: the same refusals for the same reasons), then what this form
// adds: the debtor is named in every block; an address names its town, or its street, beside
// the country; a tax payment's additional text has no place; with perusmerkit every text is
// put into the basic set, and a character without a counterpart there is refused in its field.
// The first fault, or nothing; texts are left as the file writes them.
std::optional<SepaVika> sepa09_TarkistaMaksaja(const Sepa09Asetukset& asetukset, SepaMaksaja& maksaja);
std::optional<SepaVika> sepa09_TarkistaMaksu(const Sepa09Asetukset& asetukset, SepaMaksu& maksu);

// The whole file, UTF-8 in CR LF lines: the payer and the payments checked as above (a fault
// raises Sepa09Hylatty before any identifier is drawn), the identifiers drawn ahead in one
// transaction per counter file, then the text. Salaries outside a SEPA batch, a file without
// payments and amounts beyond what the control sum can hold raise error 5; a counter that
// cannot be drawn raises its error.
std::string sepa09_Tiedosto(const Sepa09Asetukset& asetukset, SepaMaksaja maksaja, std::vector<SepaMaksu> maksut);
// The same file from payments that sepa09_TarkistaMaksu has passed with the same settings and
// left as it writes them (a door that checks each payment as it reads it, to name the first
// bad one where it stands): they are not checked twice. The payer is checked as above.
std::string sepa09_TiedostoTarkistetuista(const Sepa09Asetukset& asetukset, SepaMaksaja maksaja,
                                         std::vector<SepaMaksu> maksut);

// A block of a file made of blocks, as the C library's handle records them: each its own form,
// payer (named in every block of this form) and payments; a single-payment block puts each of
// its payments in a block of its own.
struct Sepa09Lohko {
    Sepa09Muoto muoto = Sepa09Muoto::Yksittain;
    bool palkka = false;
    SepaMaksaja maksaja;
    SepaOsoite maksajanOsoite = {};
    std::vector<SepaMaksu> maksut;
};
// The file of such blocks in their order, under an initiating party of the caller's, written as
// given (the caller checks it, and puts it into the basic set when the file is in it). Of
// yhteiset only perusmerkit and eraKirjaus count. Checked, drawn and refused as
// sepa09_Tiedosto; a payment's index in Sepa09Vika counts through the blocks.
std::string sepa09_Lohkoista(const Sepa09Asetukset& yhteiset, std::string aloittajanNimi, std::string aloittajanTunnus,
                             std::vector<Sepa09Lohko> lohkot);

// The same file saved at a path of the family's form (Windows-1252), whole or not at all. A path
// whose folder does not exist or is a folder itself is refused before any identifier is drawn.
void sepa09_Tallenna(std::string_view polku, const Sepa09Asetukset& asetukset, SepaMaksaja maksaja,
                     std::vector<SepaMaksu> maksut);

// CreDtTm of an instant: the local time of the process's time zone with its offset from UTC
// at that instant ("2024-01-15T10:20:30+02:00").
std::string sepa09_Aikaleima(std::time_t hetki);

// A Windows-1252 text in the rulebook's basic character set: letters with accents as the
// letters without, ß as ss, Æ as AE, typographic quotes and dashes as ' and -. Nothing when a
// character has no counterpart there; *vika then receives it.
std::optional<std::string> sepa09_Perusmerkeiksi(std::string_view ansi, char* vika = nullptr);
// A text of a field put into the basic set in place, and checked at the length it then has
// (at most enintaan characters): the fault, named by kentta, or nothing.
std::optional<SepaVika> sepa09_Perusmerkkeina(const char* kentta, std::string& arvo, std::size_t enintaan,
                                              SepaTeksti laji);

}  // namespace kr
