/* The Finnish account number as the library reads it: 9 to 15 characters, digits and at most
 * one hyphen; a plain form (hyphen seventh) padded to the 14-digit machine form; the Luhn check
 * digit (7-1-3 weights for 888888). */
static inline int account_digit(char c) { return c >= '0' && c <= '9'; }

/* The check digit over the 14-digit machine form m. */
static inline int account_ok(const char *m) {
    int s = 0;
    if (memcmp(m, "888888", 6) == 0) {
        static const int w[7] = {7, 1, 3, 7, 1, 3, 7};
        for (int i = 0; i < 7; ++i) s += w[i] * (m[6 + i] - '0');
    } else {
        for (int i = 0; i < 13; ++i) {
            int p = (m[i] - '0') * (i % 2 == 0 ? 2 : 1);
            s += p > 9 ? p - 9 : p;
        }
    }
    return '0' + (10 - s % 10) % 10 == m[13];
}

/* The machine form into m (15 bytes); 0 when the text is no account. */
static inline int account_machine(const char *t, size_t n, char *m) {
    if (n > 15 || n < 9) return 0;
    int hyphens = 0;
    for (size_t i = 0; i < n; ++i) {
        if (t[i] == '-') ++hyphens;
        else if (!account_digit(t[i])) return 0;
    }
    if (hyphens > 1) return 0;
    if (hyphens == 0) {
        if (n != 14) return 0;
        memcpy(m, t, 14);
    } else {
        if (t[6] != '-') return 0;
        int g45 = t[0] == '4' || t[0] == '5';
        size_t skip = g45 ? 8 : 7, k = 0;
        if (n < skip) return 0;
        memcpy(m, t, 6);
        k = 6;
        if (g45) m[k++] = t[7];
        for (size_t z = k + (n - skip); z < 14; ++z) m[k++] = '0';
        for (size_t i = skip; i < n; ++i) m[k++] = t[i];
    }
    m[14] = 0;
    return account_ok(m);
}
