/* ean check: what is wrong with an EAN-13 code, empty when valid. */
#include "floor.h"

static void one(char *s, size_t n) {
    char b[128];
    if (n != 13) {
        int k = snprintf(b, sizeof b, "Ean koodin pituuden tulee olla 13. Pituus on nyt %zu\n", n);
        put(b, (size_t)k);
        all_good = 0;
        return;
    }
    int k = 0, sum = 0;
    for (int i = 0; i < 13; ++i)
        if (s[i] < '0' || s[i] > '9')
            k = snprintf(b, sizeof b, " kielletty merkki '%c' (%d). EAN koodissa voi olla vain numeroita.", s[i], i + 1);
    for (int i = 0; i < 12; ++i)
        if (s[i] >= '0' && s[i] <= '9') sum += (s[i] - '0') * (i % 2 == 0 ? 1 : 3);
    char c = (char)('0' + (10 - sum % 10) % 10);
    if (s[12] != c) k = snprintf(b, sizeof b, "EAN koodin tarkiste väärin, pitää olla %c", c);
    if (k) all_good = 0;
    put(b, (size_t)k);
    put_c('\n');
}
