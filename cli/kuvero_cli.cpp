#include "cli/kuvero_cli.hpp"

#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>
#include <string_view>

#include "cli/amount.hpp"
#include "cli/input_text.hpp"
#include "library/bank/accounts.hpp"
#include "library/bank/bic.hpp"
#include "library/bank/countries.hpp"
#include "library/bank/iban_layouts.hpp"
#include "library/bank/sepa_blocks.hpp"
#include "library/codes/bank_barcode.hpp"
#include "library/codes/banking_days.hpp"
#include "library/codes/barcodes.hpp"
#include "library/codes/deadlines.hpp"
#include "library/codes/expression.hpp"
#include "library/codes/identity.hpp"
#include "library/codes/references.hpp"
#include "platform/headless/headless.hpp"
#include "platform/services.hpp"
#include "services/errors.hpp"
#include "services/globals.hpp"
#include "text/ansi.hpp"
#include "text/error.hpp"
#include "text/vb.hpp"

#ifndef KUVERO_RELEASE
#error "KUVERO_RELEASE is the project's version, from the build"
#endif

namespace kr::cli {

// kuvero sepa (sepa_command.cpp): the command, and what it does with which options, broken to
// lines after a prefix of indent columns.
int runSepa(const std::vector<std::string>& args, std::size_t from, int inFd, std::FILE* out, std::FILE* err);
std::string sepaTiivistelma(std::size_t indent);

namespace {

// The reason of the first write to the output that failed (errno), for the closing message:
// stdio keeps only that a write failed, and a later flush with nothing left to write succeeds.
int gKirjoitusvirhe = 0;

}  // namespace

void tulosta(std::FILE* out, std::string_view text) {
    if (std::fwrite(text.data(), 1, text.size(), out) != text.size() && gKirjoitusvirhe == 0) gKirjoitusvirhe = errno;
}

namespace {

// Dialogs take their default answers (no terminal is asked). A message box a routine shows
// (a warning about its input) goes to standard error as one line and is counted, so that the
// call's answer counts as invalid; a problem dialog (only where no receiver takes the reports)
// goes to standard error too.
class CliBackend : public platform::HeadlessBackend {
public:
    CliBackend() { useDefaults = true; }
    void setErr(std::FILE* err) { err_ = err; }
    // The input line in batch mode (0 for one value): each message names it.
    std::size_t line = 0;
    int warnings = 0;

    void showForm(platform::Form& f, bool modal) override {
        if (modal && f.name() == "frmPulma") say(text::ansiToUtf8(f.ctl("lblPulma").caption()), " ");
        HeadlessBackend::showForm(f, modal);
        shown.clear();
    }
    int msgBox(const std::string& prompt, int buttons, const std::string& title) override {
        ++warnings;
        say(text::ansiToUtf8(prompt));
        const int answer = HeadlessBackend::msgBox(prompt, buttons, title);
        shown.clear();  // nothing reads them back here; a long batch must not pile them up
        return answer;
    }

    // One line on standard error; the UTF-8 text's own line breaks become the separator.
    void say(std::string_view utf8, const char* separator = ": ") {
        std::string text;
        bool breakPending = false;
        for (char c : utf8) {
            if (c == '\r' || c == '\n') {
                breakPending = !text.empty();
                continue;
            }
            if (breakPending) text += separator;
            breakPending = false;
            text += c;
        }
        if (line > 0) std::fprintf(err_, "kuvero: line %zu: %s\n", line, text.c_str());
        else std::fprintf(err_, "kuvero: %s\n", text.c_str());
    }

private:
    std::FILE* err_ = stderr;
};

CliBackend& backend() {
    static CliBackend b;
    return b;
}

// A command refuses an input the routine would answer wrongly: the reason goes to standard
// error and the line counts as invalid.
struct Refusal {
    std::string reason;
};

enum class Kind { Check, Produce, Message };

// --name value; a name given again keeps its last value. A command has a few options, and a
// batch asks for them on every line: a look along a short list is the cheapest there is.
struct Options {
    std::vector<std::pair<std::string, std::string>> values;
    std::string& operator[](const std::string& o) {
        for (auto& [name, value] : values)
            if (name == o) return value;
        return values.emplace_back(o, std::string()).second;
    }
    const std::string* find(std::string_view o) const {
        for (const auto& [name, value] : values)
            if (name == o) return &value;
        return nullptr;
    }
    bool has(std::string_view o) const { return find(o) != nullptr; }
    std::string get(std::string_view o) const {
        const std::string* v = find(o);
        return v ? *v : std::string();
    }
};

using Inputs = std::vector<std::string>;

struct Command {
    const char* name;
    const char* usage;
    const char* help;
    std::vector<const char*> flags;    // options without a value
    std::vector<const char*> valued;   // options with a value
    int inputs;
    Kind kind;
    std::string (*run)(Inputs&, const Options&);
    // For a message command: the answer when the routine reported its input as unusable.
    const char* unusable = "invalid input";
    // The exit rule in the command's words, where its kind's general one would mislead.
    const char* exitRule = nullptr;
    // Why a result the routine returned is its sign of a failure (the result stays, as the
    // routine gives it, and the input counts as invalid); nullptr for an ordinary result.
    const char* (*failure)(const std::string& result) = nullptr;
};

std::string bool_(bool b) { return b ? "true" : "false"; }

std::string digitsOfCode128C(std::string_view merkit) {
    // Start C, the value pairs, the check character and stop: the digits are the pairs.
    if (merkit.size() < 3) return {};
    std::string out;
    for (std::size_t i = 1; i + 2 < merkit.size(); ++i) {
        const int v = static_cast<unsigned char>(merkit[i]) - 32;
        out += static_cast<char>('0' + v / 10);
        out += static_cast<char>('0' + v % 10);
    }
    return out;
}

bool weekdayRule(std::string_view r) {
    for (const char* d : {"ma", "ti", "ke", "to", "pe", "la", "su"})
        if (r.substr(0, 2) == d) return true;
    return false;
}

std::string withoutSpaces(std::string_view t) {
    std::string s;
    for (char c : t)
        if (c != ' ') s += c;
    return s;
}

// The barcode must carry the reference given. The library keeps the rightmost characters of a
// reference longer than its field; version 5 writes no reference at all for one it cannot put
// in RF form or whose base has letters, and for no reference it writes the check digits of an
// empty base. Each would be a barcode that pays another reference, so such a reference is
// refused.
void mahtuukoViite(const std::string& versio, const std::string& viite) {
    const std::string ilman = withoutSpaces(viite);
    if (versio == "4") {
        const std::string fi = rf_FIviitteena(ilman);
        if (fi.size() > 20)
            throw Refusal{"the reference has " + std::to_string(fi.size()) +
                          " characters in its Finnish form; a version 4 barcode holds 20"};
    } else if (versio == "5") {
        if (ilman.empty()) throw Refusal{"a version 5 barcode needs an RF reference"};
        std::string v = viite;
        const std::string rf = withoutSpaces(rf_RFviitteena(v));
        const std::string_view tarkisteJaPerus = std::string_view(rf).substr(std::min<std::size_t>(2, rf.size()));
        if (tarkisteJaPerus.size() < 3 ||
            tarkisteJaPerus.find_first_not_of("0123456789") != std::string_view::npos)
            throw Refusal{"a version 5 barcode holds an RF reference of digits only; this reference cannot be "
                          "written in it"};
        if (tarkisteJaPerus.size() - 2 > 21)
            throw Refusal{"the RF reference has " + std::to_string(tarkisteJaPerus.size() - 2) +
                          " digits after its check digits; a version 5 barcode holds 21"};
    } else if (ilman.size() > 20) {
        throw Refusal{"the reference has " + std::to_string(ilman.size()) +
                      " characters; a version 2 barcode holds 20"};
    }
}

const std::vector<Command>& commands() {
    static const std::vector<Command> list = {
        {"account machine", "account machine ACCOUNT", "The 14-digit machine form of a Finnish account number.", {}, {}, 1,
         Kind::Produce, [](Inputs& i, const Options&) { return fe_konetili(i[0]); }},
        {"account plain", "account plain MACHINE-FORM", "The plain form (123456-785) of a machine-form account.", {}, {},
         1, Kind::Produce, [](Inputs& i, const Options&) { return fe_selvatili(i[0]); }},
        {"account check", "account check ACCOUNT", "true when the Finnish account number is valid.", {}, {}, 1,
         Kind::Check, [](Inputs& i, const Options&) { return bool_(fe_TarkistaTili(i[0])); }},
        {"iban create", "iban create [--grouped] ACCOUNT",
         "The IBAN of a Finnish account; --grouped writes it in groups of four.", {"--grouped"}, {}, 1, Kind::Produce,
         [](Inputs& i, const Options& o) { return fe_IBAN(i[0], o.has("--grouped") ? 1 : 0); }},
        {"iban check", "iban check [--strict] TEXT",
         "true when the text passes the IBAN check digits (any country). --strict checks it by the IBAN registry "
         "instead: a country with IBANs, its length, digits and letters where the registry has them, the check "
         "digits (02 to 98), and the national check digits of the account where the country has them (BA, BE, CZ, "
         "EE, ES, FI, FR, HR, HU, IT, MC, ME, MK, NO, PT, RS, SI, SK, SM); spaces and small letters are allowed.",
         {"--strict"}, {}, 1, Kind::Check,
         [](Inputs& i, const Options& o) {
             if (!o.has("--strict")) return bool_(fe_TarkistaIBAN(i[0]));
             // The line's own copy is the one to change.
             std::string& iban = i[0];
             std::erase(iban, ' ');
             for (char& c : iban)
                 if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
             return bool_(ibanVika(iban) == IbanVika::Ei);
         }},
        {"iban account", "iban account FINNISH-IBAN", "The plain account number inside a Finnish IBAN.", {}, {}, 1,
         Kind::Produce, [](Inputs& i, const Options&) { return fe_suomitili(i[0]); }},
        {"bic", "bic [--name | --short] ACCOUNT-OR-IBAN",
         "The BIC of the bank of a Finnish account or IBAN; --name its name, --short its short name.",
         {"--name", "--short"}, {}, 1, Kind::Produce,
         [](Inputs& i, const Options& o) {
             return fe_BIC(i[0], static_cast<std::int16_t>(o.has("--name") ? 1 : o.has("--short") ? 2 : 0));
         }},
        {"country", "country CODE", "The Finnish name of an ISO 3166 country code.", {}, {}, 1, Kind::Produce,
         [](Inputs& i, const Options&) {
             std::string n = fe_ISOMaa(i[0]);
             return n.find("(tunnistamaton)") == std::string::npos ? n : std::string();
         }},
        {"ref checkdigit", "ref checkdigit BASE", "The check digit of a Finnish reference number base.", {}, {}, 1,
         Kind::Produce, [](Inputs& i, const Options&) { return fe_ViitteenTarkiste(i[0]); }},
        {"ref check", "ref check REFERENCE",
         "true when the Finnish reference number is valid. It may be written in groups, as ref group prints it "
         "(12 34561): the spaces are removed before the check.",
         {}, {}, 1, Kind::Check,
         // The routine judges a text with spaces as it stands; people copy references grouped.
         [](Inputs& i, const Options&) {
             std::erase(i[0], ' ');
             return bool_(fe_OnkoViiteOK(i[0]));
         }},
        {"ref rf", "ref rf REFERENCE", "The RF creditor reference of a Finnish reference, grouped for print.", {}, {},
         1, Kind::Produce, [](Inputs& i, const Options&) { return rf_RFviiteFIviitteesta(i[0]); }},
        {"ref rf-check", "ref rf-check RF-REFERENCE", "true when the RF reference's check digits are right.", {}, {}, 1,
         Kind::Check, [](Inputs& i, const Options&) { return bool_(rf_OnkoRFviiteOK(i[0])); }},
        {"ref fi", "ref fi REFERENCE", "The Finnish form of a reference of either kind, or x.", {}, {}, 1,
         Kind::Produce, [](Inputs& i, const Options&) {
             std::string r = rf_FIviitteena(i[0]);
             return r == "x" ? std::string("x") : r;
         },
         "invalid input", "0 when every reference has a Finnish form, 1 when one gives x or nothing."},
        {"ref group", "ref group REFERENCE", "A reference of either kind spaced for printing.", {}, {}, 1,
         Kind::Produce, [](Inputs& i, const Options&) { return rf_ViiteRyhmina(i[0]); }},
        {"hetu check", "hetu check [--strict] [--new-signs] [--allow-temporary] CODE",
         "What is wrong with a personal identity code (or, for 9 characters, a business ID); empty when valid. "
         "--new-signs accepts the century signs of the 2023 reform. An individual number that is never given "
         "(000, 001) is refused, and so is a temporary code (900 to 999) unless --allow-temporary.",
         {"--strict", "--new-signs", "--allow-temporary"}, {}, 1, Kind::Message,
         [](Inputs& i, const Options& o) {
             const bool tiukka = o.has("--strict");
             std::string viesti = tiukka ? fe_HetunTarkistus(i[0], Tiukasti{}) : fe_HetunTarkistus(i[0]);
             // The family's check takes every individual number; a business ID has none.
             if (viesti.empty() && (tiukka || i[0].size() != 9))
                 viesti = hetunYksilonumeronVika(i[0], o.has("--allow-temporary"));
             return viesti;
         }},
        {"hetu valid", "hetu valid [--new-signs] CODE", "true for a complete, valid personal identity code.",
         {"--new-signs"}, {}, 1, Kind::Check, [](Inputs& i, const Options&) { return bool_(fe_OnkoHetuOK(i[0])); }},
        {"hetu complete", "hetu complete FIRST-10", "The identity code with its check character added.", {}, {}, 1,
         Kind::Produce, [](Inputs& i, const Options&) { return fe_HetuLuoMalliTarkisteineen(i[0]); }},
        {"ytunnus check", "ytunnus check BUSINESS-ID",
         "What is wrong with a business ID; empty when valid. The VAT number's form, FI and the eight digits "
         "without the hyphen (FI20774740), is taken too.",
         {}, {}, 1, Kind::Message, [](Inputs& i, const Options&) {
             // FI and eight characters: the business ID is the first seven, the hyphen and the last.
             std::string& y = i[0];
             if (y.size() == 10 && (y[0] == 'F' || y[0] == 'f') && (y[1] == 'I' || y[1] == 'i') &&
                 y.find('-') == std::string::npos)
                 y = y.substr(2, 7) + '-' + y[9];
             return fe_YtunnuksenTarkistus(y);
         }},
        {"ean check", "ean check CODE", "What is wrong with an EAN-13 code; empty when valid.", {}, {}, 1,
         Kind::Message, [](Inputs& i, const Options&) { return fe_EANKoodinVirhe(i[0]); }},
        {"ean digit", "ean digit BODY", "The EAN check digit of a 7-, 8-, 12- or 13-digit text.", {}, {}, 1,
         Kind::Produce, [](Inputs& i, const Options&) { return fe_EANTarkiste(i[0]); }},
        {"ean pattern", "ean pattern CODE", "The 95 modules (1 dark, 0 light) of a valid EAN-13 code.", {}, {}, 1,
         Kind::Produce, [](Inputs& i, const Options&) {
             return fe_EANKoodinVirhe(i[0]).empty() ? fe_EAN13Kuvio(i[0]) : std::string();
         }},
        {"code39 pattern", "code39 pattern TEXT", "The Code 39 modules of *TEXT*.", {}, {}, 1, Kind::Produce,
         [](Inputs& i, const Options&) { return fe_Code39Kuvio(i[0]); }},
        {"code128c checksum", "code128c checksum DIGITS", "The Code 128 set C check value of a digit text.", {}, {},
         1, Kind::Produce, [](Inputs& i, const Options&) {
             const bool digits = !i[0].empty() && i[0].find_first_not_of("0123456789") == std::string::npos;
             return digits ? std::to_string(fe_Code128CTarkiste(i[0])) : std::string();
         }},
        {"barcode", "barcode --version 4|5|2 [--pattern] ACCOUNT REFERENCE AMOUNT DUE-DATE",
         "The Finnish bank barcode: its 54 digits, or with --pattern its Code 128 modules. The account is an IBAN "
         "for versions 4 and 5 and a domestic account for version 2. The reference must fit the barcode whole: "
         "version 4 holds a Finnish reference of up to 20 digits (an RF reference is turned into one), version 5 "
         "an RF reference of up to 21 digits after its check digits (a Finnish reference is turned into one), "
         "version 2 up to 20 characters; a longer one is refused, and so is a missing reference or an RF "
         "reference with letters for version 5. The amount is digits with \",\" or \".\" and at most two "
         "decimals, thousands grouped by spaces (1 234,56; when both marks occur the last is the decimal mark: "
         "1.234,56 and 1,234.56); 0 and amounts of a million or more are written as no amount. The due date is "
         "d.m.yyyy, empty for none; a text that is no date is refused.",
         {"--pattern"}, {"--version"}, 4, Kind::Produce,
         [](Inputs& i, const Options& o) -> std::string {
             std::string syy;
             const auto sentit = lueSentit(text::ansiToUtf8(i[2]), &syy);
             if (!sentit) throw Refusal{syy};
             const double summa = static_cast<double>(*sentit) / 100.0;
             const std::string v = o.get("--version");
             mahtuukoViite(v, i[1]);
             // The library writes a due date it cannot read as none at all.
             if (!i[3].empty() && !vb::ReadDate(i[3])) throw Refusal{"the due date is not a date d.m.yyyy"};
             std::string merkit;
             if (v == "4") merkit = fe_Pankkiviivakoodi4(i[0], i[1], summa, i[3]);
             else if (v == "5") merkit = fe_Pankkiviivakoodi5(i[0], i[1], summa, i[3], 1);
             else merkit = fe_Pankkiviivakoodi2(i[0], i[1], summa, i[3]);
             if (merkit.empty()) return {};
             return o.has("--pattern") ? fe_Code128Kuvio(merkit) : digitsOfCode128C(merkit);
         }},
        {"bankday", "bankday DATE",
         "Why the date (d.m.yyyy) is no banking day in Finland; empty for a banking day, \"not a date\" for a "
         "text that is no date.",
         {}, {}, 1, Kind::Message, [](Inputs& i, const Options&) { return SEPA_PankkipaivattomyydenSyy(i[0]); },
         "not a date", "0 when every date is a banking day (an empty line), 1 when one is not or is no date."},
        {"calc", "calc [--qk] EXPRESSION",
         "The value of a calculation typed into a numeric field, such as =12,50*3+4; --qk formats it as the "
         "bookkeeping program does. An expression that begins with \"--\" follows a \"--\" of its own: "
         "kuvero calc -- --5.",
         {"--qk"}, {}, 1, Kind::Produce, [](Inputs& i, const Options&) { return MatemaattisestiLaskettuQk(i[0]); },
         "invalid input",
         "0 when every expression has a value, 1 when one divides by zero or overflows (the result is the "
         "routine's 0, and standard error says why) or has no value (an empty line).",
         // The routine's result for a division by zero or an overflow is "0"; any value it works
         // out is formatted with two decimals at least, so "0" is never a value.
         [](const std::string& r) -> const char* {
             return r == "0" ? "the expression divides by zero or overflows: the result 0 is no value" : nullptr;
         }},
        {"deadline", "deadline [--today d.m.yyyy] RULE",
         "The due date of a deadline rule: 15.kk+1.vv (the 15th of next month), 31.kk.vv (the last day of this "
         "month), nyt+14 (in two weeks) or pe2 (the next Friday of an even week). A month field that is a number "
         "alone is that month: 15.+1.+0 is the 15th of January. A rule the routine warns about (its warning goes "
         "to standard error) has no due date.",
         {}, {"--today"},
         1, Kind::Produce, [](Inputs& i, const Options&) -> std::string {
             const vb::DateTime nyt = platform::Now();
             if (weekdayRule(i[0])) {
                 const std::int64_t d = fe_MaaraAikaViikkoSaannosta(i[0], nyt.date);
                 return d == 0 ? std::string() : vb::ShortDate(d);
             }
             // Today's month and year as the routine takes them, written again only when the
             // date changes: a batch asks on every line.
             static std::int64_t paivalle = std::numeric_limits<std::int64_t>::min();
             static std::string kuukausi, vuosi;
             if (nyt.date != paivalle) {
                 const auto p = vb::SplitDate(nyt.date);
                 kuukausi = std::to_string(p.month);
                 vuosi = std::to_string(p.year);
                 paivalle = nyt.date;
             }
             const platform::db::Value eiVaihetta;  // a rule without phase records
             return fe_MaaraAikaSaannosta(i[0], kuukausi, vuosi, nullptr, eiVaihetta, 0, eiVaihetta);
         }},
    };
    return list;
}

const std::string& kieltoSaanto() {
    static const std::string s = "An input the tool refuses (not UTF-8, a character that Windows-1252 lacks, longer than "
                                 + std::to_string(kPisinRivi) + " bytes) counts as 1, with its reason on standard "
                                 "error; 2 is a usage error or output that could not be written.";
    return s;
}

const char* exitRule(const Command& c) {
    if (c.exitRule) return c.exitRule;
    switch (c.kind) {
    case Kind::Check: return "0 when every answer is true, 1 when one is false.";
    case Kind::Produce: return "0 when every input gives a result, 1 when one gives none (an empty line).";
    case Kind::Message: return "0 when every input is valid (an empty line), 1 when one is not (a message).";
    }
    return "";
}

void printCommandHelp(const Command& c, std::FILE* out) {
    const bool options = !c.flags.empty() || !c.valued.empty();
    std::string text = "Usage: kuvero " + std::string(c.usage) + "\n  or:  kuvero " + c.name +
                       (options ? " [OPTION]... -\n\n" : " -\n\n") + rivita(c.help, 79) + "\n\n";
    text += rivita(std::string(c.valued.empty() ? "" : "Options take their value as --OPTION VALUE or --OPTION=VALUE. ") +
                       "With - for its input the command reads one input per line from standard input" +
                       (c.inputs > 1 ? " (a line's inputs separated by tabs)" : "") + " and writes one result line for each.",
                   79);
    text += "\n\nExit status: " + rivita(std::string(exitRule(c)) + " " + kieltoSaanto(), 79, 13) + "\n";
    tulosta(out, text);
}

void printHelp(std::FILE* out) {
    std::string h =
        "Usage: kuvero COMMAND [OPTION]... INPUT...\n"
        "  or:  kuvero COMMAND [OPTION]... -\n"
        "  or:  kuvero OPTION\n"
        "The Kuvero family's business routines for scripts and other programs.\n\n" +
        rivita("With - for its input, a command reads one input per line from standard input (the inputs of a command "
               "that takes several separated by tabs) and writes one result line for each.",
               79) +
        "\n\nOptions:\n"
        "  -h, --help     show this help and exit; after a command, that command's help\n"
        "  -V, --version  show the name and version of the tool and exit\n\n" +
        rivita("A command's options may stand anywhere after it, as --OPTION VALUE or --OPTION=VALUE; \"--\" ends "
               "them, so that an input may begin with \"-\": kuvero calc -- --5.",
               79) +
        "\n\nCommands:\n";
    // Each command's synopsis, and the first sentence of its help on the lines below it, 20
    // columns in: the completion takes no such line for a command, and the manual page's test
    // finds every command listed here in the page.
    const std::string sisennys(20, ' ');
    for (const Command& c : commands()) {
        const std::string_view help = c.help;
        const std::size_t end = help.find(". ");
        h += "  " + std::string(c.usage) + "\n" + sisennys +
             rivita(help.substr(0, end == std::string_view::npos ? help.size() : end + 1), 79, 20) + "\n";
    }
    h += "  sepa [OPTION]... PAYMENTS.csv\n" + sisennys + sepaTiivistelma(20) + "\n\n";
    h += rivita("Texts are UTF-8. Each input gives exactly one output line (an empty result is an empty line). An "
                "input a routine cannot use gives its command's answer for no result (an empty line, false, or a "
                "message such as \"not a date\"); it is an answer, never an entry of the error log. The tool refuses "
                "an input that is not UTF-8, that holds a character Windows-1252 (the family's character set) lacks, "
                "or that is longer than " + std::to_string(kPisinRivi) + " bytes. The reason why an input is refused, "
                "and a routine's warning, go to standard error, in batch mode after \"line N: \".",
                79);
    h += "\n\nExit status:\n"
         "  0  every input gave its command's good answer: true, a result, or the empty\n"
         "     line by which hetu check, ytunnus check, ean check and bankday say that\n"
         "     nothing is wrong\n"
         "  1  some input did not: false, no result, a message, a routine's warning, a\n"
         "     refused input, or a calculation that divides by zero or overflows\n"
         "  2  a usage error, or the output could not be written\n"
         "'kuvero COMMAND --help' states each command's rule; 'kuvero sepa --help' describes\n"
         "the payments file.\n";
    tulosta(out, h);
}

void printVersion(std::FILE* out) { tulosta(out, std::string("kuvero (Kuvero Ruzarir) ") + KUVERO_RELEASE + "\n"); }

int usageError(std::FILE* err, const std::string& message) {
    std::fprintf(err, "kuvero: %s (see kuvero --help)\n", message.c_str());
    return kUsage;
}

// Output in large blocks: no flush per line. A block that cannot be written ends the output:
// the caller stops reading input, and the tool's end reports why.
class Output {
public:
    explicit Output(std::FILE* f) : f_(f), buf_(new char[kKoko + kVara]) {}
    ~Output() { flush(); }
    Output(const Output&) = delete;
    Output& operator=(const Output&) = delete;
    void line(std::string_view ansi) {
        // The usual result is short ASCII without line breaks: copied as it is.
        if (ansi.size() <= 16) {
            char* o = buf_.get() + n_;
            unsigned char kaikki = 0;
            bool katko = false;
            for (const char merkki : ansi) {
                kaikki |= static_cast<unsigned char>(merkki);
                katko |= merkki == '\r' || merkki == '\n';
                *o++ = merkki;
            }
            if (kaikki < 0x80 && !katko) {
                *o++ = '\n';
                n_ = static_cast<std::size_t>(o - buf_.get());
                if (n_ >= kKoko) flush();
                return;
            }
        }
        // A result longer than the room left goes out in pieces.
        std::size_t i = 0;
        while (ansi.size() - i > kVara / 4) {
            kirjoita(ansi.substr(i, kVara / 4));
            i += kVara / 4;
        }
        kirjoita(ansi.substr(i));
        buf_[n_++] = '\n';
        if (n_ >= kKoko) flush();
    }
    // "true" or "false" and its line end, in one move of eight bytes (the room after a block
    // takes the rest).
    void totuus(bool tosi) {
        std::memcpy(buf_.get() + n_, tosi ? "true\n\0\0\0" : "false\n\0\0", 8);
        n_ += tosi ? 5 : 6;
        if (n_ >= kKoko) flush();
    }
    bool flush() {
        if (!failed_ && n_ > 0 && std::fwrite(buf_.get(), 1, n_, f_) != n_) fail();
        n_ = 0;
        if (!failed_ && std::fflush(f_) != 0) fail();
        return !failed_;
    }
    bool failed() const { return failed_; }

private:
    // 1 MiB a block, and room after it for one piece of a result in UTF-8 (4 bytes at most
    // for each byte of Windows-1252) and its line end.
    static constexpr std::size_t kKoko = 1 << 20;
    static constexpr std::size_t kVara = 4 * 4096 + 16;

    // The UTF-8 form of each byte from 0x80 on, made once.
    struct Utf8Taulu {
        char merkit[128][4];
        unsigned char pituus[128];
        Utf8Taulu() {
            for (int b = 0x80; b < 0x100; ++b) {
                const char c = static_cast<char>(b);
                const std::string u = text::ansiToUtf8(std::string_view(&c, 1));
                pituus[b - 0x80] = static_cast<unsigned char>(std::min<std::size_t>(u.size(), 4));
                std::memcpy(merkit[b - 0x80], u.data(), pituus[b - 0x80]);
            }
        }
    };
    static const Utf8Taulu& utf8() {
        static const Utf8Taulu t;
        return t;
    }

    // A piece of at most kVara / 4 bytes: one result, one line, so its line breaks become spaces.
    // Eight bytes at a time go through as they are when none of them is a line break or a byte
    // from 0x80 on.
    void kirjoita(std::string_view pala) {
        constexpr std::uint64_t kYkkoset = 0x0101010101010101ULL, kYlat = 0x8080808080808080ULL;
        char* o = buf_.get() + n_;
        const auto yksi = [&o](char merkki) {
            const auto c = static_cast<unsigned char>(merkki);
            if (c < 0x80) {
                *o++ = c == '\r' || c == '\n' ? ' ' : merkki;
            } else {
                const Utf8Taulu& t = utf8();
                std::memcpy(o, t.merkit[c - 0x80], 4);
                o += t.pituus[c - 0x80];
            }
        };
        std::size_t i = 0;
        if constexpr (std::endian::native == std::endian::little) {
            // The lowest flagged byte of a word is the first one that needs its own handling;
            // the bytes before it are copied with the word.
            while (i + 8 <= pala.size()) {
                std::uint64_t w;
                std::memcpy(&w, pala.data() + i, 8);
                const std::uint64_t lf = w ^ (kYkkoset * '\n'), cr = w ^ (kYkkoset * '\r');
                const std::uint64_t erikoiset = (w | ((lf - kYkkoset) & ~lf) | ((cr - kYkkoset) & ~cr)) & kYlat;
                std::memcpy(o, &w, 8);
                if (erikoiset == 0) {
                    o += 8;
                    i += 8;
                    continue;
                }
                const auto ennen = static_cast<std::size_t>(std::countr_zero(erikoiset) / 8);
                o += ennen;
                i += ennen;
                yksi(pala[i++]);
            }
        }
        for (; i < pala.size(); ++i) yksi(pala[i]);
        n_ = static_cast<std::size_t>(o - buf_.get());
        if (n_ >= kKoko) flush();
    }

    void fail() {
        failed_ = true;
        if (gKirjoitusvirhe == 0) gKirjoitusvirhe = errno;
    }
    std::FILE* f_;
    std::unique_ptr<char[]> buf_;
    std::size_t n_ = 0;
    bool failed_ = false;
};

bool valid(Kind k, const std::string& r) {
    switch (k) {
    case Kind::Check: return r == "true";
    case Kind::Produce: return !r.empty() && r != "x";
    case Kind::Message: return r.empty();
    }
    return false;
}

// Reads lines from a descriptor in large blocks. A line longer than kPisinRivi is not kept:
// its bytes are dropped as they come, so memory stays bounded whatever the input. The block
// is read into one buffer that lives as long as the reader: a line is a view into it, and only
// the unfinished line at a block's end is moved, to its front.
class LineReader {
public:
    enum Result { Line, TooLong, End };
    explicit LineReader(int fd) : fd_(fd), buf_(new char[kTila]) {}
    Result next(std::string_view& line) {
        for (;;) {
            const char* alku = buf_.get() + pos_;
            const auto* lf = static_cast<const char*>(std::memchr(buf_.get() + searched_, '\n', end_ - searched_));
            if (lf || eof_) {
                if (!lf && pos_ >= end_ && !skipping_) return End;
                const std::size_t loppu = lf ? static_cast<std::size_t>(lf - buf_.get()) : end_;
                line = std::string_view(alku, loppu - pos_);
                pos_ = searched_ = lf ? loppu + 1 : loppu;
                if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
                if (skipping_) {
                    skipping_ = false;
                    return TooLong;
                }
                return line.size() > kPisinRivi ? TooLong : Line;
            }
            if (end_ - pos_ > kPisinRivi + 1) {  // the line and a CR of its line end
                skipping_ = true;
                end_ = 0;
            } else if (pos_ > 0) {
                std::memmove(buf_.get(), alku, end_ - pos_);
                end_ -= pos_;
            }
            pos_ = 0;
            searched_ = end_;
            ssize_t r;
            do r = ::read(fd_, buf_.get() + end_, kLohko);
            while (r < 0 && errno == EINTR);
            if (r > 0) {
                end_ += static_cast<std::size_t>(r);
            } else {
                if (r < 0) error_ = errno;
                eof_ = true;
            }
        }
    }
    // The reason the input could not be read (errno), or 0 when it ended normally.
    int error() const { return error_; }

private:
    // A block, after what is left of a line (kPisinRivi and a CR at most).
    static constexpr std::size_t kLohko = 1 << 20;
    static constexpr std::size_t kTila = kLohko + kPisinRivi + 2;
    int fd_;
    std::unique_ptr<char[]> buf_;
    std::size_t pos_ = 0, searched_ = 0, end_ = 0;
    bool eof_ = false;
    bool skipping_ = false;  // inside a line too long to keep
    int error_ = 0;
};

// Installs a receiver of the routines' reports for as long as it lives.
class ReceiverScope {
public:
    explicit ReceiverScope(PulmanVastaanottaja r) : previous_(asetaPulmanVastaanottaja(std::move(r))) {}
    ~ReceiverScope() { asetaPulmanVastaanottaja(std::move(previous_)); }
    ReceiverScope(const ReceiverScope&) = delete;
    ReceiverScope& operator=(const ReceiverScope&) = delete;

private:
    PulmanVastaanottaja previous_;
};

int runCommand(const Command& c, const std::vector<std::string>& args, std::size_t from, int inFd, std::FILE* out,
               std::FILE* err) {
    Options o;
    std::vector<std::string> positional;
    const auto among = [](const std::vector<const char*>& list, std::string_view name) {
        return std::find_if(list.begin(), list.end(), [&](const char* f) { return name == f; }) != list.end();
    };
    for (std::size_t k = from; k < args.size(); ++k) {
        const std::string& a = args[k];
        if (a == "--help" || a == "-h") {
            printCommandHelp(c, out);
            return kOk;
        }
        if (a == "--") {
            // The end of the options: what follows is input, even when it begins with "-".
            positional.insert(positional.end(), args.begin() + static_cast<std::ptrdiff_t>(k) + 1, args.end());
            break;
        }
        if (a.size() > 2 && a.compare(0, 2, "--") == 0) {
            const std::size_t eq = a.find('=');
            const std::string name = a.substr(0, eq);
            if (among(c.flags, name)) {
                if (eq != std::string::npos) return usageError(err, name + " takes no value");
                o[name] = "";
            } else if (among(c.valued, name)) {
                if (eq != std::string::npos) o[name] = a.substr(eq + 1);
                else if (k + 1 >= args.size()) return usageError(err, a + " needs a value");
                else o[name] = args[++k];
            } else {
                return usageError(err, "unknown option " + name + " for '" + c.name + "'");
            }
        } else {
            positional.push_back(a);
        }
    }
    if (std::string_view(c.name) == "barcode") {
        const std::string v = o.get("--version");
        if (v != "4" && v != "5" && v != "2") return usageError(err, "barcode needs --version 4, 5 or 2");
    }
    if (o.has("--new-signs")) g().UudetVuosisatamerkit = true;
    if (o.has("--qk")) g().gQWProjekti = "QK";
    if (o.has("--today")) {
        const auto d = vb::ReadDate(o.get("--today"));
        if (!d) return usageError(err, "--today takes a date d.m.yyyy");
        platform::SetClock(vb::DateTime{*d, 12, 0, 0});
    }
    const bool batch = positional.size() == 1 && positional[0] == "-";
    if (!batch && positional.size() != static_cast<std::size_t>(c.inputs))
        return usageError(err, std::string("'") + c.name + "' takes " + std::to_string(c.inputs) +
                                   (c.inputs == 1 ? " input" : " inputs") + ", or - to read lines");

    // A routine that traps a failure reports it; here the input was unusable, which is the
    // command's ordinary answer, not a program error: no problem dialog, no error-log entry.
    int reports = 0;
    const ReceiverScope receiver([&reports](const PulmaRaportti&) { ++reports; });
    CliBackend& ui = backend();
    ui.line = 0;

    Output output(out);
    bool allValid = true;
    Inputs inputs(static_cast<std::size_t>(c.inputs));
    // The answer of an input the routine never saw, or whose result it disowned.
    const auto noResult = [&] {
        allValid = false;
        output.line(c.kind == Kind::Check ? "false" : c.kind == Kind::Message ? c.unusable : "");
    };
    const auto refuse = [&](const std::string& reason) {
        ui.say(reason);
        noResult();
    };
    auto one = [&](std::string_view* fields) {
        for (int k = 0; k < c.inputs; ++k) {
            const std::string_view f = fields[k];
            if (f.size() > kPisinRivi)
                return refuse("the input is longer than " + std::to_string(kPisinRivi) + " bytes");
            if (const auto pulma = ansiksi(f, inputs[static_cast<std::size_t>(k)])) return refuse(kuvaa(*pulma, f));
        }
        const int reportsBefore = reports, warningsBefore = ui.warnings;
        std::string r;
        try {
            r = c.run(inputs, o);
        } catch (const Refusal& x) {
            return refuse(x.reason);
        } catch (...) {
            // A routine without a trap of its own (the bank barcode's) lets its error through
            // to its caller, which is here.
            const VbError e = toVbError(std::current_exception());
            return refuse(text::ansiToUtf8(e.description()) + " (virhe " + std::to_string(e.number()) + ")");
        }
        // An input the routine reported or warned about has no result, whatever text the
        // routine returned after it.
        if (reports != reportsBefore || ui.warnings != warningsBefore) return noResult();
        if (c.failure) {
            if (const char* why = c.failure(r)) {
                ui.say(why);
                allValid = false;
                return output.line(r);
            }
        }
        const bool hyva = valid(c.kind, r);
        allValid = allValid && hyva;
        // A check's answer is one of two words, and needs no look at its characters.
        if (c.kind == Kind::Check && (hyva || r == "false")) return output.totuus(hyva);
        output.line(r);
    };

    if (batch) {
        LineReader reader(inFd);
        std::string_view line;
        std::vector<std::string_view> fields(static_cast<std::size_t>(c.inputs));
        for (ui.line = 1; !output.failed(); ++ui.line) {
            const LineReader::Result got = reader.next(line);
            if (got == LineReader::End) break;
            if (got == LineReader::TooLong) {
                refuse("the line is longer than " + std::to_string(kPisinRivi) + " bytes");
                continue;
            }
            // A byte-order mark that an editor put in front of the text is no part of its input.
            if (ui.line == 1 && line.starts_with("\xEF\xBB\xBF")) line.remove_prefix(3);
            // A line's inputs are separated by tabs; missing ones are empty.
            std::size_t start = 0;
            for (int k = 0; k < c.inputs; ++k) {
                const std::size_t tab = k + 1 < c.inputs ? line.find('\t', start) : std::string_view::npos;
                if (start > line.size()) fields[static_cast<std::size_t>(k)] = {};
                else fields[static_cast<std::size_t>(k)] = line.substr(start, tab == std::string_view::npos ? std::string_view::npos : tab - start);
                start = tab == std::string_view::npos ? line.size() + 1 : tab + 1;
            }
            one(fields.data());
        }
        // An input that broke off is no input that ended: the lines read were answered, and
        // the batch fails with the reason.
        if (reader.error() != 0) {
            output.flush();
            std::fprintf(err, "kuvero: cannot read the input: %s\n", std::strerror(reader.error()));
            return kUsage;
        }
    } else {
        std::vector<std::string_view> fields(positional.begin(), positional.end());
        one(fields.data());
    }
    output.flush();
    return allValid ? kOk : kInvalid;
}

int runArgs(const std::vector<std::string>& args, int inFd, std::FILE* out, std::FILE* err) {
    if (args.empty()) {
        std::fputs("Usage: kuvero COMMAND [OPTION]... INPUT...\nTry 'kuvero --help' for more information.\n", err);
        return kUsage;
    }
    if (args[0] == "--help" || args[0] == "-h" || args[0] == "help") {
        printHelp(out);
        return kOk;
    }
    if (args[0] == "--version" || args[0] == "-V") {
        printVersion(out);
        return kOk;
    }
    if (args[0] == "sepa") return runSepa(args, 1, inFd, out, err);
    if (args[0].size() > 1 && args[0][0] == '-') return usageError(err, "unknown option " + args[0]);
    // The longest command name that the arguments begin with.
    const Command* found = nullptr;
    std::size_t used = 0;
    for (const Command& c : commands()) {
        std::vector<std::string> words;
        for (std::string_view n = c.name; !n.empty();) {
            const auto sp = n.find(' ');
            words.emplace_back(n.substr(0, sp));
            n = sp == std::string_view::npos ? std::string_view() : n.substr(sp + 1);
        }
        if (args.size() >= words.size() && std::equal(words.begin(), words.end(), args.begin()) && words.size() > used) {
            found = &c;
            used = words.size();
        }
    }
    if (!found) {
        // A group name alone lists its commands: as help after --help, as a usage error without.
        const bool help = args.size() > 1 && (args[1] == "--help" || args[1] == "-h");
        std::string list;
        for (const Command& c : commands())
            if (std::string_view(c.name).substr(0, args[0].size() + 1) == args[0] + " ")
                list += "  kuvero " + std::string(c.usage) + "\n      " + rivita(c.help, 79, 6) + "\n";
        if (list.empty()) return usageError(err, "unknown command '" + args[0] + "'");
        if (args.size() > 1 && !help) return usageError(err, "unknown command '" + args[0] + " " + args[1] + "'");
        list = "Commands of '" + args[0] + "':\n" + list;
        if (help) tulosta(out, list);
        else std::fputs(list.c_str(), err);
        return help ? kOk : kUsage;
    }
    return runCommand(*found, args, used, inFd, out, err);
}

}  // namespace

std::string rivita(std::string_view text, std::size_t width, std::size_t indent) {
    std::string out;
    std::size_t column = indent;
    const auto columns = [](std::string_view w) {
        // Characters, not bytes: a UTF-8 continuation byte takes no column.
        return static_cast<std::size_t>(std::count_if(w.begin(), w.end(), [](char c) { return (c & 0xC0) != 0x80; }));
    };
    for (std::size_t i = 0; i < text.size();) {
        if (text[i] == ' ') {
            ++i;
            continue;
        }
        std::size_t e = text.find(' ', i);
        if (e == std::string_view::npos) e = text.size();
        const std::string_view word = text.substr(i, e - i);
        const std::size_t w = columns(word);
        if (!out.empty() && column + 1 + w > width) {
            out += '\n';
            out.append(indent, ' ');
            column = indent;
        } else if (!out.empty()) {
            out += ' ';
            ++column;
        }
        out += word;
        column += w;
        i = e;
    }
    return out;
}

int run(const std::vector<std::string>& args, int inFd, std::FILE* out, std::FILE* err) {
    CliBackend& ui = backend();
    ui.setErr(err);
    ui.line = 0;
    platform::Runtime::get().setBackend(&ui);
    gKirjoitusvirhe = 0;
    const int status = runArgs(args, inFd, out, err);
    // As a GNU tool closes its standard output: what could not be written is an error, not a
    // success with a short file. A usage error has written nothing there, and the one command
    // that reports its own write failure (sepa) returns as a usage error.
    errno = 0;
    const bool flushed = std::fflush(out) == 0;
    if (flushed && !std::ferror(out)) return status;
    if (status == kUsage) return status;
    const int why = !flushed && errno ? errno : gKirjoitusvirhe ? gKirjoitusvirhe : EIO;
    std::fprintf(err, "kuvero: cannot write the output: %s\n", std::strerror(why));
    return kUsage;
}

}  // namespace kr::cli
