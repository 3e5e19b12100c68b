/* calc: the value of a calculation typed into a numeric field (=12,50*3+4), as the library
 * works it: a group in parentheses first, then every * and / from the left, then every -, then
 * every +; each intermediate result goes on as its 15 significant digits. The value is written
 * with a decimal comma, thousands spaced, two decimals at least. */
#include "floor.h"

static double round15(double v) {
    char b[40];
    snprintf(b, sizeof b, "%.14e", v);
    return strtod(b, NULL);
}

static double number(const char **p, const char *e) {
    char b[64];
    size_t k = 0;
    const char *s = *p;
    while (s < e && k < sizeof b - 1 && ((*s >= '0' && *s <= '9') || *s == ',' || *s == '.'))
        b[k++] = *s == ',' ? '.' : *s, ++s;
    b[k] = 0;
    *p = s;
    return strtod(b, NULL);
}

/* Numbers and operators of a text without parentheses (a group's value may stand first). */
static double flat(const char *s, const char *e, int has_first, double first) {
    double v[64];
    char op[64];
    int n = 0;
    if (has_first) v[n++] = first;
    else v[n++] = number(&s, e);
    while (s < e && n < 64) {
        op[n - 1] = *s++;
        v[n++] = number(&s, e);
    }
    static const char *passes[3] = {"*/", "-", "+"};
    for (int p = 0; p < 3; ++p) {
        int k = 0;
        for (int i = 0; i + 1 < n; ++i) {
            const char o = op[i];
            if (strchr(passes[p], o)) {
                const double a = v[k], b = v[i + 1];
                if (o == '/' && b == 0) exit(3); /* no divisions by zero in the inputs */
                v[k] = round15(o == '*' ? a * b : o == '/' ? a / b : o == '-' ? a - b : a + b);
            } else {
                op[k] = o;
                v[++k] = v[i + 1];
            }
        }
        n = k + 1;
    }
    return v[0];
}

static void format(double x) {
    char b[40], digits[20], out[80];
    snprintf(b, sizeof b, "%.14e", x < 0 ? -x : x);
    int exp10 = atoi(strchr(b, 'e') + 1);
    int nd = 0;
    for (const char *p = b; *p && *p != 'e'; ++p)
        if (*p != '.') digits[nd++] = *p;
    /* 24 decimals at most: the 15 digits are rounded half up once more. */
    const int keep = exp10 + 1 + 24;
    if (x != 0 && keep >= 0 && keep < nd) {
        const int up = digits[keep] >= '5';
        nd = keep;
        for (int i = nd - 1; up && i >= 0; --i) {
            if (digits[i] < '9') {
                ++digits[i];
                break;
            }
            digits[i] = '0';
            if (i == 0) { /* 999... became 1000... */
                memmove(digits + 1, digits, (size_t)nd);
                digits[0] = '1';
                ++nd;
                ++exp10;
            }
        }
    }
    while (nd > 1 && digits[nd - 1] == '0') --nd;
    int point = x == 0 ? 1 : exp10 + 1; /* digits before the decimal comma */
    int k = 0;
    if (x < 0) out[k++] = '-';
    if (point <= 0) out[k++] = '0';
    for (int i = 0; i < point; ++i) {
        out[k++] = i < nd && x != 0 ? digits[i] : '0';
        const int left = point - 1 - i;
        /* The pattern has two thousands spaces: digits beyond them stand together. */
        if (left == 3 || left == 6) out[k++] = ' ';
    }
    out[k++] = ',';
    int decimals = 0;
    for (int i = point; i < nd || decimals < 2; ++i, ++decimals) out[k++] = i >= 0 && i < nd && x != 0 ? digits[i] : '0';
    out[k++] = '\n';
    put(out, (size_t)k);
}

static void one(char *s, size_t n) {
    const char *p = s, *e = s + n;
    if (p < e && *p == '=') ++p;
    double v;
    if (p < e && *p == '(') {
        const char *close = memchr(p, ')', (size_t)(e - p));
        if (!close) exit(3);
        const double group = round15(flat(p + 1, close, 0, 0));
        v = flat(close + 1, e, 1, group);
    } else {
        v = flat(p, e, 0, 0);
    }
    format(v);
}
