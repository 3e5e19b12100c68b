/* iban create: the IBAN of a Finnish account, FI, the two check digits and the machine form. */
#include "floor.h"
#include "account.h"

static void one(char *s, size_t n) {
    char t[64], m[16];
    size_t k = 0;
    while (n && s[0] == ' ') ++s, --n;
    while (n && s[n - 1] == ' ') --n;
    for (size_t i = 0; i < n && k < sizeof t; ++i)
        if (s[i] != ' ') t[k++] = s[i];
    if (k >= sizeof t || !account_machine(t, k, m)) {
        put_c('\n');
        all_good = 0;
        return;
    }
    int r = 0;
    for (int i = 0; i < 14; ++i) r = (r * 10 + m[i] - '0') % 97;
    r = (r * 1000000 + 151800) % 97;
    int c = 98 - r;
    char iban[19] = {'F', 'I', (char)('0' + c / 10), (char)('0' + c % 10)};
    memcpy(iban + 4, m, 14);
    iban[18] = '\n';
    put(iban, 19);
}
