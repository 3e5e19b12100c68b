#include <gtest/gtest.h>

#include "cli/amount.hpp"

namespace kr::test {

TEST(Amount, ReadsWhatPeopleTypeAndRefusesTheRest) {
    struct Case {
        const char* text;
        std::int64_t cents;  // -1: refused
    } cases[] = {
        {"12,50", 1250}, {"12.5", 1250}, {"1234", 123400}, {" 7 ", 700}, {"0,01", 1},
        {"1 234 567,89", 123456789}, {"1.234,56", 123456}, {"1,234.56", 123456}, {"1.234.567,00", 123456700},
        {"007,5", 750}, {"0", 0}, {"999999999,99", 99999999999},
        {"12,345", -1}, {"0,004", -1}, {"1e-3", -1}, {"1e2", -1}, {"0x10", -1}, {"-5", -1}, {"+5", -1},
        {"", -1}, {"  ", -1}, {"12,", -1}, {",5", -1}, {"1,2,3", -1}, {"1.2.3", -1}, {"12 34", -1},
        {"1 234.567,00", -1}, {"1,2.50", -1}, {"1.234,5,6", -1}, {"kymmenen", -1}, {"1\xC2\xA0""000", -1},
        {"1234567890123456", -1}, {"inf", -1}, {"nan", -1},
    };
    for (const Case& c : cases) {
        std::string why;
        const auto v = cli::lueSentit(c.text, &why);
        if (c.cents < 0) {
            EXPECT_FALSE(v) << '"' << c.text << "\" read as " << *v;
            EXPECT_FALSE(why.empty()) << c.text;
        } else {
            ASSERT_TRUE(v) << '"' << c.text << "\": " << why;
            EXPECT_EQ(*v, c.cents) << c.text;
        }
    }
}

}  // namespace kr::test
