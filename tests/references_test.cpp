#include <random>

#include "fixture.hpp"
#include "library/bank/accounts.hpp"
#include "library/codes/reference_store.hpp"
#include "library/codes/references.hpp"
#include "platform/database.hpp"

namespace kr::test {

using namespace text::literals;
using Shown = platform::HeadlessBackend::Shown;
namespace db = platform::db;

namespace {

std::string repeat(std::string_view piece, std::size_t times) {
    std::string s;
    s.reserve(piece.size() * times);
    for (std::size_t i = 0; i < times; ++i) s += piece;
    return s;
}

std::string randomDigits(std::mt19937& rng, std::size_t n) {
    std::uniform_int_distribution<int> d(0, 9);
    std::string s;
    for (std::size_t i = 0; i < n; ++i) s += static_cast<char>('0' + d(rng));
    return s;
}

}  // namespace

class References : public SystemTest {
protected:
    // The problem dialog's text names the error, the site, the module and the routine.
    static void checkReport(const std::string& shown, const std::string& site, const std::string& module,
                            const std::string& routine, int number) {
        EXPECT_NE(shown.find("(virhe " + std::to_string(number) + ")"), std::string::npos) << shown;
        EXPECT_NE(shown.find("Kutsurivi      " + site + "\r\n"), std::string::npos) << shown;
        EXPECT_NE(shown.find("Moduulista   " + module + "\r\nRutiinista     " + routine), std::string::npos) << shown;
    }
};

TEST_F(References, FinnishCheckDigit) {
    struct Case {
        std::string base, digit;
    } cases[] = {
        {"123456", "1"}, {"100", "9"}, {"123", "2"},
        {"12A", "3"},    {"120", "3"},   // a letter is a 0 that keeps its weight
        {"12\xC4", "3"}, {"12\t", "3"},  // so is any other byte
        {"", ""},        {"55", "0"},   {"0", "0"},  // a sum that is a multiple of ten gives 0, not 10
        {"   ", "0"},    {"12 3", "0"},  // a space is a 0 digit too: 3x7 + 0x3 + 2x1 + 1x7 = 30
        {"7", "1"},      {"53900754703", "7"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(fe_ViitteenTarkiste(c.base), c.digit) << c.base;
        EXPECT_EQ(ViitteenTarkiste(c.base), c.digit) << c.base;
    }
}

TEST_F(References, FinnishValidity) {
    struct Case {
        std::string viite;
        bool ok;
    } cases[] = {
        {"", true},         {"1234561", true},  {"1234562", false}, {"1009", true},
        {"12A3", true},     {"1203", true},     {"5", false},       {"0", false},  // no base, no digit to match
        {"550", true},      {"1234 561", false},  // the space is read as a digit: another sum
        {"1234561 ", false}, {" ", false},      {"x", false},
        {"539007547034", false},  // the creditor reference example has no Finnish check digit
    };
    for (const auto& c : cases) EXPECT_EQ(fe_OnkoViiteOK(c.viite), c.ok) << c.viite;
}

// The weighted sum grows with the base; only its last digit decides. A block "999" adds 99
// wherever it stands in a base whose length is a multiple of three, so ten blocks add 990 and
// leave the check digit of what follows unchanged. These bases overflowed a 16-bit sum (and
// the longest a 16-bit position counter).
TEST_F(References, CheckDigitOfAnyLength) {
    for (std::size_t blocks : {10u, 1000u, 3330u, 33330u}) {
        const std::string base = repeat("999", blocks) + "123456";
        EXPECT_EQ(fe_ViitteenTarkiste(base), "1") << base.size();
        EXPECT_EQ(ViitteenTarkiste(base), "1") << base.size();
        EXPECT_TRUE(fe_OnkoViiteOK(base + "1")) << base.size();
        EXPECT_FALSE(fe_OnkoViiteOK(base + "2")) << base.size();
    }
    // 10 000 nines: 3333 whole blocks (99 each) and one 9 of weight 7: 330 030, digit 0.
    EXPECT_EQ(fe_ViitteenTarkiste(std::string(10000, '9')), "0");
}

TEST_F(References, CreditorReferenceFromFinnish) {
    struct Case {
        std::string viite, rf, after;  // after: the caller's text afterwards
    } cases[] = {
        {"539007547034", "RF18 5390 0754 7034", "539007547034"},
        {"5390 0754 7034", "RF18 5390 0754 7034", "539007547034"},
        {" 53900 7547034 ", "RF18 5390 0754 7034", "539007547034"},
        {"1234561", "RF34 1234 561", "1234561"},
        {"", "RF04", ""},
        {"   ", "RF04", ""},
    };
    for (auto c : cases) {
        EXPECT_EQ(rf_RFviiteFIviitteesta(c.viite), c.rf) << c.after;
        EXPECT_EQ(c.viite, c.after);
    }
}

// Against the mod-97 routine of the account numbers: a creditor reference is right when its
// reference, "RF" (2715) and its check digits, read as one number, leave 1. References of every
// length up to 10 000 digits, and capital letters, which count as 10 to 35.
TEST_F(References, CreditorCheckDigitsAgreeWithMod97) {
    std::mt19937 rng(4711);
    std::vector<std::string> refs = {"0", "00000", "ABC", "Z9", "12A3"};
    for (std::size_t n : {1u, 2u, 8u, 9u, 10u, 17u, 21u, 250u, 10000u}) {
        std::string base = randomDigits(rng, n);
        refs.push_back(base + fe_ViitteenTarkiste(base));
    }
    for (std::string ref : refs) {
        const std::string original = ref;
        std::string rf = rf_RFviiteFIviitteesta(ref);
        ASSERT_GE(rf.size(), 4u);
        std::string numbers;
        for (char c : original) numbers += (c >= 'A' && c <= 'Z') ? std::to_string(c - 'A' + 10) : std::string(1, c);
        EXPECT_EQ(jakojaannos97(numbers + "2715" + rf.substr(2, 2)), 1) << original.substr(0, 40);
        EXPECT_EQ(rf.substr(0, 2), "RF");
        EXPECT_TRUE(rf_OnkoRFviiteOK(rf)) << original.substr(0, 40);
        EXPECT_EQ(rf, "RF" + rf.substr(2, 2) + original) << "the check removed the grouping";
        // Both ways round for the references with their own check digit.
        if (fe_OnkoViiteOK(original)) {
            EXPECT_EQ(rf_FIviitteena(rf), original);
        }
    }
}

TEST_F(References, CreditorReferenceCheck) {
    struct Case {
        std::string viite;
        bool ok;
        std::string after;
    } cases[] = {
        {"RF18539007547034", true, "RF18539007547034"},
        {"RF18 5390 0754 7034", true, "RF18539007547034"},
        {"RF185390 0754 7034", true, "RF18539007547034"},
        {" R F 1 8539007547034", true, "RF18539007547034"},
        {"rf18539007547034", false, "rf18539007547034"},  // the prefix is capital only
        {"RF19539007547034", false, "RF19539007547034"},
        {"RF81539007547034", false, "RF81539007547034"},
        {"XX18539007547034", false, "XX18539007547034"},
        {"RF34 1234 561", true, "RF341234561"},
        {"RF04", false, "RF04"},  // too short to hold a reference, even the empty one's
        {"RF", false, "RF"},
        {"", false, ""},
    };
    for (auto c : cases) {
        EXPECT_EQ(rf_OnkoRFviiteOK(c.viite), c.ok) << c.after;
        EXPECT_EQ(c.viite, c.after);
    }
    // Only the RF digits count: a tail with a wrong Finnish check digit still passes.
    std::string wrongTail = "1234562";
    std::string rf = rf_RFviiteFIviitteesta(wrongTail);
    EXPECT_TRUE(rf_OnkoRFviiteOK(rf));
    EXPECT_EQ(rf_FIviitteena(rf), "x");
}

TEST_F(References, FinnishFromCreditorReference) {
    struct Case {
        std::string viite, fromRf, either;
    } cases[] = {
        {"RF34 1234 561", "1234561", "1234561"},
        {"RF341234561", "1234561", "1234561"},
        {"RF34 1234 562", "x", "x"},        // the Finnish check digit is wrong
        {"RF99 1234 561", "1234561", "1234561"},  // the RF digits are not looked at
        {"RF12", "x", "x"},
        {"RF12 5", "x", "x"},               // a single digit has no base to check it
        {"RF12 55", "55", "55"},
        {"RF18 5390 0754 7034", "x", "x"},
        {"RF", "x", "x"},
        {"rf34 1234 561", "1234561", "rf34 1234 561"},  // not RF: handed back as it is
        {"1234 561", "x", "1234 561"},  // 561: 1 is not the digit of 56
        {"", "x", ""},
        {"   ", "x", "   "},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(rf_FIviiteRFviitteesta(c.viite), c.fromRf) << c.viite;
        EXPECT_EQ(rf_FIviitteena(c.viite), c.either) << c.viite;
    }
}

TEST_F(References, EitherFormToCreditorReference) {
    struct Case {
        std::string viite, rf, after;
    } cases[] = {
        {"RF34 1234561", "RF34 1234561", "RF34 1234561"},  // already RF: as passed, spaces kept
        {"RF99", "RF99", "RF99"},
        {"5390 0754 7034", "RF18 5390 0754 7034", "539007547034"},
        {" RF34 1234 561", "RF54 RF34 1234 561", "RF341234561"},  // not "RF" as passed: a base
        {"", "RF04", ""},
    };
    for (auto c : cases) {
        EXPECT_EQ(rf_RFviitteena(c.viite), c.rf) << c.after;
        EXPECT_EQ(c.viite, c.after);
    }
}

TEST_F(References, LettersTest) {
    struct Case {
        std::string text;
        bool letters;
    } cases[] = {
        {"", false},     {"0", false},     {"0123456789", false}, {"12 3", true}, {"12.3", true},
        {"12,3", true},  {"-1", true},     {"12a", true},         {"A", true},    {"\t", true},
        {"\xE4", true},  {"RF34", true},   {std::string(10000, '7'), false},
        {std::string(10000, '7') + "x", true},
    };
    for (const auto& c : cases) EXPECT_EQ(rf_SisaltaaKirjaimia(c.text), c.letters) << c.text.substr(0, 20);
}

TEST_F(References, PrintingInGroups) {
    struct Case {
        std::string viite, printed, after;
    } cases[] = {
        {"1234561", "  12 34561", "1234561"},
        {"12 34 561", "  12 34561", "1234561"},
        {"12345678901234567890", "12345 67890 12345 67890", "12345678901234567890"},
        {"1234 5678 9012 3456 7890", "12345 67890 12345 67890", "12345678901234567890"},
        {"12345", "   12345", "12345"},
        {"123456", "  1 23456", "123456"},
        {"1234567890123456", "1 23456 78901 23456", "1234567890123456"},
        {"", "   ", ""},
        {"RF341234561", "RF34 1234 561", "RF341234561"},
        {"RF34 12 34561", "RF34 1234 561", "RF341234561"},
        {"rf341234561", " r f3412 34561", "rf341234561"},  // not RF: the template
        // Past twenty characters the rest joins the first group; nothing is lost.
        {"ab12345678901234567890", "ab12345 67890 12345 67890", "ab12345678901234567890"},
    };
    for (auto c : cases) {
        EXPECT_EQ(rf_ViiteRyhmina(c.viite), c.printed) << c.after;
        EXPECT_EQ(c.viite, c.after);
    }
    std::string longRef(10000, '1');
    const std::string printed = rf_ViiteRyhmina(longRef);
    EXPECT_EQ(printed.find(' '), 9985u);
    EXPECT_EQ(printed.substr(9985), " 11111 11111 11111");
}

// A reference that cannot be read as a number (a lower-case letter, a sign, a tab, a byte
// outside ASCII) makes no creditor reference: reported through the converter's trap.
TEST_F(References, UnreadableReferenceIsReported) {
    for (std::string bad : {"12a", "-1", "1\t2", "\xC4\xD6"}) {
        std::string r;
        answerProblem(&r);
        std::string viite = bad;
        EXPECT_EQ(rf_RFviiteFIviitteesta(viite), "") << bad;
        checkReport(r, "9535", "SEPA", "rf_RFviiteFIviitteesta", 13);
    }
    {
        std::string r;
        answerProblem(&r);
        std::string viite = "RF18 5390 abc";
        EXPECT_FALSE(rf_OnkoRFviiteOK(viite));
        EXPECT_EQ(viite, "RF185390abc");
        checkReport(r, "9535", "SEPA", "rf_RFviiteFIviitteesta", 13);
    }
    {
        // The either-form routine hands a lower-case prefix to the converter, whose trap reports.
        std::string r;
        answerProblem(&r);
        std::string viite = "rf34 1234 561";
        EXPECT_EQ(rf_RFviitteena(viite), "");
        EXPECT_EQ(viite, "rf341234561");
        checkReport(r, "9535", "SEPA", "rf_RFviiteFIviitteesta", 13);
    }
    ASSERT_EQ(ui.shown.size(), 6u);
    for (const auto& s : ui.shown) EXPECT_EQ(s.prompt, "frmPulma");
}

// ---- the per-year store ----

class ReferenceStore : public References {
protected:
    std::string path() const { return (root / "viitteet.mdb").string(); }
    std::size_t rows() {
        auto d = db::Database::open(path());
        return d->openTable("Viitteet")->recordCount();
    }
    void put(const std::string& year, const db::Value& ref) {
        auto d = db::Database::open(path());
        auto rs = d->openTable("Viitteet");
        rs->addNew();
        rs->setField("Vuosi", year);
        rs->setField("Viitenumero", ref);
        rs->update();
    }
    std::size_t prompts() const {
        std::size_t n = 0;
        for (const auto& s : ui.shown) n += s.kind == Shown::InputBox;
        return n;
    }
};

TEST_F(ReferenceStore, AsksOnceThenReusesTheLatestYear) {
    ASSERT_FALSE(fs::exists(path()));
    ui.answerInput("1234561");
    EXPECT_EQ(fe_ViitenumeroVuodelle(2024, path()), "1234561");
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_EQ(ui.shown[0].kind, Shown::InputBox);
    EXPECT_EQ(ui.shown[0].prompt, "Syötä oma-aloitteisten verojen viitenumero"_a);
    EXPECT_EQ(ui.shown[0].title, "");
    EXPECT_TRUE(fs::exists(path()));

    EXPECT_EQ(fe_ViitenumeroVuodelle(2024, path()), "1234561");
    EXPECT_EQ(fe_ViitenumeroVuodelle(2025, path()), "1234561");
    EXPECT_EQ(fe_ViitenumeroVuodelle(1999, path()), "1234561");
    EXPECT_EQ(ui.shown.size(), 1u);
    EXPECT_EQ(rows(), 1u);

    // The table is the one the family's programs read.
    auto d = db::Database::open(path());
    auto q = d->openQuery("SELECT sql FROM sqlite_master WHERE name = ?", {std::string("Viitteet")});
    ASSERT_FALSE(q->eof());
    EXPECT_EQ(q->field("sql"), "CREATE TABLE [Viitteet] (Vuosi TEXT(255),Viitenumero TEXT(255))");
    auto rs = d->openTable("Viitteet");
    EXPECT_EQ(rs->field("Vuosi"), "2024");
}

TEST_F(ReferenceStore, YearsWithoutARowGetTheLatestYearAsText) {
    se_LuoViitetietokanta(path());
    put("2023", "A");
    put("2025", "C");
    put("2024", "B");
    put("2026", std::nullopt);
    EXPECT_EQ(fe_ViitenumeroVuodelle(2024, path()), "B");
    EXPECT_EQ(fe_ViitenumeroVuodelle(2023, path()), "A");
    EXPECT_EQ(fe_ViitenumeroVuodelle(2026, path()), "");  // a Null cell reads as ""
    EXPECT_EQ(fe_ViitenumeroVuodelle(2030, path()), "");  // latest: 2026
    put("999", "D");  // "999" sorts after "2026" as text
    EXPECT_EQ(fe_ViitenumeroVuodelle(2030, path()), "D");
    EXPECT_EQ(fe_ViitenumeroVuodelle(-1, path()), "D");
    EXPECT_EQ(prompts(), 0u);
    EXPECT_EQ(rows(), 5u);
}

TEST_F(ReferenceStore, AnswersAreStoredAsTyped) {
    // A cancelled prompt is stored too: the year is not asked again.
    ui.answerInput(std::nullopt);
    EXPECT_EQ(fe_ViitenumeroVuodelle(2024, path()), "");
    EXPECT_EQ(fe_ViitenumeroVuodelle(2024, path()), "");
    EXPECT_EQ(fe_ViitenumeroVuodelle(2025, path()), "");
    EXPECT_EQ(prompts(), 1u);
    {
        auto d = db::Database::open(path());
        auto rs = d->openTable("Viitteet");
        ASSERT_EQ(rs->recordCount(), 1u);
        EXPECT_EQ(rs->field("Viitenumero"), std::optional<std::string>(""));
    }

    // An empty store asks; quotes and non-ASCII come back byte for byte.
    fs::remove(path());
    se_LuoViitetietokanta(path());
    const std::string typed = "12'3 \"Ä\" ' OR '1'='1"_a;
    ui.answerInput(typed);
    EXPECT_EQ(fe_ViitenumeroVuodelle(2024, path()), typed);
    EXPECT_EQ(fe_ViitenumeroVuodelle(2024, path()), typed);
    EXPECT_EQ(fe_ViitenumeroVuodelle(2027, path()), typed);
    EXPECT_EQ(prompts(), 2u);
    EXPECT_EQ(rows(), 1u);
}

TEST_F(ReferenceStore, CreatingOverAnExistingFileIsReported) {
    se_LuoViitetietokanta(path());
    EXPECT_TRUE(ui.shown.empty());
    EXPECT_EQ(rows(), 0u);
    put("2024", "1234561");

    for (const std::string& existing : {path(), (root / "muistio.txt").string()}) {
        if (existing != path()) writeFile(existing, "ei tietokanta\r\n");
        const std::string before = readFile(existing);
        std::string r;
        answerProblem(&r);
        se_LuoViitetietokanta(existing);
        checkReport(r, "3699", "RudeRedAzu2", "se_LuoViitetietokanta", db::err::AlreadyExists);
        EXPECT_EQ(readFile(existing), before);
    }
    EXPECT_EQ(fe_ViitenumeroVuodelle(2024, path()), "1234561");
}

TEST_F(ReferenceStore, AnUnusableStoreIsReportedAndGivesEmpty) {
    const std::string text = (root / "teksti.mdb").string();
    writeFile(text, "tavallinen teksti, ei tietokanta\r\n");
    const std::string noTable = (root / "tyhja.mdb").string();
    db::Database::create(noTable)->close();
    const std::string noFolder = (root / "ei" / "ole" / "viitteet.mdb").string();

    struct Case {
        std::string path;
        int number;
    } cases[] = {
        {text, db::err::NotADatabase},
        {noTable, db::err::TableNotFound},
        {noFolder, db::err::FileNotFound},
    };
    for (const auto& c : cases) {
        const std::string before = fs::exists(c.path) ? readFile(c.path) : "";
        std::string r;
        answerProblem(&r);
        EXPECT_EQ(fe_ViitenumeroVuodelle(2024, c.path), "") << c.path;
        checkReport(r, "3698", "RudeRedAzu2", "fe_ViitenumeroVuodelle", c.number);
        EXPECT_EQ(fs::exists(c.path) ? readFile(c.path) : "", before) << c.path;
    }
    EXPECT_EQ(prompts(), 0u);
    EXPECT_FALSE(fs::exists(root / "ei"));
}

}  // namespace kr::test
