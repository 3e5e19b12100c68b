/* ref check: a Finnish reference, spaces out, its 7-3-1 check digit last. */
#include "floor.h"

static void one(char *s, size_t n) {
    char t[65600];
    size_t k = 0;
    for (size_t i = 0; i < n; ++i)
        if (s[i] != ' ') t[k++] = s[i];
    /* An empty input answers true and a single character false. */
    if (k == 0) {
        put_bool(1);
        return;
    }
    if (k == 1) {
        put_bool(0);
        return;
    }
    static const unsigned w[3] = {7, 3, 1};
    unsigned long long sum = 0;
    unsigned j = 0;
    /* Weights 7, 3, 1 run leftward from the digit before the last, and a non-digit adds nothing
       but still moves the weight. For 1234561: 6·7+5·3+4·1+3·7+2·3+1·1 = 89, and (10 − 9) % 10 = 1
       matches. */
    for (size_t i = k - 1; i-- > 0;) {
        if (t[i] >= '0' && t[i] <= '9') sum += w[j] * (unsigned)(t[i] - '0');
        j = j == 2 ? 0 : j + 1;
    }
    put_bool((char)('0' + (10 - sum % 10) % 10) == t[k - 1]);
}
