#include "text/vb.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>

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

}  // namespace kr::vb
