// The family's routines behind the C interface: each converts its arguments, calls the
// routine and hands the result over through the boundary's wrappers.
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>

#include "boundary.hpp"
#include "kuvero.h"
#include "library/bank/accounts.hpp"
#include "library/bank/bic.hpp"
#include "library/bank/column_fill.hpp"
#include "library/bank/countries.hpp"
#include "library/bank/iban_countries.hpp"
#include "library/bank/sepa_blocks.hpp"
#include "library/bank/sepa_file.hpp"
#include "library/codes/bank_barcode.hpp"
#include "library/codes/banking_days.hpp"
#include "library/codes/barcodes.hpp"
#include "library/codes/deadlines.hpp"
#include "library/codes/expression.hpp"
#include "library/codes/identity.hpp"
#include "library/codes/reference_store.hpp"
#include "library/codes/references.hpp"
#include "platform/database.hpp"
#include "platform/services.hpp"
#include "services/globals.hpp"
#include "text/ansi.hpp"
#include "text/error.hpp"
#include "text/vb.hpp"

using namespace kr;
using namespace kr::capi;
namespace db = kr::platform::db;

namespace {

// Shorthand for ansiksi: every text argument goes through it with mika, the argument's own
// description, so a failed conversion can name which argument was at fault.
std::string A(const char* s, const char* mika) { return ansiksi(s, mika); }

// A date argument d.m.yyyy as a date value.
std::int64_t paiva(const char* s, const char* mika) {
    // The text is converted first, so the date is read from the same form the routines receive.
    const std::string t = ansiksi(s, mika);
    // ReadDate yields an empty optional for text that is not a date; the dereference below happens
    // only after that case has thrown.
    const auto d = vb::ReadDate(t);
    // The message turns the converted text back to UTF-8, so the caller sees its own characters
    // and not the converted bytes.
    if (!d) throw VaaraArgumentti{std::string(mika) + " '" + text::ansiToUtf8(t) + "' is not a date d.m.yyyy"};
    return *d;
}

// A date result; the routine's zero date after a report is no date.
std::string paivaTekstina(std::int64_t d) { return d == 0 && !kirjaus().raportit.empty() ? std::string() : vb::ShortDate(d); }

// The country table, read once from the name lookup in code order: every two-letter code
// the lookup knows is a row.
struct Maa {
    // koodi is the two letters tried, and nimi is whatever fe_ISOMaa returned for them.
    std::string koodi, nimi;  // Windows-1252
};
// kuvero_ISOMaa_count and kuvero_ISOMaa_at both index this table, so an index means the same row
// in either call.
const std::vector<Maa>& maat() {
    // A function-local static is built on the first call only, and C++ makes that one-time
    // initialisation happen once even with concurrent first callers; later calls reuse it.
    static const std::vector<Maa> taulu = [] {
        std::vector<Maa> t;
        // The loops try all 26 × 26 = 676 letter pairs, AA, AB, … ZZ, so the rows come out in that
        // alphabetical order.
        for (char a = 'A'; a <= 'Z'; ++a)
            for (char b = 'A'; b <= 'Z'; ++b) {
                const std::string koodi{a, b};
                std::string nimi = fe_ISOMaa(koodi);
                // A pair is kept only when the returned name lacks the lookup's marker for a code
                // it does not recognise.
                if (nimi.find("(tunnistamaton)") == std::string::npos) t.push_back({koodi, std::move(nimi)});
            }
        return t;
    }();
    return taulu;
}

// Only the space character is dropped; tabs and other blanks stay. For example, "RF18 5390 0754
// 7034" becomes "RF18539007547034".
std::string ilmanValeja(std::string_view s) {
    std::string out;
    for (char c : s)
        if (c != ' ') out += c;
    return out;
}

// The bank barcode must carry what it is given: the family's routines keep only the rightmost
// characters of a reference longer than its field, leave the marker x in a version 4 field
// for an RF reference whose Finnish part is wrong, write no reference at all into version 5
// for one with letters, and write no due date for a text that is not a date. Each would be a
// barcode that pays something else; such input is refused.
void viivakoodinSyotteet(char versio, const std::string& viite, double summa, const std::string& erapaiva) {
    // NaN and both infinities are refused; any finite amount, negative included, passes on to the
    // routine.
    if (!std::isfinite(summa)) throw VaaraArgumentti{"the amount is not a finite number"};
    // An empty due date is allowed and passes unchecked; only a non-empty one must read as
    // d.m.yyyy.
    if (!erapaiva.empty() && !vb::ReadDate(erapaiva))
        throw VaaraArgumentti{"the due date '" + text::ansiToUtf8(erapaiva) + "' is not a date d.m.yyyy"};
    // The length limits below count characters without spaces, so a grouped reference is measured
    // by its digits and letters.
    const std::string ilman = ilmanValeja(viite);
    if (versio == '4') {
        // rf_FIviitteena gives the Finnish form that a version 4 barcode stores, and its length is
        // what has to fit.
        const std::string fi = rf_FIviitteena(ilman);
        // The prefix test rfind("RF", 0) == 0 limits the refusal to text that begins with RF,
        // where "x" marks a failed Finnish part.
        if (fi == "x" && ilman.rfind("RF", 0) == 0)
            throw VaaraArgumentti{"the Finnish part of the RF reference fails its check digit"};
        // The limit of 20 applies to the Finnish form, so an RF reference is measured after
        // conversion and not as typed.
        if (fi.size() > 20)
            throw VaaraArgumentti{"the reference has " + std::to_string(fi.size()) +
                                  " characters in its Finnish form; a version 4 barcode holds 20"};
    } else if (versio == '5') {
        // An empty or all-space reference is refused before any conversion is tried.
        if (ilman.empty()) throw VaaraArgumentti{"a version 5 barcode needs a reference"};
        // rf_RFviitteena takes its argument by modifiable reference, so a copy is passed and
        // viite, which still goes to the barcode routine, stays as the caller gave it.
        std::string v = viite;
        // Spaces are stripped from the RF form as well, because the digit test below allows
        // nothing but digits.
        const std::string rf = ilmanValeja(rf_RFviitteena(v));
        // perus skips the two-letter prefix. The min keeps substr in range if the result is
        // shorter than two characters, which then leaves perus empty.
        const std::string_view perus = std::string_view(rf).substr(std::min<std::size_t>(2, rf.size()));
        // At least three digits are required: two check digits and one base digit. This also keeps
        // perus.size() - 2 below from wrapping around as an unsigned value.
        if (perus.size() < 3 || perus.find_first_not_of("0123456789") != std::string_view::npos)
            throw VaaraArgumentti{"a version 5 barcode holds an RF reference of digits only"};
        // For example, "RF18539007547034" gives perus "18539007547034", 14 digits, so 12 follow
        // the check digits and the limit of 21 holds.
        if (perus.size() - 2 > 21)
            throw VaaraArgumentti{"the RF reference has " + std::to_string(perus.size() - 2) +
                                  " digits after its check digits; a version 5 barcode holds 21"};
    } else if (ilman.size() > 20) {
        throw VaaraArgumentti{"the reference has " + std::to_string(ilman.size()) +
                              " characters; a version 2 barcode holds 20"};
    }
}

// The table of a database file, opened for a register routine.
struct Taulu {
    // Owns the open database; the recordset in rs comes from it.
    std::unique_ptr<db::Database> tietokanta;
    // The open table that the register routines read and write through *rs.
    std::unique_ptr<db::Recordset> rs;
    // Both names are converted before anything is opened, so a bad argument throws without
    // touching the file.
    Taulu(const char* polku, const char* taulu) {
        const std::string p = A(polku, "the database"), t = A(taulu, "the table");
        tietokanta = db::Database::open(p);
        rs = tietokanta->openTable(t);
    }
    // The recordset is released first and the database closed after it, so the table never
    // outlives the database it came from.
    ~Taulu() {
        rs.reset();
        if (tietokanta) tietokanta->close();
    }
};

// Shared by the four bank-barcode entry points; versio picks which of viivakoodinSyotteet's checks
// apply.
template <class F>
kuvero_status viivakoodi(char versio, const char* account, const char* reference, double amount, const char* due_date,
                         char** out, F&& f) {
    // The whole conversion, the checks and the call run inside teksti, which receives the lambda's
    // text result and the caller's out pointer.
    return teksti(out, [&] {
        const std::string tili = A(account, "the account"), viite = A(reference, "the reference"),
                          erapaiva = A(due_date, "the due date");
        // Refused input throws here, so f and the barcode routine are reached only with input the
        // barcode can carry.
        viivakoodinSyotteet(versio, viite, amount, erapaiva);
        return f(tili, viite, erapaiva);
    });
}

}  // namespace

extern "C" {

// ---- memory and errors ----

void kuvero_free(void* p) { std::free(p); }

// A null text gives null, and so does a failed malloc. The copy comes from malloc, so kuvero_free
// releases it.
char* kuvero_strdup(const char* text) {
    if (!text) return nullptr;
    // n includes the terminating zero, and memcpy copies that zero along with the characters.
    const std::size_t n = std::strlen(text) + 1;
    char* p = static_cast<char*>(std::malloc(n));
    if (p) std::memcpy(p, text, n);
    return p;
}

// All three error accessors read the same record from viimeisin(), so they describe the same error
// when called together.
int32_t kuvero_error_number(void) { return viimeisin().number; }
// The text is a fresh copy the caller must release with kuvero_free; the accessors for the number
// and the site return plain values.
char* kuvero_error_text(void) { return kuvero_strdup(viimeisin().text.c_str()); }
int32_t kuvero_error_site(void) { return viimeisin().site; }

// The texts are string literals, so the caller must not free them.
const char* kuvero_status_text(kuvero_status status) {
    switch (status) {
    case KUVERO_OK: return "success";
    case KUVERO_REPORTED: return "the routine reported a run-time error and gave its empty result";
    case KUVERO_WARNED: return "the routine warned about its input";
    case KUVERO_FAILED: return "a run-time error reached the caller";
    case KUVERO_INVALID_ARGUMENT: return "invalid argument";
    case KUVERO_NO_MEMORY: return "out of memory";
    case KUVERO_WRONG_ORDER: return "call out of order";
    case KUVERO_UNANSWERED: return "a question of the routine was left unanswered";
    case KUVERO_NEEDS_WINDOW: return "the routine needs a window";
    // KUVERO_STATUS_INT_ and any value outside the enumeration fall through to "unknown status".
    case KUVERO_STATUS_INT_: break;
    }
    return "unknown status";
}

// ---- versions ----

// The header a program compiles with and the library it loads are one release when built together.
static_assert(KUVERO_VERSION_MAJOR == KUVERO_RELEASE_MAJOR && KUVERO_VERSION_MINOR == KUVERO_RELEASE_MINOR,
              "kuvero.h's KUVERO_VERSION_MAJOR and _MINOR must follow the project's version");
// The two-step macro makes its argument expand before # turns it into text, so the version's value
// is stringised and not the macro's name.
#define KUVERO_TEXT_(x) #x
#define KUVERO_TEXT(x) KUVERO_TEXT_(x)
// Checked at compile time: the header's version string has to equal the text kuvero_version
// returns, so the two cannot drift apart.
static_assert(std::string_view(KUVERO_VERSION) == KUVERO_TEXT(KUVERO_RELEASE_MAJOR) "." KUVERO_TEXT(KUVERO_RELEASE_MINOR));
const char* kuvero_version(void) { return KUVERO_TEXT(KUVERO_RELEASE_MAJOR) "." KUVERO_TEXT(KUVERO_RELEASE_MINOR); }
// major × 1000 + minor keeps numeric order while minors stay below 1000; for example, major 1 with
// minor 20 gives 1020.
int kuvero_version_number(void) { return KUVERO_RELEASE_MAJOR * 1000 + KUVERO_RELEASE_MINOR; }

// ---- per-process state ----

kuvero_status kuvero_set_gQWProjekti(const char* code) {
    // Each setter converts its argument inside the lambda given to kutsu and returns kutsu's
    // status; the global changes only if the conversion succeeded.
    return kutsu([&] { g().gQWProjekti = A(code, "the program code"); });
}
kuvero_status kuvero_set_gYrityksenHakemisto(const char* folder) {
    return kutsu([&] { g().gYrityksenHakemisto = A(folder, "the company folder"); });
}
kuvero_status kuvero_set_gJuurenPolku(const char* folder) {
    return kutsu([&] { g().gJuurenPolku = A(folder, "the data folder"); });
}
kuvero_status kuvero_set_gSepaUtf8(const char* mode) {
    return kutsu([&] { g().gSepaUtf8 = A(mode, "the text mode"); });
}
kuvero_status kuvero_set_gSepaAinaBIC(int value) {
    // The int goes through int16, which is handed the global's name for its message, before it is
    // stored.
    return kutsu([&] { g().gSepaAinaBIC = int16(value, "gSepaAinaBIC"); });
}
kuvero_status kuvero_set_UudetVuosisatamerkit(int on) {
    // Any nonzero value turns the setting on, not just 1.
    return kutsu([&] { g().UudetVuosisatamerkit = on != 0; });
}
kuvero_status kuvero_set_gValuutta(const char* currency) {
    // gValuutta sits outside g(), so kuvero_reset clears it separately after resetGlobals.
    return kutsu([&] { gValuutta = A(currency, "the currency"); });
}
kuvero_status kuvero_set_clock(int year, int month, int day, int hour, int minute, int second) {
    return kutsu([&] {
        // The year must be 100 to 9999. The day is checked only for being at least 1 here; its
        // upper bound is checked by the round trip below.
        if (year < 100 || year > 9999 || month < 1 || month > 12 || day < 1 || hour < 0 || hour > 23 || minute < 0 ||
            minute > 59 || second < 0 || second > 59)
            throw VaaraArgumentti{"the date or time is impossible"};
        const std::int64_t d = vb::DateSerial(year, month, day);
        // Building the date and reading its day back catches a day the month lacks: if DateSerial
        // carries 31 April into May, the day read back differs from 31 and the call is refused.
        if (vb::SplitDate(d).day != day) throw VaaraArgumentti{"the month has no such day"};
        // From here on the routines see this fixed moment until kuvero_use_system_clock or
        // kuvero_reset clears it with nullopt.
        platform::SetClock(vb::DateTime{d, hour, minute, second});
    });
}
kuvero_status kuvero_use_system_clock(void) {
    return kutsu([] { platform::SetClock(std::nullopt); });
}
kuvero_status kuvero_set_question_handler(kuvero_question_fn handler, void* context) {
    // The handler and its context pointer are stored together; the same pattern sets the input
    // handler below.
    return kutsu([&] { asetaKysyja(handler, context); });
}
kuvero_status kuvero_set_input_handler(kuvero_input_fn handler, void* context) {
    return kutsu([&] { asetaSyottaja(handler, context); });
}
kuvero_status kuvero_reset(void) {
    // Globals, currency, clock and handlers are each returned to their starting state; this is the
    // only entry point that clears the handlers.
    return kutsu([] {
        resetGlobals();
        gValuutta.clear();
        platform::SetClock(std::nullopt);
        nollaaKasittelijat();
    });
}

// ---- accounts and IBAN ----

kuvero_status kuvero_fe_konetili(const char* account, char** out) {
    // The account and IBAN routines each convert their text with A and pass the result to teksti
    // for text results or to luku for int results.
    return teksti(out, [&] { return fe_konetili(A(account, "the account")); });
}
kuvero_status kuvero_fe_TarkistaTili(const char* account, int* out) {
    // Unlike A, ansiksiTaiNull lets a null pointer through, here wrapped in Arvo, so the routine
    // receives a null value instead of the call failing.
    return luku(out, [&] { return fe_TarkistaTili(Arvo(ansiksiTaiNull(account, "the account"))); });
}
kuvero_status kuvero_fe_selvatili(const char* machine_form, char** out) {
    return teksti(out, [&] { return fe_selvatili(A(machine_form, "the machine form")); });
}
kuvero_status kuvero_fe_suomitili(const char* iban, char** out) {
    return teksti(out, [&] { return fe_suomitili(A(iban, "the IBAN")); });
}
kuvero_status kuvero_fe_etunollatpois(const char* text, char** out) {
    return teksti(out, [&] { return fe_etunollatpois(A(text, "the text")); });
}
kuvero_status kuvero_fe_IBAN(const char* text, int mode, char** out) {
    // mode is narrowed through int16 before the call, so a value outside that range fails as an
    // argument error.
    return teksti(out, [&] { return fe_IBAN(A(text, "the text"), int16(mode, "the mode")); });
}
kuvero_status kuvero_fe_TarkistaIBAN(const char* text, int* out) {
    return luku(out, [&] { return fe_TarkistaIBAN(A(text, "the text")); });
}
kuvero_status kuvero_fe_onkoIBANFI(const char* text, int* out) {
    return luku(out, [&] { return fe_onkoIBANFI(A(text, "the text")); });
}
kuvero_status kuvero_fe_ryhmittele(const char* text, int group_length, char** out) {
    return teksti(out, [&] {
        // The length is narrowed and checked before the text is converted, so a bad length is
        // reported even when the text is also bad.
        const std::int16_t n = int16(group_length, "the group length");
        // Zero and negative lengths are refused here, before fe_ryhmittele ever sees them.
        if (n < 1) throw VaaraArgumentti{"the group length is 1 or more"};
        return fe_ryhmittele(A(text, "the text"), n);
    });
}
kuvero_status kuvero_sepa_IlmanValiviivaa(const char* text, char** out) {
    return teksti(out, [&] { return sepa_IlmanValiviivaa(A(text, "the text")); });
}
kuvero_status kuvero_fe_IBANinPituus(const char* country, int* out) {
    return luku(out, [&] { return fe_IBANinPituus(A(country, "the country")); });
}
kuvero_status kuvero_fe_OnkoTaydellinenIBAN(const char* iban, int* out) {
    return luku(out, [&] { return fe_OnkoTaydellinenIBAN(A(iban, "the IBAN")); });
}
kuvero_status kuvero_fe_OnkoISOMaakoodi(const char* code, int* out) {
    return luku(out, [&] { return fe_OnkoISOMaakoodi(A(code, "the code")); });
}
kuvero_status kuvero_fe_OnkoBICMuoto(const char* bic, int* out) {
    return luku(out, [&] { return fe_OnkoBICMuoto(A(bic, "the BIC")); });
}

// ---- BIC and countries ----

kuvero_status kuvero_fe_BIC(const char* text, int mode, char** out) {
    return teksti(out, [&] { return fe_BIC(A(text, "the text"), int16(mode, "the mode")); });
}
kuvero_status kuvero_fe_ISOMaa(const char* code, const char* operation, char** out) {
    return teksti(out, [&] {
        const std::string koodi = A(code, "the code");
        const auto toiminto = ansiksiTaiNull(operation, "the operation");
        // A null operation selects the one-argument overload; a given one is passed as a
        // string_view into the converted text, which lives until the call returns.
        return toiminto ? fe_ISOMaa(koodi, std::string_view(*toiminto)) : fe_ISOMaa(koodi);
    });
}
kuvero_status kuvero_ISOMaa_count(int* out) {
    // The count is the number of rows in maat(), so valid indices for kuvero_ISOMaa_at are 0 to
    // count - 1.
    return luku(out, [] { return static_cast<int>(maat().size()); });
}
kuvero_status kuvero_ISOMaa_at(int index, char** code, char** name) {
    // The copies wait in Omistettu holders inside kutsu and are handed out only after the status
    // is known.
    Omistettu k, n;
    const kuvero_status s = kutsu([&] {
        // Both out-parameters are required; vaadi is given each one's description for its message.
        vaadi(code, "the code out-parameter");
        vaadi(name, "the name out-parameter");
        if (index < 0 || static_cast<std::size_t>(index) >= maat().size())
            throw VaaraArgumentti{"the index is 0 to " + std::to_string(maat().size() - 1)};
        // The table holds Windows-1252 text, and utf8Kopio gives the caller a UTF-8 copy of it.
        k.aseta(utf8Kopio(maat()[static_cast<std::size_t>(index)].koodi));
        n.aseta(utf8Kopio(maat()[static_cast<std::size_t>(index)].nimi));
    });
    // Each given out-pointer is set either to its copy or to null, depending on kantaaTuloksen(s),
    // so the caller never finds it left unset.
    if (code) *code = kantaaTuloksen(s) ? k.anna() : nullptr;
    if (name) *name = kantaaTuloksen(s) ? n.anna() : nullptr;
    return s;
}
// Takes no arguments; only the routine's status comes back.
kuvero_status kuvero_SEPA_NaytaISOMaakoodit(void) {
    return kutsu([] { SEPA_NaytaISOMaakoodit(); });
}
kuvero_status kuvero_SEPA_IBANista_Tilikenttaan(const char* database, const char* table, const char* iban_column,
                                                const char* account_column) {
    return kutsu([&] {
        // Column names are converted before Taulu opens the file. t is destroyed when the lambda
        // ends, also when the routine throws, so the database is closed either way.
        const std::string iban = A(iban_column, "the IBAN column"), tili = A(account_column, "the account column");
        Taulu t(database, table);
        SEPA_IBANista_Tilikenttaan(*t.rs, iban, tili);
    });
}
kuvero_status kuvero_SEPA_IBANista_BICkenttaan(const char* database, const char* table, const char* iban_column,
                                               const char* bic_column) {
    return kutsu([&] {
        // The same pattern as above, with the BIC column in place of the account column.
        const std::string iban = A(iban_column, "the IBAN column"), bic = A(bic_column, "the BIC column");
        Taulu t(database, table);
        SEPA_IBANista_BICkenttaan(*t.rs, iban, bic);
    });
}
kuvero_status kuvero_SEPA_Tilikentasta_IBAN_ja_BIC_kenttiin(const char* database, const char* table, const char* account_column,
                                                           const char* iban_column, const char* bic_column) {
    return kutsu([&] {
        // The three column names are declared in one statement and converted in order: account,
        // then IBAN, then BIC.
        const std::string tili = A(account_column, "the account column"), iban = A(iban_column, "the IBAN column"),
                          bic = A(bic_column, "the BIC column");
        Taulu t(database, table);
        SEPA_Tilikentasta_IBAN_ja_BIC_kenttiin(*t.rs, tili, iban, bic);
    });
}

// ---- the credit-transfer file's helpers ----

kuvero_status kuvero_SEPA_Tilisiirto_VapaaMsgId(char** out) {
    // These identifier and timestamp routines take no input; each text result is passed on through
    // teksti.
    return teksti(out, [] { return SEPA_Tilisiirto_VapaaMsgId(); });
}
kuvero_status kuvero_SEPA_Tilisiirto_VapaaPmtInfId(char** out) {
    return teksti(out, [] { return SEPA_Tilisiirto_VapaaPmtInfId(); });
}
kuvero_status kuvero_svmigr_VapaaMessageId(char** out) {
    return teksti(out, [] { return svmigr_VapaaMessageId(); });
}
kuvero_status kuvero_SEPA_Tilisiirto_Aikaleima(char** out) {
    return teksti(out, [] { return SEPA_Tilisiirto_Aikaleima(); });
}
kuvero_status kuvero_SEPA_Tilisiirto_Pvm(const char* date, char** out) {
    // The date text is passed as converted; unlike the deadline routines, it is not checked as
    // d.m.yyyy here.
    return teksti(out, [&] { return SEPA_Tilisiirto_Pvm(A(date, "the date")); });
}
kuvero_status kuvero_SEPA_Tilisiirto_Raha(double amount, char** out) {
    return teksti(out, [&] { return SEPA_Tilisiirto_Raha(amount); });
}
kuvero_status kuvero_sepa_IlmanSkandeja(const char* text, char** out) {
    return teksti(out, [&] { return sepa_IlmanSkandeja(A(text, "the text")); });
}
kuvero_status kuvero_SEPA_YhdisteleMaksutiedostot(const char* first, const char* second, const char* output_path) {
    return kutsu([&] {
        // The two input files and the output path are converted and passed straight to the
        // routine, which gives no result beyond the status.
        SEPA_YhdisteleMaksutiedostot(A(first, "the first file"), A(second, "the second file"),
                                     A(output_path, "the output file"));
    });
}
kuvero_status kuvero_fe_taginArvo(const char* line, const char* element, char** out) {
    return teksti(out, [&] { return fe_taginArvo(A(line, "the line"), A(element, "the element")); });
}
kuvero_status kuvero_fe_OnkoTaulu(const char* database, const char* table, int* out) {
    // Both the database path and the table name are converted before the check; the int result
    // comes back through luku.
    return luku(out, [&] { return fe_OnkoTaulu(A(database, "the database"), A(table, "the table")); });
}
kuvero_status kuvero_sepa_BICtaiIBANista(const char* bic, const char* iban, char** out) {
    return teksti(out, [&] {
        // b is kept as a named string for the routine, while the IBAN is passed as a temporary.
        std::string b = A(bic, "the BIC");
        return sepa_BICtaiIBANista(b, A(iban, "the IBAN"));
    });
}

// ---- references ----

kuvero_status kuvero_fe_ViitteenTarkiste(const char* base, char** out) {
    return teksti(out, [&] { return fe_ViitteenTarkiste(A(base, "the base")); });
}
kuvero_status kuvero_ViitteenTarkiste(const char* base, char** out) {
    // A separate entry point from kuvero_fe_ViitteenTarkiste, with the same conversion and result
    // handling but calling a different routine.
    return teksti(out, [&] { return ViitteenTarkiste(A(base, "the base")); });
}
kuvero_status kuvero_fe_OnkoViiteOK(const char* reference, int* out) {
    return luku(out, [&] { return fe_OnkoViiteOK(A(reference, "the reference")); });
}
kuvero_status kuvero_rf_RFviiteFIviitteesta(const char* reference, char** out, char** handed_back) {
    // The lambda takes the reference by modifiable reference; tekstiJaTakaisin can then return,
    // through handed_back, the text as the routine left it.
    return tekstiJaTakaisin(reference, "the reference", out, handed_back,
                            [](std::string& v) { return rf_RFviiteFIviitteesta(v); });
}
// This mirrors tekstiJaTakaisin for an int result: out is required, handed_back is optional, and
// both are written only after kutsu returns.
kuvero_status kuvero_rf_OnkoRFviiteOK(const char* reference, int* out, char** handed_back) {
    Omistettu palautus;
    bool tulos = false;
    const kuvero_status s = kutsu([&] {
        vaadi(out, "the out-parameter");
        std::string v = A(reference, "the reference");
        // rf_OnkoRFviiteOK may change v, which is why the copy handed back is taken after the call
        // and not before.
        tulos = rf_OnkoRFviiteOK(v);
        if (handed_back) palautus.aseta(utf8Kopio(v));
    });
    // *out is left untouched when the status carries no result, while handed_back is set to null
    // in that case.
    if (out && kantaaTuloksen(s)) *out = tulos;
    if (handed_back) *handed_back = kantaaTuloksen(s) ? palautus.anna() : nullptr;
    return s;
}
kuvero_status kuvero_rf_FIviiteRFviitteesta(const char* reference, char** out) {
    return teksti(out, [&] { return rf_FIviiteRFviitteesta(A(reference, "the reference")); });
}
kuvero_status kuvero_rf_RFviitteena(const char* reference, char** out, char** handed_back) {
    return tekstiJaTakaisin(reference, "the reference", out, handed_back,
                            [](std::string& v) { return rf_RFviitteena(v); });
}
kuvero_status kuvero_rf_FIviitteena(const char* reference, char** out) {
    return teksti(out, [&] { return rf_FIviitteena(A(reference, "the reference")); });
}
kuvero_status kuvero_rf_SisaltaaKirjaimia(const char* text, int* out) {
    return luku(out, [&] { return rf_SisaltaaKirjaimia(A(text, "the text")); });
}
kuvero_status kuvero_rf_ViiteRyhmina(const char* reference, char** out, char** handed_back) {
    return tekstiJaTakaisin(reference, "the reference", out, handed_back,
                            [](std::string& v) { return rf_ViiteRyhmina(v); });
}
kuvero_status kuvero_fe_ViitenumeroVuodelle(int year, const char* database, char** out) {
    // The year is narrowed through int16 before the database path is converted.
    return teksti(out, [&] { return fe_ViitenumeroVuodelle(int16(year, "the year"), A(database, "the database")); });
}
kuvero_status kuvero_se_LuoViitetietokanta(const char* database) {
    return kutsu([&] { se_LuoViitetietokanta(A(database, "the database")); });
}

// ---- identity codes and business IDs ----

kuvero_status kuvero_fe_HetunTarkistus(const char* code, int strict, char** out) {
    return teksti(out, [&] {
        const std::string c = A(code, "the code");
        // Any nonzero strict value selects the overload that takes tiukasti.
        return strict ? fe_HetunTarkistus(c, tiukasti) : fe_HetunTarkistus(c);
    });
}
kuvero_status kuvero_fe_HetunYnAlitpnTarkistus(const char* value, const char* field_kind, char** out, char** handed_back) {
    // field_kind is converted inside the lambda, after the value, so an error in the value is
    // reported first.
    return tekstiJaTakaisin(value, "the value", out, handed_back, [&](std::string& v) {
        return fe_HetunYnAlitpnTarkistus(v, A(field_kind, "the field kind"));
    });
}
kuvero_status kuvero_fe_OnkoHetuOK(const char* code, int* out) {
    return luku(out, [&] { return fe_OnkoHetuOK(A(code, "the code")); });
}
kuvero_status kuvero_fe_YtunnuksenTarkistus(const char* business_id, char** out) {
    return teksti(out, [&] { return fe_YtunnuksenTarkistus(A(business_id, "the business ID")); });
}
// The caller supplies the first ten characters; whatever the routine builds from them comes back
// through teksti.
kuvero_status kuvero_fe_HetuLuoMalliTarkisteineen(const char* first10, char** out) {
    return teksti(out, [&] { return fe_HetuLuoMalliTarkisteineen(A(first10, "the code")); });
}
kuvero_status kuvero_fe_LuonnollisenHenkilonSyntymaAika(const char* code, char** out) {
    return teksti(out, [&] { return fe_LuonnollisenHenkilonSyntymaAika(A(code, "the code")); });
}
kuvero_status kuvero_se_HetujaTiedostoon(void) {
    // Takes no arguments; only its status comes back.
    return kutsu([] { se_HetujaTiedostoon(); });
}

// ---- barcodes ----

kuvero_status kuvero_fe_EANKoodinVirhe(const char* code, char** out) {
    // The EAN routines take their text as converted; none of them is range-checked here.
    return teksti(out, [&] { return fe_EANKoodinVirhe(A(code, "the code")); });
}
kuvero_status kuvero_fe_EANTarkiste(const char* code, char** out) {
    return teksti(out, [&] { return fe_EANTarkiste(A(code, "the code")); });
}
kuvero_status kuvero_fe_EAN13Kuvio(const char* code, char** out) {
    return teksti(out, [&] { return fe_EAN13Kuvio(A(code, "the code")); });
}
kuvero_status kuvero_fe_EANMerkistoA(const char* digit, char** out) {
    return teksti(out, [&] { return fe_EANMerkistoA(A(digit, "the digit")); });
}
kuvero_status kuvero_fe_EANMerkistoB(const char* digit, char** out) {
    return teksti(out, [&] { return fe_EANMerkistoB(A(digit, "the digit")); });
}
kuvero_status kuvero_fe_EANMerkistoC(const char* digit, char** out) {
    return teksti(out, [&] { return fe_EANMerkistoC(A(digit, "the digit")); });
}
kuvero_status kuvero_fe_EANPariteetti(const char* digit, char** out) {
    return teksti(out, [&] { return fe_EANPariteetti(A(digit, "the digit")); });
}
kuvero_status kuvero_fe_Code39Kuvio(const char* text, char** out) {
    return teksti(out, [&] { return fe_Code39Kuvio(A(text, "the text")); });
}
kuvero_status kuvero_fe_Code128Kuvio(const char* characters, char** out) {
    return teksti(out, [&] { return fe_Code128Kuvio(A(characters, "the characters")); });
}
kuvero_status kuvero_fe_Code128CTarkiste(const char* digits, int* out) {
    // The check value is returned as an int through luku, not as text.
    return luku(out, [&] { return fe_Code128CTarkiste(A(digits, "the digits")); });
}

// ---- the bank barcode ----

kuvero_status kuvero_fe_Virtuaaliviivakoodi4(const char* account, const char* reference, double amount, const char* due_date,
                                             char** out) {
    // amount is captured directly, as it needs no conversion; viivakoodi has already checked it
    // and the texts before this lambda runs.
    return viivakoodi('4', account, reference, amount, due_date, out, [&](auto& t, auto& v, auto& e) {
        return fe_Virtuaaliviivakoodi4(t, v, amount, e);
    });
}
kuvero_status kuvero_fe_Pankkiviivakoodi4(const char* account, const char* reference, double amount, const char* due_date,
                                          char** out) {
    // Uses the same version-4 checks as the virtual barcode above, so both refuse the same input.
    return viivakoodi('4', account, reference, amount, due_date, out, [&](auto& t, auto& v, auto& e) {
        return fe_Pankkiviivakoodi4(t, v, amount, e);
    });
}
kuvero_status kuvero_fe_Pankkiviivakoodi5(const char* account, const char* reference, double amount, const char* due_date,
                                          int form, char** out) {
    return viivakoodi('5', account, reference, amount, due_date, out, [&](auto& t, auto& v, auto& e) {
        // form is narrowed inside the lambda, after the barcode checks, so a bad form is reported
        // only for otherwise acceptable input.
        return fe_Pankkiviivakoodi5(t, v, amount, e, int16(form, "the form"));
    });
}
kuvero_status kuvero_fe_Pankkiviivakoodi2(const char* account, const char* reference, double amount, const char* due_date,
                                          char** out) {
    // Version '2' gets only the plain spaceless length check, plus the amount and date checks all
    // versions share.
    return viivakoodi('2', account, reference, amount, due_date, out, [&](auto& t, auto& v, auto& e) {
        return fe_Pankkiviivakoodi2(t, v, amount, e);
    });
}
kuvero_status kuvero_fe_LisaaTarkiste731(const char* digits, char** out) {
    // The digits pass as converted, and the routine's text result comes back through teksti.
    return teksti(out, [&] { return fe_LisaaTarkiste731(A(digits, "the digits")); });
}

// ---- deadlines and banking days ----

kuvero_status kuvero_fe_MaaraAikaSaannosta(const char* rule, const char* month, const char* year, const char* database,
                                           const char* table, const char* phase_number, int use_target, const char* named_phase,
                                           char** out) {
    return teksti(out, [&] {
        // The three texts are declared in one statement, so they are converted in order: rule,
        // month, year.
        const std::string saanto = A(rule, "the rule"), kk = A(month, "the month"), vv = A(year, "the year");
        // A null phase number or named phase becomes a null db::Value instead of an error.
        const db::Value vaihe = ansiksiTaiNull(phase_number, "the phase number");
        const db::Value nimetty = ansiksiTaiNull(named_phase, "the named phase");
        std::optional<Taulu> vaiheet;
        // The phase table is optional: with both pointers null the routine gets a null recordset.
        // Once opened, it is closed when the lambda ends, also when the routine throws.
        if (database || table) vaiheet.emplace(database, table);
        // use_target is reduced to 0 or 1 before the narrowing cast, so any nonzero value means
        // yes.
        return fe_MaaraAikaSaannosta(saanto, kk, vv, vaiheet ? vaiheet->rs.get() : nullptr, vaihe,
                                     static_cast<std::int16_t>(use_target != 0), nimetty);
    });
}
kuvero_status kuvero_fe_MaaraAikaViikkoSaannosta(const char* rule, const char* start, char** out) {
    return teksti(out, [&] {
        // The rule is converted in its own statement so its error comes before the start date's;
        // as two arguments of one call, their order would be unspecified.
        const std::string saanto = A(rule, "the rule");
        // The start date must read as d.m.yyyy before the routine runs. The result goes through
        // paivaTekstina, so a zero date after a report becomes empty text.
        return paivaTekstina(fe_MaaraAikaViikkoSaannosta(saanto, paiva(start, "the start date")));
    });
}
kuvero_status kuvero_fe_MaaraAika3ViikkoSaannosta(const char* rule, const char* start, char** out) {
    return teksti(out, [&] {
        const std::string saanto = A(rule, "the rule");
        // The same order as the weekly rule: rule first, then the start date, then the formatted
        // result.
        return paivaTekstina(fe_MaaraAika3ViikkoSaannosta(saanto, paiva(start, "the start date")));
    });
}
kuvero_status kuvero_fe_MaaraAikaMaarapaivasta(const char* rule, const char* due_date, char** out) {
    return teksti(out, [&] {
        const std::string saanto = A(rule, "the rule");
        // Here the parsed date is the due date; the result is formatted the same way as the two
        // rules above.
        return paivaTekstina(fe_MaaraAikaMaarapaivasta(saanto, paiva(due_date, "the due date")));
    });
}
kuvero_status kuvero_fe_5pvm(const char* date, char** out) {
    // The date text is passed as converted, without the d.m.yyyy check the three deadline routines
    // above apply.
    return teksti(out, [&] { return fe_5pvm(A(date, "the date")); });
}
kuvero_status kuvero_OnkoRakPalvKaannAlvErapaiva(const char* date, int* out) {
    // The result is an int through luku; the date is passed as text.
    return luku(out, [&] { return OnkoRakPalvKaannAlvErapaiva(A(date, "the date")); });
}
kuvero_status kuvero_SEPA_PankkipaivattomyydenSyy(const char* date, char** out) {
    return teksti(out, [&] { return SEPA_PankkipaivattomyydenSyy(A(date, "the date")); });
}
kuvero_status kuvero_SEPA_PankkipaivallaJatketaanko(const char* date, int* out) {
    // The date is passed as text, and the routine's answer comes back as an int through luku.
    return luku(out, [&] { return SEPA_PankkipaivallaJatketaanko(A(date, "the date")); });
}

// ---- expressions ----

kuvero_status kuvero_MatemaattisestiLaskettuQk(const char* expression, char** out, char** handed_back) {
    // lauseke is passed by reference, so handed_back returns the expression as the routine left
    // it.
    return tekstiJaTakaisin(expression, "the expression", out, handed_back, [](std::string& lauseke) {
        std::string tulos = MatemaattisestiLaskettuQk(lauseke);
        // The routine answers a division by zero or an overflow with "0" (an amount is never
        // written so) and reports nothing: the field would show a value it does not have.
        if (tulos == "0") {
            // Whether the expression contains '/' anywhere decides which error is recorded; the
            // routine itself does not say which case occurred.
            const bool jako = lauseke.find('/') != std::string::npos;
            const std::int32_t n = jako ? err::DivisionByZero : err::Overflow;
            // The record goes onto the same report list paivaTekstina reads, so the caller learns
            // of it as of any report the routine made itself.
            kirjaus().raportit.push_back({20211216, "RudeRedAzu2", "MatemaattisestiLaskettuQk", n,
                                          jako ? "Division by zero or overflow" : standardDescription(n)});
        }
        // The "0" is still returned as the text result after the report is recorded.
        return tulos;
    });
}

}  // extern "C"
