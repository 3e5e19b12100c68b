/* The IBAN and the bank of a Finnish account number:
 *
 *     iban_example 123456-785      prints FI21 1234 5600 0007 85 NDEAFIHH
 *
 * Build: cc iban_example.c $(pkg-config --cflags --libs kuvero)
 * Exit status 0 for a valid account, 1 for an invalid one, 2 when the library fails. */
#include <stdio.h>

#include <kuvero.h>

/* What went wrong in the last call of this thread. */
static int fail(const char* routine, kuvero_status status) {
    char* text = kuvero_error_text();
    fprintf(stderr, "%s: %s, error %d: %s\n", routine, kuvero_status_text(status), (int)kuvero_error_number(),
            text ? text : "");
    kuvero_free(text);
    return 2;
}

int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: %s ACCOUNT\n", argv[0]);
        return 2;
    }
    int valid = 0;
    kuvero_status status = kuvero_fe_TarkistaTili(argv[1], &valid);
    if (status != KUVERO_OK) return fail("fe_TarkistaTili", status);
    if (!valid) {
        printf("%s is not a valid Finnish account number\n", argv[1]);
        return 1;
    }

    char* iban = NULL;
    char* bic = NULL;
    status = kuvero_fe_IBAN(argv[1], 1, &iban); /* mode 1: grouped in fours */
    if (status != KUVERO_OK) return fail("fe_IBAN", status);
    status = kuvero_fe_BIC(argv[1], 0, &bic);
    if (status != KUVERO_OK) {
        kuvero_free(iban);
        return fail("fe_BIC", status);
    }
    printf("%s %s\n", iban, bic);
    kuvero_free(iban); /* every text the library hands out is the caller's to free */
    kuvero_free(bic);
    return 0;
}
