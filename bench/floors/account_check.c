/* account check: a Finnish account number in either form. */
#include "floor.h"
#include "account.h"

static void one(char *s, size_t n) {
    char m[16];
    put_bool(account_machine(s, n, m));
}
