/* Dates as day numbers (days from 1.1.1970), the Gregorian calendar. */
static long days_from_civil(long y, long m, long d) {
    y -= m <= 2;
    const long era = (y >= 0 ? y : y - 399) / 400;
    const long yoe = y - era * 400;
    const long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}
static void civil_from_days(long z, long *y, long *m, long *d) {
    z += 719468;
    const long era = (z >= 0 ? z : z - 146096) / 146097;
    const long doe = z - era * 146097;
    const long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const long mp = (5 * doy + 2) / 153;
    *d = doy - (153 * mp + 2) / 5 + 1;
    *m = mp < 10 ? mp + 3 : mp - 9;
    *y = yoe + era * 400 + (*m <= 2);
}
/* Monday = 1 ... Sunday = 7. */
static int iso_weekday(long z) { return (int)(((z % 7) + 7 + 3) % 7) + 1; }
static int month_days(long y, long m) {
    static const int n[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && ((y % 4 == 0 && y % 100 != 0) || y % 400 == 0) ? 29 : n[m - 1];
}
/* d.m.yyyy; 0 for a text that is no date. */
__attribute__((unused)) static int read_date(const char *s, size_t n, long *z) {
    long f[3] = {0, 0, 0};
    int k = 0, digits = 0;
    for (size_t i = 0; i < n; ++i) {
        if (s[i] >= '0' && s[i] <= '9') {
            f[k] = f[k] * 10 + s[i] - '0';
            if (++digits > 4) return 0;
        } else if (s[i] == '.' && k < 2 && digits) {
            ++k;
            digits = 0;
        } else {
            return 0;
        }
    }
    if (k != 2 || !digits || f[1] < 1 || f[1] > 12 || f[2] < 100 || f[0] < 1 || f[0] > month_days(f[2], f[1]))
        return 0;
    *z = days_from_civil(f[2], f[1], f[0]);
    return 1;
}
__attribute__((unused)) static void put_date(long z) {
    long y, m, d;
    civil_from_days(z, &y, &m, &d);
    char b[32];
    int k = snprintf(b, sizeof b, "%ld.%ld.%ld\n", d, m, y);
    put(b, (size_t)k);
}
