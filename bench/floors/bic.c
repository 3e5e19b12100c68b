/* bic: the BIC of a Finnish account's bank (or of a Finnish IBAN's account). */
#include "floor.h"
#include "account.h"

static const char *bank(const char *t) {
    switch (t[0]) {
    case '1':
    case '2': return "NDEAFIHH";
    case '3':
        switch (t[1]) {
        case '1': return "HANDFIHH";
        case '3': return "ESSEFIHX";
        case '4': return "DABAFIHX";
        case '6':
        case '9': return "SBANFIHH";
        case '7': return "DNBAFIHX";
        case '8': return "SWEDFIHH";
        default: return "";
        }
    case '4':
        /* Today is after the savings banks and the POP banks took their accounts. */
        if (strncmp(t, "405", 3) == 0 || strncmp(t, "497", 3) == 0) return "HELSFIHH";
        if (strncmp(t, "47", 2) == 0) return "POPFFI22";
        return "ITELFIHH";
    case '5': return "OKOYFIHH";
    case '6': return "AABAFI22";
    case '8': return "DABAFIHH";
    default: return "";
    }
}

static void one(char *s, size_t n) {
    char t[65600], m[16];
    size_t k = 0;
    for (size_t i = 0; i < n; ++i)
        if (s[i] != ' ') t[k++] = s[i] >= 'a' && s[i] <= 'z' ? s[i] - 32 : s[i];
    const char *a = t;
    if (k >= 2 && t[0] == 'F' && t[1] == 'I') {
        size_t cut = k < 4 ? k : 4;
        a += cut;
        k -= cut;
    }
    const char *b = account_machine(a, k, m) ? bank(a) : "";
    if (!*b) all_good = 0;
    put_s(b);
    put_c('\n');
}
