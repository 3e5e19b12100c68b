/* ytunnus check: what is wrong with a business ID, empty when valid. */
#include "floor.h"

/* The tests run in a fixed order: length, dash at index 7, seven digits, check digit. The first
   failure writes the only message line. */
static void one(char *s, size_t n) {
    if (n != 9) {
        put_s("Y-tunnus ei ole 9 merkin mittainen. Ilmoita Y-tunnus väliviivan kanssa.\n");
        all_good = 0;
        return;
    }
    if (s[7] != '-') {
        put_s("Y-tunnuksesta puuttuu väliviiva erottimena. Ilmoita Y-tunnus väliviivan kanssa.\n");
        all_good = 0;
        return;
    }
    for (int i = 0; i < 7; ++i)
        if (s[i] < '0' || s[i] > '9') {
            put_s("Y-tunnuksessa on kiellettu merkki ");
            put_c(s[i]);
            put_c('\n');
            all_good = 0;
            return;
        }
    static const int w[7] = {7, 9, 10, 5, 8, 4, 2};
    int sum = 0;
    for (int i = 0; i < 7; ++i) sum += (s[i] - '0') * w[i];
    /* A remainder of 1 gives 10, which no single digit can match. For 1572860-0:
       7+45+70+10+64+24+0 = 220, and 220 % 11 = 0, so the check digit is 0. */
    int r = sum % 11, t = r == 0 ? 0 : 11 - r;
    if (t == 10 || s[8] != '0' + t) {
        char b[64];
        int k = snprintf(b, sizeof b, "Y-tunnuksen tarkistusnumero %d ei täsmää\n", t);
        put(b, (size_t)k);
        all_good = 0;
        return;
    }
    put_c('\n');
}
