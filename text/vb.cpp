#include "text/vb.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <system_error>

#include "text/ansi.hpp"
#include "text/error.hpp"

namespace kr::vb {
namespace {

struct LowerTable {
    std::array<unsigned char, 256> t{};
    LowerTable() {
        for (int c = 0; c < 256; ++c) t[c] = text::lowerAnsi(static_cast<unsigned char>(c));
    }
};
const LowerTable& lower() {
    static const LowerTable table;
    return table;
}

inline bool eqText(unsigned char a, unsigned char b) { return lower().t[a] == lower().t[b]; }

// 0-based position of find in s at or after from, npos when absent.
std::size_t findAt(std::string_view s, std::string_view find, std::size_t from, Compare compare) {
    if (compare == Compare::Binary) return s.find(find, from);
    if (find.size() > s.size()) return std::string_view::npos;
    const auto& lt = lower().t;
    const unsigned char first = lt[static_cast<unsigned char>(find[0])];
    const std::size_t last = s.size() - find.size();
    for (std::size_t i = from; i <= last; ++i) {
        if (lt[static_cast<unsigned char>(s[i])] != first) continue;
        std::size_t k = 1;
        while (k < find.size() &&
               eqText(static_cast<unsigned char>(s[i + k]), static_cast<unsigned char>(find[k])))
            ++k;
        if (k == find.size()) return i;
    }
    return std::string_view::npos;
}

}  // namespace

std::string Mid(std::string_view s, std::int64_t start, std::int64_t length) {
    if (start < 1) raise(err::InvalidArgument);
    if (length < -1) raise(err::InvalidArgument);
    auto from = static_cast<std::uint64_t>(start - 1);
    if (from >= s.size()) return {};
    if (length == -1) return std::string(s.substr(from));
    return std::string(s.substr(from, static_cast<std::uint64_t>(length)));
}

std::string Left(std::string_view s, std::int64_t n) {
    if (n < 0) raise(err::InvalidArgument);
    return std::string(s.substr(0, static_cast<std::uint64_t>(n)));
}

std::string Right(std::string_view s, std::int64_t n) {
    if (n < 0) raise(err::InvalidArgument);
    auto k = std::min<std::uint64_t>(static_cast<std::uint64_t>(n), s.size());
    return std::string(s.substr(s.size() - k));
}

std::int64_t InStr(std::int64_t start, std::string_view s, std::string_view find, Compare compare) {
    if (start < 1) raise(err::InvalidArgument);
    auto from = static_cast<std::uint64_t>(start - 1);
    if (from > s.size()) return 0;
    if (find.empty()) return start;
    std::size_t p = findAt(s, find, from, compare);
    return p == std::string_view::npos ? 0 : static_cast<std::int64_t>(p) + 1;
}

std::int64_t InStrRev(std::string_view s, std::string_view find, std::int64_t start, Compare compare) {
    if (start == 0 || start < -1) raise(err::InvalidArgument);
    std::size_t limit = start == -1 ? s.size() : static_cast<std::size_t>(start);
    if (limit > s.size()) return 0;
    if (find.empty()) return static_cast<std::int64_t>(limit);
    if (find.size() > limit) return 0;
    if (compare == Compare::Binary) {
        std::size_t p = s.substr(0, limit).rfind(find);
        return p == std::string_view::npos ? 0 : static_cast<std::int64_t>(p) + 1;
    }
    for (std::size_t i = limit - find.size() + 1; i-- > 0;) {
        std::size_t k = 0;
        while (k < find.size() &&
               eqText(static_cast<unsigned char>(s[i + k]), static_cast<unsigned char>(find[k])))
            ++k;
        if (k == find.size()) return static_cast<std::int64_t>(i) + 1;
    }
    return 0;
}

std::string Replace(std::string_view s, std::string_view find, std::string_view replacement,
                    Compare compare) {
    if (find.empty()) return std::string(s);
    std::string out;
    out.reserve(s.size());
    std::size_t from = 0;
    for (;;) {
        std::size_t p = findAt(s, find, from, compare);
        if (p == std::string_view::npos) break;
        out.append(s.substr(from, p - from));
        out.append(replacement);
        from = p + find.size();
    }
    out.append(s.substr(from));
    return out;
}

std::string LTrim(std::string_view s) {
    std::size_t a = 0;
    while (a < s.size() && s[a] == ' ') ++a;
    return std::string(s.substr(a));
}

std::string RTrim(std::string_view s) {
    std::size_t b = s.size();
    while (b > 0 && s[b - 1] == ' ') --b;
    return std::string(s.substr(0, b));
}

std::string Trim(std::string_view s) {
    std::size_t a = 0, b = s.size();
    while (a < b && s[a] == ' ') ++a;
    while (b > a && s[b - 1] == ' ') --b;
    return std::string(s.substr(a, b - a));
}

std::string LCase(std::string_view s) {
    std::string out(s);
    for (auto& c : out) c = static_cast<char>(lower().t[static_cast<unsigned char>(c)]);
    return out;
}

std::string UCase(std::string_view s) {
    std::string out(s);
    for (auto& c : out) c = static_cast<char>(text::upperAnsi(static_cast<unsigned char>(c)));
    return out;
}

bool TextEquals(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (!eqText(static_cast<unsigned char>(a[i]), static_cast<unsigned char>(b[i]))) return false;
    return true;
}

std::string CStr(std::int64_t n) { return std::to_string(n); }

std::string Str(std::int64_t n) { return n < 0 ? std::to_string(n) : " " + std::to_string(n); }

std::string CStr(double value) {
    if (value == 0) return "0";
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.15g", value);
    std::string s(buf);
    auto e = s.find('e');
    if (e != std::string::npos) {
        // VB writes 1E+20 and 1E-05 style exponents.
        std::string mant = s.substr(0, e), ex = s.substr(e + 1);
        char sign = ex[0];
        ex = ex.substr(1);
        while (ex.size() > 2 && ex[0] == '0') ex.erase(0, 1);
        s = mant + "E" + sign + ex;
    }
    for (auto& c : s)
        if (c == '.') c = locale().decimal;
    return s;
}

std::string Space(std::int64_t n) {
    if (n < 0) raise(err::InvalidArgument);
    return std::string(static_cast<std::size_t>(n), ' ');
}

std::string String(std::int64_t n, char c) {
    if (n < 0) raise(err::InvalidArgument);
    return std::string(static_cast<std::size_t>(n), c);
}

Locale& locale() {
    static Locale l;
    return l;
}

// Days from civil (proleptic Gregorian), after H. Hinnant's algorithm; shifted so that
// 30.12.1899 is day 0.
namespace {
std::int64_t daysFromCivil(std::int64_t y, unsigned m, unsigned d) {
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const auto yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}
constexpr std::int64_t kEpoch = -25569;  // 30.12.1899 relative to 1.1.1970
}  // namespace

std::int64_t DateSerial(std::int64_t year, std::int64_t month, std::int64_t day) {
    // Normalise the month into the year first, then let the day roll freely.
    std::int64_t m0 = month - 1;
    year += m0 >= 0 ? m0 / 12 : -((-m0 + 11) / 12);
    m0 = ((m0 % 12) + 12) % 12;
    std::int64_t first = daysFromCivil(year, static_cast<unsigned>(m0 + 1), 1);
    return first - kEpoch + (day - 1);
}

DateParts SplitDate(std::int64_t dateValue) {
    std::int64_t z = dateValue + kEpoch + 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const auto doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t y = static_cast<std::int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned d = doy - (153 * mp + 2) / 5 + 1;
    const unsigned m = mp < 10 ? mp + 3 : mp - 9;
    return {static_cast<int>(y + (m <= 2)), static_cast<int>(m), static_cast<int>(d)};
}

int Weekday(std::int64_t dateValue, bool mondayFirst) {
    // Day 0 (30.12.1899) was a Saturday.
    int sundayFirst = static_cast<int>(((dateValue + 6) % 7 + 7) % 7) + 1;
    if (!mondayFirst) return sundayFirst;
    return sundayFirst == 1 ? 7 : sundayFirst - 1;
}

std::string ShortDate(std::int64_t dateValue) {
    DateParts p = SplitDate(dateValue);
    char sep = locale().dateSeparator;
    return std::to_string(p.day) + sep + std::to_string(p.month) + sep + std::to_string(p.year);
}

std::string TimeText(int hour, int minute, int second) {
    char buf[32];
    char sep = locale().timeSeparator;
    std::snprintf(buf, sizeof buf, "%d%c%02d%c%02d", hour, sep, minute, sep, second);
    return buf;
}

std::optional<std::int64_t> ReadDate(std::string_view text) {
    std::string t = Trim(text);
    int parts[3] = {0, 0, 0};
    int digits[3] = {0, 0, 0};
    int k = 0;
    for (char c : t) {
        if (c >= '0' && c <= '9') {
            if (digits[k] >= 4) return std::nullopt;
            parts[k] = parts[k] * 10 + (c - '0');
            ++digits[k];
        } else if (c == '.' && k < 2 && digits[k] > 0) {
            ++k;
        } else {
            return std::nullopt;
        }
    }
    if (k != 2 || digits[2] == 0 || digits[0] > 2 || digits[1] > 2) return std::nullopt;
    int year = parts[2];
    if (digits[2] <= 2) year += year < 30 ? 2000 : 1900;
    else if (digits[2] == 3) return std::nullopt;
    int month = parts[1], day = parts[0];
    if (month < 1 || month > 12 || day < 1) return std::nullopt;
    std::int64_t v = DateSerial(year, month, day);
    if (SplitDate(v).day != day) return std::nullopt;
    return v;
}

std::string DateTimeText(const DateTime& t) {
    return ShortDate(t.date) + " " + TimeText(t.hour, t.minute, t.second);
}

// ---- Number reading and number patterns ----

namespace {

bool valBlank(char c) { return c == ' ' || c == '\t' || c == '\n'; }
bool valDigit(char c) { return c >= '0' && c <= '9'; }

// "&H" and "&O": a value that fits 16 bits is an Integer (so &HFFFF is -1), one that fits
// 32 bits a Long; anything larger overflows.
double valRadix(std::string_view s, std::size_t i, unsigned radix) {
    std::uint64_t v = 0;
    for (; i < s.size(); ++i) {
        const char c = s[i];
        if (valBlank(c)) continue;
        unsigned d = 99;
        if (c >= '0' && c <= '9') d = static_cast<unsigned>(c - '0');
        else if (c >= 'A' && c <= 'F') d = static_cast<unsigned>(c - 'A' + 10);
        else if (c >= 'a' && c <= 'f') d = static_cast<unsigned>(c - 'a' + 10);
        if (d >= radix) break;
        v = v * radix + d;
        if (v > 0xFFFFFFFFu) raise(err::Overflow);
    }
    if (v <= 0xFFFFu) return v >= 0x8000u ? static_cast<double>(v) - 65536.0 : static_cast<double>(v);
    return v >= 0x80000000u ? static_cast<double>(v) - 4294967296.0 : static_cast<double>(v);
}

// A decimal number text that std::from_chars found out of range: too large (error 6) or so
// small that it reads as 0.
double valOutOfRange(std::string_view num) {
    std::size_t i = 0;
    if (i < num.size() && (num[i] == '-' || num[i] == '+')) ++i;
    bool significant = false, afterDot = false;
    std::int64_t leadingFractionZeros = 0, wholeDigits = 0;
    for (; i < num.size() && num[i] != 'e'; ++i) {
        if (num[i] == '.') {
            afterDot = true;
            continue;
        }
        if (!significant && num[i] == '0') {
            if (afterDot) ++leadingFractionZeros;
            continue;
        }
        significant = true;
        if (!afterDot) ++wholeDigits;
    }
    // Roughly the power of ten of the first significant digit.
    std::int64_t magnitude = wholeDigits > 0 ? wholeDigits : -leadingFractionZeros;
    if (i < num.size()) {
        // Exponents are short in any number that is not absurd; saturate the long ones.
        std::int64_t e = 0;
        bool negative = false;
        for (++i; i < num.size(); ++i) {
            if (num[i] == '-') negative = true;
            else if (valDigit(num[i]) && e < 1000000) e = e * 10 + (num[i] - '0');
        }
        magnitude += negative ? -e : e;
    }
    if (magnitude > 0) raise(err::Overflow);
    return 0;
}

}  // namespace

double Val(std::string_view s) {
    std::size_t i = 0;
    const std::size_t n = s.size();
    auto skip = [&] {
        while (i < n && valBlank(s[i])) ++i;
    };
    skip();
    if (i < n && s[i] == '&') {
        ++i;
        if (i < n && (s[i] == 'H' || s[i] == 'h')) return valRadix(s, i + 1, 16);
        if (i < n && (s[i] == 'O' || s[i] == 'o')) return valRadix(s, i + 1, 8);
        return 0;
    }
    std::string num;
    if (i < n && (s[i] == '-' || s[i] == '+')) {
        if (s[i] == '-') num += '-';
        ++i;
    }
    bool digits = false, dot = false;
    for (; i < n; ++i) {
        const char c = s[i];
        if (valBlank(c)) continue;
        if (valDigit(c)) {
            num += c;
            digits = true;
        } else if (c == '.' && !dot) {
            num += c;
            dot = true;
        } else {
            break;
        }
    }
    if (!digits) return 0;
    if (i < n && (s[i] == 'E' || s[i] == 'e' || s[i] == 'D' || s[i] == 'd')) {
        // The exponent counts only when digits follow its mark and optional sign.
        std::size_t j = i + 1;
        std::string ex = "e";
        while (j < n && valBlank(s[j])) ++j;
        if (j < n && (s[j] == '-' || s[j] == '+')) ex += s[j++];
        bool exDigits = false;
        for (; j < n; ++j) {
            if (valBlank(s[j])) continue;
            if (!valDigit(s[j])) break;
            ex += s[j];
            exDigits = true;
        }
        if (exDigits) num += ex;
    }
    // A plus sign was left out above: std::from_chars reads a minus but no plus.
    double v = 0;
    const auto ec = std::from_chars(num.data(), num.data() + num.size(), v).ec;
    if (ec == std::errc::result_out_of_range) return valOutOfRange(num);
    if (ec != std::errc()) return 0;
    return v;
}

double YleisVal(std::string_view s) {
    std::size_t separators = 0;
    for (char c : s) separators += (c == '.' || c == ',');
    std::string t;
    t.reserve(s.size());
    std::size_t seen = 0;
    for (char c : s) {
        if (c == ' ') continue;
        if (c == '.' || c == ',') {
            if (++seen == separators) t += '.';
            continue;
        }
        t += c;
    }
    return Val(t);
}

namespace {

bool placeholder(char c) { return c == '0' || c == '#'; }

// The value's digits rounded half away from zero to a number of decimals, from its 15
// significant digits: the whole-number digits (no leading zeros, "" for none) and exactly
// `decimals` fraction digits.
void roundedDigits(double value, int decimals, std::string& whole, std::string& fraction) {
    whole.clear();
    fraction.assign(static_cast<std::size_t>(decimals), '0');
    if (value == 0) return;
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::scientific, 14);
    std::string digits;
    digits.reserve(16);
    const char* p = buf;
    for (; p < res.ptr && *p != 'e'; ++p)
        if (valDigit(*p)) digits += *p;
    int exponent = 0;
    std::from_chars(p + 1 + (p[1] == '+'), res.ptr, exponent);
    // point: how many of the digits stand before the decimal mark (may be <= 0 or > 15).
    std::int64_t point = exponent + 1;
    const std::int64_t keep = point + decimals;
    if (keep < 0) return;
    if (keep < static_cast<std::int64_t>(digits.size())) {
        const bool up = digits[static_cast<std::size_t>(keep)] >= '5';
        digits.resize(static_cast<std::size_t>(keep));
        if (up) {
            std::size_t k = digits.size();
            while (k > 0 && digits[k - 1] == '9') digits[--k] = '0';
            if (k > 0) {
                ++digits[k - 1];
            } else {
                digits.insert(digits.begin(), '1');
                ++point;
            }
        }
    }
    const auto len = static_cast<std::int64_t>(digits.size());
    for (std::int64_t k = 0; k < point; ++k) whole += k < len ? digits[static_cast<std::size_t>(k)] : '0';
    for (int k = 0; k < decimals; ++k) {
        const std::int64_t idx = point + k;
        if (idx >= 0 && idx < len) fraction[static_cast<std::size_t>(k)] = digits[static_cast<std::size_t>(idx)];
    }
    const auto nz = whole.find_first_not_of('0');
    whole.erase(0, nz == std::string::npos ? whole.size() : nz);
}

}  // namespace

std::string Format(double value, std::string_view pattern) {
    if (!std::isfinite(value)) raise(err::Overflow);
    const std::size_t dot = pattern.find('.');
    const std::string_view ip = pattern.substr(0, dot);
    const std::string_view dp = dot == std::string_view::npos ? std::string_view() : pattern.substr(dot + 1);

    int maxDec = 0, minDec = 0;
    for (char c : dp) {
        if (!placeholder(c)) continue;
        ++maxDec;
        if (c == '0') minDec = maxDec;
    }
    std::string whole, fraction;
    roundedDigits(value, maxDec, whole, fraction);
    const bool zero = whole.empty() && fraction.find_first_not_of('0') == std::string::npos;
    std::size_t shown = fraction.size();
    while (shown > static_cast<std::size_t>(minDec) && fraction[shown - 1] == '0') --shown;

    // The whole-number part, from the right: each place takes the next digit; the first place
    // takes all that are left; a literal shows when a place to its left shows something.
    std::size_t places = 0;
    for (char c : ip) places += placeholder(c);
    std::string out;
    std::size_t left = whole.size();  // digits not yet placed
    std::size_t place = places;       // places not yet filled, counting this one
    for (std::size_t i = ip.size(); i-- > 0;) {
        const char c = ip[i];
        if (placeholder(c)) {
            --place;
            if (place == 0) {
                if (left > 0) out.append(whole.rbegin() + static_cast<std::ptrdiff_t>(whole.size() - left), whole.rend());
                else if (c == '0') out += '0';
                left = 0;
            } else if (left > 0) {
                out += whole[--left];
            } else if (c == '0') {
                out += '0';
            }
        } else {
            bool reached = left > 0 || place == 0;
            if (!reached)
                for (std::size_t k = 0; k < i; ++k)
                    if (ip[k] == '0') reached = true;
            if (reached) out += c;
        }
    }
    if (places == 0) out.append(whole.rbegin(), whole.rend());
    if (value < 0 && !zero) out += '-';
    std::reverse(out.begin(), out.end());
    if (dot != std::string_view::npos) {
        out += locale().decimal;
        int k = 0;
        for (char c : dp) {
            if (placeholder(c)) {
                if (static_cast<std::size_t>(k) < shown) out += fraction[static_cast<std::size_t>(k)];
                ++k;
            } else {
                out += c;
            }
        }
    }
    return out;
}

double Rnd() {
    // The platform's 24-bit linear congruential generator and its start seed.
    static std::uint32_t seed = 0x50000u;
    seed = (seed * 0x43FD43FDu + 0xC39EC3u) & 0xFFFFFFu;
    return static_cast<double>(seed) / 16777216.0;
}

std::vector<std::string> SettingsLines(std::string_view data) {
    std::vector<std::string> out;
    std::size_t from = 0;
    while (from < data.size()) {
        const std::size_t end = data.find_first_of("\r\n", from);
        if (end == std::string_view::npos) {
            out.emplace_back(data.substr(from));
            break;
        }
        out.emplace_back(data.substr(from, end - from));
        from = end + 1;
        if (data[end] == '\r' && from < data.size() && data[from] == '\n') ++from;
    }
    return out;
}

}  // namespace kr::vb
