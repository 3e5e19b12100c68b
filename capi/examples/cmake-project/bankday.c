/* Whether a date is a banking day in Finland:
 *
 *     bankday 24.12.2024     prints "24.12.2024: jouluaatto" and exits 1
 *     bankday 2.5.2024       prints "2.5.2024: pankkipäivä" and exits 0 */
#include <stdio.h>

#include <kuvero.h>

int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: %s d.m.yyyy\n", argv[0]);
        return 2;
    }
    char* reason = NULL;
    kuvero_status status = kuvero_SEPA_PankkipaivattomyydenSyy(argv[1], &reason);
    if (status != KUVERO_OK) {
        char* text = kuvero_error_text();
        fprintf(stderr, "%s: %s\n", argv[1], text ? text : "");
        kuvero_free(text);
        kuvero_free(reason);
        return 2;
    }
    int banking_day = reason[0] == '\0';
    printf("%s: %s\n", argv[1], banking_day ? "pankkipäivä" : reason);
    kuvero_free(reason);
    return banking_day ? 0 : 1;
}
