#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <set>
#include <string_view>

#include "fixture.hpp"
#include "library/codes/expression.hpp"
#include "library/codes/identity.hpp"
#include "platform/services.hpp"
#include "services/errors.hpp"
#include "services/globals.hpp"
#include "text/vb.hpp"

namespace kr::test {

using namespace text::literals;

namespace {

// A check's message: label, the examined text, " ei kelpaa.", a line feed and the detail.
std::string msg(const std::string& label, const std::string& value, const std::string& detail) {
    return label + value + " ei kelpaa.\n" + detail;
}

const std::string kHetu = "Henkilötunnus "_a;
const std::string kY = "Y-tunnus ";
const std::string kTunnus = "Y-tunnus, alitilityspisteen tunnus tai henkilötunnus "_a;

const std::string kPituus = "Henkilötunnuksen on oltava 11 merkin pituinen, muotoa PPKKVVXNNNY"_a;
const std::string kPienet = "Henkilötunnuksessa käytettävien kirjainten on oltava suuraakkosia."_a;
const std::string kMerkki = "Henkilötunnuksen välimerkin (syntymävuosisatamerkki) on oltava -, + tai A"_a;
const std::string kMerkkiUudet =
    "Henkilötunnuksen välimerkin (syntymävuosisatamerkki) on oltava -, A, Y, X, W, V, U, B, C, D, E, F tai +"_a;
const std::string kTarkiste = "Henkilötunnuksen tarkistemerkki ei täsmää."_a;
const std::string kYNumerot = "Y-tunnuksessa on oltava seitsemän numeroa, väliviiva ja yksi numero."_a;
const std::string kYViiva = "Y-tunnuksen kahdeksannen merkin on oltava väliviiva -"_a;
const std::string kYJaannos = "Jakojäännös 1. Kyseinen yksilöintinumero ei ole käytössä."_a;
const std::string kYTarkiste = "Tarkistemerkki ei täsmää."_a;

// Texts no routine may trip over.
std::vector<std::string> hankalat() {
    return {"", " ", "           ", "\xE4\xF6\xC5\xFF\x80\x81\x9D", std::string(10000, 'x'), std::string(10000, '9'),
            std::string(10000, '-'), std::string("0101\0001A900R", 11), "\t\r\n", "-UUUU", "UUUU", "-",
            std::string(10000, '('), std::string(10000, ')'), "1e999999999", "&H", "&HFFFFFFFFFFFF"};
}

}  // namespace

class Identity : public SystemTest {};

TEST_F(Identity, CodeCheck) {
    struct Case {
        std::string code;
        bool strict;
        std::string expected;
    } cases[] = {
        {"010101A900R", false, ""},
        {"131052-308T", false, ""},
        {"010101+900R", false, ""},  // the check character does not depend on the century sign
        {"010101A900S", false, msg(kHetu, "010101A900S", kTarkiste)},
        {"010101a900R", false, msg(kHetu, "010101a900R", kPienet)},
        {"010101A900r", false, msg(kHetu, "010101A900r", kPienet)},
        {"010101\xE4""900R", false, msg(kHetu, "010101\xE4""900R", kPienet)},  // ä is a small letter too
        {"010101\xC4""900R", false, msg(kHetu, "010101\xC4""900R", kMerkki)},
        {"010101Y900R", false, msg(kHetu, "010101Y900R", kMerkki)},
        {"010101/900R", false, msg(kHetu, "010101/900R", kMerkki)},
        {"010101A900", false, msg(kHetu, "010101A900", kPituus)},
        {"010101A900R ", false, msg(kHetu, "010101A900R ", kPituus)},
        {"", false, msg(kHetu, "", kPituus)},
        // "UUUU" stands for a code not yet known: it passes unless the check is strict.
        {"010101-UUUU", false, ""},
        {"010101-UUUU", true, msg(kHetu, "010101-UUUU", kTarkiste)},
        {"010101AUUUU", true, msg(kHetu, "010101AUUUU", kTarkiste)},
        {"010101XUUUU", false, msg(kHetu, "010101XUUUU", kMerkki)},  // the sign is tested first
        // Strict: no length or letter-case test, straight to the sign and the check character.
        {"010101A900R", true, ""},
        {"010101A", true, msg(kHetu, "010101A", kTarkiste)},
        {"0101", true, msg(kHetu, "0101", kMerkki)},
        {"", true, msg(kHetu, "", kMerkki)},
        {"010101a900R", true, msg(kHetu, "010101a900R", kMerkki)},
        // Nine characters are a business ID, unless the check is strict.
        {"0000001-9", false, ""},
        {"0112038-9", false, ""},
        {"0000001-8", false, msg(kY, "0000001-8", kYTarkiste)},
        {"0000006-0", false, msg(kY, "0000006-0", kYJaannos)},
        {"000000A-9", false, msg(kY, "000000A-9", kYNumerot)},
        {"0000001+9", false, msg(kY, "0000001+9", kYViiva)},
        {"00000019-", false, msg(kY, "00000019-", kYNumerot)},  // position 9 before the hyphen
        {"0000001-A", false, msg(kY, "0000001-A", kYNumerot)},
        {" 000001-9", false, msg(kY, " 000001-9", kYNumerot)},
        {"0000001-9", true, msg(kHetu, "0000001-9", kMerkki)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.strict ? fe_HetunTarkistus(c.code, tiukasti) : fe_HetunTarkistus(c.code), c.expected)
            << c.code << (c.strict ? " (strict)" : "");
    }
    EXPECT_TRUE(ui.shown.empty());
}

TEST_F(Identity, CenturySignsOfTheReform) {
    const std::string uudet = "-+ABCDEFYXWVU";
    for (int c = 1; c < 256; ++c) {
        const std::string code = std::string("010101") + static_cast<char>(c) + "900R";
        const bool vanha = c == '-' || c == '+' || c == 'A';
        const bool uusi = uudet.find(static_cast<char>(c)) != std::string::npos;
        const bool pieni = text::upperAnsi(static_cast<unsigned char>(c)) != c;

        g().UudetVuosisatamerkit = false;
        const std::string ilman = fe_HetunTarkistus(code);
        g().UudetVuosisatamerkit = true;
        const std::string kanssa = fe_HetunTarkistus(code);
        if (pieni) {
            EXPECT_EQ(ilman, msg(kHetu, code, kPienet)) << c;
            EXPECT_EQ(kanssa, ilman) << c;
            continue;
        }
        EXPECT_EQ(ilman, vanha ? "" : msg(kHetu, code, kMerkki)) << c;
        EXPECT_EQ(kanssa, uusi ? "" : msg(kHetu, code, kMerkkiUudet)) << c;
        EXPECT_EQ(fe_OnkoHetuOK(code), uusi) << c;
    }
    // Valid codes with the new signs.
    for (const char* code : {"010594Y9032", "010594Y9021", "020594X903P", "030594W903B", "040594V9030",
                             "050594U903M", "010516B903X", "020516C903K", "030516D9037", "010501E9032",
                             "020503F9037"}) {
        EXPECT_EQ(fe_HetunTarkistus(code), "") << code;
        EXPECT_TRUE(fe_OnkoHetuOK(code)) << code;
    }
}

TEST_F(Identity, CheckCharacterOfATemplate) {
    // Every remainder mod 31 has its character: no G, I, O, Q or Z.
    const std::string merkit = "0123456789ABCDEFHJKLMNPRSTUVWXY";
    for (int r = 0; r < 31; ++r) {
        const std::string alku = "000000-0" + std::string(r < 10 ? "0" : "") + std::to_string(r);
        EXPECT_EQ(fe_HetuLuoMalliTarkisteineen(alku), alku + merkit[static_cast<std::size_t>(r)]) << r;
    }
    struct Case {
        std::string alku, koodi;
    } cases[] = {
        {"010101A900", "010101A900R"},
        {"131052-308", "131052-308T"},
        {"999999-999", "999999-999F"},  // the largest number, 999999999 mod 31 = 15
        {"010101", "010101U"},          // 10101 mod 31 = 26
        {"", "0"},
        {"0101x1A900", "0101x1A9008"},  // the reading stops at the first non-digit: 101 mod 31 = 8
        {"010101A9 0", "010101A9 0N"},  // 101019 mod 31 = 21
        {"010101A900R", "010101A900RR"},  // nothing is validated
    };
    for (const auto& c : cases) EXPECT_EQ(fe_HetuLuoMalliTarkisteineen(c.alku), c.koodi) << c.alku;
    EXPECT_EQ(fe_HetunTarkistus(fe_HetuLuoMalliTarkisteineen("311299-999")), "");
}

TEST_F(Identity, CompleteValidCode) {
    struct Case {
        std::string code;
        bool ok;
    } cases[] = {
        {"010101A900R", true},   {"131052-308T", true},  {"010101+900R", true},
        {"010101-UUUU", false},  // passes the check, but is no complete code
        {" 010101A900R", false},  // the check sees the text as passed: 12 characters
        {"010101A900R ", false}, {"010101a900R", false}, {"010101A900S", false},
        {"0000001-9", false},     // a valid business ID is no identity code
        {"010101Y900R", false},  {"", false},           {"UUUU", false},
    };
    for (const auto& c : cases) EXPECT_EQ(fe_OnkoHetuOK(c.code), c.ok) << c.code;
}

TEST_F(Identity, StandAloneBusinessIdCheck) {
    const std::string pituus = "Y-tunnus ei ole 9 merkin mittainen. Ilmoita Y-tunnus väliviivan kanssa."_a;
    const std::string viiva = "Y-tunnuksesta puuttuu väliviiva erottimena. Ilmoita Y-tunnus väliviivan kanssa."_a;
    auto kielletty = [](const std::string& c) { return "Y-tunnuksessa on kiellettu merkki " + c; };
    auto tarkiste = [](const std::string& n) { return "Y-tunnuksen tarkistusnumero " + n + " ei täsmää"_a; };
    struct Case {
        std::string ytunnus, expected;
    } cases[] = {
        {"0000001-9", ""},
        {"1000000-4", ""},
        {"0112038-9", ""},
        {"0000000-0", ""},
        {"0000006-1", tarkiste("10")},  // remainder 1: no check digit can match
        {"0000006-0", tarkiste("10")},
        {"0000006-:", tarkiste("10")},  // the character after "9" is no check digit 10
        {"0000001-8", tarkiste("9")},
        // A letter in place of the check digit is no 0.
        {"0000000-X", tarkiste("0")},
        {"0000000- ", tarkiste("0")},
        {"12345X7-1", kielletty("X")},
        {"0\xE4""00001-9", kielletty("\xE4")},
        {" 000001-9", kielletty(" ")},
        {"0000001+9", viiva},
        {"00000019-", viiva},  // the hyphen before the digits here
        {"X000001+9", viiva},
        {"0000001-", pituus},
        {"0000001-90", pituus},
        {"", pituus},
        {std::string(10000, '1'), pituus},
    };
    for (const auto& c : cases) EXPECT_EQ(fe_YtunnuksenTarkistus(c.ytunnus), c.expected) << c.ytunnus;
}

TEST_F(Identity, FieldCheckByKind) {
    struct Case {
        std::string arvo, laji, expected, after;
    } cases[] = {
        {"0000001-9", "YTUNNUS", "", "0000001-9"},
        {"0000001-8", "YTUNNUS", msg(kY, "0000001-8", kYTarkiste), "0000001-8"},
        {"0000006-0", "YTUNNUS", msg(kY, "0000006-0", kYJaannos), "0000006-0"},
        // A sub-accounting unit code: only its business ID is examined, and it is all that stays.
        {"0000001-90001", "ALITP", "", "0000001-9"},
        {"0000001-8XXXX", "ALITP", msg(kY, "0000001-8", kYTarkiste), "0000001-8"},
        {"000000A-90001", "ALITP", msg(kY, "000000A-9", kYNumerot), "000000A-9"},
        {"0000001-9", "ALITP", msg(kTunnus, "0000001-9", "Tunnuksen pituus on väärä."_a), "0000001-9"},
        {"0000001-90001", "YTUNNUS", msg(kTunnus, "0000001-90001", "Tunnuksen pituus on väärä."_a), "0000001-90001"},
        {"0000001-9", "HETU", msg(kTunnus, "0000001-9", "Tunnuksen pituus on väärä."_a), "0000001-9"},
        {"010101A900R", "HETU", "", "010101A900R"},
        {"010101-UUUU", "HETU", "", "010101-UUUU"},
        {"010101a900R", "HETU", msg(kHetu, "010101a900R", kPienet), "010101a900R"},
        {"010101A900S", "HETU", msg(kHetu, "010101A900S", kTarkiste), "010101A900S"},
        {"010101Y900R", "HETU",
         msg(kHetu, "010101Y900R", "Henkilötunnuksen syntymävuosisatamerkin on oltava -, + tai A"_a), "010101Y900R"},
        // A kind may name several: the length chooses.
        {"0000001-9", "HETU_YTUNNUS", "", "0000001-9"},
        {"010101A900R", "HETU_YTUNNUS", "", "010101A900R"},
        // Not examined.
        {"roskaa", "YTUNNUS_AN2", "", "roskaa"},
        {"roskaa", "NIMI", "", "roskaa"},
        {"roskaa", "hetu", "", "roskaa"},  // the words are compared case-sensitively
        {"", "", "", ""},
        // IBAN and BIC.
        {"FI2112345600000785", "IBAN", "", "FI2112345600000785"},
        {"FI2112345600000786", "IBAN", "IBAN FI2112345600000786 ei kelpaa.\n", "FI2112345600000786"},
        {"", "IBAN", "IBAN  ei kelpaa.\n", ""},
        {"NDEAFIHH", "BIC", "", "NDEAFIHH"},
        {"NDEAFIHHXXX", "BIC", "BIC NDEAFIHHXXX ei kelpaa. Sen pitää olla 8 merkin pituinen.\n"_a, "NDEAFIHHXXX"},
    };
    for (const auto& c : cases) {
        std::string arvo = c.arvo;
        EXPECT_EQ(fe_HetunYnAlitpnTarkistus(arvo, c.laji), c.expected) << c.arvo << " / " << c.laji;
        EXPECT_EQ(arvo, c.after) << c.arvo << " / " << c.laji;
    }
    g().UudetVuosisatamerkit = true;
    std::string arvo = "010101Y900R";
    EXPECT_EQ(fe_HetunYnAlitpnTarkistus(arvo, "HETU"), "");
    arvo = "010101G900R";
    EXPECT_EQ(fe_HetunYnAlitpnTarkistus(arvo, "HETU"),
              msg(kHetu, arvo, "Henkilötunnuksen syntymävuosisatamerkin on oltava -, A, Y, X, W, V, U, B, C, D, E, F tai +"_a));
    EXPECT_TRUE(ui.shown.empty());
}

TEST_F(Identity, BirthDateDigits) {
    struct Case {
        std::string hetu, uudetPois, uudetPaalla;
    } cases[] = {
        {"010101A900R", "010101", "010101"},
        {"  131052-308T  ", "131052", "131052"},
        {"010101+900R", "010101+900R", "010101"},  // born in the 1800s: no digits by the old signs
        {"010594Y9032", "010594Y9032", "010594"},
        {"010101G900R", "010101G900R", "010101G900R"},
        {"010101-", "010101", "010101"},
        {"0000001-9", "", ""},  // a business ID: no natural person
        {"ab-c", "", ""},
        {"-1", "-1", "-1"},
        {" 12345 ", "12345", "12345"},
        {"", "", ""},
        {"   ", "", ""},
    };
    for (const auto& c : cases) {
        g().UudetVuosisatamerkit = false;
        EXPECT_EQ(fe_LuonnollisenHenkilonSyntymaAika(c.hetu), c.uudetPois) << c.hetu;
        g().UudetVuosisatamerkit = true;
        EXPECT_EQ(fe_LuonnollisenHenkilonSyntymaAika(c.hetu), c.uudetPaalla) << c.hetu;
    }
}

class IdentityTestFile : public SystemTest {
protected:
    void SetUp() override {
        SystemTest::SetUp();
        platform::SetShellOpener([this](const std::string& item) {
            opened.push_back(item);
            return true;
        });
    }
    std::vector<std::string> lines() {
        const std::string s = readFile(root / "c" / "hetuja.txt");
        EXPECT_TRUE(s.ends_with("\r\n"));
        std::vector<std::string> out;
        for (std::size_t a = 0; a < s.size();) {
            const std::size_t e = s.find("\r\n", a);
            if (e == std::string::npos) break;
            out.push_back(s.substr(a, e - a));
            a = e + 2;
        }
        return out;
    }
    std::vector<std::string> opened;
};

TEST_F(IdentityTestFile, HundredValidCodesInRange) {
    writeFile(root / "c" / "hetuja.txt", "old contents that are longer than the new file will be, surely not");
    se_HetujaTiedostoon();
    const auto first = lines();
    ASSERT_EQ(first.size(), 100u);
    std::set<int> days, months;
    for (const auto& code : first) {
        ASSERT_EQ(code.size(), 11u) << code;
        EXPECT_TRUE(fe_OnkoHetuOK(code)) << code;
        const int day = std::stoi(code.substr(0, 2)), month = std::stoi(code.substr(2, 2));
        const int year = std::stoi(code.substr(4, 2)), person = std::stoi(code.substr(7, 3));
        EXPECT_TRUE(day >= 1 && day <= 28) << code;
        EXPECT_TRUE(month >= 1 && month <= 12) << code;
        EXPECT_TRUE(year >= 18 && year <= 88) << code;
        EXPECT_EQ(code[6], '-') << code;
        EXPECT_TRUE(person >= 1 && person <= 239) << code;
        days.insert(day);
        months.insert(month);
    }
    EXPECT_GT(days.size(), 10u);
    EXPECT_GT(months.size(), 6u);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], "c:\\hetuja.txt");

    // The generator runs on: the next file holds other codes.
    se_HetujaTiedostoon();
    const auto second = lines();
    EXPECT_EQ(second.size(), 100u);
    EXPECT_NE(first, second);
    EXPECT_EQ(opened.size(), 2u);
    EXPECT_TRUE(ui.shown.empty());
}

// The routine traps nothing: a file that cannot be written goes to the caller, nothing is
// opened and no dialog shows.
TEST_F(IdentityTestFile, UnwritableFileGoesToTheCaller) {
    fs::create_directories(root / "c" / "hetuja.txt");
    EXPECT_THROW(se_HetujaTiedostoon(), VbError);
    EXPECT_TRUE(opened.empty());
    EXPECT_TRUE(ui.shown.empty());
}

TEST_F(Identity, AnyTextIsTaken) {
    for (bool uudet : {false, true}) {
        g().UudetVuosisatamerkit = uudet;
        for (std::string t : hankalat()) {
            EXPECT_FALSE(fe_OnkoHetuOK(t));
            const std::string a = fe_HetunTarkistus(t), b = fe_HetunTarkistus(t, tiukasti);
            EXPECT_TRUE(a.starts_with(t.size() == 9 ? kY : kHetu)) << t.substr(0, 20);
            EXPECT_TRUE(b.starts_with(kHetu)) << t.substr(0, 20);
            EXPECT_FALSE(fe_YtunnuksenTarkistus(t).empty());
            fe_LuonnollisenHenkilonSyntymaAika(t);
            EXPECT_EQ(fe_HetuLuoMalliTarkisteineen(t).size(), t.size() + 1);
            for (const char* laji : {"HETU", "YTUNNUS", "ALITP", "IBAN", "BIC", "IBAN_BIC_YTUNNUS_ALITP_HETU"}) {
                std::string arvo = t;
                fe_HetunYnAlitpnTarkistus(arvo, laji);
                fe_HetunYnAlitpnTarkistus(arvo, t);
            }
        }
    }
    EXPECT_TRUE(ui.shown.empty());
}

// ---- Arithmetic in numeric fields ----

class Expression : public SystemTest {
protected:
    std::string laske(std::string lauseke) { return MatemaattisestiLaskettuQk(lauseke); }
};

TEST_F(Expression, WorkedAsText) {
    struct Case {
        std::string lauseke, tulos;
    } cases[] = {
        {"=2*3+4", "10,00"},
        {"10-2*3", "4,00"},
        {"1 234,5+0,5", "1 235,00"},
        {"1.234,5*2", "2 469,00"},
        {"1,234.5 - 0.5", "1 234,00"},
        {"5--3", "8,00"},
        {"7/2", "3,50"},
        {"1/3", "0,333333333333333"},
        {"2/3", "0,666666666666667"},
        {"100/8/5", "2,50"},  // left to right
        {"2*3*4", "24,00"},
        {"3x4", "12,00"},
        {"3X4", "12,00"},
        {"10+2-3", "9,00"},
        {"2-3+4", "3,00"},
        {"10-2-3", "5,00"},
        {"0,1+0,2", "0,30"},
        {"", "0,00"},
        {"   ", "0,00"},
        {"=5", "5,00"},
        {"-5+3", "-2,00"},
        {"-3", "-3,00"},
        {"12abc+1", "13,00"},  // an operand is read as far as it reads
        {"abc", "0,00"},
        {"2+", "2,00"},
        {"*3", "0,00"},
        {"1234567*1000", "1234 567 000,00"},  // the pattern has nine places
        {"0,000001*3", "0,000003"},
        {"8/0", "0"},
        {"0/0", "0"},
        {"5+8/0", "0"},
        {"1E200*1E200", "0"},  // overflow
        {"1E400", "0"},
    };
    for (const auto& c : cases) EXPECT_EQ(laske(c.lauseke), c.tulos) << c.lauseke;
    EXPECT_TRUE(ui.shown.empty());
}

// A minus right after an operator is the number's sign; a plus there is a plus sign.
TEST_F(Expression, SignAfterAnOperator) {
    struct Case {
        std::string lauseke, tulos;
    } cases[] = {
        {"3*-2", "-6,00"},   {"3 * -2", "-6,00"}, {"3x-2", "-6,00"},  {"6/-4", "-1,50"},
        {"-6/-4", "1,50"},   {"3+-2", "1,00"},    {"3 - -2", "5,00"},  {"5---3", "2,00"},
        {"3*+2", "6,00"},    {"3-+2", "1,00"},    {"3/+2", "1,50"},    {"3*- -2", "6,00"},
        {"2*3-10*-2", "26,00"}, {"-2*-3+1", "7,00"},
    };
    for (const auto& c : cases) EXPECT_EQ(laske(c.lauseke), c.tulos) << c.lauseke;
}

TEST_F(Expression, ParenthesesGroup) {
    struct Case {
        std::string lauseke, tulos;
    } cases[] = {
        {"(2+3)*4", "20,00"},
        {"=(2+3)*4", "20,00"},
        {"4*(2+3)", "20,00"},
        {"((1+2)*(3+4))", "21,00"},
        {"10-(2+3)", "5,00"},
        {"10-(-5)", "15,00"},
        {"1-(-2)-(-3)", "6,00"},
        {"-(2+3)", "-5,00"},
        {"2*(-3)", "-6,00"},
        {"(1/3)*3", "0,999999999999999"},  // the group goes back as text of 15 digits
        {"2(3+4)", "14,00"},  // side by side: a product
        {"(1+2)(3+4)", "21,00"},
        {"(3+4) 2", "14,00"},
        {"()", "0,00"},
        {"(2+3", "5,00"},     // a "(" never closed closes at the end
        {"2+3)*4", "20,00"},  // a ")" never opened opens at the start
        {"(8/0)+1", "0"},
        {"(1 234,5)", "1 234,50"},
    };
    for (const auto& c : cases) EXPECT_EQ(laske(c.lauseke), c.tulos) << c.lauseke;
}

// Results of 10^15 and more go back into the text in full: their exponent form's "+" was
// taken for an addition (100000000*100000000 was 1E+16, worked as 1 + 16).
TEST_F(Expression, LargeIntermediateResults) {
    EXPECT_EQ(laske("100000000*100000000"), "10000000000 000 000,00");
    EXPECT_EQ(laske("100000000*100000000/100000000"), "100 000 000,00");
    EXPECT_EQ(laske("0,0000001*0,0000001*1E14"), "1,00");
    EXPECT_EQ(laske("1E300*10-1E301"), "0,00");
}

TEST_F(Expression, FormatOfTheProgram) {
    g().gQWProjekti = "QK";
    struct Case {
        std::string lauseke, tulos;
    } cases[] = {
        {"7/2", "3,50"},   {"1/3", "0,33"},   {"2,675", "2,68"},  // half away from zero
        {"-2,675", "-2,68"}, {"1234567", "1234567,00"}, {"-0,001", "0,00"}, {"", "0,00"},
    };
    for (const auto& c : cases) EXPECT_EQ(laske(c.lauseke), c.tulos) << c.lauseke;

    g().gQWProjekti = "QL";
    vb::locale().decimal = '.';
    EXPECT_EQ(laske(""), "0.00");
    EXPECT_EQ(laske("1/3"), "0.333333333333333");
    EXPECT_EQ(laske("1,5+1"), "2.50");
    EXPECT_EQ(laske("1 000/3"), "333.333333333333");
    EXPECT_EQ(laske("2/3*3"), "2.00");
}

TEST_F(Expression, LeadingEqualsSignLeavesTheCallersText) {
    std::string t = "=5";
    EXPECT_EQ(MatemaattisestiLaskettuQk(t), "5,00");
    EXPECT_EQ(t, "5");
    t = "=3x-2";
    EXPECT_EQ(MatemaattisestiLaskettuQk(t), "-6,00");
    EXPECT_EQ(t, "3x-2");
    t = "5=";
    MatemaattisestiLaskettuQk(t);
    EXPECT_EQ(t, "5=");
    t = "==5";
    EXPECT_EQ(MatemaattisestiLaskettuQk(t), "0,00");
    EXPECT_EQ(t, "=5");
}

TEST_F(Expression, AnyTextIsTaken) {
    std::string ykkoset;
    for (int i = 0; i < 5000; ++i) ykkoset += i ? "+1" : "1";
    EXPECT_EQ(laske(ykkoset), "5 000,00");
    EXPECT_EQ(laske(std::string(5000, '(') + "1" + std::string(5000, ')')), "1,00");
    std::string tulo;
    for (int i = 0; i < 3000; ++i) tulo += "2*";
    EXPECT_EQ(laske(tulo + "1"), "0");  // 2^3000 overflows
    for (const std::string& t : hankalat()) {
        std::string s = laske(t);
        EXPECT_TRUE(s == "0" || s.find(',') != std::string::npos) << t.substr(0, 20) << ": " << s;
    }
    EXPECT_TRUE(ui.shown.empty());
}

// The evaluator as its description reads: the whole working text is rewritten, one operator
// at a time, its result written back as the general number format writes it (15 significant
// digits, in full) and read again from the text.
namespace kirjaimellinen {

std::string yleinen(double v) {
    if (!std::isfinite(v)) raise(err::Overflow);
    if (v == 0) return "0";
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.14e", std::fabs(v));  // d.dddddddddddddde+XX
    std::string numerot = std::string(1, buf[0]) + std::string(buf + 2, 14);
    const int piste = std::atoi(buf + 17) + 1;
    while (numerot.size() > 1 && numerot.back() == '0') numerot.pop_back();
    std::string s = v < 0 ? "-" : "";
    const int n = static_cast<int>(numerot.size());
    if (piste <= 0) s += "0" + std::string(1, vb::locale().decimal) + std::string(-piste, '0') + numerot;
    else if (piste >= n) s += numerot + std::string(piste - n, '0');
    else s += numerot.substr(0, piste) + vb::locale().decimal + numerot.substr(piste);
    return s;
}

double laske(char op, double a, double b) {
    if (op == '/' && b == 0) raise(err::DivisionByZero);
    const double r = op == '*' ? a * b : op == '/' ? a / b : op == '#' ? a - b : a + b;
    if (!std::isfinite(r)) raise(err::Overflow);
    return r;
}

bool operaattori(char c) { return c == '*' || c == '/' || c == '+' || c == '#'; }
bool sulkuraja(char c) { return std::string_view("+-*/xX#_").find(c) != std::string_view::npos; }

double ilmanSulkeita(const std::string& lauseke) {
    std::string w = "_" + lauseke + "_";
    if (const auto p = w.find("--"); p != std::string::npos) w.replace(p, 2, "+");
    std::string t;
    for (char c : w) {
        if (c == 'x' || c == 'X') c = '*';
        const auto v = t.find_last_not_of(' ');
        const char edellinen = v == std::string::npos ? '\0' : t[v];
        if (c == '-' && edellinen == '-') {
            t.erase(v, 1);
            continue;
        }
        if (c == '-' && !operaattori(edellinen)) c = '#';
        if (c == '+' && (operaattori(edellinen) || edellinen == '-')) continue;
        t += c;
    }
    for (const std::string lajit : {"*/", "#", "+"}) {
        for (std::size_t p; (p = t.find_first_of(lajit, 1)) != std::string::npos;) {
            const std::size_t a = t.find_last_of("_+#*/", p - 1) + 1;
            const std::size_t b = t.find_first_of("_+#*/", p + 1);
            const double x = vb::YleisVal(t.substr(a, p - a)), y = vb::YleisVal(t.substr(p + 1, b - p - 1));
            t.replace(a, b - a, yleinen(laske(t[p], x, y)));
        }
    }
    return vb::YleisVal(t.substr(1, t.size() - 2));
}

// Groups innermost first: the first ")" and the last "(" before it (or the start); a "("
// never closed closes at the end.
double arvo(std::string e) {
    for (;;) {
        const auto kiinni = e.find(')');
        const auto auki = kiinni == std::string::npos ? e.rfind('(') : e.rfind('(', kiinni);
        if (kiinni == std::string::npos && auki == std::string::npos) return ilmanSulkeita(e);
        const std::size_t alku = auki == std::string::npos ? 0 : auki;
        const std::size_t sisalla = auki == std::string::npos ? 0 : auki + 1;
        const std::size_t loppu = kiinni == std::string::npos ? e.size() : kiinni + 1;
        const std::size_t sisaltoLoppu = kiinni == std::string::npos ? e.size() : kiinni;
        std::string arvo = yleinen(ilmanSulkeita(e.substr(sisalla, sisaltoLoppu - sisalla)));
        std::size_t i = alku;
        while (i > 0 && e[i - 1] == ' ') --i;
        if (i > 0 && !sulkuraja(e[i - 1]) && e[i - 1] != '(') arvo = "*" + arvo;
        std::size_t j = loppu;
        while (j < e.size() && e[j] == ' ') ++j;
        if (j < e.size() && !sulkuraja(e[j]) && e[j] != ')') arvo += "*";
        e.replace(alku, loppu - alku, arvo);
    }
}

std::string tulos(std::string lauseke) {
    if (!lauseke.empty() && lauseke[0] == '=') lauseke.erase(0, 1);
    try {
        return vb::Format(arvo(lauseke), g().gQWProjekti == "QK" ? "0.00" : "### ### ##0.00######################");
    } catch (const VbError& e) {
        return e.number() == err::DivisionByZero || e.number() == err::Overflow ? "0" : "(report)";
    }
}

}  // namespace kirjaimellinen

TEST_F(Expression, SameResultsAsRewritingTheWholeText) {
    int raportit = 0;
    const PulmanVastaanottaja ennen = asetaPulmanVastaanottaja([&](const PulmaRaportti&) { ++raportit; });
    std::mt19937 rng(4711);
    // Digits most often; every operator, sign, mark and grouping character, and the characters
    // that end or change a number (letters, exponent, hexadecimal, "_", "#").
    const std::vector<std::string> palat = {"0", "1", "2", "3", "5", "7", "9", "12", "250", "0,5", "1.5", ",",
                                            ".", " ", "  ", "+", "-", "--", "*", "/", "x", "X", "(", ")", "_",
                                            "#", "=", "a", "E", "E3", "&H1F", "1E300", "1E-300", "0,1"};
    for (int kierros = 0; kierros < 30000; ++kierros) {
        std::string lauseke;
        const int n = kierros % 100 == 0 ? 300 : static_cast<int>(rng() % 16);
        for (int k = 0; k < n; ++k) lauseke += palat[rng() % palat.size()];
        g().gQWProjekti = kierros % 3 == 0 ? "QK" : "";
        vb::locale().decimal = kierros % 5 == 0 ? '.' : ',';
        const int raportitEnnen = raportit;
        std::string kentta = lauseke;
        std::string saatu = MatemaattisestiLaskettuQk(kentta);
        if (raportit != raportitEnnen) saatu = "(report)";
        ASSERT_EQ(saatu, kirjaimellinen::tulos(lauseke)) << "[" << lauseke << "]";
    }
    asetaPulmanVastaanottaja(ennen);
}

// The number reader and the number patterns the evaluator stands on.
TEST_F(Expression, NumberReader) {
    struct Case {
        std::string teksti;
        double yleis, val;
    } cases[] = {
        {"1 234,5", 1234.5, 1234},      {"1234.5", 1234.5, 1234.5}, {"1.234,5", 1234.5, 1.234},
        {"1,234.5", 1234.5, 1},      {"12,5", 12.5, 12},          {"", 0, 0},
        {"abc", 0, 0},               {"3)", 3, 3},                {"(2", 0, 0},
        {"-2", -2, -2},              {"- 2", -2, -2},             {"+3", 3, 3},
        {"--3", 0, 0},               {" \t\n7", 7, 7},            {"1 234.5x", 1234.5, 1234.5},
        {".5", 0.5, 0.5},            {"-,5", -0.5, 0},            {"1E3", 1000, 1000},
        {"1d2", 100, 100},           {"1e", 1, 1},                {"1E+", 1, 1},
        {"2,5E-1", 0.25, 2},         {"&H10", 16, 16},            {"&HFFFF", -1, -1},
        {"&H10000", 65536, 65536},   {"&HFFFFFFFF", -1, -1},      {"&O17", 15, 15},
        {"&", 0, 0},                 {"1E-400", 0, 0},            {"0,1.2,3", 12.3, 0},
    };
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(vb::YleisVal(c.teksti), c.yleis) << c.teksti;
        EXPECT_DOUBLE_EQ(vb::Val(c.teksti), c.val) << c.teksti;
    }
    for (const char* liian : {"1E400", "&H100000000", "-1E309"}) {
        try {
            vb::Val(liian);
            ADD_FAILURE() << liian;
        } catch (const VbError& e) {
            EXPECT_EQ(e.number(), err::Overflow) << liian;
        }
    }
    EXPECT_DOUBLE_EQ(vb::Val("1" + std::string(300, '0')), 1e300);
}

TEST_F(Expression, NumberPatterns) {
    const std::string summa = "### ### ##0.00######################";
    struct Case {
        double arvo;
        std::string kuvio, teksti;
    } cases[] = {
        {-3, "0.00", "-3,00"},
        {5, summa, "5,00"},
        {0.5, summa, "0,50"},
        {1234567, summa, "1 234 567,00"},
        {-1234567.891, summa, "-1 234 567,891"},
        {999999.999, "### ### ##0.00", "1 000 000,00"},  // the carry reaches a new group
        {1234567890123, "### ### ##0.00", "1234567 890 123,00"},  // the first place takes the rest
        {2.675, "0.00", "2,68"},
        {0.125, "0.00", "0,13"},
        {-0.125, "0.00", "-0,13"},
        {999.995, "0.00", "1000,00"},
        {-0.001, "0.00", "0,00"},
        {1.0 / 3, "0.00####", "0,333333"},
        {1e-20, summa, "0,00000000000000000001"},
        {1.23456789012345e-20, summa, "0,000000000000000000012346"},  // 24 decimals at most
        {12, "00000", "00012"},
        {12.5, "0", "13"},
        {0, "#", ""},
        {5, "00 000", "00 005"},
    };
    for (const auto& c : cases) EXPECT_EQ(vb::Format(c.arvo, c.kuvio), c.teksti) << c.arvo << " " << c.kuvio;
}

}  // namespace kr::test
