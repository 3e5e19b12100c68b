/* A program as it was written for the first libkuvero.so.1: it includes that release's header
 * (kuvero-v1.h), fills its unsized kuvero_debtor and kuvero_payment positionally and makes a
 * credit-transfer file with all five payment functions. Built with KUVERO_API_V1 defined it
 * includes today's kuvero.h instead, as an old source rebuilt today does.
 *
 * old_program FOLDER OUTPUT: FOLDER is an empty company folder, OUTPUT the file to write. Exits
 * 0 only when the file was written and carries every field given, each in its place. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#ifdef KUVERO_API_V1
#include <kuvero.h>
#else
#include "kuvero-v1.h"
#endif

static int failed(const char* call, int status) {
    char* text = kuvero_error_text();
    fprintf(stderr, "old_program: %s: status %d: %s\n", call, status, text ? text : "");
    kuvero_free(text);
    return 1;
}

#define CALL(expr)                                         \
    do {                                                   \
        int status_ = (expr);                              \
        if (status_ != KUVERO_OK) return failed(#expr, status_); \
    } while (0)

int main(int argc, char** argv) {
    static const char* const expected[] = {
        "<Nm>Vanha Ohjelma Oy</Nm>",
        "<BkPtyId>0123456789</BkPtyId>",
        "<BkPtyId>5554443332</BkPtyId>",
        "<ReqdExctnDt>2024-08-30</ReqdExctnDt>",
        "<IBAN>FI2112345600000785</IBAN>",
        "<BIC>NDEAFIHH</BIC>",
        "<InstdAmt Ccy=\"EUR\">12.50</InstdAmt>",
        "<Nm>Matti Meikäläinen</Nm>",
        "<IBAN>FI1350001520000081</IBAN>",
        "RF18539007547034",
        "<InstdAmt Ccy=\"EUR\">100.00</InstdAmt>",
        "<Nm>Verohallinto</Nm>",
        "1234561",
        "<AddtlRmtInf>Oma-aloitteiset verot 8/2024</AddtlRmtInf>",
        "<InstdAmt Ccy=\"EUR\">3.00</InstdAmt>",
        "<IBAN>DE89370400440532013000</IBAN>",
        "<BIC>COBADEFFXXX</BIC>",
        "Lasku 15",
        "<Nm>Yritys Oy</Nm>",
        "<CtgyPurp>SALA</CtgyPurp>",
        "<InstdAmt Ccy=\"EUR\">2500.00</InstdAmt>",
        "<Nm>Työntekijä</Nm>",
        "Katu 1",
        "Oulu",
        "<Ctry>FI</Ctry>",
        "<SclSctyNb>010101A900R</SclSctyNb>",
        "Palkka 8/2024",
    };
    if (argc != 3) {
        fprintf(stderr, "usage: old_program FOLDER OUTPUT\n");
        return 2;
    }
    char settings[4096];
    snprintf(settings, sizeof settings, "%s/perus.oma", argv[1]);
    FILE* s = fopen(settings, "wb");
    if (!s || fputs("txtLYtunnus = 1234567-8\r\n", s) < 0 || fclose(s) != 0) {
        perror(settings);
        return 1;
    }
    CALL(kuvero_set_clock(2024, 8, 27, 14, 3, 5));
    CALL(kuvero_set_gYrityksenHakemisto(argv[1]));
    CALL(kuvero_set_gJuurenPolku(argv[1]));
    CALL(kuvero_set_gQWProjekti("QP"));
    CALL(kuvero_set_gSepaUtf8("ok"));
    CALL(kuvero_set_gSepaAinaBIC(1));

    kuvero_sepa* file = NULL;
    CALL(kuvero_SEPA_Tilisiirto_Aloita(argv[2], "Vanha Ohjelma Oy", "0123456789", "true", &file));

    kuvero_debtor debtor = {"30.8.2024", NULL, "5554443332", "FI21 1234 5600 0007 85", "NDEAFIHH"};
    kuvero_payment single = {12.5, "Matti Meikäläinen", "FI13 5000 1520 0000 81", NULL, "RF18 5390 0754 7034",
                             NULL, NULL, NULL, NULL, NULL, NULL};
    char* bic = NULL;
    CALL(kuvero_SEPA_Tilisiirto_KotimaanMaksu(file, &debtor, &single, &bic));
    if (!bic || strcmp(bic, "OKOYFIHH") != 0) {
        fprintf(stderr, "old_program: the payee's bank came back as %s, not OKOYFIHH\n", bic ? bic : "NULL");
        return 1;
    }
    kuvero_free(bic);

    CALL(kuvero_SEPA_Tilisiirto_KotimaanMaksuAloitaEra(file, &debtor));
    kuvero_payment tax = {100, "Verohallinto", "FI21 1234 5600 0007 85", NULL, "1234561", NULL,
                          "Oma-aloitteiset verot 8/2024", NULL, NULL, NULL, NULL};
    CALL(kuvero_SEPA_Tilisiirto_KotimaanMaksu_YksiMaksu(file, &tax, NULL));
    kuvero_payment foreign = {3, "Liisa", "DE89 3704 0044 0532 0130 00", "COBADEFFXXX", NULL, "Lasku 15",
                              NULL, NULL, NULL, NULL, NULL};
    CALL(kuvero_SEPA_Tilisiirto_KotimaanMaksu_YksiMaksu(file, &foreign, NULL));
    CALL(kuvero_SEPA_Tilisiirto_KotimaanMaksuLopetaEra(file));

    kuvero_debtor payer = {"30.8.2024", "Yritys Oy", "5554443332", "FI21 1234 5600 0007 85", "NDEAFIHH"};
    CALL(kuvero_SEPA_Tilisiirto_SepaEraAloita(file, &payer, 1));
    kuvero_payment salary = {2500, "Työntekijä", "FI13 5000 1520 0000 81", NULL, NULL, "Palkka 8/2024", NULL,
                             "Katu 1", "Oulu", "FI", "010101A900R"};
    CALL(kuvero_SEPA_Tilisiirto_SepaMaksu(file, &salary, NULL));
    CALL(kuvero_SEPA_Tilisiirto_SepaEraLopeta(file));

    char* bytes = NULL;
    size_t size = 0;
    CALL(kuvero_SEPA_Tilisiirto_Lopeta(file, &bytes, &size));
    kuvero_sepa_free(file);

    int missing = 0;
    for (size_t i = 0; i < sizeof expected / sizeof expected[0]; ++i)
        if (!strstr(bytes, expected[i])) {
            fprintf(stderr, "old_program: the file lacks %s\n", expected[i]);
            missing = 1;
        }
    FILE* written = fopen(argv[2], "rb");
    if (!written || fseek(written, 0, SEEK_END) != 0 || ftell(written) != (long)size) {
        fprintf(stderr, "old_program: %s was not written whole (%zu bytes made)\n", argv[2], size);
        missing = 1;
    }
    if (written) fclose(written);
    kuvero_free(bytes);
    return missing;
}
