// kuvero sepa: a complete credit-transfer file from a CSV file of payments.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "cli/amount.hpp"
#include "cli/kuvero_cli.hpp"
#include "library/bank/accounts.hpp"
#include "library/bank/sepa_blocks.hpp"
#include "library/codes/references.hpp"
#include "platform/files.hpp"
#include "services/globals.hpp"
#include "text/ansi.hpp"
#include "text/error.hpp"
#include "text/vb.hpp"

namespace kr::cli {
namespace {

namespace fs = std::filesystem;

struct Maksu {
    std::string nimi, iban, bic, viite, viesti, katu, kaupunki, maa, hetu;
    double summa = 0;
};

// One line of semicolon-separated values; a field in double quotes may hold semicolons, and
// a doubled quote inside it is one quote.
std::vector<std::string> kentat(std::string_view line) {
    std::vector<std::string> out(1);
    bool quoted = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (quoted) {
            if (c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
                out.back() += '"';
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                out.back() += c;
            }
        } else if (c == '"') {
            quoted = true;
        } else if (c == ';') {
            out.emplace_back();
        } else {
            out.back() += c;
        }
    }
    return out;
}

// A payment's amount: positive, and at most what the file's amount field holds.
std::optional<double> summa(std::string_view s) {
    const auto v = lueSentit(s);
    if (!v || *v <= 0 || *v > 99999999999) return std::nullopt;
    return static_cast<double>(*v) / 100;
}

int fail(std::FILE* err, const std::string& m, int status) {
    std::fprintf(err, "kuvero sepa: %s\n", m.c_str());
    return status;
}

}  // namespace

int runSepa(const std::vector<std::string>& args, std::size_t from, int inFd, std::FILE* out, std::FILE* err) {
    std::map<std::string, std::string> o;
    std::vector<std::string> positional;
    static const std::vector<std::string> valued = {"--debtor-name", "--debtor-iban", "--debtor-bic", "--debtor-id",
                                                    "--date", "--form", "--batch-booking", "--counters", "-o"};
    static const std::vector<std::string> flags = {"--salary", "--utf8", "--always-bic"};
    for (std::size_t k = from; k < args.size(); ++k) {
        const std::string& a = args[k];
        if (a == "--help" || a == "-h") {
            std::fprintf(out,
                         "Usage: kuvero sepa --debtor-name N --debtor-iban I --debtor-bic B --debtor-id ID --date D\n"
                         "                   [--form single|batch|sepa] [--salary] [--utf8] [--always-bic]\n"
                         "                   [--batch-booking true|false] [--counters DIR] [-o FILE] PAYMENTS.csv\n\n"
                         "Writes a complete ISO 20022 credit-transfer file (pain.001.001.02), to standard output\n"
                         "or to FILE. PAYMENTS.csv is semicolon-separated UTF-8 with a header row naming its\n"
                         "columns: name, iban, bic, amount, reference, message, and for the SEPA form also street,\n"
                         "town, country, personal_id (a personal_id marks the payee a private person). Amounts take\n"
                         "\",\" or \".\"; the date is d.m.yyyy. --form: single (one payment per block, the default),\n"
                         "batch (a domestic batch) or sepa (a SEPA batch; --salary marks salaries). --utf8 writes\n"
                         "names in UTF-8 (otherwise plain letters in the OEM character set); --always-bic names the\n"
                         "payee's bank for Finnish accounts too. The identifier counters live in DIR (default: the\n"
                         "current folder). A malformed row is reported with its line number and no file is written.\n");
            return kOk;
        }
        if (std::find(flags.begin(), flags.end(), a) != flags.end()) {
            o[a] = "1";
        } else if (std::find(valued.begin(), valued.end(), a) != valued.end()) {
            if (k + 1 >= args.size()) return fail(err, a + " needs a value (see kuvero sepa --help)", kUsage);
            o[a] = args[++k];
        } else if (a.size() > 1 && a[0] == '-') {
            return fail(err, "unknown option " + a + " (see kuvero sepa --help)", kUsage);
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
    const std::string pvm = text::utf8ToAnsi(o["--date"]);
    if (!vb::ReadDate(pvm)) return fail(err, "--date takes a date d.m.yyyy", kUsage);
    const std::string maksajanIban = text::utf8ToAnsi(o["--debtor-iban"]);
    if (!fe_TarkistaIBAN(maksajanIban)) return fail(err, "--debtor-iban is not a valid IBAN", kUsage);

    // Read and check every payment before anything is written.
    std::string data;
    try {
        data = positional[0] == "-" ? std::string() : platform::files::ReadAll(text::utf8ToAnsi(positional[0]));
        if (positional[0] == "-") {
            char buf[65536];
            for (ssize_t r; (r = ::read(inFd, buf, sizeof buf)) > 0;) data.append(buf, static_cast<std::size_t>(r));
        }
    } catch (const VbError& e) {
        return fail(err, "cannot read " + positional[0] + ": " + e.description(), kInvalid);
    }
    std::vector<std::string> lines;
    for (std::size_t a = 0; a < data.size();) {
        std::size_t b = data.find('\n', a);
        if (b == std::string::npos) b = data.size();
        std::string line = data.substr(a, b - a);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(std::move(line));
        a = b + 1;
    }
    if (!lines.empty() && lines[0].rfind("\xEF\xBB\xBF", 0) == 0) lines[0].erase(0, 3);  // a byte-order mark
    if (lines.empty()) return fail(err, positional[0] + " is empty: a header row is needed", kInvalid);
    std::map<std::string, std::size_t> sarake;
    const auto otsikko = kentat(lines[0]);
    for (std::size_t k = 0; k < otsikko.size(); ++k) sarake[vb::LCase(vb::Trim(otsikko[k]))] = k;
    for (const char* r : {"name", "iban", "amount"})
        if (!sarake.count(r)) return fail(err, std::string("line 1: the header names no column '") + r + "'", kInvalid);

    std::vector<Maksu> maksut;
    for (std::size_t n = 1; n < lines.size(); ++n) {
        if (vb::Trim(lines[n]).empty()) continue;
        const auto k = kentat(lines[n]);
        const std::string rivi = "line " + std::to_string(n + 1) + ": ";
        if (k.size() != otsikko.size())
            return fail(err, rivi + std::to_string(k.size()) + " fields, the header has " + std::to_string(otsikko.size()),
                        kInvalid);
        auto get = [&](const char* c) { return sarake.count(c) ? vb::Trim(text::utf8ToAnsi(k[sarake[c]])) : std::string(); };
        Maksu m{get("name"), get("iban"), get("bic"), get("reference"), get("message"),
                get("street"), get("town"), get("country"), get("personal_id")};
        if (m.nimi.empty()) return fail(err, rivi + "the payee's name is empty", kInvalid);
        if (!fe_TarkistaIBAN(m.iban)) return fail(err, rivi + "'" + k[sarake["iban"]] + "' is not a valid IBAN", kInvalid);
        const auto s = summa(get("amount"));
        if (!s) return fail(err, rivi + "'" + k[sarake["amount"]] + "' is not an amount", kInvalid);
        m.summa = *s;
        if (!m.viite.empty()) {
            std::string v = m.viite;
            const bool ok = vb::UCase(v.substr(0, 2)) == "RF" ? rf_OnkoRFviiteOK(v) : fe_OnkoViiteOK(v);
            if (!ok) return fail(err, rivi + "'" + m.viite + "' is not a valid reference", kInvalid);
        }
        if (form != "sepa" && (!m.katu.empty() || !m.kaupunki.empty() || !m.maa.empty() || !m.hetu.empty()))
            return fail(err, rivi + "addresses and personal_id need --form sepa", kInvalid);
        maksut.push_back(std::move(m));
    }
    if (maksut.empty()) return fail(err, "no payments in " + positional[0], kInvalid);
    if (maksut.size() > 32767) return fail(err, "at most 32767 payments go into one file", kInvalid);

    const std::string kansio = o.count("--counters") ? o["--counters"] : ".";
    g().gYrityksenHakemisto = text::utf8ToAnsi(kansio) + "/";
    g().gJuurenPolku = g().gYrityksenHakemisto;
    g().gSepaUtf8 = o.count("--utf8") ? "ok" : "";
    g().gSepaAinaBIC = o.count("--always-bic") ? 1 : 0;

    // The file is written whole to a temporary file and only then handed over.
    const fs::path target = o.count("-o") ? fs::path(o["-o"]) : fs::path();
    const fs::path tmp = (target.empty() ? fs::temp_directory_path() : fs::absolute(target).parent_path()) /
                         (".kuvero-sepa-" + std::to_string(::getpid()) + ".xml");
    try {
        const std::string nimi = text::utf8ToAnsi(o["--debtor-name"]), bic = text::utf8ToAnsi(o["--debtor-bic"]),
                          id = text::utf8ToAnsi(o["--debtor-id"]);
        OutputFile f(platform::files::FromHost(tmp));
        SEPA_Tilisiirto_Aloita(f, static_cast<std::int16_t>(maksut.size()), nimi, id, booking);
        if (form == "batch") SEPA_Tilisiirto_KotimaanMaksuAloitaEra(f, pvm, id, maksajanIban, bic);
        if (form == "sepa")
            SEPA_Tilisiirto_SepaEraAloita(f, pvm, nimi, id, maksajanIban, bic,
                                          o.count("--salary") ? std::optional<std::string_view>("SALA") : std::nullopt);
        for (Maksu& m : maksut) {
            if (form == "sepa") {
                SepaMaksunLisat lisat;
                if (!m.hetu.empty()) lisat.yksityishenkilo = "x", lisat.henkilotunnus = m.hetu;
                if (!m.viite.empty()) lisat.viite = m.viite;
                SEPA_Tilisiirto_SepaMaksu(f, m.viesti, m.summa, m.bic, m.nimi, m.katu, m.kaupunki, m.maa, m.iban, lisat);
                continue;
            }
            if (form == "single") SEPA_Tilisiirto_KotimaanMaksuAloita(f, pvm, id, maksajanIban, bic, m.summa, m.bic, m.nimi, m.iban);
            else SEPA_Tilisiirto_KotimaanMaksu_YksiMaksu(f, m.summa, m.bic, m.nimi, m.iban);
            if (!m.viite.empty()) SEPA_Tilisiirto_KotimaanViite(f, m.viite);
            else SEPA_Tilisiirto_KotimaanViesti(f, m.viesti);
            if (form == "single") SEPA_Tilisiirto_KotimaanMaksuLopeta(f);
            else SEPA_Tilisiirto_KotimaanMaksuLopetaYksiMaksu(f);
        }
        if (form == "batch") SEPA_Tilisiirto_KotimaanMaksuLopetaEra(f);
        if (form == "sepa") SEPA_Tilisiirto_SepaEraLopeta(f);
        SEPA_Tilisiirto_Lopeta(f);
        f.close();
        if (target.empty()) {
            const std::string bytes = platform::files::ReadAll(platform::files::FromHost(tmp));
            std::fwrite(bytes.data(), 1, bytes.size(), out);
            std::fflush(out);
            fs::remove(tmp);
        } else {
            fs::rename(tmp, target);
        }
    } catch (const std::exception& e) {
        std::error_code ec;
        fs::remove(tmp, ec);
        return fail(err, std::string("the file could not be written: ") + e.what(), kInvalid);
    }
    return kOk;
}

}  // namespace kr::cli
