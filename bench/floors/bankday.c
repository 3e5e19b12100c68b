/* bankday: why a date is no banking day in Finland, empty for a banking day. */
#include "floor.h"
#include "dates.h"

static long easter(long y) {
    long a = y % 19, b = y / 100, c = y % 100, d = b / 4, e = b % 4, f = (b + 8) / 25, g = (b - f + 1) / 3;
    long h = (19 * a + b - d - g + 15) % 30, i = c / 4, k = c % 4, l = (32 + 2 * e + 2 * i - h - k) % 7;
    long m = (a + 11 * h + 22 * l) / 451;
    return days_from_civil(y, (h + l - 7 * m + 114) / 31, (h + l - 7 * m + 114) % 31 + 1);
}

static const char *reason(long z) {
    long y, m, d;
    const int w = iso_weekday(z);
    if (w == 7) return "sunnuntai";
    if (w == 6) return "lauantai";
    civil_from_days(z, &y, &m, &d);
    const int weekday_holidays = y <= 1972 || y >= 1991;
    if (m == 1 && d == 1) return "uudenvuodenpäivä";
    if (m == 5 && d == 1) return "vappu";
    if (m == 12 && d == 24) return "jouluaatto";
    if (m == 12 && d == 25) return "joulupäivä";
    if (m == 12 && d == 26) return "tapaninpäivä";
    if (m == 1 && d == 6 && weekday_holidays) return "loppiainen";
    if (m == 12 && d == 6) return "itsenäisyyspäivä";
    if (m >= 3 && m <= 6) {
        const long e = easter(y);
        if (z == e - 2) return "pitkäperjantai";
        if (z == e + 1) return "toinen pääsiäispäivä";
        if (z == e + 39 && weekday_holidays) return "helatorstai";
        if (y >= 1955 ? m == 6 && d >= 19 && d <= 25 && w == 5 : m == 6 && d == 23) return "juhannusaatto";
    }
    return "";
}

static void one(char *s, size_t n) {
    long z;
    const char *r = read_date(s, n, &z) ? reason(z) : "not a date";
    if (*r) all_good = 0;
    put_s(r);
    put_c('\n');
}
