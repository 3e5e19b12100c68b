/* iban check --strict: spaces out, capitals, the country's length from the registry's table,
 * the layout's digit places, mod 97, and for FI the account's own check digit. */
#include "floor.h"
#include "account.h"

/* Country, BBAN layout (the registry's notation). */
static const char *layouts[][2] = {
    {"AD", "4!n4!n12!c"}, {"AE", "3!n16!n"}, {"AL", "8!n16!c"}, {"AT", "5!n11!n"}, {"AZ", "4!a20!c"},
    {"BA", "3!n3!n8!n2!n"}, {"BE", "3!n7!n2!n"}, {"BG", "4!a4!n2!n8!c"}, {"BH", "4!a14!c"}, {"BI", "5!n5!n11!n2!n"},
    {"BR", "8!n5!n10!n1!a1!c"}, {"BY", "4!c4!n16!c"}, {"CH", "5!n12!c"}, {"CR", "4!n14!n"}, {"CY", "3!n5!n16!c"},
    {"CZ", "4!n6!n10!n"}, {"DE", "8!n10!n"}, {"DJ", "5!n5!n11!n2!n"}, {"DK", "4!n9!n1!n"}, {"DO", "4!c20!n"},
    {"EE", "2!n2!n11!n1!n"}, {"EG", "4!n4!n17!n"}, {"ES", "4!n4!n1!n1!n10!n"}, {"FI", "3!n11!n"}, {"FK", "2!a12!n"},
    {"FO", "4!n9!n1!n"}, {"FR", "5!n5!n11!c2!n"}, {"GB", "4!a6!n8!n"}, {"GE", "2!a16!n"}, {"GI", "4!a15!c"},
    {"GL", "4!n9!n1!n"}, {"GR", "3!n4!n16!c"}, {"GT", "4!c20!c"}, {"HN", "4!a20!n"}, {"HR", "7!n10!n"},
    {"HU", "3!n4!n1!n15!n1!n"}, {"IE", "4!a6!n8!n"}, {"IL", "3!n3!n13!n"}, {"IQ", "4!a3!n12!n"},
    {"IS", "4!n2!n6!n10!n"}, {"IT", "1!a5!n5!n12!c"}, {"JO", "4!a4!n18!c"}, {"KW", "4!a22!c"}, {"KZ", "3!n13!c"},
    {"LB", "4!n20!c"}, {"LC", "4!a24!c"}, {"LI", "5!n12!c"}, {"LT", "5!n11!n"}, {"LU", "3!n13!c"},
    {"LV", "4!a13!c"}, {"LY", "3!n3!n15!n"}, {"MC", "5!n5!n11!c2!n"}, {"MD", "2!c18!c"}, {"ME", "3!n13!n2!n"},
    {"MK", "3!n10!c2!n"}, {"MN", "4!n12!n"}, {"MR", "5!n5!n11!n2!n"}, {"MT", "4!a5!n18!c"},
    {"MU", "4!a2!n2!n12!n3!n3!a"}, {"NI", "4!a20!n"}, {"NL", "4!a10!n"}, {"NO", "4!n6!n1!n"}, {"OM", "3!n16!c"},
    {"PK", "4!a16!c"}, {"PL", "8!n16!n"}, {"PS", "4!a21!c"}, {"PT", "4!n4!n11!n2!n"}, {"QA", "4!a21!c"},
    {"RO", "4!a16!c"}, {"RS", "3!n13!n2!n"}, {"RU", "9!n5!n15!c"}, {"SA", "2!n18!c"}, {"SC", "4!a2!n2!n16!n3!a"},
    {"SD", "2!n12!n"}, {"SE", "3!n16!n1!n"}, {"SI", "5!n8!n2!n"}, {"SK", "4!n6!n10!n"}, {"SM", "1!a5!n5!n12!c"},
    {"SO", "4!n3!n12!n"}, {"ST", "4!n4!n11!n2!n"}, {"SV", "4!a20!n"}, {"TL", "3!n14!n2!n"}, {"TN", "2!n3!n13!n2!n"},
    {"TR", "5!n1!n16!c"}, {"UA", "6!n19!c"}, {"VA", "3!n15!n"}, {"VG", "4!a16!n"}, {"XK", "4!n10!n2!n"},
    {"YE", "4!a4!n18!c"},
};

/* Plain ASCII range tests that ignore the locale, so small letters must be raised to capitals
   before these are asked. */
static int digit(char c) { return c >= '0' && c <= '9'; }
static int capital(char c) { return c >= 'A' && c <= 'Z'; }

/* Binary search on the first two characters only, so the key need not end in a NUL. It finds a
   code only while the layouts table stays sorted in strncmp order. A code not in the table gives
   NULL, which fails the IBAN. */
static const char *layout(const char *cc) {
    int lo = 0, hi = (int)(sizeof layouts / sizeof layouts[0]) - 1;
    while (lo <= hi) {
        int mid = (lo + hi) / 2, c = strncmp(layouts[mid][0], cc, 2);
        if (c == 0) return layouts[mid][1];
        if (c < 0) lo = mid + 1;
        else hi = mid - 1;
    }
    return NULL;
}

static void one(char *s, size_t n) {
    char t[64];
    size_t k = 0;
    int ok = 1;
    /* Spaces are dropped and small letters raised. Any other character, or a 64th kept one, fails
       the whole input rather than being cut off. */
    for (size_t i = 0; i < n && ok; ++i) {
        char c = s[i];
        if (c == ' ') continue;
        if (c >= 'a' && c <= 'z') c -= 32;
        if (!digit(c) && !capital(c)) ok = 0;
        else if (k < sizeof t - 1) t[k++] = c;
        else ok = 0;
    }
    /* k >= 4 is tested first so that the four head reads stay inside what was copied: two capitals
       for the country, then two check digits. */
    if (ok) ok = k >= 4 && capital(t[0]) && capital(t[1]) && digit(t[2]) && digit(t[3]);
    const char *l = ok ? layout(t) : NULL;
    if (!l) ok = 0;
    size_t pos = 4;
    /* Each layout group is a count, '!' and a kind. For FI, "3!n11!n" asks for digits at places 4
       to 6 and 7 to 17, which leaves pos at 18. */
    while (ok && *l) {
        int count = 0;
        while (digit(*l)) count = count * 10 + *l++ - '0';
        /* l[1] skips the '!'. Kind 'c' needs no test here, because the first loop let through only
           digits and capitals. */
        char kind = l[1];
        l += 2;
        for (int j = 0; j < count && ok; ++j, ++pos) {
            if (pos >= k) ok = 0;
            else if (kind == 'n' && !digit(t[pos])) ok = 0;
            else if (kind == 'a' && !capital(t[pos])) ok = 0;
        }
    }
    /* The BBAN must end exactly where the layout does, so an FI IBAN has exactly 18 characters. */
    if (ok && pos != k) ok = 0;
    if (ok) {
        unsigned long long r = 0;
        for (size_t j = 0; j < k; ++j) {
            /* The four head characters are read last through (j + 4) % k, and each letter adds two
               decimal digits, with A as 10. r is cut mod 97 once it reaches 10^15, so r * 100 + 35
               stays far below 2^64. */
            char c = t[(j + 4) % k];
            r = digit(c) ? r * 10 + (unsigned)(c - '0') : r * 100 + (unsigned)(c - 'A' + 10);
            if (r >= 1000000000000000ULL) r %= 97;
        }
        ok = r % 97 == 1;
    }
    /* For FI the 14 BBAN digits after the head are passed on for the account's own check. */
    if (ok && t[0] == 'F' && t[1] == 'I') ok = account_ok(t + 4);
    put_bool(ok);
}
