#include "fixture.hpp"
#include "library/bank/accounts.hpp"
#include "library/bank/bic.hpp"
#include "services/errors.hpp"

namespace kr::test {

class Accounts : public SystemTest {};

TEST_F(Accounts, MachineAndPlainForms) {
    struct Case {
        const char *plain, *machine, *iban;
    } cases[] = {
        {"123456-785", "12345600000785", "FI2112345600000785"},
        {"423456-781", "42345670000081", "FI5542345670000081"},
        {"500015-281", "50001520000081", "FI1350001520000081"},
        {"888888-1234561", "88888801234561", "FI2988888801234561"},
    };
    for (auto& c : cases) {
        EXPECT_EQ(fe_konetili(c.plain), c.machine) << c.plain;
        EXPECT_EQ(fe_selvatili(c.machine), c.plain) << c.machine;
        EXPECT_TRUE(fe_TarkistaTili(c.plain)) << c.plain;
        EXPECT_TRUE(fe_TarkistaTili(c.machine)) << c.machine;
        EXPECT_EQ(fe_IBAN(c.plain, 0), c.iban) << c.plain;
        EXPECT_TRUE(fe_TarkistaIBAN(c.iban)) << c.iban;
        EXPECT_TRUE(fe_onkoIBANFI(c.iban)) << c.iban;
        EXPECT_EQ(fe_suomitili(c.iban), c.plain) << c.iban;
    }
    EXPECT_EQ(fe_IBAN("123456-785", 1), "FI21 1234 5600 0007 85");
    EXPECT_EQ(fe_IBAN("123456 -785", 0), "FI2112345600000785");
    EXPECT_EQ(fe_konetili("FI21 1234 5600 0007 85"), "12345600000785");
    EXPECT_EQ(fe_konetili("DE21 1234 5600 0007 85"), "");
    EXPECT_EQ(fe_konetili("12345678"), "");
    EXPECT_EQ(fe_konetili("500015-2000081"), "50001520000081");
    EXPECT_EQ(fe_konetili("1234567890ABCD"), "1234567890ABCD") << "14 characters: taken as they are";
    EXPECT_EQ(fe_selvatili("123456-785"), "123456-785");
    EXPECT_EQ(fe_selvatili(" 12345600000785 "), "123456-785");
    EXPECT_EQ(fe_selvatili("123"), "");
    EXPECT_EQ(fe_suomitili("fi21 1234 5600 0007 85"), "123456-785");
    EXPECT_EQ(fe_suomitili("SE4550000000058398257466"), "");
}

TEST_F(Accounts, AccountCheck) {
    struct Case {
        const char* account;
        bool valid;
    } cases[] = {
        {"123456-786", false},        // wrong check digit
        {"1234560000078", false},     // 13 digits without a hyphen
        {"123456--785", false},       // two hyphens
        {"123456 -785", false},       // a space
        {"12345600000785", true},
        {"12345678", false},          // too short
        {"1234567890123456", false},  // too long
        {"abcdef-ghi", false},
        {"", false},
    };
    for (auto& c : cases) EXPECT_EQ(fe_TarkistaTili(c.account), c.valid) << c.account;
    EXPECT_TRUE(ui.shown.empty());
}

// The plain form's hyphen stands after the six-digit prefix: the seventh character once the
// spaces are gone. The machine form drops that character, so anything else there (or a
// hyphen anywhere else) would lose a character unseen and name another account.
TEST_F(Accounts, HyphenOnlyWhereThePlainFormPutsIt) {
    struct Case {
        const char* text;
        const char* machine;  // fe_konetili
        bool valid;           // fe_TarkistaTili
        const char* iban;     // fe_IBAN, which first removes spaces; fe_BIC finds a bank exactly then
    } cases[] = {
        {"123456-785", "12345600000785", true, "FI2112345600000785"},
        {"1234567-785", "", false, ""},      // the 7 before the hyphen was dropped
        {"12345-6785", "", false, ""},       // the hyphen one place early
        {"123456-7-85", "", false, ""},      // a second hyphen
        {"123456785", "", false, ""},        // no hyphen: the 7 was dropped
        {"423456-781", "42345670000081", true, "FI5542345670000081"},
        {"4234567-81", "", false, ""},       // bank group 4: the hyphen after the seventh digit
        {"42345-6781", "", false, ""},
        {"500015-2000081", "50001520000081", true, "FI1350001520000081"},
        {"5000152-000081", "", false, ""},
        {"888888-1234561", "88888801234561", true, "FI2988888801234561"},
        {"8888881-234561", "", false, ""},
        {"123456--785", "", false, ""},
        {"-123456785", "", false, ""},
        {"123456785-", "", false, ""},
        // Spaces are not counted: the hyphen is still the seventh character without them.
        {"123456 -785", "12345600000785", false, "FI2112345600000785"},
        {" 123456-785", "12345600000785", false, "FI2112345600000785"},
        {"123 456-785", "12345600000785", false, "FI2112345600000785"},
        {"1234567 -785", "", false, ""},
        {"12345 67-85", "", false, ""},
        // A machine form and a grouped Finnish IBAN have no hyphen to look for.
        {"12345600000785", "12345600000785", true, "FI2112345600000785"},
        {"12345600000785 ", "", false, "FI2112345600000785"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(fe_konetili(c.text), c.machine) << c.text;
        EXPECT_EQ(fe_TarkistaTili(c.text), c.valid) << c.text;
        EXPECT_EQ(fe_IBAN(c.text, 0), c.iban) << c.text;
        EXPECT_EQ(fe_BIC(c.text, 0).empty(), std::string(c.iban).empty()) << c.text;
        if (*c.iban) {
            EXPECT_EQ(fe_konetili(fe_IBAN(c.text, 1)), std::string(c.iban).substr(4)) << c.text;
        }
    }
    EXPECT_EQ(fe_BIC("1234567-785", 1), "");
    EXPECT_EQ(fe_BIC("123456-785", 1), "Nordea");
    EXPECT_TRUE(ui.shown.empty()) << "an account in the wrong form is an answer, not a failure";
}

TEST_F(Accounts, NullAndTooShortAccountsAreReported) {
    std::string shown;
    ui.answerMsgBox(platform::mb::OK);  // error 94 has its own box first
    answerProblem(&shown);
    EXPECT_FALSE(fe_TarkistaTili(Arvo{}));
    EXPECT_NE(shown.find("(virhe 94)"), std::string::npos);
    EXPECT_NE(shown.find("Rutiinista     Tarkistettava tili:"), std::string::npos);
    // Nine characters that keep only five once their spaces go.
    answerProblem(&shown);
    EXPECT_EQ(fe_konetili("12 34 5  "), "");
    EXPECT_NE(shown.find("Kutsurivi      2043"), std::string::npos);
}

TEST_F(Accounts, IbanCheck) {
    EXPECT_EQ(fe_IBAN("fi21 1234 5600 0007 85", 2), "fi21 1234 5600 0007 85") << "returned as passed";
    EXPECT_EQ(fe_IBAN("FI2112345600000786", 2), "");
    EXPECT_EQ(fe_IBAN("GB82 WEST 1234 5698 7654 32", 2), "GB82 WEST 1234 5698 7654 32");
    EXPECT_TRUE(fe_TarkistaIBAN("1")) << "no length or country rule";
    EXPECT_FALSE(fe_onkoIBANFI("1"));
    EXPECT_FALSE(fe_TarkistaIBAN(""));
    EXPECT_FALSE(fe_TarkistaIBAN("FI21-1234"));
    EXPECT_FALSE(fe_TarkistaIBAN("FI2\xC4" "12345600000785"));
    EXPECT_FALSE(fe_onkoIBANFI("GB82WEST12345698765432"));
}

TEST_F(Accounts, Helpers) {
    EXPECT_EQ(fe_etunollatpois(" 0070 "), "70");
    EXPECT_EQ(fe_etunollatpois("000"), "");
    EXPECT_EQ(fe_ryhmittele("FI2112345600000785", 4), "FI21 1234 5600 0007 85");
    EXPECT_EQ(fe_ryhmittele("ABCD", 4), "ABCD");
    EXPECT_EQ(fe_ryhmittele("A B C", 1), "A B C");
    EXPECT_EQ(fe_ryhmittele("", 4), "");
    EXPECT_EQ(sepa_IlmanValiviivaa("FI21-12 34"), "211234");
    EXPECT_EQ(jakojaannos97("3214282912345698765432161182"), 1);
    EXPECT_EQ(jakojaannos97("12a"), -1);
    // A group length below one is reported, not an endless loop.
    answerProblem();
    EXPECT_EQ(fe_ryhmittele("ABC", 0), "");
}

}  // namespace kr::test
