#include "cli/kuvero_cli.hpp"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <optional>
#include <string_view>

#include "cli/amount.hpp"
#include "library/bank/accounts.hpp"
#include "library/bank/bic.hpp"
#include "library/bank/countries.hpp"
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

namespace kr::cli {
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

struct Options {
    std::map<std::string, std::string, std::less<>> values;  // --name value
    bool has(std::string_view o) const { return values.count(o) > 0; }
    std::string get(std::string_view o) const {
        auto it = values.find(o);
        return it == values.end() ? std::string() : it->second;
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
    std::function<std::string(Inputs&, const Options&)> run;
    // For a message command: the answer when the routine reported its input as unusable.
    const char* unusable = "invalid input";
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
        {"iban check", "iban check TEXT", "true when the text passes the IBAN check (any country).", {}, {}, 1,
         Kind::Check, [](Inputs& i, const Options&) { return bool_(fe_TarkistaIBAN(i[0])); }},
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
        {"ref check", "ref check REFERENCE", "true when the Finnish reference number is valid.", {}, {}, 1, Kind::Check,
         [](Inputs& i, const Options&) { return bool_(fe_OnkoViiteOK(i[0])); }},
        {"ref rf", "ref rf REFERENCE", "The RF creditor reference of a Finnish reference, grouped for print.", {}, {},
         1, Kind::Produce, [](Inputs& i, const Options&) { return rf_RFviiteFIviitteesta(i[0]); }},
        {"ref rf-check", "ref rf-check RF-REFERENCE", "true when the RF reference's check digits are right.", {}, {}, 1,
         Kind::Check, [](Inputs& i, const Options&) { return bool_(rf_OnkoRFviiteOK(i[0])); }},
        {"ref fi", "ref fi REFERENCE", "The Finnish form of a reference of either kind, or x.", {}, {}, 1,
         Kind::Produce, [](Inputs& i, const Options&) {
             std::string r = rf_FIviitteena(i[0]);
             return r == "x" ? std::string("x") : r;
         }},
        {"ref group", "ref group REFERENCE", "A reference of either kind spaced for printing.", {}, {}, 1,
         Kind::Produce, [](Inputs& i, const Options&) { return rf_ViiteRyhmina(i[0]); }},
        {"hetu check", "hetu check [--strict] [--new-signs] CODE",
         "What is wrong with a personal identity code (or, for 9 characters, a business ID); empty when valid. "
         "--new-signs accepts the century signs of the 2023 reform.",
         {"--strict", "--new-signs"}, {}, 1, Kind::Message,
         [](Inputs& i, const Options& o) {
             return o.has("--strict") ? fe_HetunTarkistus(i[0], Tiukasti{}) : fe_HetunTarkistus(i[0]);
         }},
        {"hetu valid", "hetu valid [--new-signs] CODE", "true for a complete, valid personal identity code.",
         {"--new-signs"}, {}, 1, Kind::Check, [](Inputs& i, const Options&) { return bool_(fe_OnkoHetuOK(i[0])); }},
        {"hetu complete", "hetu complete FIRST-10", "The identity code with its check character added.", {}, {}, 1,
         Kind::Produce, [](Inputs& i, const Options&) { return fe_HetuLuoMalliTarkisteineen(i[0]); }},
        {"ytunnus check", "ytunnus check BUSINESS-ID", "What is wrong with a business ID; empty when valid.", {}, {}, 1,
         Kind::Message, [](Inputs& i, const Options&) { return fe_YtunnuksenTarkistus(i[0]); }},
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
         "not a date"},
        {"calc", "calc [--qk] EXPRESSION",
         "The value of a calculation typed into a numeric field, such as =12,50*3+4; --qk formats it as the "
         "bookkeeping program does. An expression that begins with \"--\" follows a \"--\" of its own: "
         "kuvero calc -- --5.",
         {"--qk"}, {}, 1, Kind::Produce, [](Inputs& i, const Options&) { return MatemaattisestiLaskettuQk(i[0]); }},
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
             const auto p = vb::SplitDate(nyt.date);
             const platform::db::Value eiVaihetta;  // a rule without phase records
             return fe_MaaraAikaSaannosta(i[0], std::to_string(p.month), std::to_string(p.year), nullptr, eiVaihetta,
                                          0, eiVaihetta);
         }},
    };
    return list;
}

const char* kSepaUsage =
    "sepa --debtor-name N --debtor-iban I --debtor-bic B --debtor-id ID --date D [--form single|batch|sepa] "
    "[--salary] [--utf8] [--always-bic] [--batch-booking true|false] [--counters DIR] [-o FILE] PAYMENTS.csv";

void printHelp(std::FILE* out) {
    std::fprintf(out,
                 "kuvero: the Kuvero family's business routines for scripts and other programs.\n\n"
                 "Usage: kuvero COMMAND [OPTIONS] INPUT...\n"
                 "       kuvero COMMAND [OPTIONS] -     (one input per line from standard input; inputs of a\n"
                 "                                      command that takes several are separated by tabs)\n\n"
                 "Options may stand anywhere; \"--\" ends them, so that an input may begin with \"--\".\n"
                 "Texts are UTF-8. Each input gives exactly one output line (an empty result is an empty line).\n"
                 "An input a routine cannot use gives its command's answer for no result (an empty line, false,\n"
                 "or a message such as \"not a date\"); a routine's warning, and the reason why an input is\n"
                 "refused, go to standard error (in batch mode after \"line N: \"). Invalid input is an answer,\n"
                 "never an entry of the error log.\n"
                 "Exit status: 0 when every result is valid or produced, 1 when some input was invalid, was\n"
                 "warned about or gave an empty result, 2 for a usage error.\n\nCommands:\n");
    for (const Command& c : commands()) std::fprintf(out, "  %s\n", c.usage);
    std::fprintf(out, "  %s\n\n'kuvero COMMAND --help' explains one command.\n", kSepaUsage);
}

int usageError(std::FILE* err, const std::string& message) {
    std::fprintf(err, "kuvero: %s (see kuvero --help)\n", message.c_str());
    return kUsage;
}

// Output in large blocks: no flush per line.
class Output {
public:
    explicit Output(std::FILE* f) : f_(f) { buf_.reserve(1 << 20); }
    ~Output() { flush(); }
    void line(std::string_view ansi) {
        for (unsigned char c : ansi) {
            if (c == '\r' || c == '\n') buf_ += ' ';  // one result, one line
            else if (c < 0x80) buf_ += static_cast<char>(c);
            else buf_ += text::ansiToUtf8(std::string_view(reinterpret_cast<const char*>(&c), 1));
        }
        buf_ += '\n';
        if (buf_.size() >= (1u << 20)) flush();
    }
    void flush() {
        if (!buf_.empty()) std::fwrite(buf_.data(), 1, buf_.size(), f_);
        buf_.clear();
        std::fflush(f_);
    }

private:
    std::FILE* f_;
    std::string buf_;
};

bool valid(Kind k, const std::string& r) {
    switch (k) {
    case Kind::Check: return r == "true";
    case Kind::Produce: return !r.empty() && r != "x";
    case Kind::Message: return r.empty();
    }
    return false;
}

void toAnsi(std::string_view utf8, std::string& out) {
    bool ascii = std::all_of(utf8.begin(), utf8.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    if (ascii) out.assign(utf8);
    else out = text::utf8ToAnsi(utf8);
}

// Reads lines from a descriptor in large blocks; memory stays bounded by the longest line.
class LineReader {
public:
    explicit LineReader(int fd) : fd_(fd) {}
    bool next(std::string_view& line) {
        for (;;) {
            const std::size_t lf = buf_.find('\n', pos_);
            if (lf != std::string::npos) {
                line = std::string_view(buf_).substr(pos_, lf - pos_);
                pos_ = lf + 1;
                if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
                return true;
            }
            if (eof_) {
                if (pos_ >= buf_.size()) return false;
                line = std::string_view(buf_).substr(pos_);
                pos_ = buf_.size();
                if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
                return true;
            }
            buf_.erase(0, pos_);
            pos_ = 0;
            const std::size_t old = buf_.size();
            buf_.resize(old + (1 << 20));
            ssize_t r;
            do r = ::read(fd_, buf_.data() + old, 1 << 20);
            while (r < 0 && errno == EINTR);
            buf_.resize(old + static_cast<std::size_t>(r > 0 ? r : 0));
            if (r <= 0) eof_ = true;
        }
    }

private:
    int fd_;
    std::string buf_;
    std::size_t pos_ = 0;
    bool eof_ = false;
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
    for (std::size_t k = from; k < args.size(); ++k) {
        const std::string& a = args[k];
        if (a == "--help" || a == "-h") {
            std::fprintf(out, "Usage: kuvero %s\n\n%s\n", c.usage, c.help);
            return kOk;
        }
        if (a == "--") {
            // The end of the options: what follows is input, even when it begins with "-".
            positional.insert(positional.end(), args.begin() + static_cast<std::ptrdiff_t>(k) + 1, args.end());
            break;
        }
        if (a.size() > 2 && a.compare(0, 2, "--") == 0) {
            if (std::find_if(c.flags.begin(), c.flags.end(), [&](const char* f) { return a == f; }) != c.flags.end()) {
                o.values[a] = "";
            } else if (std::find_if(c.valued.begin(), c.valued.end(), [&](const char* f) { return a == f; }) !=
                       c.valued.end()) {
                if (k + 1 >= args.size()) return usageError(err, a + " needs a value");
                o.values[a] = args[++k];
            } else {
                return usageError(err, std::string("unknown option ") + a + " for '" + c.name + "'");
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

    // A routine that traps a failure reports it; here the input was unusable, which is the
    // command's ordinary answer, not a program error: no problem dialog, no error-log entry.
    int reports = 0;
    const ReceiverScope receiver([&reports](const PulmaRaportti&) { ++reports; });
    CliBackend& ui = backend();
    ui.line = 0;

    Output output(out);
    bool allValid = true;
    Inputs inputs(static_cast<std::size_t>(c.inputs));
    auto one = [&](std::string_view* fields) {
        for (int k = 0; k < c.inputs; ++k) toAnsi(fields[k], inputs[static_cast<std::size_t>(k)]);
        const int reportsBefore = reports, warningsBefore = ui.warnings;
        std::string r;
        bool refused = false;
        try {
            r = c.run(inputs, o);
        } catch (const Refusal& x) {
            ui.say(x.reason);
            refused = true;
        } catch (...) {
            // A routine without a trap of its own (the bank barcode's) lets its error through
            // to its caller, which is here.
            const VbError e = toVbError(std::current_exception());
            ui.say(text::ansiToUtf8(e.description()) + " (virhe " + std::to_string(e.number()) + ")");
            refused = true;
        }
        // An input the routine reported or warned about has no result, whatever text the
        // routine returned after it.
        if (refused || reports != reportsBefore || ui.warnings != warningsBefore) {
            r = c.kind == Kind::Check ? "false" : c.kind == Kind::Message ? c.unusable : "";
            allValid = false;
        } else {
            allValid = allValid && valid(c.kind, r);
        }
        output.line(r);
    };

    if (positional.size() == 1 && positional[0] == "-") {
        LineReader reader(inFd);
        std::string_view line;
        std::vector<std::string_view> fields(static_cast<std::size_t>(c.inputs));
        for (ui.line = 1; reader.next(line); ++ui.line) {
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
        return allValid ? kOk : kInvalid;
    }
    if (positional.size() != static_cast<std::size_t>(c.inputs))
        return usageError(err, std::string("'") + c.name + "' takes " + std::to_string(c.inputs) +
                                   (c.inputs == 1 ? " input" : " inputs") + ", or - to read lines");
    std::vector<std::string_view> fields(positional.begin(), positional.end());
    one(fields.data());
    return allValid ? kOk : kInvalid;
}

}  // namespace

int runSepa(const std::vector<std::string>& args, std::size_t from, int inFd, std::FILE* out, std::FILE* err);

int run(const std::vector<std::string>& args, int inFd, std::FILE* out, std::FILE* err) {
    CliBackend& ui = backend();
    ui.setErr(err);
    ui.line = 0;
    platform::Runtime::get().setBackend(&ui);
    if (args.empty() || args[0] == "--help" || args[0] == "-h" || args[0] == "help") {
        printHelp(out);
        return args.empty() ? kUsage : kOk;
    }
    if (args[0] == "sepa") return runSepa(args, 1, inFd, out, err);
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
        // A group name alone lists its commands.
        bool group = false;
        for (const Command& c : commands())
            if (std::string_view(c.name).substr(0, args[0].size() + 1) == args[0] + " ") {
                if (!group && args.size() > 1 && args[1] != "--help")
                    return usageError(err, "unknown command '" + args[0] + " " + args[1] + "'");
                if (!group) std::fprintf(out, "Commands of '%s':\n", args[0].c_str());
                group = true;
                std::fprintf(out, "  kuvero %s\n      %s\n", c.usage, c.help);
            }
        if (group) return args.size() > 1 ? kOk : kUsage;
        return usageError(err, "unknown command '" + args[0] + "'");
    }
    return runCommand(*found, args, used, inFd, out, err);
}

}  // namespace kr::cli
