// Numbers as the peers' test suites check them, through every door: the library, the C library
// (kuvero.h) and the kuvero tool. The IBAN's national check digits, the check digits ISO 13616
// allows, the individual numbers of identity codes, the VAT number, and the holidays the law
// kept on their dates before 1955. bindings/python/tests holds the same cases against
// python-stdnum itself.
#include <cstdint>
#include <string>
#include <string_view>

#include "cli_fixture.hpp"
#include "kuvero.h"
#include "library/bank/accounts.hpp"
#include "library/bank/iban_countries.hpp"
#include "library/bank/iban_layouts.hpp"
#include "library/codes/banking_days.hpp"
#include "library/codes/identity.hpp"

namespace kr::test {

using namespace text::literals;

namespace {

// The C library's fault for a number of a kind, and its compact form.
int cVika(kuvero_number laji, const std::string& numero, std::string* tiivis = nullptr) {
    int vika = -1;
    char* t = nullptr;
    EXPECT_EQ(kuvero_number_check(laji, numero.c_str(), &vika, &t), KUVERO_OK) << numero;
    if (tiivis) *tiivis = t ? t : "";
    kuvero_free(t);
    return vika;
}

// The IBAN with its check digits worked out afresh (ISO 7064 MOD 97-10).
std::string tarkisteinen(std::string iban) {
    std::uint64_t r = 0;
    for (char c : iban.substr(4) + iban.substr(0, 2) + "00") {
        r = c >= 'A' ? r * 100 + static_cast<unsigned>(c - 'A' + 10) : r * 10 + static_cast<unsigned>(c - '0');
        r %= 97;
    }
    const unsigned k = 98 - static_cast<unsigned>(r);
    iban[2] = static_cast<char>('0' + k / 10);
    iban[3] = static_cast<char>('0' + k % 10);
    return iban;
}

// The IBAN with the last digit of its BBAN changed and its own check digits made right again:
// only the check digits inside the BBAN can tell.
std::string muutettu(std::string iban) {
    char& c = iban.back();
    c = static_cast<char>('0' + (c - '0' + 1) % 10);
    return tarkisteinen(iban);
}

}  // namespace

// Registry and bank examples of every country whose BBAN carries check digits of its own; each
// is valid, and valid again with its last digit changed when only the IBAN's check digits are
// looked at. python-stdnum checks BE, ES, ME and NO itself and agrees (the Python tests).
TEST(IbanNationalCheckDigits, EachCountrysRuleOverItsExamples) {
    const char* esimerkit[] = {
        "BA391290079401028494",         "BE68539007547034",           "BE31435411161155",
        "CZ6508000000192000145399",     "CZ9455000000001011038930",   "EE382200221020145685",
        "ES9121000418450200051332",     "ES7921000813610123456789",   "FI2112345600000785",
        "FR1420041010050500013M02606",  "FR7630006000011234567890189", "HR1210010051863000160",
        "HU42117730161111101800000000", "IT60X0542811101000000123456", "MC5811222000010123456789030",
        "ME25505000012345678951",       "MK07250120000058984",        "NO9386011117947",
        "PT50000201231234567890154",    "RS35260005601001611379",     "SI56263300012039086",
        "SI56191000000123438",          "SK3112000000198742637541",   "SM86U0322509800000000270100",
    };
    for (const std::string iban : esimerkit) {
        const std::string vaara = muutettu(iban);
        SCOPED_TRACE(iban + " / " + vaara);
        EXPECT_EQ(ibanVika(iban), IbanVika::Ei);
        EXPECT_TRUE(fe_OnkoTaydellinenIBAN(iban));
        EXPECT_EQ(cVika(KUVERO_NUMBER_IBAN, iban), KUVERO_FAULT_NONE);

        EXPECT_EQ(ibanVika(vaara), IbanVika::Kansallinen);
        EXPECT_FALSE(fe_OnkoTaydellinenIBAN(vaara));
        EXPECT_EQ(cVika(KUVERO_NUMBER_IBAN, vaara), KUVERO_FAULT_CHECKSUM);
        EXPECT_EQ(ibanVika(vaara, false), IbanVika::Ei) << "the registry's rules alone";
        EXPECT_EQ(cVika(KUVERO_NUMBER_IBAN_REGISTRY, vaara), KUVERO_FAULT_NONE);
    }
    // Spanish IBANs whose own check digits are right and whose D.C. are not.
    for (const char* iban : {"ES2121000418450200051331", "ES89 3183 1500 9500 0121 0562", "ES8350210036679521296135"}) {
        EXPECT_EQ(cVika(KUVERO_NUMBER_IBAN, iban), KUVERO_FAULT_CHECKSUM) << iban;
        EXPECT_EQ(cVika(KUVERO_NUMBER_IBAN_REGISTRY, iban), KUVERO_FAULT_NONE) << iban;
    }
    // A country without national check digits; a letter where a rule reads a digit, and a digit
    // where it reads a letter (the family's check does not look at the layout first).
    EXPECT_EQ(ibanVika(muutettu("DE89370400440532013000")), IbanVika::Ei);
    EXPECT_FALSE(fe_OnkoTaydellinenIBAN(tarkisteinen("ES9121000418450200051A32")));
    EXPECT_FALSE(fe_OnkoTaydellinenIBAN(tarkisteinen("IT6050542811101000000123456")));
}

// 00, 01 and 99 pass the mod-97 check in place of 97, 98 and 02, but ISO 13616 gives an IBAN
// only 02 to 98. The family's mod-97 routine alone still takes them.
TEST(IbanNationalCheckDigits, CheckDigitsOutsideTwoToNinetyEightAreRefused) {
    const struct {
        const char *oikea, *vaara;
    } parit[] = {
        {"GB97WEST04661099069584", "GB00WEST04661099069584"},
        {"GB98WEST55845979153497", "GB01WEST55845979153497"},
        {"GB02WEST29040479666972", "GB99WEST29040479666972"},
        {"GB97HLFX11016111455365", "GB00HLFX11016111455365"},
    };
    for (const auto& p : parit) {
        SCOPED_TRACE(p.vaara);
        EXPECT_EQ(ibanVika(p.oikea), IbanVika::Ei);
        EXPECT_EQ(ibanVika(p.vaara), IbanVika::Tarkiste);
        EXPECT_EQ(ibanVika(p.vaara, false), IbanVika::Tarkiste);
        EXPECT_FALSE(fe_OnkoTaydellinenIBAN(p.vaara));
        EXPECT_EQ(cVika(KUVERO_NUMBER_IBAN, p.vaara), KUVERO_FAULT_CHECKSUM);
        EXPECT_EQ(cVika(KUVERO_NUMBER_IBAN_REGISTRY, p.vaara), KUVERO_FAULT_CHECKSUM);
        EXPECT_TRUE(fe_TarkistaIBAN(p.vaara));
    }
}

using NumbersThroughTheTool = CliTest;

// The individual number: 000 and 001 are never given, 900 to 999 only in temporary codes. The
// family's routines take them all; the checks of numbers as typed and the tool's check refuse.
TEST_F(NumbersThroughTheTool, IdentityCodesByTheirIndividualNumber) {
    const struct {
        const char* koodi;
        Yksilonumero laji;
    } koodit[] = {
        {"131052-000V", Yksilonumero::EiAnneta},   {"131052-001W", Yksilonumero::EiAnneta},
        {"131052-002X", Yksilonumero::Annettu},    {"131052-899V", Yksilonumero::Annettu},
        {"010101A900R", Yksilonumero::Tilapainen}, {"131052-9993", Yksilonumero::Tilapainen},
    };
    for (const auto& k : koodit) {
        SCOPED_TRACE(k.koodi);
        const bool annettu = k.laji == Yksilonumero::Annettu, tilapainen = k.laji == Yksilonumero::Tilapainen;
        EXPECT_EQ(hetunYksilonumero(k.koodi), k.laji);
        EXPECT_TRUE(fe_OnkoHetuOK(k.koodi)) << "the family's routine keeps its answer";

        EXPECT_EQ(cVika(KUVERO_NUMBER_HETU, k.koodi), annettu ? KUVERO_FAULT_NONE : KUVERO_FAULT_COMPONENT);
        EXPECT_EQ(cVika(KUVERO_NUMBER_HETU_TEMPORARY, k.koodi),
                  annettu || tilapainen ? KUVERO_FAULT_NONE : KUVERO_FAULT_COMPONENT);

        for (const bool salli : {false, true}) {
            std::vector<std::string> args = {"hetu", "check", k.koodi};
            if (salli) args.insert(args.begin() + 2, "--allow-temporary");
            const Result r = run(args);
            const bool kelpaa = annettu || (tilapainen && salli);
            EXPECT_EQ(r.status, kelpaa ? cli::kOk : cli::kInvalid) << salli;
            if (kelpaa) EXPECT_EQ(r.out, "\n");
            else EXPECT_NE(r.out.find(std::string(k.koodi) + " ei kelpaa"), std::string::npos) << r.out;
        }
    }
    // A fault the family's check finds is said first; a business ID has no individual number.
    EXPECT_NE(run({"hetu", "check", "131052-000X"}).out.find("tarkistemerkki"), std::string::npos);
    EXPECT_EQ(run({"hetu", "check", "--strict", "131052-001W"}).status, cli::kInvalid);
    EXPECT_EQ(run({"hetu", "check", "0000001-9"}).out, "\n");
    EXPECT_EQ(cVika(KUVERO_NUMBER_HETU_TEMPORARY, "310252-900A"), KUVERO_FAULT_COMPONENT) << "no such date";
}

// The VAT number is FI and the business ID's eight digits without the hyphen.
TEST_F(NumbersThroughTheTool, VatNumbers) {
    const struct {
        const char *teksti, *tiivis;
        int vika;
    } numerot[] = {
        {"FI20774740", "20774740", KUVERO_FAULT_NONE},    {"fi 2077474-0", "20774740", KUVERO_FAULT_NONE},
        {"20774740", "20774740", KUVERO_FAULT_NONE},      {"FI20774741", "20774741", KUVERO_FAULT_CHECKSUM},
        {"FI00000061", "00000061", KUVERO_FAULT_CHECKSUM},  // remainder 1: no business ID has it
        {"FI2077474", "2077474", KUVERO_FAULT_LENGTH},    {"FI207747400", "207747400", KUVERO_FAULT_LENGTH},
        {"SE20774740", "SE20774740", KUVERO_FAULT_FORMAT}, {"FI2077474A", "2077474A", KUVERO_FAULT_FORMAT},
        {"", "", KUVERO_FAULT_FORMAT},
    };
    for (const auto& n : numerot) {
        std::string tiivis;
        EXPECT_EQ(cVika(KUVERO_NUMBER_ALV, n.teksti, &tiivis), n.vika) << n.teksti;
        EXPECT_EQ(tiivis, n.tiivis) << n.teksti;
    }
    const Result hyva = run({"ytunnus", "check", "FI20774740"});
    EXPECT_EQ(hyva.out, "\n");
    EXPECT_EQ(hyva.status, cli::kOk);
    const Result huono = run({"ytunnus", "check", "FI20774741"});
    EXPECT_EQ(huono.status, cli::kInvalid);
    EXPECT_NE(huono.out.find("tarkistusnumero 0"), std::string::npos) << huono.out;
    EXPECT_EQ(run({"ytunnus", "check", "2077474-0"}).out, "\n");
}

// Before 1955 Midsummer Day, All Saints' Day and the Annunciation kept their dates whatever
// the weekday.
TEST(BankingDaysBefore1955, TheHolidaysKeptOnTheirDates) {
    const struct {
        const char *pvm, *syy;
    } paivat[] = {
        {"24.6.1954", "juhannuspäivä"},        // a Thursday
        {"23.6.1954", "juhannusaatto"},
        {"1.11.1954", "pyhäinpäivä"},          // a Monday
        {"25.3.1954", "marian ilmestyspäivä"}, // a Thursday
        {"24.6.1920", "juhannuspäivä"},
        {"25.3.1921", "pitkäperjantai"},        // Easter 1921 was on 27 March
        {"1.11.1953", "sunnuntai"},
        {"2.11.1954", ""},
        {"26.3.1954", ""},
        {"24.6.1955", "juhannusaatto"},         // a Friday: the day moved to the Saturday
        {"1.11.1955", ""},                      // a Tuesday
        {"25.3.1955", ""},                      // a Friday
    };
    for (const auto& p : paivat) EXPECT_EQ(SEPA_PankkipaivattomyydenSyy(p.pvm), text::ansi(p.syy)) << p.pvm;
}

}  // namespace kr::test
