/* iban check: the mod-97 test of any country's IBAN, spaces skipped, small letters as capitals. */
#include "floor.h"

static void one(char *s, size_t n) {
    char head[4];
    int nh = 0, r = 0, cnt = 0, ok = 1;
    for (size_t i = 0; i < n + 4 && ok; ++i) {
        char c;
        if (i < n) {
            c = s[i];
            if (c == ' ') continue;
            if (nh < 4) {
                head[nh++] = c;
                continue;
            }
        } else {
            if ((int)(i - n) >= nh) break;
            c = head[i - n];
        }
        if (c >= 'a' && c <= 'z') c -= 32;
        if (c >= '0' && c <= '9') r = (r * 10 + c - '0') % 97;
        else if (c >= 'A' && c <= 'Z') r = (r * 100 + c - 'A' + 10) % 97;
        else ok = 0;
        ++cnt;
    }
    put_bool(ok && cnt > 0 && r == 1);
}
