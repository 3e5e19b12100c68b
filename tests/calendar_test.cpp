// Deadline rules of the task lists and the banking-day calendar of the payment programs.
#include <memory>
#include <string>
#include <vector>

#include "fixture.hpp"
#include "library/codes/banking_days.hpp"
#include "library/codes/deadlines.hpp"
#include "platform/database.hpp"
#include "text/vb.hpp"

namespace kr::test {

using namespace text::literals;
using Shown = platform::HeadlessBackend::Shown;
namespace db = platform::db;
namespace mb = platform::mb;

namespace {

std::int64_t date(int y, int m, int d) { return vb::DateSerial(y, m, d); }

// The problem dialog's text names the error, the site, the module and the routine.
void checkReport(const std::string& shown, const std::string& site, const std::string& module,
                 const std::string& routine, int number) {
    EXPECT_NE(shown.find("(virhe " + std::to_string(number) + ")"), std::string::npos) << shown;
    EXPECT_NE(shown.find("Kutsurivi      " + site + "\r\n"), std::string::npos) << shown;
    EXPECT_NE(shown.find("Moduulista   " + module + "\r\nRutiinista     " + routine), std::string::npos) << shown;
}

// Texts that no rule or date is made of: empty, blanks, words, bytes >= 128, controls, long.
std::vector<std::string> oddTexts() {
    return {"",
            " ",
            "   ",
            ".",
            "..",
            "...",
            "+",
            "-",
            "nyt",
            "ed",
            "et",
            "mp",
            "ma",
            "31",
            "abc",
            "\xE4\xF6\xE5",
            "\x80\x81\x8D\xFF",
            std::string("1\0.2", 4),
            "\t\r\n",
            "nyt+99999999999999999999",
            "nyt-99999999999999999999",
            "ed+" + std::string(10000, '9'),
            "1.1.vv+" + std::string(10000, '9'),
            "99999.99999.99999",
            "-5.-5.-5",
            "1e400.kk.vv",
            "0.1e400.vv",
            "mp+" + std::string(10000, '9'),
            "mp-1e308",
            std::string(10000, 'x'),
            std::string(10000, '.'),
            std::string(10000, '\xE4'),
            "31.12.9999",
            "1.1.100",
            "29.2.2023",
            "32.1.2024",
            "1.13.2024"};
}

}  // namespace

// ---- Deadline rules ----

class DeadlineRules : public SystemTest {
protected:
    void SetUp() override {
        SystemTest::SetUp();
        setToday(date(2024, 3, 13));  // a Wednesday of ISO week 11
    }
    static void setToday(std::int64_t d) { platform::SetClock(vb::DateTime{d, 9, 30, 0}); }

    // A rule without phase records.
    static std::string rule(const std::string& r, const std::string& month = "3", const std::string& year = "2024") {
        return fe_MaaraAikaSaannosta(r, month, year, nullptr, std::nullopt, 0, std::nullopt);
    }
};

TEST_F(DeadlineRules, DayMonthYearPatterns) {
    struct Case {
        const char *rule, *month, *year, *want;
    } cases[] = {
        {"15.kk+1.vv", "3", "2024", "15.4.2024"},
        {"31.kk.vv", "3", "2024", "31.3.2024"},
        {"31.2.vv", "3", "2024", "29.2.2024"},
        {"12.kk-1.vv+1", "3", "2024", "12.2.2025"},
        {"10.kk-3.vv", "3", "2024", "10.12.2023"},
        {"", "3", "2024", "31.3.2024"},
        {"31.kk+1.vv", "1", "2024", "29.2.2024"},
        {"0.kk.vv", "3", "2024", "31.3.2024"},
        {"pv.kk.vv", "3", "2024", "31.3.2024"},  // a word as the day is the month's last day
        {"5.kk+11.vv", "3", "2024", "5.2.2025"},
        {"1.kk-14.vv", "3", "2024", "1.1.2023"},
        {"15.12.vv", "3", "2024", "15.12.2024"},
        {"15.+1.vv", "3", "2024", "15.1.2024"},         // +1 alone reads as the absolute month 1
        {"15.kk.2030", "3", "2024", "15.3.2024"},       // a written year is not read
        {"15.kk.vv-2", "3", "2024", "15.3.2022"},
        {"15.kk.vv+2+5", "3", "2024", "15.3.2026"},     // the number after the first "+"
        {"15.kk-1+2.vv", "3", "2024", "15.5.2024"},     // "+" decides before "-"
        {"031.2.vv", "3", "2024", "2.3.2024"},          // only "31" itself means the last day
        {"30.2.vv", "3", "2024", "1.3.2024"},           // days roll on past the month's end
        {"15", "3", "2024", "15.3.2024"},               // missing fields are empty
        {"15.kk", "11", "2024", "15.11.2024"},
        {"31.kk.vv", "2", "2100", "28.2.2100"},
        {"31.kk+1.vv", "12", "2024", "31.1.2025"},
        {"1.kk.vv", " 3 ", "2024", "1.3.2024"},         // the current month and year as texts
    };
    for (const auto& c : cases) EXPECT_EQ(rule(c.rule, c.month, c.year), c.want) << c.rule << " in " << c.month << "/" << c.year;
    EXPECT_TRUE(ui.shown.empty());
}

TEST_F(DeadlineRules, TodayAndPreviousPhaseWithoutRecords) {
    struct Case {
        const char *rule, *want;
    } cases[] = {
        {"nyt+14", "27.3.2024"},
        {"nyt-13", "29.2.2024"},
        {"nyt", "13.3.2024"},     // shorter than four characters
        {"nyt+", "13.3.2024"},    // no number is 0
        {"nyt+14 pv", "27.3.2024"},
        {"nyt+ 14", "13.3.2024"},  // the number must follow the sign at once
        {"nyt+1 ed", "14.3.2024"},  // "nyt" wins over "ed"
        {"ed+5 nyt-1", "12.3.2024"},
        {"ed", "13.3.2024"},
        {"ed+3", "16.3.2024"},    // a Null phase number: from today
        {"et+2", "15.3.2024"},
        {"viet-1", "12.3.2024"},   // "et" inside a longer word
        {"nyt+366", "14.3.2025"},
    };
    for (const auto& c : cases) EXPECT_EQ(rule(c.rule), c.want) << c.rule;
    EXPECT_TRUE(ui.shown.empty());

    setToday(date(2025, 12, 31));
    EXPECT_EQ(rule("nyt+1"), "1.1.2026");
}

TEST_F(DeadlineRules, SignMessage) {
    struct Case {
        const char *rule, *line, *want;
    } cases[] = {
        {"nyt*14", "nyt-sanan jälkeen pitää olla miinusmerkki tai plusmerkki", "13.3.2024"},
        {"ed 2", "ed-sanan jälkeen pitää olla miinusmerkki tai plusmerkki", "13.3.2024"},
        {"et=1", "et-sanan jälkeen pitää olla miinusmerkki tai plusmerkki", "13.3.2024"},
        {"xnyt", "nyt-sanan jälkeen pitää olla miinusmerkki tai plusmerkki", "13.3.2024"},  // no sign at all
    };
    for (const auto& c : cases) {
        ui.shown.clear();
        ui.answerMsgBox(mb::OK);
        EXPECT_EQ(rule(c.rule), c.want) << c.rule;
        ASSERT_EQ(ui.shown.size(), 1u) << c.rule;
        EXPECT_EQ(ui.shown[0].kind, Shown::MsgBox);
        EXPECT_EQ(ui.shown[0].prompt, "Virhe määräaikasäännössä "_a + c.rule + "\n" + text::ansi(c.line));
        EXPECT_EQ(ui.shown[0].buttons, mb::OKOnly);
    }
}

// The task phases in a real database: the rules search the caller's open record set.
class DeadlinePhases : public DeadlineRules {
protected:
    void SetUp() override {
        DeadlineRules::SetUp();
        database = db::Database::create((root / "tehtavat.mdb").string(), ";LANGID=0x041D;CP=1252;COUNTRY=0");
        database->execute("CREATE TABLE Vaiheet (Vaihenumero TEXT(10), Tavoitepäivä DATETIME, Määräpäivä DATETIME)"_a);
        const std::vector<std::vector<db::Value>> rows = {
            {"1", "1.3.2024", "5.3.2024"},
            {"3", "10.3.2024", "20.3.2024"},
            {"2", "2.3.2024", "6.3.2024"},
            {"3", "11.3.2024", "21.3.2024"},    // phase 3 again: the last record counts
            {"7", std::nullopt, "2024-04-02"},  // the database's own date form
            {"8", "", "x"},
            {"3' OR '1'='1", "1.1.2020", "1.1.2020"},
        };
        for (const auto& r : rows) database->execute("INSERT INTO Vaiheet VALUES (?, ?, ?)", r);
        phases = database->openTable("Vaiheet");
    }
    void TearDown() override {
        phases.reset();
        database.reset();
        DeadlineRules::TearDown();
    }
    std::string rule(const std::string& r, const db::Value& phase, int target, const db::Value& named = std::nullopt) {
        return fe_MaaraAikaSaannosta(r, "3", "2024", phases.get(), phase, static_cast<std::int16_t>(target), named);
    }

    std::unique_ptr<db::Database> database;
    std::unique_ptr<db::Recordset> phases;
};

TEST_F(DeadlinePhases, PreviousAndNamedPhase) {
    struct Case {
        const char* rule;
        db::Value phase;
        int target;
        db::Value named;
        const char* want;
    } cases[] = {
        {"ed-2", "4", 0, std::nullopt, "19.3.2024"},   // phase 3's last due date 21.3.
        {"ed-2", "4", 1, std::nullopt, "9.3.2024"},    // its target date 11.3.
        {"ed-2", "4", -1, std::nullopt, "9.3.2024"},   // any non-zero switch
        {"ed+0", "2", 0, std::nullopt, "5.3.2024"},
        {"ed-2", "5", 0, std::nullopt, "11.3.2024"},   // no phase 4: today
        {"ed-2", "1", 0, std::nullopt, "11.3.2024"},   // no phase 0
        {"ed+1", " 4 ", 0, std::nullopt, "22.3.2024"},  // a phase number read as a number
        {"ed+1", "4,0", 0, std::nullopt, "22.3.2024"},
        {"ed", "4", 0, std::nullopt, "13.3.2024"},     // too short to look at the records
        {"ed+3", std::nullopt, 0, "3", "16.3.2024"},   // a Null phase number: today
        {"et+1", "1", 0, "3", "22.3.2024"},
        {"et+1", "1", 1, "3", "12.3.2024"},
        {"et-1", "1", 0, "7", "1.4.2024"},
        {"et+1", "1", 0, "03", "14.3.2024"},           // compared as text
        {"et+1", std::nullopt, 0, "3", "14.3.2024"},   // the Null test is on the phase number
        {"et+1", "1", 0, std::nullopt, "14.3.2024"},   // a Null named phase matches no phase
        {"et+1", "1", 0, "3' OR '1'='1", "2.1.2020"},  // a quote is part of the number sought
        {"et+1", "1", 0, "' OR ''='", "14.3.2024"},
        {"nyt+1", "4", 1, "7", "14.3.2024"},           // "nyt" never looks at the records
    };
    for (const auto& c : cases) {
        EXPECT_EQ(rule(c.rule, c.phase, c.target, c.named), c.want)
            << c.rule << " phase " << c.phase.value_or("Null") << " named " << c.named.value_or("Null");
    }
    EXPECT_TRUE(ui.shown.empty());

    // The search leaves the record set on the record it read from.
    EXPECT_EQ(rule("ed-2", "4", 0), "19.3.2024");
    EXPECT_EQ(phases->field("Määräpäivä"_a), "21.3.2024");

    // The base of a sign message is the phase's date.
    ui.answerMsgBox(mb::OK);
    EXPECT_EQ(rule("ed*2", "4", 0), "21.3.2024");
}

TEST_F(DeadlinePhases, FailuresAreReported) {
    struct Case {
        const char* rule;
        db::Value phase;
        int target;
        db::Value named;
        int number;
    } cases[] = {
        {"et+1", "1", 1, "7", 94},    // an empty (Null) target date
        {"et+1", "1", 0, "8", 13},    // a date field that is no date
        {"et+1", "1", 1, "8", 13},    // an empty text is no date either
        {"ed+1", "x", 0, std::nullopt, 13},  // a phase number that is not a number
        {"ed+1", "", 0, std::nullopt, 13},
    };
    for (const auto& c : cases) {
        std::string shown;
        if (c.number == 94) ui.answerMsgBox(mb::OK);  // the reporter's own word on an empty field
        answerProblem(&shown);
        EXPECT_EQ(rule(c.rule, c.phase, c.target, c.named), "") << c.rule;
        checkReport(shown, "8102", "RaroZedUduzored", "fe_MaaraAikaSaannosta", c.number);
    }
    // No record set to search.
    std::string shown;
    answerProblem(&shown);
    EXPECT_EQ(fe_MaaraAikaSaannosta("ed+1", "3", "2024", nullptr, "4", 0, std::nullopt), "");
    checkReport(shown, "8102", "RaroZedUduzored", "fe_MaaraAikaSaannosta", 91);
}

TEST_F(DeadlineRules, PatternFailuresAreReported) {
    struct Case {
        const char *rule, *month, *year;
        int number;
    } cases[] = {
        {"15x.kk.vv", "3", "2024", 13},       // the day is converted as a whole
        {"15.kk.vv", "3", "vv", 13},          // the current year is no number
        {"15.kk.vv", "3", "", 13},
        {"15.kk+1.vv", "maalis", "2024", 13},
        {"1.1.vv+8000", "3", "2024", 5},      // the year 10024 cannot be built
        {"1.1.vv-1925", "3", "2024", 5},      // nor the year 99
        {"1.1.vv+40000", "3", "2024", 6},     // past an Integer
        {"1.kk+99999.vv", "3", "2024", 6},
        {"nyt+99999999999", "3", "2024", 6},  // past the last date
        {"nyt-3000000", "3", "2024", 6},
    };
    for (const auto& c : cases) {
        std::string shown;
        answerProblem(&shown);
        EXPECT_EQ(rule(c.rule, c.month, c.year), "") << c.rule;
        checkReport(shown, "8102", "RaroZedUduzored", "fe_MaaraAikaSaannosta", c.number);
    }
    // An absolute month ignores the current month, whatever text it is.
    EXPECT_EQ(rule("15.4.vv", "maalis", "2024"), "15.4.2024");
}

TEST_F(DeadlineRules, WeekdayRules) {
    struct Case {
        const char* rule;
        std::int64_t start, weekly, threeWeeks;
    } cases[] = {
        // From Wednesday 13.3.2024, ISO week 11.
        {"ma", date(2024, 3, 13), date(2024, 3, 18), date(2024, 3, 18)},
        {"ma2", date(2024, 3, 13), date(2024, 3, 18), date(2024, 4, 8)},  // week 12 is even
        {"ma1", date(2024, 3, 13), date(2024, 3, 25), date(2024, 4, 8)},
        {"ke", date(2024, 3, 13), date(2024, 3, 13), date(2024, 3, 13)},
        {"pe1", date(2024, 3, 13), date(2024, 3, 15), date(2024, 4, 5)},
        {"pe2", date(2024, 3, 13), date(2024, 3, 22), date(2024, 4, 5)},
        {"ti", date(2024, 3, 13), date(2024, 3, 19), date(2024, 3, 19)},
        {"to", date(2024, 3, 13), date(2024, 3, 14), date(2024, 3, 14)},
        {"la", date(2024, 3, 13), date(2024, 3, 16), date(2024, 3, 16)},
        {"su", date(2024, 3, 13), date(2024, 3, 17), date(2024, 3, 17)},
        // The start date on the rule's weekday: that day, or the next week's in the wrong week.
        {"ma", date(2024, 3, 18), date(2024, 3, 18), date(2024, 3, 18)},
        {"ma2", date(2024, 3, 18), date(2024, 3, 18), date(2024, 4, 8)},
        {"ma1", date(2024, 3, 18), date(2024, 3, 25), date(2024, 4, 8)},
        {"su1", date(2024, 3, 17), date(2024, 3, 17), date(2024, 4, 7)},
        // Week 53 of 2026 is odd and so is the next week 1: one step, not looked at again.
        {"ma2", date(2026, 12, 28), date(2027, 1, 4), date(2027, 1, 18)},
        {"ma1", date(2026, 12, 28), date(2026, 12, 28), date(2027, 1, 18)},
        // 1.1.2021 is a Friday of week 53 of 2020.
        {"pe1", date(2021, 1, 1), date(2021, 1, 1), date(2021, 1, 22)},
        {"pe2", date(2020, 12, 30), date(2021, 1, 8), date(2021, 1, 22)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(vb::ShortDate(fe_MaaraAikaViikkoSaannosta(c.rule, c.start)), vb::ShortDate(c.weekly))
            << c.rule << " from " << vb::ShortDate(c.start);
        EXPECT_EQ(vb::ShortDate(fe_MaaraAika3ViikkoSaannosta(c.rule, c.start)), vb::ShortDate(c.threeWeeks))
            << c.rule << " from " << vb::ShortDate(c.start);
    }
    EXPECT_TRUE(ui.shown.empty());
}

// A rule that names no weekday, or no kind, is reported and gives 0: never the weekday or
// kind of the rule before it.
TEST_F(DeadlineRules, UnknownWeekdayOrKindIsInvalid) {
    const char* rules[] = {"", "m", "Ma", "MA", "mo", "xx", " ma", "ma ", "ma3", "ma0", "ma12", "ma11", "ma-1", "pe1x"};
    for (const char* r : rules) {
        for (bool three : {false, true}) {
            // A valid rule first, whose weekday and kind an invalid one could have kept.
            const std::int64_t valid = three ? fe_MaaraAika3ViikkoSaannosta("pe1", date(2024, 3, 13))
                                             : fe_MaaraAikaViikkoSaannosta("pe1", date(2024, 3, 13));
            EXPECT_NE(valid, 0);
            std::string shown;
            answerProblem(&shown);
            const std::int64_t got = three ? fe_MaaraAika3ViikkoSaannosta(r, date(2024, 3, 13))
                                           : fe_MaaraAikaViikkoSaannosta(r, date(2024, 3, 13));
            EXPECT_EQ(got, 0) << '"' << r << '"';
            checkReport(shown, "3659", "RudeRedAzu2",
                        three ? "fe_MaaraAika3ViikkoSaannosta" : "fe_MaaraAikaViikkoSaannosta", 5);
        }
    }
}

TEST_F(DeadlineRules, DueDateRules) {
    const std::int64_t due = date(2024, 3, 13);
    struct Case {
        const char* rule;
        std::int64_t want;
    } cases[] = {
        {"mp+5", date(2024, 3, 18)},
        {"mp 5", date(2024, 3, 18)},
        {"mp-5", date(2024, 3, 8)},
        {"mp5", due},              // the number is read from the fourth character
        {"mp", due},
        {"mp-", due},
        {"mp+30", date(2024, 4, 12)},
        {"mp+1.5", date(2024, 3, 15)},  // an Integer: half to even
        {"mp+2.5", date(2024, 3, 15)},
        {"mp+ 1 0", date(2024, 3, 23)},  // the number reader skips blanks
        {"mp+5pv", date(2024, 3, 18)},
        {"mp--5", date(2024, 3, 18)},
        {"mp+32767", date(2024, 3, 13) + 32767},
        {"nyt+5", due},            // not an "mp" rule: the due date as it is
        {"MP+5", due},
        {" mp+5", due},
        {"", due},
    };
    for (const auto& c : cases)
        EXPECT_EQ(vb::ShortDate(fe_MaaraAikaMaarapaivasta(c.rule, due)), vb::ShortDate(c.want)) << c.rule;
    EXPECT_TRUE(ui.shown.empty());

    for (const char* r : {"mp+32768", "mp-99999", "mp+1e10"}) {
        std::string shown;
        answerProblem(&shown);
        EXPECT_EQ(fe_MaaraAikaMaarapaivasta(r, due), 0) << r;
        checkReport(shown, "3660", "RudeRedAzu2", "fe_MaaraAikaMaarapaivasta", 6);
    }
    std::string shown;
    answerProblem(&shown);
    EXPECT_EQ(fe_MaaraAikaMaarapaivasta("mp+5", date(9999, 12, 30)), 0) << "past the last date";
    checkReport(shown, "3660", "RudeRedAzu2", "fe_MaaraAikaMaarapaivasta", 6);
}

TEST_F(DeadlineRules, FiveCharacterDate) {
    struct Case {
        const char *text, *want;
    } cases[] = {
        {"15.3.2024", "15034"}, {"1.12.2025", "01125"}, {"5.6.2031", "05061"},
        {"05.06.2031", "05061"}, {"31.12.1999", "31129"}, {"1.1.24", "01014"},
    };
    for (const auto& c : cases) EXPECT_EQ(fe_5pvm(c.text), c.want) << c.text;
    EXPECT_TRUE(ui.shown.empty());

    // A day or month that is no number has no two digits.
    for (const char* t : {"", "abc", "x.3.2024", "15", "15..2024", ".3.2024"}) {
        std::string shown;
        answerProblem(&shown);
        EXPECT_EQ(fe_5pvm(t), "") << t;
        checkReport(shown, "9309", "RudeRedAzu2", "fe_5pvm", 13);
    }
}

TEST_F(DeadlineRules, ReverseChargeVatDueDate) {
    struct Case {
        const char* text;
        bool want;
    } cases[] = {
        {"31.5.2011", false}, {"1.6.2011", true},  {"30.6.2011", true},  {"1.1.2012", true},
        {"31.12.2010", false}, {"1.1.2011", false}, {"15.3.2024", true}, {"01.06.2011", true},
        {"1.6.11", true},     {"31.5.11", false},
    };
    for (const auto& c : cases) EXPECT_EQ(OnkoRakPalvKaannAlvErapaiva(c.text), c.want) << c.text;
    EXPECT_TRUE(ui.shown.empty());

    for (const char* t : {"abc", "", "31.2.2012", "6.2011"}) {
        std::string shown;
        answerProblem(&shown);
        EXPECT_FALSE(OnkoRakPalvKaannAlvErapaiva(t)) << t;
        checkReport(shown, "9050", "euro", "OnkoRakPalvKaannAlvErapaiva", 13);
    }
}

// Any text through every rule: no crash, no fault under the sanitizers, a result of the
// routine's own kind. Reports take the dialog's default answer.
TEST_F(DeadlinePhases, AnyText) {
    ui.useDefaults = true;
    for (const std::string& t : oddTexts()) {
        SCOPED_TRACE(t.substr(0, 40));
        for (const std::string& other : {std::string("3"), t}) {
            const std::string d1 = fe_MaaraAikaSaannosta(t, other, "2024", phases.get(), "4", 0, t);
            const std::string d2 = fe_MaaraAikaSaannosta("et+1", "3", other, phases.get(), t, 1, t);
            const std::string d3 = fe_MaaraAikaSaannosta("ed-1", t, t, phases.get(), t, 0, std::nullopt);
            for (const std::string& d : {d1, d2, d3}) EXPECT_TRUE(d.empty() || vb::ReadDate(d).has_value()) << d;
        }
        EXPECT_GE(fe_MaaraAikaViikkoSaannosta(t, date(2024, 3, 13)), 0);
        EXPECT_GE(fe_MaaraAika3ViikkoSaannosta(t, date(2024, 3, 13)), 0);
        for (std::int64_t start : {date(9999, 12, 31), date(100, 1, 1), std::int64_t{INT64_MAX}, std::int64_t{INT64_MIN}}) {
            fe_MaaraAikaViikkoSaannosta("su2", start);
            fe_MaaraAika3ViikkoSaannosta("ma1", start);
            fe_MaaraAikaMaarapaivasta("mp-1", start);
            fe_MaaraAikaMaarapaivasta(t, start);
        }
        fe_MaaraAikaMaarapaivasta(t, date(2024, 3, 13));
        const std::string five = fe_5pvm(t);
        EXPECT_TRUE(five.empty() || five.size() >= 5) << five;
        OnkoRakPalvKaannAlvErapaiva(t);
    }
}

// ---- Banking-day calendar ----

class BankingDays : public SystemTest {};

TEST_F(BankingDays, Reasons) {
    struct Case {
        const char *date, *reason;
    } cases[] = {
        {"29.3.2024", "pitkäperjantai"},
        {"30.3.2024", "lauantai"},
        {"31.3.2024", "sunnuntai"},
        {"1.4.2024", "toinen pääsiäispäivä"},
        {"9.5.2024", "helatorstai"},
        {"21.6.2024", "juhannusaatto"},
        {"6.1.2026", "loppiainen"},
        {"6.12.2025", "lauantai"},
        {"1.5.2024", "vappu"},
        {"2.5.2024", ""},
        {"25.12.2022", "sunnuntai"},  // a holiday on a weekend is the weekend day
        {"24.12.2024", "jouluaatto"},
        {"25.12.2024", "joulupäivä"},
        {"26.12.2024", "tapaninpäivä"},
        {"1.1.2025", "uudenvuodenpäivä"},
        {"6.12.2024", "itsenäisyyspäivä"},
        {"3.4.2026", "pitkäperjantai"},
        {"6.4.2026", "toinen pääsiäispäivä"},
        {"14.5.2026", "helatorstai"},
        {"19.6.2026", "juhannusaatto"},
        {"1.5.2008", "vappu"},        // Ascension Day on May Day: the earlier check wins
        {"28.3.2024", ""},            // Maundy Thursday is a banking day
        {"20.6.2024", ""},
        {"10.5.2024", ""},
        {"27.12.2024", ""},
        {"31.12.2024", ""},
        {"01.05.2024", "vappu"},      // the date reader's other forms
        {"1.5.24", "vappu"},
        {" 1.5.2024 ", "vappu"},
    };
    for (const auto& c : cases) EXPECT_EQ(SEPA_PankkipaivattomyydenSyy(c.date), text::ansi(c.reason)) << c.date;
    EXPECT_TRUE(ui.shown.empty());
}

// Epiphany and Ascension Day stood on Saturdays from 1973 to 1990, and Midsummer Eve was 23 June
// before 1955: in those years their weekdays were banking days.
TEST_F(BankingDays, HolidaysByTheYearsTheyHeld) {
    struct Case {
        const char *date, *reason;
    } cases[] = {
        {"6.1.1972", "loppiainen"},      // a Thursday
        {"11.5.1972", "helatorstai"},
        {"6.1.1976", ""},                // a Tuesday, while the day was kept on Saturday
        {"31.5.1973", ""},               // Ascension Day 1973
        {"24.5.1990", ""},
        {"6.1.1989", ""},
        {"6.1.1992", "loppiainen"},      // a Monday
        {"9.5.1991", "helatorstai"},
        {"13.4.1990", "pitkäperjantai"}, // the other holidays held throughout
        {"22.6.1990", "juhannusaatto"},
        {"6.12.1990", "itsenäisyyspäivä"},
        {"23.6.1954", "juhannusaatto"},  // a Wednesday
        {"25.6.1954", ""},               // the Friday of that week
        {"24.6.1955", "juhannusaatto"},  // a Friday
        {"23.6.1955", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(SEPA_PankkipaivattomyydenSyy(c.date), text::ansi(c.reason)) << c.date;
}

// Good Friday, Easter Monday, Ascension Day and Midsummer Eve of any year, from the Gregorian
// Easter: the earliest and latest Easters, century years, and years far from today.
TEST_F(BankingDays, MovableHolidaysOfEveryYear) {
    struct Easter {
        int year, month, day;
    } easters[] = {
        {1818, 3, 22}, {1900, 4, 15}, {1943, 4, 25}, {2000, 4, 23}, {2011, 4, 24}, {2019, 4, 21},
        {2024, 3, 31}, {2026, 4, 5},  {2027, 3, 28}, {2038, 4, 25}, {2100, 3, 28}, {2285, 3, 22},
        {3000, 4, 13},
    };
    for (const auto& e : easters) {
        const std::int64_t sunday = date(e.year, e.month, e.day);
        const auto reason = [](std::int64_t d) { return SEPA_PankkipaivattomyydenSyy(vb::ShortDate(d)); };
        EXPECT_EQ(reason(sunday - 3), "") << e.year << ": Maundy Thursday";
        EXPECT_EQ(reason(sunday - 2), "pitkäperjantai"_a) << e.year;
        EXPECT_EQ(reason(sunday - 1), "lauantai") << e.year;
        EXPECT_EQ(reason(sunday), "sunnuntai") << e.year;
        EXPECT_EQ(reason(sunday + 1), "toinen pääsiäispäivä"_a) << e.year;
        EXPECT_EQ(reason(sunday + 2), "") << e.year;
        EXPECT_EQ(reason(sunday + 39), "helatorstai") << e.year;
        // The Friday after Ascension Day is 1 May after the earliest Easters.
        EXPECT_EQ(reason(sunday + 40), e.month == 3 && e.day == 22 ? "vappu" : "") << e.year;
    }
    EXPECT_EQ(SEPA_PankkipaivattomyydenSyy("26.3.2027"), "pitkäperjantai"_a);
    EXPECT_EQ(SEPA_PankkipaivattomyydenSyy("29.3.2027"), "toinen pääsiäispäivä"_a);
    EXPECT_EQ(SEPA_PankkipaivattomyydenSyy("6.5.2027"), "helatorstai");
    EXPECT_EQ(SEPA_PankkipaivattomyydenSyy("28.3.2010"), "sunnuntai");
    EXPECT_EQ(SEPA_PankkipaivattomyydenSyy("2.4.2010"), "pitkäperjantai"_a);

    // Midsummer Eve is the Friday from 19 to 25 June; the other weekdays of that week are
    // banking days.
    struct Midsummer {
        int year, day;
    } eves[] = {{2024, 21}, {2026, 19}, {2027, 25}, {2030, 21}, {2100, 25}, {1999, 25}, {2010, 25}, {2032, 25}};
    for (const auto& m : eves) {
        for (int d = 18; d <= 26; ++d) {
            const std::string text = vb::ShortDate(date(m.year, 6, d));
            const int weekday = vb::Weekday(date(m.year, 6, d));
            const std::string want = d == m.day ? "juhannusaatto" : weekday == 1 ? "sunnuntai" : weekday == 7 ? "lauantai" : "";
            EXPECT_EQ(SEPA_PankkipaivattomyydenSyy(text), want) << text;
        }
    }
    EXPECT_TRUE(ui.shown.empty());
}

// A text that is not a date has no reason of its own; it must not get the reason of the
// call before it. It is reported, gives the empty reason, and is never paid on.
TEST_F(BankingDays, NotADate) {
    for (const char* t : {"abc", "", "31.2.2024", "24.12.", "24/12/2024"}) {
        EXPECT_EQ(SEPA_PankkipaivattomyydenSyy("24.12.2024"), "jouluaatto");
        std::string shown;
        answerProblem(&shown);
        EXPECT_EQ(SEPA_PankkipaivattomyydenSyy(t), "") << t;
        checkReport(shown, "9558", "SEPA", "SEPA_PankkipaivattomyydenSyy", 13);

        answerProblem(&shown);
        ui.shown.clear();
        EXPECT_FALSE(SEPA_PankkipaivallaJatketaanko(t)) << t;
        checkReport(shown, "9559", "SEPA", "SEPA_PankkipaivallaJatketaanko", 13);
        ASSERT_EQ(ui.shown.size(), 1u) << "the report only, no question";
        EXPECT_EQ(ui.shown[0].kind, Shown::Modal);
    }
}

TEST_F(BankingDays, Question) {
    EXPECT_TRUE(SEPA_PankkipaivallaJatketaanko("2.5.2024"));
    EXPECT_TRUE(ui.shown.empty()) << "a banking day is not asked about";

    struct Case {
        const char *date, *reason;
        int answer;
        bool want;
    } cases[] = {
        {"24.12.2024", "jouluaatto", mb::Yes, true},
        {"24.12.2024", "jouluaatto", mb::No, false},
        {"30.3.2024", "lauantai", mb::Yes, true},
        {"01.04.2024", "toinen pääsiäispäivä", mb::No, false},
    };
    for (const auto& c : cases) {
        ui.shown.clear();
        ui.answerMsgBox(c.answer);
        EXPECT_EQ(SEPA_PankkipaivallaJatketaanko(c.date), c.want) << c.date;
        ASSERT_EQ(ui.shown.size(), 1u);
        EXPECT_EQ(ui.shown[0].kind, Shown::MsgBox);
        // The date as passed, not as read.
        EXPECT_EQ(ui.shown[0].prompt, std::string(c.date) + " on " + text::ansi(c.reason) +
                                          ", joka ei ehkä ole pankkipäivä Suomessa.\nMaksetaanko silti silloin?"_a);
        EXPECT_EQ(ui.shown[0].buttons, mb::YesNo | mb::DefaultButton2);
        EXPECT_EQ(ui.shown[0].title, "");
    }

    // Unanswered, No is the default.
    ui.useDefaults = true;
    EXPECT_FALSE(SEPA_PankkipaivallaJatketaanko("24.12.2024"));
}

TEST_F(BankingDays, AnyText) {
    ui.useDefaults = true;
    for (const std::string& t : oddTexts()) {
        SCOPED_TRACE(t.substr(0, 40));
        const std::string reason = SEPA_PankkipaivattomyydenSyy(t);
        const bool isDate = vb::ReadDate(t).has_value();
        if (!isDate) {
            EXPECT_EQ(reason, "");
        }
        EXPECT_EQ(SEPA_PankkipaivallaJatketaanko(t), isDate && reason.empty());
    }
}

}  // namespace kr::test
