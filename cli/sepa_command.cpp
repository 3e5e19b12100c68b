// kuvero sepa: a complete credit-transfer file from a CSV file of payments.
//
// Everything is read and checked before anything is drawn or written: a file either comes out
// whole and as the bank's schema wants it, or not at all (exit 1, the first bad line, column
// and reason on standard error).
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "cli/input_text.hpp"
#include "cli/kuvero_cli.hpp"
#include "library/bank/sepa_blocks.hpp"
#include "library/bank/sepa_pain09.hpp"
#include "library/bank/sepa_validation.hpp"
#include "platform/files.hpp"
#include "services/errors.hpp"
#include "services/globals.hpp"
#include "text/ansi.hpp"
#include "text/error.hpp"
#include "text/vb.hpp"

namespace kr::cli {

// What the command does with which options, broken to lines after a prefix of indent columns,
// for the tool's help.
std::string sepaTiivistelma(std::size_t indent);

namespace {

namespace fs = std::filesystem;

// A space at which the help's lines may not break.
constexpr char kSitova = '\x1F';

// A payments file larger than this is no list of payments a bank takes in one file.
constexpr std::size_t kSuurinTiedosto = 64u << 20;

const char* const kSarakkeet[] = {"name", "iban", "bic", "amount", "reference", "message",
                                  "street", "town", "country", "personal_id"};

// A failure of the input: exit 1 with its message.
struct Virhe {
    std::string viesti;
};

// One line of semicolon-separated values (RFC 4180 with ";"): a field that begins with a
// double quote is quoted, may hold semicolons, and a doubled quote inside it is one quote. A
// quote anywhere else is an ordinary character.
std::vector<std::string> kentat(std::string_view line, const std::string& rivi) {
    std::vector<std::string> out;
    std::size_t i = 0;
    for (;;) {
        std::string f;
        if (i < line.size() && line[i] == '"') {
            ++i;
            for (;;) {
                if (i >= line.size())
                    throw Virhe{rivi + "field " + std::to_string(out.size() + 1) + ": a quoted field is not closed"};
                if (line[i] == '"') {
                    if (i + 1 < line.size() && line[i + 1] == '"') {
                        f += '"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                f += line[i++];
            }
            if (i < line.size() && line[i] != ';')
                throw Virhe{rivi + "field " + std::to_string(out.size() + 1) +
                            ": text after the closing quote of a quoted field"};
        } else {
            const std::size_t e = std::min(line.find(';', i), line.size());
            f.assign(line.substr(i, e - i));
            i = e;
        }
        out.push_back(std::move(f));
        if (i >= line.size()) break;
        ++i;  // the ";"
        if (i == line.size()) {
            out.emplace_back();
            break;
        }
    }
    return out;
}

// A code point as people recognise it in a message: the character and its number.
std::string merkkiNimi(std::string_view utf8, char32_t cp) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "U+%04X", static_cast<unsigned>(cp));
    return "'" + std::string(utf8) + "' (" + buf + ")";
}

// UTF-8 to the system's text, strictly: malformed UTF-8 and characters the file cannot carry
// are errors, never a silent "?".
std::string utf8Tarkasti(std::string_view s, const std::string& missa) {
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        const std::size_t alku = i;
        const long cp = lueUtf8(s, i);
        if (cp < 0)
            throw Virhe{missa + "the text is not valid UTF-8 (a file saved in Windows-1252 is read with --encoding "
                                "windows-1252)"};
        const int a = text::unicodeToAnsi(static_cast<char32_t>(cp));
        if (a < 0 || (cp >= 0x80 && cp < 0xA0))  // a C1 control has no place in the file either
            throw Virhe{missa + "the character " + merkkiNimi(s.substr(alku, i - alku), static_cast<char32_t>(cp)) +
                        " cannot be written into the file"};
        out += static_cast<char>(a);
    }
    return out;
}

// The name of an option that carries a field of the payer.
std::string optio(const std::string& kentta) {
    if (kentta == "bank_party_id") return "--debtor-id";
    if (kentta == "date") return "--date";
    return "--debtor-" + kentta;
}

std::string lueKaikki(std::istream& in, const std::string& nimi) {
    std::string data;
    char buf[1 << 16];
    while (in.read(buf, sizeof buf) || in.gcount() > 0) {
        data.append(buf, static_cast<std::size_t>(in.gcount()));
        if (data.size() > kSuurinTiedosto) throw Virhe{nimi + " is larger than any payments file (over 64 MB)"};
    }
    if (in.bad()) throw Virhe{"cannot read " + nimi};
    return data;
}

// nimi as the user gave it, for the messages; polku where it is.
std::string lueTiedosto(const std::string& nimi, const fs::path& polku, int inFd) {
    if (nimi == "-") {
        std::string data;
        char buf[1 << 16];
        for (;;) {
            const ssize_t r = ::read(inFd, buf, sizeof buf);
            if (r < 0 && errno == EINTR) continue;
            if (r < 0) throw Virhe{"cannot read standard input"};
            if (r == 0) break;
            data.append(buf, static_cast<std::size_t>(r));
            if (data.size() > kSuurinTiedosto) throw Virhe{"standard input is larger than any payments file (over 64 MB)"};
        }
        return data;
    }
    std::error_code ec;
    const fs::path& p = polku;
    if (fs::is_directory(p, ec)) throw Virhe{nimi + " is a folder, not a payments file"};
    std::ifstream in(p, std::ios::binary);
    if (!in) throw Virhe{"cannot read " + nimi + ": " + (fs::exists(p, ec) ? "no permission" : "no such file")};
    return lueKaikki(in, nimi);
}

// Lines end in CR LF, LF or CR alone.
std::vector<std::string_view> rivit(std::string_view data) {
    std::vector<std::string_view> out;
    std::size_t a = 0;
    while (a < data.size()) {
        std::size_t b = data.find_first_of("\r\n", a);
        if (b == std::string_view::npos) b = data.size();
        out.push_back(data.substr(a, b - a));
        if (b < data.size() && data[b] == '\r' && b + 1 < data.size() && data[b + 1] == '\n') ++b;
        a = b + 1;
    }
    return out;
}

int fail(std::FILE* err, const std::string& m, int status) {
    std::fprintf(err, "kuvero sepa: %s\n", m.c_str());
    return status;
}

// The options as the synopsis gives them, a line break allowed only before an option.
std::string valinnat() {
    std::string s = "--debtor-name N --debtor-iban I --debtor-bic B --debtor-id ID --date D [--form single|batch|sepa] "
                    "[--salary] [--pain 02|09] [--basic-characters] [--legacy [--utf8] [--always-bic]] "
                    "[--batch-booking true|false] "
                    "[--encoding utf-8|windows-1252] [--program-code XX] [--counters DIR] [-o FILE]";
    for (std::size_t i = 0; i + 1 < s.size(); ++i)
        if (s[i] == ' ' && s[i + 1] != '-' && s[i + 1] != '[') s[i] = kSitova;
    return s;
}

std::string rivitaSitovin(const std::string& s, std::size_t indent) {
    std::string out = rivita(s, 79, indent);
    std::replace(out.begin(), out.end(), kSitova, ' ');
    return out;
}

// The synopsis broken to lines after a prefix of indent columns, an option never apart from
// its value.
std::string sepaKaytto(std::size_t indent) { return rivitaSitovin("sepa " + valinnat() + " PAYMENTS.csv", indent); }

// The help, its paragraphs broken to the terminal's width by the tool's one wrapper.
std::string ohje() {
    const auto kappale = [](const char* t) { return rivita(t, 79) + "\n\n"; };
    return "Usage: kuvero " + sepaKaytto(14) + "\n\n" +
           kappale("Writes a complete ISO 20022 credit-transfer file (pain.001.001.02, or pain.001.001.09 with "
                   "--pain 09), to standard output or to FILE. PAYMENTS.csv (or - for standard input) is semicolon-separated, UTF-8 unless --encoding "
                   "windows-1252 says otherwise (the \"CSV (semicolon)\" of Finnish spreadsheets), with a header row "
                   "naming its columns, each once: name, iban, amount, and optionally bic, reference, message, and for "
                   "the SEPA form street, town, country, personal_id (a personal_id marks the payee a private "
                   "person). A field that begins with a double quote may hold semicolons; \"\" in it is one quote.") +
           kappale("Every value is checked before anything is written: IBANs of any country (length and check "
                   "digits; Finnish ones also the account), BICs, ISO 3166 country codes, references (Finnish 4-20 "
                   "digits with their check digit, or RF with at most 25 characters), amounts (0,01 to 999 999 "
                   "999,99: digits, one decimal mark \",\" or \".\" with at most two decimals, thousands grouped by "
                   "spaces), names and streets of at most 70 characters, towns 35, messages 140. A row gives a "
                   "reference or a message, not both. The first bad value is named with its line and column, and no "
                   "file is written. The C library and the Python module refuse a payment for the same reasons.") +
           kappale("--form: single (one payment per block, the default), batch (a domestic batch) or sepa (a SEPA "
                   "batch; --salary marks salaries). The date is d.m.yyyy. Texts are written in UTF-8 and every "
                   "payment names the payee's bank (its BIC, from the bic column or found from a Finnish account); "
                   "--legacy writes the older plain form instead (accents removed, OEM characters, the payee's bank "
                   "only for foreign accounts), to which --utf8 and --always-bic add back one rule each.") +
           kappale("--pain: 02 (the default) writes pain.001.001.02; 09 writes pain.001.001.09, the form of the SEPA "
                   "rulebook in force since 2023: the same forms and checks, the debtor named in every block, "
                   "addresses as town and country, references as structured creditor references, and the creation "
                   "time with the local offset. --legacy, --utf8 and --always-bic shape only the 02 form. "
                   "--basic-characters (09 only) writes every text in the rulebook's basic character set (a-z A-Z "
                   "0-9 / - ? : ( ) . , ' + and space): letters without their accents, a sharp s as ss, "
                   "ligatures as two letters; "
                   "a character with no counterpart there is named with its line and column, and no file is written.") +
           kappale("The identifier counters (sepamsg.oma, sepapmt.oma) live in DIR, the company folder, by default "
                   "the current folder; a file's identifiers are drawn together before it is written. --program-code "
                   "names the family program whose identifiers the file carries. The default QP is the purchase "
                   "ledger, which pays the company's invoices: its identifiers begin with 1- and the digits of the "
                   "business ID, which it reads from perus.oma in DIR (key txtLYtunnus; without it the digits are "
                   "left out: 1--20240827084404-10000001), and new counters start at 10000001 (message) and 11000001 "
                   "(payment information). QL, the payroll program, writes 2- and the digits from pmaksaja.oma (key "
                   "LY-TUNNUS) and starts at 20000001 and 21000001. Any other code writes neither, so that every "
                   "identifier begins with \"-\", and starts at 1. Counters that hold numbers go on from them.") +
           kappale("Options take their value as --OPTION VALUE or --OPTION=VALUE (-o FILE, -oFILE or "
                   "--output=FILE). Paths may be given in the family's Windows form: a backslash separates folders "
                   "and a drive letter is the folder it maps to: c: is $KUVERO_DRIVE_C, else $KUVERO_DRIVES/c, by default "
                   "~/.local/share/kuvero-ruzarir/drives/c.") +
           rivita("Exit status: 0 when the file was written; 1 when a value, the payments file, the counters or the "
                  "output file stands in the way (nothing is written then); 2 for a usage error, or when standard "
                  "output cannot be written.",
                  79) +
           "\n";
}

// "c:\laskut (/home/u/.local/share/kuvero-ruzarir/drives/c/laskut)": a path as the user gave
// it, and where it is when that is elsewhere.
std::string nayta(const std::string& annettu, const fs::path& polku) {
    std::error_code ec;
    return polku.empty() || polku.string() == annettu || polku == fs::absolute(annettu, ec)
               ? annettu
               : annettu + " (" + polku.string() + ")";
}

}  // namespace

std::string sepaTiivistelma(std::size_t indent) {
    return rivitaSitovin("A complete credit-transfer file (pain.001.001.02, or .09 with --pain 09) from a CSV file of "
                         "payments, with the "
                         "options " + valinnat() + ".",
                         indent);
}

int runSepa(const std::vector<std::string>& args, std::size_t from, int inFd, std::FILE* out, std::FILE* err) {
    std::map<std::string, std::string> o;
    std::vector<std::string> positional;
    static const std::vector<std::string> valued = {"--debtor-name", "--debtor-iban", "--debtor-bic", "--debtor-id",
                                                    "--date", "--form", "--batch-booking", "--counters", "-o",
                                                    "--encoding", "--program-code", "--pain"};
    static const std::vector<std::string> flags = {"--salary", "--utf8", "--always-bic", "--legacy",
                                                   "--basic-characters"};
    const auto among = [](const std::vector<std::string>& list, const std::string& a) {
        return std::find(list.begin(), list.end(), a) != list.end();
    };
    bool optionsEnd = false;
    for (std::size_t k = from; k < args.size(); ++k) {
        const std::string& a = args[k];
        if (optionsEnd) {
            positional.push_back(a);
            continue;
        }
        if (a == "--") {
            optionsEnd = true;
            continue;
        }
        if (a == "--help" || a == "-h") {
            tulosta(out, ohje());
            return kOk;
        }
        // --name value, --name=value; -o FILE, -oFILE and --output as the long name of -o.
        std::string name = a;
        std::optional<std::string> value;
        if (a.rfind("--", 0) == 0 && a.find('=') != std::string::npos) {
            name = a.substr(0, a.find('='));
            value = a.substr(a.find('=') + 1);
        } else if (a.size() > 2 && a.rfind("-o", 0) == 0) {
            name = "-o";
            value = a.substr(2);
        }
        if (name == "--output") name = "-o";
        if (among(flags, name)) {
            if (value) return fail(err, name + " takes no value (see kuvero sepa --help)", kUsage);
            o[name] = "1";
        } else if (among(valued, name)) {
            if (!value) {
                if (k + 1 >= args.size()) return fail(err, a + " needs a value (see kuvero sepa --help)", kUsage);
                value = args[++k];
            }
            if (o.count(name)) return fail(err, name + " is given twice", kUsage);
            o[name] = *value;
        } else if (a.size() > 1 && a[0] == '-') {
            return fail(err, "unknown option " + name + " (see kuvero sepa --help)", kUsage);
        } else {
            positional.push_back(a);
        }
    }
    for (const char* r : {"--debtor-name", "--debtor-iban", "--debtor-bic", "--debtor-id", "--date"})
        if (!o.count(r)) return fail(err, std::string(r) + " is required (see kuvero sepa --help)", kUsage);
    if (positional.size() != 1) return fail(err, "give one PAYMENTS.csv file (see kuvero sepa --help)", kUsage);
    const std::string form = o.count("--form") ? o["--form"] : "single";
    if (form != "single" && form != "batch" && form != "sepa")
        return fail(err, "--form is single, batch or sepa", kUsage);
    if (o.count("--salary") && form != "sepa") return fail(err, "--salary goes with --form sepa", kUsage);
    const std::string booking = o.count("--batch-booking") ? o["--batch-booking"] : "true";
    if (booking != "true" && booking != "false") return fail(err, "--batch-booking is true or false", kUsage);
    const std::string encoding = o.count("--encoding") ? vb::LCase(o["--encoding"]) : "utf-8";
    if (encoding != "utf-8" && encoding != "utf8" && encoding != "windows-1252" && encoding != "cp1252")
        return fail(err, "--encoding is utf-8 or windows-1252", kUsage);
    // The purchase ledger's code by default: the family's program that pays invoices, whose
    // identifiers begin with a prefix of their own rather than with "-".
    std::string ohjelma = o.count("--program-code") ? o["--program-code"] : "QP";
    const auto kirjain = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
    if (ohjelma.size() != 2 || !kirjain(ohjelma[0]) || !kirjain(ohjelma[1]))
        return fail(err, "--program-code is two letters, such as QP or QL", kUsage);
    ohjelma = vb::UCase(ohjelma);
    // The form of the file: the family's pain.001.001.02 unless 09 is asked for. The options
    // that shape only the older form have no meaning in the newer one, and the basic
    // character set none in the older.
    const std::string pain = o.count("--pain") ? o["--pain"] : "02";
    if (pain != "02" && pain != "09") return fail(err, "--pain is 02 or 09", kUsage);
    const bool pain09 = pain == "09";
    if (pain09)
        for (const char* r : {"--legacy", "--utf8", "--always-bic"})
            if (o.count(r))
                return fail(err, std::string(r) + " shapes only the pain.001.001.02 form: it does not go with --pain 09",
                            kUsage);
    if (!pain09 && o.count("--basic-characters")) return fail(err, "--basic-characters goes with --pain 09", kUsage);
    Sepa09Asetukset asetukset09;
    asetukset09.muoto = form == "batch" ? Sepa09Muoto::Kotimainen : form == "sepa" ? Sepa09Muoto::Sepa : Sepa09Muoto::Yksittain;
    asetukset09.palkka = o.count("--salary") > 0;
    asetukset09.perusmerkit = o.count("--basic-characters") > 0;
    asetukset09.eraKirjaus = booking == "true";
    const bool legacy = o.count("--legacy") > 0;
    const bool utf8 = !legacy || o.count("--utf8");
    const bool aina = !legacy || o.count("--always-bic");
    const bool ansiTiedosto = encoding == "windows-1252" || encoding == "cp1252";
    // Paths are relative to where the command was started: a routine's report may make the data
    // folder current (the error log is written there) before the files are read and written.
    // They map as the family's paths do, so c:\laskut is the folder the drive c: stands for.
    const fs::path maksutPolku = positional[0] == "-" ? fs::path() : isannanPolku(positional[0]);
    const fs::path target = o.count("-o") ? isannanPolku(o["-o"]) : fs::path();
    const std::string kansio = o.count("--counters") ? o["--counters"] : ".";
    const fs::path kansioPolku = isannanPolku(kansio);
    if (o.count("-o") && target.empty()) return fail(err, "-o names the file to write", kUsage);

    std::vector<SepaMaksu> maksut;
    std::vector<std::size_t> maksujenRivit;  // the line of each payment, for a refusal of the writer
    SepaMaksaja maksaja;
    const SepaMuoto muoto{form == "sepa", utf8, aina};
    try {
        // The debtor's options: the payer of every block and the file's initiating party. The
        // library's checks of a payer and of a payment are the ones every door applies.
        maksaja.nimi = utf8Tarkasti(o["--debtor-name"], "--debtor-name: ");
        maksaja.iban = utf8Tarkasti(o["--debtor-iban"], "--debtor-iban: ");
        maksaja.bic = utf8Tarkasti(o["--debtor-bic"], "--debtor-bic: ");
        maksaja.tunnus = utf8Tarkasti(o["--debtor-id"], "--debtor-id: ");
        maksaja.pvm = utf8Tarkasti(o["--date"], "--date: ");
        if (const auto v = pain09 ? sepa09_TarkistaMaksaja(asetukset09, maksaja) : tarkistaMaksaja(maksaja, true, utf8))
            throw Virhe{optio(v->kentta) + ": " + text::ansiToUtf8(v->syy)};

        // The payments.
        std::string data = lueTiedosto(positional[0], maksutPolku, inFd);
        if (data.rfind("\xEF\xBB\xBF", 0) == 0) {
            if (ansiTiedosto) throw Virhe{positional[0] + " begins with a UTF-8 byte-order mark: it is no Windows-1252 file"};
            data.erase(0, 3);  // a byte-order mark
        }
        const auto lines = rivit(data);
        if (lines.empty() || vb::Trim(lines[0]).empty())
            throw Virhe{positional[0] + " is empty: a header row naming the columns is needed"};
        auto teksti = [&](std::string_view raw, const std::string& missa) {
            return ansiTiedosto ? std::string(raw) : utf8Tarkasti(raw, missa);
        };

        std::map<std::string, std::size_t> sarake;
        const auto otsikko = kentat(lines[0], "line 1, ");
        for (std::size_t k = 0; k < otsikko.size(); ++k) {
            const std::string s = vb::LCase(vb::Trim(teksti(otsikko[k], "line 1: ")));
            if (std::find(std::begin(kSarakkeet), std::end(kSarakkeet), s) == std::end(kSarakkeet))
                throw Virhe{"line 1: unknown column '" + text::ansiToUtf8(s) +
                            "' (the columns are name, iban, bic, amount, reference, message, street, town, country, "
                            "personal_id)"};
            if (!sarake.emplace(s, k).second)
                throw Virhe{"line 1: the column '" + text::ansiToUtf8(s) + "' is named twice"};
        }
        for (const char* r : {"name", "iban", "amount"})
            if (!sarake.count(r)) throw Virhe{std::string("line 1: the header names no column '") + r + "'"};
        if (form != "sepa")
            for (const char* r : {"street", "town", "country", "personal_id"})
                if (sarake.count(r)) throw Virhe{std::string("line 1: the column '") + r + "' needs --form sepa"};

        maksut.reserve(lines.size() - 1);
        maksujenRivit.reserve(lines.size() - 1);
        for (std::size_t n = 1; n < lines.size(); ++n) {
            if (vb::Trim(lines[n]).empty()) continue;
            const std::string rivi = "line " + std::to_string(n + 1) + ", ";
            const auto k = kentat(lines[n], rivi);
            if (k.size() != otsikko.size())
                throw Virhe{"line " + std::to_string(n + 1) + ": " + std::to_string(k.size()) +
                            " fields, the header has " + std::to_string(otsikko.size())};
            auto get = [&](const char* c) -> std::string {
                if (!sarake.count(c)) return {};
                return vb::Trim(teksti(k[sarake[c]], rivi + "column " + c + ": "));
            };
            SepaMaksu m;
            m.nimi = get("name");
            m.iban = get("iban");
            m.bic = get("bic");
            m.summaTekstina = get("amount");
            m.viite = get("reference");
            m.viesti = get("message");
            m.katu = get("street");
            m.kaupunki = get("town");
            m.maa = get("country");
            m.hetu = get("personal_id");
            if (const auto v = pain09 ? sepa09_TarkistaMaksu(asetukset09, m) : tarkistaMaksu(m, muoto))
                throw Virhe{rivi + "column " + v->kentta + ": " + text::ansiToUtf8(v->syy)};
            maksut.push_back(std::move(m));
            maksujenRivit.push_back(n + 1);
        }
        if (maksut.empty()) throw Virhe{"no payments in " + positional[0]};
    } catch (const Virhe& v) {
        return fail(err, v.viesti, kInvalid);
    }

    {
        std::error_code ec;
        if (!target.empty() && fs::is_directory(target, ec))
            return fail(err, nayta(o["-o"], target) + " is a folder: -o names the file to write", kInvalid);
        // A file that could not be handed over would use up its identifiers for nothing.
        const fs::path folder = target.empty() ? fs::path() : fs::absolute(target).parent_path();
        if (!target.empty() && !fs::is_directory(folder, ec))
            return fail(err, "-o: the folder " + folder.string() + " does not exist", kInvalid);
        if (!target.empty() && ::access(folder.c_str(), W_OK) != 0)
            return fail(err, "-o: the folder " + folder.string() + " cannot be written", kInvalid);
    }
    std::string kansioAnsi;
    {
        std::error_code ec;
        if (!fs::is_directory(kansioPolku, ec))
            return fail(err, "--counters: " + nayta(kansio, kansioPolku) + " is not a folder", kInvalid);
        // The library names its folders in the family's character set.
        if (const auto pulma = ansiksi(kansioPolku.string(), kansioAnsi))
            return fail(err, "--counters: " + nayta(kansio, kansioPolku) + ": " + kuvaa(*pulma, kansioPolku.string()) +
                                 ", and the library's paths are Windows-1252: the counters cannot be kept there",
                        kInvalid);
    }
    g().gYrityksenHakemisto = kansioAnsi + "/";
    g().gJuurenPolku = g().gYrityksenHakemisto;
    g().gQWProjekti = ohjelma;
    g().gSepaUtf8 = utf8 ? "ok" : "";
    g().gSepaAinaBIC = aina ? 1 : 0;

    // Whatever the library reports while the file is made stops the file.
    std::vector<std::string> raportit;
    struct Palautus {
        PulmanVastaanottaja edellinen;
        ~Palautus() { asetaPulmanVastaanottaja(std::move(edellinen)); }
    } palautus{asetaPulmanVastaanottaja([&](const PulmaRaportti& r) {
        raportit.push_back(text::ansiToUtf8(r.description) + " (error " + std::to_string(r.number) + " in " +
                           text::ansiToUtf8(r.routine) + ")");
    })};

    const std::int64_t tunnuksia = static_cast<std::int64_t>(maksut.size()) + (form == "single" ? 0 : 1);
    std::string tiedosto;
    if (pain09) {
        try {
            // The rows were put through the payment checks as they were read.
            tiedosto = sepa09_TiedostoTarkistetuista(asetukset09, maksaja, std::move(maksut));
        } catch (const Sepa09Hylatty& h) {
            // Should the writer still refuse the payer or a row, it is named as the rows' faults are.
            const Sepa09Vika& v = h.vika();
            return fail(err,
                        (v.maksu ? "line " + std::to_string(maksujenRivit.at(*v.maksu)) + ", column " + v.vika.kentta
                                 : optio(v.vika.kentta)) +
                            ": " + text::ansiToUtf8(v.vika.syy),
                        kInvalid);
        } catch (const std::exception&) {
            const VbError v = toVbError(std::current_exception());
            raportit.push_back(text::ansiToUtf8(v.description()) + " (error " + std::to_string(v.number()) + ")");
        }
    } else {
        try {
            // Every identifier the file needs, drawn at once before a line is written.
            SepaTunnusvaraus varaus(1, tunnuksia);
            platform::files::OutputFile f;
            f.openInMemory();
            // Room for the whole file: a payment's lines, and its texts as escaping may grow them.
            std::size_t koko = 4096;
            for (const SepaMaksu& m : maksut)
                koko += 1536 + 6 * (m.nimi.size() + m.viesti.size() + m.katu.size() + m.kaupunki.size() + m.hetu.size());
            f.reserve(koko);
            const SepaMaksaja& d = maksaja;
            sepa_TiedostonAlku(f, static_cast<std::int64_t>(maksut.size()), d.nimi, d.tunnus, booking);
            if (form == "batch") SEPA_Tilisiirto_KotimaanMaksuAloitaEra(f, d.pvm, d.tunnus, d.iban, d.bic);
            if (form == "sepa")
                SEPA_Tilisiirto_SepaEraAloita(f, d.pvm, d.nimi, d.tunnus, d.iban, d.bic,
                                              o.count("--salary") ? std::optional<std::string_view>("SALA") : std::nullopt);
            for (SepaMaksu& m : maksut) {
                if (!raportit.empty()) break;
                if (form == "sepa") {
                    SepaMaksunLisat lisat;
                    if (!m.hetu.empty()) lisat.yksityishenkilo = "x", lisat.henkilotunnus = m.hetu;
                    if (!m.viite.empty()) lisat.viite = m.viite;
                    SEPA_Tilisiirto_SepaMaksu(f, m.viesti, m.summa, m.bic, m.nimi, m.katu, m.kaupunki, m.maa, m.iban, lisat);
                    continue;
                }
                if (form == "single")
                    SEPA_Tilisiirto_KotimaanMaksuAloita(f, d.pvm, d.tunnus, d.iban, d.bic, m.summa, m.bic, m.nimi, m.iban);
                else SEPA_Tilisiirto_KotimaanMaksu_YksiMaksu(f, m.summa, m.bic, m.nimi, m.iban);
                if (!m.viite.empty()) SEPA_Tilisiirto_KotimaanViite(f, m.viite);
                else SEPA_Tilisiirto_KotimaanViesti(f, m.viesti);
                if (form == "single") SEPA_Tilisiirto_KotimaanMaksuLopeta(f);
                else SEPA_Tilisiirto_KotimaanMaksuLopetaYksiMaksu(f);
            }
            if (form == "batch") SEPA_Tilisiirto_KotimaanMaksuLopetaEra(f);
            if (form == "sepa") SEPA_Tilisiirto_SepaEraLopeta(f);
            SEPA_Tilisiirto_Lopeta(f);
            tiedosto = f.takeBytes();
        } catch (const std::exception& e) {
            const VbError v = toVbError(std::current_exception());
            raportit.push_back(text::ansiToUtf8(v.description()) + " (error " + std::to_string(v.number()) + ")");
        }
    }
    if (!raportit.empty())
        return fail(err, "the identifier counters in " + kansio + " or the file could not be made: " + raportit.front() +
                             "; no file was written",
                    kInvalid);

    try {
        if (target.empty()) {
            // The tool's end reports no write failure of a usage error's: this one says it here.
            if (std::fwrite(tiedosto.data(), 1, tiedosto.size(), out) != tiedosto.size() || std::fflush(out) != 0)
                return fail(err, std::string("the file could not be written to standard output: ") + std::strerror(errno),
                            kUsage);
        } else {
            platform::files::WriteAllHost(target, tiedosto);
        }
    } catch (const std::exception&) {
        const VbError v = toVbError(std::current_exception());
        return fail(err, nayta(o["-o"], target) + " could not be written: " + text::ansiToUtf8(v.description()), kInvalid);
    }
    return kOk;
}

}  // namespace kr::cli
