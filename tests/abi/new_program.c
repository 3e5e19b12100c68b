/* A program written today: the sized kuvero_debtor and kuvero_payment through the five payment
 * functions, a file made in memory. Linked now it is bound to their KUVERO_1.3 versions, and a
 * library without that node refuses to load it. Exits 0 when the file was made. */
#include <stdio.h>

#include <kuvero.h>

#define CALL(expr)                                                                          \
    do {                                                                                    \
        kuvero_status status_ = (expr);                                                     \
        if (status_ != KUVERO_OK) {                                                         \
            char* text_ = kuvero_error_text();                                              \
            fprintf(stderr, "new_program: %s: %s: %s\n", #expr, kuvero_status_text(status_), \
                    text_ ? text_ : "");                                                    \
            kuvero_free(text_);                                                             \
            return 1;                                                                       \
        }                                                                                   \
    } while (0)

int main(void) {
    kuvero_sepa* file = NULL;
    CALL(kuvero_SEPA_Tilisiirto_Aloita(NULL, "Uusi Ohjelma Oy", "0123456789", "false", &file));
    kuvero_debtor debtor = {.size = sizeof debtor, .date = "30.8.2024", .bank_party_id = "0123456789",
                            .iban = "FI21 1234 5600 0007 85", .bic = "NDEAFIHH"};
    kuvero_payment payment = {.size = sizeof payment, .amount = 12.5, .name = "Saaja",
                              .iban = "FI13 5000 1520 0000 81", .reference = "1234561"};
    CALL(kuvero_SEPA_Tilisiirto_KotimaanMaksu(file, &debtor, &payment, NULL));
    CALL(kuvero_SEPA_Tilisiirto_KotimaanMaksuAloitaEra(file, &debtor));
    CALL(kuvero_SEPA_Tilisiirto_KotimaanMaksu_YksiMaksu(file, &payment, NULL));
    CALL(kuvero_SEPA_Tilisiirto_KotimaanMaksuLopetaEra(file));
    debtor.name = "Uusi Ohjelma Oy";
    CALL(kuvero_SEPA_Tilisiirto_SepaEraAloita(file, &debtor, 0));
    CALL(kuvero_SEPA_Tilisiirto_SepaMaksu(file, &payment, NULL));
    CALL(kuvero_SEPA_Tilisiirto_SepaEraLopeta(file));
    CALL(kuvero_SEPA_Tilisiirto_Lopeta(file, NULL, NULL));
    kuvero_sepa_free(file);
    return 0;
}
