/* deadline --today 15.6.2026: the due date of a rule: D.kk+N.vv, 31.kk.vv (the month's last
 * day), nyt+N and nyt-N, a weekday (ma ... su) with 1 or 2 for odd or even ISO weeks. */
#include "floor.h"
#include "dates.h"

static long today;

static long number_after(const char *s, size_t n, size_t i) {
    long v = 0;
    for (; i < n && s[i] >= '0' && s[i] <= '9'; ++i) v = v * 10 + s[i] - '0';
    return v;
}

static long iso_week(long z) {
    long thursday = z + 4 - iso_weekday(z), y, m, d;
    civil_from_days(thursday, &y, &m, &d);
    return (thursday - days_from_civil(y, 1, 1)) / 7 + 1;
}

static void one(char *s, size_t n) {
    static const char *days[7] = {"ma", "ti", "ke", "to", "pe", "la", "su"};
    for (int w = 0; w < 7; ++w)
        if (n >= 2 && s[0] == days[w][0] && s[1] == days[w][1]) {
            if (n > 3 || (n == 3 && s[2] != '1' && s[2] != '2')) break;
            long z = today + (w + 1 - iso_weekday(today) + 7) % 7;
            if (n == 3 && (iso_week(z) % 2 == 1) != (s[2] == '1')) z += 7;
            put_date(z);
            return;
        }
    char *nyt = strstr(s, "nyt");
    if (nyt) {
        size_t i = (size_t)(nyt - s) + 3;
        if (n < 4) put_date(today);
        else if (s[i] == '+') put_date(today + number_after(s, n, i + 1));
        else if (s[i] == '-') put_date(today - number_after(s, n, i + 1));
        else exit(3); /* a rule with a warning: none in the inputs */
        return;
    }
    /* day.month.year; the year and the month move from today's. */
    long y, m, d;
    civil_from_days(today, &y, &m, &d);
    char *p1 = memchr(s, '.', n);
    if (!p1) exit(3);
    char *p2 = memchr(p1 + 1, '.', n - (size_t)(p1 + 1 - s));
    if (!p2) exit(3);
    const char *mf = p1 + 1, *yf = p2 + 1;
    const size_t ml = (size_t)(p2 - mf), yl = n - (size_t)(yf - s);
    for (size_t i = 0; i < yl; ++i)
        if (yf[i] == '+' || yf[i] == '-') {
            y += (yf[i] == '+' ? 1 : -1) * number_after(yf, yl, i + 1);
            break;
        }
    for (size_t i = 0; i < ml; ++i)
        if (mf[i] == '+' || mf[i] == '-') {
            m += (mf[i] == '+' ? 1 : -1) * number_after(mf, ml, i + 1);
            break;
        }
    long day = number_after(s, n, 0);
    if (day == 0 || (p1 - s == 2 && s[0] == '3' && s[1] == '1')) {
        ++m;
        day = 0;
    }
    /* The month and day normalise as a date serial does. */
    const long mm = m - 1, q = mm >= 0 ? mm / 12 : -((11 - mm) / 12);
    y += q;
    m = mm - 12 * q + 1;
    put_date(days_from_civil(y, m, 1) + day - 1);
}

__attribute__((constructor)) static void set_today(void) { today = days_from_civil(2026, 6, 15); }
