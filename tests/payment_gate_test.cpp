// One gate for payments: every door that makes a credit-transfer file (the kuvero tool run as a
// process, the C library through kuvero.h, the Python module run by python3) puts a payment
// and its payer through the same checks. The same bad payment is refused by each, naming the
// same field for the same reason; the same good one is written alike by each.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "kuvero.h"
#include "schema.hpp"

#ifndef KUVERO_TOOL
#error "KUVERO_TOOL names the kuvero program under test"
#endif

extern char** environ;

namespace {

namespace fs = std::filesystem;

// A payment and its payer in every door's terms. The amount is a number for C and Python and
// the same amount as a person types it for the tool.
struct Maksu {
    double summa = 12.5;
    std::string summaTekstina = "12,50";
    std::string nimi = "Saaja Oy", iban = "FI21 1234 5600 0007 85", bic, viite, viesti, katu, kaupunki, maa, hetu;
};
struct Maksaja {
    std::string pvm = "30.8.2024", nimi = "Maksaja Oy", tunnus = "0123456789", iban = "FI55 4234 5670 0000 81",
                bic = "HELSFIHH";
};

// What a door made of it: the field and reason of a refusal ("amount" for the payment's
// field, "debtor.iban" for the payer's), or the file.
struct Tulos {
    std::string kentta, syy, tiedosto;
    std::string puute;  // what went wrong that is no refusal of the gate at all
};

std::string lue(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void kirjoita(const fs::path& p, const std::string& s) { std::ofstream(p, std::ios::binary) << s; }

// Runs a program with standard input, output and error in files; its exit status.
int aja(const std::vector<std::string>& argv, const std::vector<std::string>& lisaymparisto, const fs::path& sisaan,
        const fs::path& ulos, const fs::path& virheet) {
    posix_spawn_file_actions_t t;
    posix_spawn_file_actions_init(&t);
    posix_spawn_file_actions_addopen(&t, 0, sisaan.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&t, 1, ulos.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&t, 2, virheet.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::vector<std::string> ymparisto;
    for (char** e = environ; *e; ++e) ymparisto.emplace_back(*e);
    ymparisto.insert(ymparisto.end(), lisaymparisto.begin(), lisaymparisto.end());
    std::vector<char*> a, y;
    for (const auto& s : argv) a.push_back(const_cast<char*>(s.c_str()));
    for (const auto& s : ymparisto) y.push_back(const_cast<char*>(s.c_str()));
    a.push_back(nullptr);
    y.push_back(nullptr);
    pid_t pid = 0;
    const int r = posix_spawn(&pid, a[0], &t, nullptr, a.data(), y.data());
    posix_spawn_file_actions_destroy(&t);
    if (r != 0) return -1;
    int tila = 0;
    if (::waitpid(pid, &tila, 0) != pid || !WIFEXITED(tila)) return -1;
    return WEXITSTATUS(tila);
}

// The kuvero tool's names of the payer's options, as fields.
std::string maksajanKentta(const std::string& optio) {
    if (optio == "--debtor-id") return "debtor.bank_party_id";
    if (optio == "--date") return "debtor.date";
    return "debtor." + optio.substr(std::string("--debtor-").size());
}

Tulos tyokalulla(const Maksu& m, const Maksaja& d, const fs::path& kansio) {
    const fs::path csv = kansio / "maksut.csv", xml = kansio / "maksut.xml", err = kansio / "err.txt";
    kirjoita(csv, "name;iban;bic;amount;reference;message;street;town;country;personal_id\r\n" + m.nimi + ";" + m.iban +
                      ";" + m.bic + ";" + m.summaTekstina + ";" + m.viite + ";" + m.viesti + ";" + m.katu + ";" +
                      m.kaupunki + ";" + m.maa + ";" + m.hetu + "\r\n");
    fs::remove(xml);
    const int tila = aja({KUVERO_TOOL, "sepa", "--form", "sepa", "--debtor-name", d.nimi, "--debtor-iban", d.iban,
                          "--debtor-bic", d.bic, "--debtor-id", d.tunnus, "--date", d.pvm, "--counters", kansio.string(),
                          "-o", xml.string(), csv.string()},
                         {}, "/dev/null", kansio / "out.txt", err);
    Tulos t;
    if (tila == 0) {
        t.tiedosto = lue(xml);
        return t;
    }
    // kuvero sepa: line 2, column amount: REASON   or   kuvero sepa: --debtor-iban: REASON
    static const std::regex rivi(R"(kuvero sepa: (?:line 2, column ([a-z_]+)|(--[a-z-]+)): (.*)\n)");
    const std::string virhe = lue(err);
    std::smatch s;
    if (tila != 1 || !std::regex_match(virhe, s, rivi) || fs::exists(xml)) {
        t.puute = "exit " + std::to_string(tila) + ": " + virhe;
        return t;
    }
    t.kentta = s[1].matched ? s[1].str() : maksajanKentta(s[2].str());
    t.syy = s[3].str();
    return t;
}

const char* tai(const std::string& s) { return s.empty() ? nullptr : s.c_str(); }

// The library's error text of a refusal: "payment.amount: REASON" or "debtor.iban: REASON".
Tulos hylkays(kuvero_status tila) {
    char* p = kuvero_error_text();
    const std::string virhe = p ? p : "";
    kuvero_free(p);
    static const std::regex rivi(R"((payment|debtor)\.([a-z_]+): ([\s\S]*))");
    std::smatch s;
    Tulos t;
    if (tila != KUVERO_INVALID_ARGUMENT || !std::regex_match(virhe, s, rivi)) {
        t.puute = std::string(kuvero_status_text(tila)) + ": " + virhe;
        return t;
    }
    t.kentta = (s[1] == "debtor" ? "debtor." : "") + s[2].str();
    t.syy = s[3].str();
    return t;
}

Tulos kirjastolla(const Maksu& m, const Maksaja& d) {
    kuvero_sepa* f = nullptr;
    if (kuvero_SEPA_Tilisiirto_Aloita(nullptr, "Maksaja Oy", "0123456789", "true", &f) != KUVERO_OK)
        return {{}, {}, {}, "the file did not begin"};
    struct Vapauta {
        kuvero_sepa* f;
        ~Vapauta() { kuvero_sepa_free(f); }
    } vapauta{f};
    const kuvero_debtor maksaja{sizeof(kuvero_debtor), d.pvm.c_str(), d.nimi.c_str(), d.tunnus.c_str(), d.iban.c_str(),
                                d.bic.c_str()};
    kuvero_payment maksu{};
    maksu.size = sizeof maksu;
    maksu.amount = m.summa;
    maksu.name = m.nimi.c_str();
    maksu.iban = m.iban.c_str();
    maksu.bic = tai(m.bic);
    maksu.reference = tai(m.viite);
    maksu.message = tai(m.viesti);
    maksu.street = tai(m.katu);
    maksu.town = tai(m.kaupunki);
    maksu.country = tai(m.maa);
    maksu.personal_id = tai(m.hetu);
    kuvero_status tila = kuvero_SEPA_Tilisiirto_SepaEraAloita(f, &maksaja, 0);
    if (tila != KUVERO_OK) return hylkays(tila);
    if ((tila = kuvero_SEPA_Tilisiirto_SepaMaksu(f, &maksu, nullptr)) != KUVERO_OK) return hylkays(tila);
    char* tavut = nullptr;
    size_t koko = 0;
    if (kuvero_SEPA_Tilisiirto_SepaEraLopeta(f) != KUVERO_OK || kuvero_SEPA_Tilisiirto_Lopeta(f, &tavut, &koko) != KUVERO_OK)
        return {{}, {}, {}, "the file was not made"};
    Tulos t;
    t.tiedosto.assign(tavut, koko);
    kuvero_free(tavut);
    return t;
}

#ifdef KUVERO_PYTHON_PATH
// A text as a JSON string.
std::string json(const std::string& s) {
    std::string out = "\"";
    for (unsigned char c : s) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", c);
            out += buf;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

// The Python module's door: every case in one interpreter, one JSON line of answers each.
const char* const kPython = R"PY(
import json, sys
import kuvero
from kuvero import sepa

cases, folder = json.load(sys.stdin), sys.argv[1]
kuvero.set_company_folder(folder)
kuvero.set_data_folder(folder)
kuvero.set_sepa_utf8(True)
kuvero.set_always_bic(True)
for payment, debtor in cases:
    payment["amount"] = float(payment["amount"])
    try:
        with sepa.CreditTransfer(initiator="Maksaja Oy", initiator_id="0123456789") as f:
            with f.sepa_batch(sepa.Debtor(**debtor)) as batch:
                batch.add(sepa.Payment(**payment))
            answer = {"file": f.finish().decode("utf-8")}
    except sepa.InvalidPayment as e:
        valueerror = isinstance(e, ValueError) and isinstance(e, kuvero.InvalidInput)
        answer = {"field": e.field if e.record == "payment" else "debtor." + e.field, "reason": e.reason,
                  "valueerror": valueerror}
    except Exception as e:
        answer = {"other": f"{type(e).__name__}: {e}"}
    print(json.dumps(answer))
)PY";

std::string lukuna(double x) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.17g", x);
    return buf;
}

// Reads back one answer line: the few fields the script writes, as JSON strings.
std::string jsonKentta(const std::string& rivi, const std::string& nimi) {
    const std::string avain = "\"" + nimi + "\": \"";
    const std::size_t alku = rivi.find(avain);
    if (alku == std::string::npos) return {};
    // Undo json.dumps' escapes: the texts here hold \r\n, \", \\ and \uXXXX of non-ASCII letters.
    const std::string e = rivi.substr(alku + avain.size());
    std::string out;
    for (std::size_t i = 0; i < e.size() && e[i] != '"'; ++i) {
        if (e[i] != '\\' || i + 1 >= e.size()) {
            out += e[i];
            continue;
        }
        const char c = e[++i];
        if (c == 'n') out += '\n';
        else if (c == 'r') out += '\r';
        else if (c == 't') out += '\t';
        else if (c == 'u' && i + 4 < e.size()) {
            const unsigned cp = static_cast<unsigned>(std::stoul(e.substr(i + 1, 4), nullptr, 16));
            i += 4;
            if (cp < 0x80) out += static_cast<char>(cp);
            else if (cp < 0x800) out += {static_cast<char>(0xC0 | (cp >> 6)), static_cast<char>(0x80 | (cp & 0x3F))};
            else
                out += {static_cast<char>(0xE0 | (cp >> 12)), static_cast<char>(0x80 | ((cp >> 6) & 0x3F)),
                        static_cast<char>(0x80 | (cp & 0x3F))};
        } else out += c;
    }
    return out;
}
#endif

std::vector<Tulos> pythonilla(const std::vector<std::pair<Maksu, Maksaja>>& tapaukset, const fs::path& kansio,
                              std::string* puute) {
#ifdef KUVERO_PYTHON_PATH
    std::string syote = "[";
    for (const auto& [m, d] : tapaukset) {
        if (syote.size() > 1) syote += ",";
        auto valinnainen = [](const std::string& s) { return s.empty() ? std::string("null") : json(s); };
        syote += "[{\"amount\": " + json(lukuna(m.summa)) + ", \"name\": " + json(m.nimi) + ", \"iban\": " + json(m.iban) +
                 ", \"bic\": " + valinnainen(m.bic) + ", \"reference\": " + valinnainen(m.viite) +
                 ", \"message\": " + valinnainen(m.viesti) + ", \"street\": " + valinnainen(m.katu) +
                 ", \"town\": " + valinnainen(m.kaupunki) + ", \"country\": " + valinnainen(m.maa) +
                 ", \"personal_id\": " + valinnainen(m.hetu) + "}, {\"date\": " + json(d.pvm) + ", \"name\": " +
                 json(d.nimi) + ", \"bank_party_id\": " + json(d.tunnus) + ", \"iban\": " + json(d.iban) +
                 ", \"bic\": " + json(d.bic) + "}]";
    }
    syote += "]";
    kirjoita(kansio / "cases.json", syote);
    kirjoita(kansio / "gate.py", kPython);
    const int tila = aja({"/usr/bin/python3", (kansio / "gate.py").string(), kansio.string()},
                         {"PYTHONPATH=" KUVERO_PYTHON_PATH}, kansio / "cases.json", kansio / "py.out", kansio / "py.err");
    std::vector<Tulos> tulokset;
    std::istringstream rivit(lue(kansio / "py.out"));
    for (std::string rivi; std::getline(rivit, rivi);) {
        Tulos t;
        if (rivi.find("\"file\":") != std::string::npos) t.tiedosto = jsonKentta(rivi, "file");
        else if (rivi.find("\"field\":") != std::string::npos && rivi.find("\"valueerror\": true") != std::string::npos)
            t.kentta = jsonKentta(rivi, "field"), t.syy = jsonKentta(rivi, "reason");
        else t.puute = rivi;
        tulokset.push_back(t);
    }
    if (tila != 0 || tulokset.size() != tapaukset.size())
        *puute = "python3 exited with " + std::to_string(tila) + ": " + lue(kansio / "py.err");
    return tulokset;
#else
    (void)tapaukset, (void)kansio;
    *puute = {};
    return {};
#endif
}

// What the bank's schema finds wrong with a file: "" when nothing.
std::string skeemavirheet(const std::string& xml, const fs::path& kansio) {
    kirjoita(kansio / "tarkistettava.xml", xml);
    return kr::test::schemaErrors(kansio / "tarkistettava.xml", KUVERO_SEPA_SCHEMA);
}

// The one payment of a file, without the identifier that differs from file to file.
std::string maksuOsa(const std::string& xml) {
    const std::size_t a = xml.find("<CdtTrfTxInf>"), b = xml.find("</CdtTrfTxInf>");
    if (a == std::string::npos || b == std::string::npos) return "no payment in: " + xml;
    return std::regex_replace(xml.substr(a, b - a), std::regex("<EndToEndId>[^<]*</EndToEndId>"), "<EndToEndId/>");
}

class PaymentGate : public ::testing::Test {
protected:
    void SetUp() override {
        kansio = fs::temp_directory_path() / ("kuvero-gate-" + std::to_string(::getpid()));
        fs::remove_all(kansio);
        for (const char* k : {"tool", "c", "python"}) fs::create_directories(kansio / k);
        ASSERT_EQ(kuvero_reset(), KUVERO_OK);
        ASSERT_EQ(kuvero_set_gYrityksenHakemisto((kansio / "c").c_str()), KUVERO_OK);
        ASSERT_EQ(kuvero_set_gJuurenPolku((kansio / "c").c_str()), KUVERO_OK);
        // As the tool writes by default: UTF-8 texts, the payee's bank named in every payment.
        ASSERT_EQ(kuvero_set_gSepaUtf8("ok"), KUVERO_OK);
        ASSERT_EQ(kuvero_set_gSepaAinaBIC(1), KUVERO_OK);
    }
    void TearDown() override {
        kuvero_reset();
        std::error_code ec;
        fs::remove_all(kansio, ec);
    }
    fs::path kansio;
};

TEST_F(PaymentGate, EveryDoorRefusesTheSameBadPaymentForTheSameReason) {
    const auto summa = [](double x, std::string teksti) {
        return [=](Maksu& m, Maksaja&) { m.summa = x, m.summaTekstina = teksti; };
    };
    const struct {
        const char* mika;
        std::function<void(Maksu&, Maksaja&)> muuta;
        const char* kentta;  // nullptr: every door takes it
        const char* syy;     // how the reason begins (the doors agree on all of it)
    } tapaukset[] = {
        {"amount -5", summa(-5, "-5"), "amount", "a payment is at least 0,01"},
        {"amount 0", summa(0, "0"), "amount", "a payment is at least 0,01"},
        {"amount 1e300", summa(1e300, "1" + std::string(300, '0')), "amount",
         "at most 999 999 999,99 goes into one payment"},
        {"amount NaN", summa(NAN, "NaN"), "amount", "the amount is not a finite number"},
        {"amount -infinity", summa(-INFINITY, "-inf"), "amount", "the amount is not a finite number"},
        {"amount 0.001", summa(0.001, "0,001"), "amount", "an amount has at most two decimals"},
        {"amount 12.345", summa(12.345, "12.345"), "amount", "an amount has at most two decimals"},
        {"amount 1 000 000 000", summa(1e9, "1 000 000 000"), "amount", "at most 999 999 999,99 goes into one payment"},
        {"a bad IBAN", [](Maksu& m, Maksaja&) { m.iban = "FI21 1234 5600 0007 86"; }, "iban",
         "'FI21 1234 5600 0007 86' is not a valid IBAN"},
        {"an IBAN of a country without IBANs", [](Maksu& m, Maksaja&) { m.iban = "US12 3456"; }, "iban",
         "'US12 3456' is not an IBAN: no country US has IBANs"},
        {"a bad BIC", [](Maksu& m, Maksaja&) { m.bic = "NDEAFIH"; }, "bic", "'NDEAFIH' is not a BIC"},
        {"a foreign account without its bank", [](Maksu& m, Maksaja&) { m.iban = "DE89 3704 0044 0532 0130 00"; },
         "bic", "a foreign account needs its bank's BIC"},
        {"a bad country", [](Maksu& m, Maksaja&) { m.maa = "EL"; }, "country",
         "'EL' is not an ISO 3166 country code of two letters (Greece is GR)"},
        {"a bad reference", [](Maksu& m, Maksaja&) { m.viite = "1234562"; }, "reference",
         "'1234562' is not a reference: its check digit is wrong"},
        {"an RF reference too long", [](Maksu& m, Maksaja&) { m.viite = "RF71 1234 5678 9012 3456 7890 1234"; },
         "reference", "'RF71 1234 5678 9012 3456 7890 1234': an RF reference has at most 25 characters"},
        {"a reference and a message", [](Maksu& m, Maksaja&) { m.viite = "1234561", m.viesti = "Lasku 1"; }, "message",
         "a payment carries a reference or a message, not both"},
        {"an empty name", [](Maksu& m, Maksaja&) { m.nimi = "  "; }, "name", "the payee's name is empty"},
        {"a name too long", [](Maksu& m, Maksaja&) { m.nimi = std::string(71, 'n'); }, "name",
         "71 characters, at most 70 fit the file"},
        {"a control character in a name", [](Maksu& m, Maksaja&) { m.nimi = "Saaja\tOy"; }, "name",
         "a control character cannot be written into the file"},
        {"a message too long", [](Maksu& m, Maksaja&) { m.viesti = std::string(141, 'm'); }, "message",
         "141 characters, at most 140"},
        {"a town too long", [](Maksu& m, Maksaja&) { m.kaupunki = std::string(36, 't'); }, "town",
         "36 characters, at most 35"},
        {"an identity code in other letters", [](Maksu& m, Maksaja&) { m.hetu = "010101Ä900R"; }, "personal_id",
         "an identifier is written in ASCII letters and digits"},
        {"an empty debtor IBAN", [](Maksu&, Maksaja& d) { d.iban = ""; }, "debtor.iban", "the IBAN is empty"},
        {"a bad debtor BIC", [](Maksu&, Maksaja& d) { d.bic = "AB&<CD"; }, "debtor.bic", "'AB&<CD' is not a BIC"},
        {"an empty debtor identifier", [](Maksu&, Maksaja& d) { d.tunnus = " "; }, "debtor.bank_party_id",
         "the debtor's identifier is empty"},
        {"a debtor identifier too long", [](Maksu&, Maksaja& d) { d.tunnus = std::string(36, '7'); },
         "debtor.bank_party_id", "36 characters, at most 35"},
        {"an empty debtor name", [](Maksu&, Maksaja& d) { d.nimi = ""; }, "debtor.name", "the debtor's name is empty"},
        {"a date that is no date", [](Maksu&, Maksaja& d) { d.pvm = "31.2.2024"; }, "debtor.date",
         "'31.2.2024' is not a date d.m.yyyy"},
        // Good ones: each door takes them and writes the payment alike.
        {"the least amount", summa(0.01, "0,01"), nullptr, "0.01"},
        {"the largest amount", summa(999999999.99, "999 999 999,99"), nullptr, "999999999.99"},
        {"cents a double cannot hold exactly", summa(0.1 + 0.2, "0,30"), nullptr, "0.30"},
        {"codes in lower case with spaces",
         [](Maksu& m, Maksaja& d) {
             m.iban = "fi21 1234 5600 0007 85", m.viite = "rf18 5390 0754 7034", m.maa = "fi", m.bic = "ndeafihh";
             d.bic = "helsfihh";
         },
         nullptr, "12.50"},
        {"a foreign account with its bank", [](Maksu& m, Maksaja&) { m.iban = "DE89370400440532013000", m.bic = "DEUTDEFF"; },
         nullptr, "12.50"},
    };

    std::vector<std::pair<Maksu, Maksaja>> maksut;
    for (const auto& t : tapaukset) {
        Maksu m;
        Maksaja d;
        t.muuta(m, d);
        maksut.emplace_back(m, d);
    }
    std::string pythoninPuute;
    const std::vector<Tulos> python = pythonilla(maksut, kansio / "python", &pythoninPuute);
#ifdef KUVERO_PYTHON_PATH
    ASSERT_EQ(pythoninPuute, "");
#else
    RecordProperty("python", "not built: the Python door is not compared");
#endif

    for (std::size_t i = 0; i < maksut.size(); ++i) {
        const auto& t = tapaukset[i];
        SCOPED_TRACE(t.mika);
        const auto& [m, d] = maksut[i];
        std::vector<std::pair<const char*, Tulos>> ovet = {{"tool", tyokalulla(m, d, kansio / "tool")},
                                                           {"C", kirjastolla(m, d)}};
        if (!python.empty()) ovet.emplace_back("Python", python[i]);
        for (const auto& [ovi, tulos] : ovet) {
            SCOPED_TRACE(ovi);
            EXPECT_EQ(tulos.puute, "");
            if (t.kentta) {
                EXPECT_EQ(tulos.kentta, t.kentta);
                EXPECT_EQ(tulos.syy.rfind(t.syy, 0), 0u) << tulos.syy;
                EXPECT_EQ(tulos.syy, ovet[1].second.syy) << "the reason differs from the C library's";
                EXPECT_EQ(tulos.tiedosto, "");
            } else {
                EXPECT_EQ(tulos.kentta + tulos.syy, "");
                EXPECT_NE(tulos.tiedosto.find("<InstdAmt Ccy=\"EUR\">" + std::string(t.syy) + "</InstdAmt>"),
                          std::string::npos)
                    << tulos.tiedosto;
                EXPECT_EQ(maksuOsa(tulos.tiedosto), maksuOsa(ovet[1].second.tiedosto));
                EXPECT_EQ(skeemavirheet(tulos.tiedosto, kansio), "");
            }
        }
    }
}

}  // namespace
