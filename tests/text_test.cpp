/*
 * Checks the code-page text layer and the vb helpers against fixed examples. It covers
 * byte-for-byte round trips between the single-byte code page and UTF-8 or UTF-16, known
 * characters with "?" for anything the page lacks, the OEM page, case rules, the substring, search
 * and trim functions, settings-line splitting, number texts and dates. Table-driven tests stream
 * each row's input into the failure message, so a failing row names itself.
 */
#include <gtest/gtest.h>

#include "text/ansi.hpp"
#include "text/error.hpp"
#include "text/vb.hpp"

using namespace kr;
using namespace kr::text::literals;

TEST(Ansi, EveryByteSurvivesTheRoundTripThroughUnicode) {
    std::string all;
    // Builds a string of all 256 byte values, NUL included, so every position of the page goes
    // through each conversion once.
    for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
    // A lossless round trip needs every byte, defined or not, to map to its own code point and
    // back; the loop below pins the undefined ones to their C1 numbers.
    EXPECT_EQ(text::utf8ToAnsi(text::ansiToUtf8(all)), all);
    EXPECT_EQ(text::utf16ToAnsi(text::ansiToUtf16(all)), all);
    // The undefined bytes are the C1 controls of the same number.
    for (unsigned char b : {0x81, 0x8D, 0x8F, 0x90, 0x9D}) EXPECT_EQ(text::ansiToUnicode(b), char32_t{b});
}

TEST(Ansi, ConversionsOfKnownCharacters) {
    struct Case {
        const char* utf8;
        const char* ansi;
    } cases[] = {
        {"€", "\x80"}, {"ä", "\xE4"}, {"Š", "\x8A"}, {"’", "\x92"}, {"Ÿ", "\x9F"},
        {"ı", "?"},    // dotless i: not in the code page
        {"😀", "?"},   // outside the basic plane
        {"\xC3", "?"}, // malformed UTF-8
    };
    // The streamed input names the failing row, since several rows expect the same "?".
    for (auto& c : cases) EXPECT_EQ(text::utf8ToAnsi(c.utf8), c.ansi) << c.utf8;
    EXPECT_EQ(text::ansiToUtf8("\x80\xE4"), "€ä");
    // U+1F600 takes two UTF-16 units, yet it becomes a single "?", so a surrogate pair is read as
    // one character.
    EXPECT_EQ(text::utf16ToAnsi(u"a\U0001F600b"), "a?b");
}

TEST(Ansi, OemCodePage) {
    // The _a literal turns the source text into code-page bytes first; letters move to their OEM
    // positions, "€" has none and becomes "?", and ASCII passes through unchanged.
    EXPECT_EQ(text::ansiToOem("Ää öÖ åÅ é"_a), "\x8E\x84 \x94\x99 \x86\x8F \x82");
    EXPECT_EQ(text::ansiToOem("€"_a), "?");
    EXPECT_EQ(text::ansiToOem("abc"), "abc");
}

TEST(Vb, CaseRulesOfTheCodePage) {
    // × and ß have no case partner and stay as they are, while Š, Ž, Œ and Ÿ, which sit in the
    // 0x80–0x9F range as the cases above show for Š and Ÿ, still fold.
    EXPECT_EQ(vb::LCase("ÄÖÅ ŠŽŒŸ ABC ×ß"_a), "äöå šžœÿ abc ×ß"_a);
    EXPECT_EQ(vb::UCase("äöå šžœÿ abc ÷µ"_a), "ÄÖÅ ŠŽŒŸ ABC ÷µ"_a);
    // TextEquals ignores case under the same rules, but × and ÷ are different non-letters and stay
    // unequal.
    EXPECT_TRUE(vb::TextEquals("ÄITI"_a, "äiti"_a));
    EXPECT_FALSE(vb::TextEquals("×"_a, "÷"_a));
}

TEST(Vb, TextFunctions) {
    // Positions are 1-based: start 2 with length 3 of "abcdef" takes b, c, d; a start past the end
    // gives empty text, while start 0 throws VbError.
    EXPECT_EQ(vb::Mid("abcdef", 2, 3), "bcd");
    EXPECT_EQ(vb::Mid("abc", 5), "");
    EXPECT_THROW(vb::Mid("abc", 0), VbError);
    // Left and Right clamp a count longer than the string.
    EXPECT_EQ(vb::Left("abc", 10), "abc");
    EXPECT_EQ(vb::Right("abc", 2), "bc");

    struct Case {
        std::int64_t start;
        const char* s;
        const char* find;
        vb::Compare cmp;
        std::int64_t want;
    } cases[] = {
        {1, "abcabc", "c", vb::Compare::Binary, 3},
        {4, "abcabc", "c", vb::Compare::Binary, 6},
        {7, "abcabc", "c", vb::Compare::Binary, 0},
        {1, "abc", "", vb::Compare::Binary, 1},
        {3, "abc", "", vb::Compare::Binary, 3},
        {5, "abc", "", vb::Compare::Binary, 0},
        {1, "xÄITIx", "äiti", vb::Compare::Text, 2},
        {1, "xÄITIx", "äiti", vb::Compare::Binary, 0},
    };
    // An empty search text matches at the start itself within the string (3 for "abc") and gives 0
    // at 5; Text comparison finds "ÄITI" for "äiti" at 2, and Binary does not.
    for (auto& c : cases)
        EXPECT_EQ(vb::InStr(c.start, text::ansi(c.s), text::ansi(c.find), c.cmp), c.want) << c.s << " / " << c.find;
    // Searching backwards from the end (start -1) finds the last "bc" at 5; a start of 4 rules
    // that match out and leaves the one at 2.
    EXPECT_EQ(vb::InStrRev("abcabc", "bc"), 5);
    EXPECT_EQ(vb::InStrRev("abcabc", "BC", -1, vb::Compare::Text), 5);
    EXPECT_EQ(vb::InStrRev("abcabc", "bc", 4), 2);
    // Matching continues after each replaced part: "aaa" matches "aa" at 1 and gives "a", and the
    // remaining "a" is copied as it is.
    EXPECT_EQ(vb::Replace("aaa", "aa", "a"), "aa");  // no rescan of replaced text
    // Only spaces are trimmed, so tabs at the edges stop the trim and the text comes back whole.
    EXPECT_EQ(vb::Trim("\t a \t"), "\t a \t");
    EXPECT_EQ(vb::Trim("  a b  "), "a b");
}

// Settings files come with CR LF from the family and with LF from an editor on this host; a lone
// CR ends a line too, as it always did.
TEST(Vb, SettingsLinesEndAtCrLfLoneCrOrLoneLf) {
    const struct {
        std::string data;
        std::vector<std::string> lines;
    } cases[] = {
        {"", {}},
        {"a", {"a"}},
        {"a\r\nb\r\n", {"a", "b"}},
        {"a\nb\n", {"a", "b"}},
        {"a\rb\r", {"a", "b"}},
        {"a\r\n\r\nb", {"a", "", "b"}},
        {"a\n\nb", {"a", "", "b"}},
        {"a\n\rb", {"a", "", "b"}},  // LF then CR is two ends, unlike CR LF
        {"a\r\r\nb\n", {"a", "", "b"}},
        {"\n", {""}},
        {"x = 1\r\ny = 2\nz = 3\r", {"x = 1", "y = 2", "z = 3"}},
        {std::string("a\0b\nc", 5), {std::string("a\0b", 3), "c"}},
    };
    // PrintToString escapes CR, LF and NUL so the failing data is readable. A final line end adds
    // no empty last line, "\n" alone gives one empty line, and NUL stays inside a line.
    for (const auto& c : cases) EXPECT_EQ(vb::SettingsLines(c.data), c.lines) << testing::PrintToString(c.data);
}

TEST(Vb, NumberTexts) {
    // Str puts a space where the sign of a non-negative number would be; CStr does not.
    EXPECT_EQ(vb::Str(2024032029), " 2024032029");
    EXPECT_EQ(vb::Str(-5), "-5");
    EXPECT_EQ(vb::CStr(std::int64_t{-5}), "-5");
    // CStr writes a decimal comma, rounds 0.1 + 0.2 to "0,3" rather than showing binary noise, and
    // uses exponent form for 1e20.
    EXPECT_EQ(vb::CStr(3.5), "3,5");
    EXPECT_EQ(vb::CStr(0.1 + 0.2), "0,3");
    EXPECT_EQ(vb::CStr(1e20), "1E+20");
}

TEST(Vb, Dates) {
    // Day 0 is 30 Dec 1899. Out-of-range parts roll over: month 13 is January of the next year,
    // day 0 is the last day of the month before (29 Feb in 2024), and month 0 is December of the
    // year before.
    EXPECT_EQ(vb::DateSerial(1899, 12, 30), 0);
    EXPECT_EQ(vb::DateSerial(2024, 8, 27), 45531);
    EXPECT_EQ(vb::DateSerial(2024, 13, 1), vb::DateSerial(2025, 1, 1));
    EXPECT_EQ(vb::DateSerial(2024, 3, 0), vb::DateSerial(2024, 2, 29));
    EXPECT_EQ(vb::DateSerial(2024, 0, 1), vb::DateSerial(2023, 12, 1));
    // Day and month are written without leading zeros.
    EXPECT_EQ(vb::ShortDate(vb::DateSerial(2024, 8, 7)), "7.8.2024");
    // By default Sunday is 1 and Saturday 7; with true, Monday is 1, so Sunday is 7.
    EXPECT_EQ(vb::Weekday(vb::DateSerial(2026, 12, 12)), 7);        // a Saturday
    EXPECT_EQ(vb::Weekday(vb::DateSerial(2026, 12, 13), true), 7);  // a Sunday, Monday first
    // Minutes and seconds are padded to two digits, the hour is not.
    EXPECT_EQ(vb::TimeText(9, 3, 5), "9:03:05");
    EXPECT_EQ(vb::DateTimeText({vb::DateSerial(2026, 12, 12), 21, 55, 42}), "12.12.2026 21:55:42");

    struct Case {
        const char* text;
        std::optional<std::int64_t> want;
    } cases[] = {
        {"27.8.2024", vb::DateSerial(2024, 8, 27)}, {"07.08.2024", vb::DateSerial(2024, 8, 7)},
        {"1.2.24", vb::DateSerial(2024, 2, 1)},     {"31.2.2024", std::nullopt},
        {"abc", std::nullopt},                      {"1.2", std::nullopt},
        {"", std::nullopt},
    };
    // Leading zeros and two-digit years (24 → 2024) are read; an impossible day, non-digits, a
    // missing year or empty text give nullopt.
    for (auto& c : cases) EXPECT_EQ(vb::ReadDate(c.text), c.want) << c.text;
}
