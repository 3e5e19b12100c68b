/* ref rf-check: an RF creditor reference, spaces out: RF, the two check digits of mod 97. */
#include "floor.h"

static void one(char *s, size_t n) {
    char t[65600];
    size_t k = 0;
    for (size_t i = 0; i < n; ++i)
        if (s[i] != ' ') t[k++] = s[i];
    if (k < 5) {
        put_bool(0);
        return;
    }
    unsigned r = 0;
    for (size_t i = 4; i < k; ++i) {
        char c = t[i];
        if (c >= '0' && c <= '9') r = (r * 10 + (unsigned)(c - '0')) % 97;
        else if (c >= 'A' && c <= 'Z') r = (r * 100 + (unsigned)(c - 'A' + 10)) % 97;
        else {
            put_bool(0);
            return;
        }
    }
    for (const char *p = "271500"; *p; ++p) r = (r * 10 + (unsigned)(*p - '0')) % 97;
    int c = 98 - (int)r;
    put_bool(t[0] == 'R' && t[1] == 'F' && t[2] == '0' + c / 10 && t[3] == '0' + c % 10);
}
