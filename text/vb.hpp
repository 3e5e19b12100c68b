#pragma once
// The run-time rules of the original platform that the system relies on: 1-based text
// functions, the ANSI case rules, number texts and dates. Positions and lengths count bytes
// of Windows-1252 text.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kr::vb {

enum class Compare { Binary, Text };

// Mid(s, start[, length]): start < 1 or length < 0 raises error 5; start past the end gives "".
std::string Mid(std::string_view s, std::int64_t start, std::int64_t length = -1);
std::string Left(std::string_view s, std::int64_t n);
std::string Right(std::string_view s, std::int64_t n);

// InStr: 1-based position of find in s at or after start, 0 when absent. An empty find gives
// start (0 when start is past the end + 1). start < 1 raises error 5.
std::int64_t InStr(std::int64_t start, std::string_view s, std::string_view find,
                   Compare compare = Compare::Binary);
inline std::int64_t InStr(std::string_view s, std::string_view find, Compare compare = Compare::Binary) {
    return InStr(1, s, find, compare);
}
// InStrRev: the last occurrence that starts at or before start (-1: the whole text).
std::int64_t InStrRev(std::string_view s, std::string_view find, std::int64_t start = -1,
                      Compare compare = Compare::Binary);
// Replace every occurrence left to right without rescanning replaced text.
std::string Replace(std::string_view s, std::string_view find, std::string_view replacement,
                    Compare compare = Compare::Binary);

std::string Trim(std::string_view s);   // spaces (code 32) only
std::string LTrim(std::string_view s);
std::string RTrim(std::string_view s);
std::string LCase(std::string_view s);
std::string UCase(std::string_view s);
// The platform's case-insensitive comparison.
bool TextEquals(std::string_view a, std::string_view b);

// Number texts.
std::string CStr(std::int64_t n);         // "-12", "345"
std::string Str(std::int64_t n);          // " 345", "-12": a leading space for non-negative
std::string CStr(double value);           // the general number format, locale decimal mark
std::string Space(std::int64_t n);
std::string String(std::int64_t n, char c);

// The locale's separators (Finnish by default).
struct Locale {
    char decimal = ',';
    char thousands = ' ';
    char dateSeparator = '.';
    char timeSeparator = ':';
};
Locale& locale();

// Dates: a date value is days since 30.12.1899 (day 0); the time of day is a fraction.
struct DateParts {
    int year = 1899, month = 12, day = 30;
};
std::int64_t DateSerial(std::int64_t year, std::int64_t month, std::int64_t day);  // normalises
DateParts SplitDate(std::int64_t dateValue);
// 1 = Sunday ... 7 = Saturday with Sunday first; Monday first gives Monday = 1 ... Sunday = 7.
int Weekday(std::int64_t dateValue, bool mondayFirst = false);
std::string ShortDate(std::int64_t dateValue);                   // d.m.yyyy
std::string TimeText(int hour, int minute, int second);          // H:mm:ss
std::optional<std::int64_t> ReadDate(std::string_view text);     // d.m.yyyy, dd.mm.yyyy, d.m.yy

// A point in time as the platform's clock reports it (local time).
struct DateTime {
    std::int64_t date = 0;  // date value
    int hour = 0, minute = 0, second = 0;
};
// The text form of Now: "12.12.2026 21:55:42".
std::string DateTimeText(const DateTime& t);

// The number reader (Val): reads from the start, skipping blanks, tabs and line feeds
// anywhere; "." is the only decimal mark; an exponent "E" or "D" is read; "&H" and "&O" read
// hexadecimal and octal; reading stops at the first character that cannot continue a number
// and nothing readable gives 0. A number beyond the range of a Double raises error 6.
double Val(std::string_view s);
// The family's number reader: spaces are dropped, and of the "." and "," in the text the last
// one is the decimal mark and the others are dropped ("1 234,5" and "1.234,5" read 1234.5);
// the rest is read as Val reads. Raises error 6 as Val does; the trapped form of the family's
// routine reports that itself.
double YleisVal(std::string_view s);
// Format(value, pattern) for number patterns: "0" a digit that always shows, "#" a digit shown
// only when significant, "." the locale's decimal mark; other characters are literal, and in
// the whole-number part they show only once digits reach them ("### ### ##0.00" writes 5 as
// "5,00" and 1234567 as "1 234 567,00"); digits beyond the pattern's places all go to its
// first place. The value is taken to 15 significant digits and rounded half away from zero
// to the pattern's places. A value that rounds to zero is written without a sign.
std::string Format(double value, std::string_view pattern);
// Rnd: the platform's pseudo-random generator, uniform in [0, 1). Its sequence runs on from
// call to call for the whole process, as the platform's did; nothing here reseeds it.
double Rnd();

// The lines of a settings file: a CR LF pair, a lone CR or a lone LF ends a line, so a file
// edited on this host (LF) reads like one the family wrote (CR LF). A final line without its
// end counts; nothing follows the last line end.
std::vector<std::string> SettingsLines(std::string_view data);

}  // namespace kr::vb
