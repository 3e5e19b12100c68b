/* hetu valid: a complete, valid personal identity code. */
#include "floor.h"
#include "hetu.h"

static void one(char *s, size_t n) {
    size_t a = 0, e = n;
    while (a < e && s[a] == ' ') ++a;
    while (e > a && s[e - 1] == ' ') --e;
    if (e - a != 11 || memcmp(s + e - 4, "UUUU", 4) == 0) {
        put_bool(0);
        return;
    }
    put_bool(hetu_fault(s, n) == HETU_OK);
}
