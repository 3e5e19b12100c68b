/*
 * kuvero.h - the Kuvero family's business library for C and other languages.
 *
 * Finnish bank accounts and IBANs, BICs and country codes, the ISO 20022 credit-transfer file
 * (pain.001.001.02, or pain.001.001.09 by kuvero_sepa_set_version) with its identifier
 * counters, payment references, identity codes and
 * business IDs, barcodes and the bank barcode, deadline rules, banking days and arithmetic in
 * numeric fields. Link with -lkuvero (pkg-config kuvero, or find_package(Kuvero) and the
 * target Kuvero::kuvero).
 *
 * NAMES. A routine of the family's library is kuvero_ followed by its family name:
 * fe_IBAN is kuvero_fe_IBAN, SEPA_PankkipaivattomyydenSyy is kuvero_SEPA_PankkipaivattomyydenSyy.
 * A per-process setting is kuvero_set_ followed by the family's variable (kuvero_set_gSepaAinaBIC).
 * The boundary's own functions have English names (kuvero_free, kuvero_error_number,
 * kuvero_sepa_free).
 *
 * TEXTS. Every text in and out is UTF-8 and ends in a NUL byte. Inside, the family's routines
 * work on Windows-1252 text: an input that is not valid UTF-8, or that holds a character
 * Windows-1252 lacks, is refused with KUVERO_INVALID_ARGUMENT before any routine sees it. A
 * required text argument may not be NULL; where NULL means something (a database Null, an
 * omitted optional argument) the function says so. Positions and lengths that the routines
 * speak of count Windows-1252 characters, one per character whatever its UTF-8 length.
 * Paths are host paths in UTF-8; a Windows path (c:\folder\file) maps to a folder through
 * the drive mapping (KUVERO_DRIVE_C and friends, see the README).
 *
 * WHO FREES WHAT. One rule: a char* changes owner with the pointer. Every char* the library
 * gives you (an out-parameter or a return value) is yours; free it with kuvero_free(). A
 * char* you give the library to keep (the answer of an input handler) must come from
 * kuvero_strdup(); the library frees it. The library never keeps, frees or writes through a
 * pointer you pass as an argument. A kuvero_sepa handle is yours from kuvero_SEPA_Tilisiirto_Aloita
 * until kuvero_sepa_free().
 *
 * RESULTS. Every function but kuvero_free, kuvero_strdup, kuvero_sepa_free, the error getters,
 * the version functions and kuvero_status_text returns a kuvero_status (KUVERO_OK or one of the
 * others below; kuvero_status_text names it). Results come through out-parameters, which
 * may not be NULL unless marked optional. On KUVERO_OK, KUVERO_REPORTED and KUVERO_WARNED
 * the out-parameters hold the routine's result; on every other status a char* out-parameter
 * is set to NULL and an int out-parameter is left as it was. A Boolean result is 1 or 0. No
 * C++ exception ever leaves the library.
 *
 * ERRORS. After every call, the calling thread can read the family's error of that call:
 * its number (the Visual Basic run-time error number the family's programs know, such as 5,
 * 13 or 53; 0 when the call had none), its text and the site number of the routine that
 * reported it. These are per thread: another thread's calls never change them. A report
 * that the family's programs would show in their problem dialog and write to the error log
 * goes to the caller instead: the library shows nothing and writes no log.
 *
 * THREADS. The library keeps per-process state (the settings below, the clock, the handlers)
 * and its routines share it, so every call takes one process-wide lock: calls from many
 * threads are safe and run one at a time. Each function's comment ends with one of:
 *   [MT-safe]          any thread; serialised by the library's lock.
 *   [MT-safe, setting] any thread; serialised; changes per-process state that every later
 *                      call of every thread sees.
 *   [MT-safe, no lock] any thread; touches no shared state.
 * A question or input handler runs on the thread of the call that asks, while that call
 * holds the lock: it may call the library on its own thread, but it must not wait for
 * another thread that calls the library.
 *
 * VERSIONS AND COMPATIBILITY. The library is libkuvero.so.1, and a program built against this
 * header, or an earlier one, runs with every later libkuvero.so.1. The soname (and
 * KUVERO_VERSION_MAJOR's meaning for this file) changes only with a change that could break such
 * a program. Within it, a new release may
 *   - add functions, statuses and the values of other enumerations (a caller treats a status it
 *     does not know as a failure; kuvero_status_text still names it);
 *   - add fields at the end of a struct that begins with a size (kuvero_debtor, kuvero_payment),
 *     whose zero value keeps what the release before did;
 *   - give a function a new version beside the old one (see below);
 *   - document more of what a function does, never less;
 * and it never removes or renames a function, changes the arguments or the result of a
 * function's existing version, changes the meaning of a value, nor reorders, retypes or
 * removes a field.
 *
 * Every exported symbol carries the version node of the release that added it (capi/kuvero.map
 * in the sources); each node inherits the one before it, and a symbol never leaves its node:
 *   KUVERO_1    the first interface (libkuvero.so.1.0.0), every function not named below, with the
 *               unsized kuvero_debtor_v1 and kuvero_payment_v1 in the five payment functions;
 *   KUVERO_1.1  kuvero_status_text, kuvero_version, kuvero_version_number and the checks of
 *               numbers as typed (kuvero_number_check, kuvero_number_check_many,
 *               kuvero_iban_check_strict);
 *   KUVERO_1.2  kuvero_sepa_set_version and kuvero_sepa_set_basic_characters;
 *   KUVERO_1.3  the sized kuvero_debtor and kuvero_payment: new default versions of
 *               kuvero_SEPA_Tilisiirto_KotimaanMaksu, kuvero_SEPA_Tilisiirto_KotimaanMaksuAloitaEra,
 *               kuvero_SEPA_Tilisiirto_KotimaanMaksu_YksiMaksu, kuvero_SEPA_Tilisiirto_SepaEraAloita
 *               and kuvero_SEPA_Tilisiirto_SepaMaksu.
 * A program records the node of each symbol it uses when it is linked, and the dynamic linker
 * binds it to that version: a program that needs a node refuses to start with a library that
 * lacks it ("version `KUVERO_1.3' not found") rather than fail, or crash, at the call. A
 * function whose arguments change keeps its old version: the five payment functions are in the
 * library twice, name@KUVERO_1 taking the unsized layouts of the first interface and the
 * default name@@KUVERO_1.3 taking the sized ones. A program built against the first header was
 * bound to name@KUVERO_1 and keeps calling it; a program linked now is bound to
 * name@@KUVERO_1.3. kuvero_version and kuvero_version_number tell the release actually loaded;
 * the KUVERO_VERSION macros, the one the program was compiled with.
 *
 * STRUCTS THAT GROW. A struct the caller fills begins with size_t size, set to sizeof of the
 * struct (kuvero_payment p = {sizeof p}; or p.size = sizeof p): the size is the version of the
 * struct the program was compiled with, not a length the library trusts blindly. The library
 * reads only the fields that size covers, and refuses (KUVERO_INVALID_ARGUMENT, "payment.size
 * is ...") a size smaller than the struct's first sized version (48 bytes for kuvero_debtor, 96
 * for kuvero_payment on 64-bit systems) or beyond 64 KiB. A larger struct, from a newer
 * header, is taken when every field beyond the ones this library knows is zero; one that sets
 * such a field is refused, since this library could not do what the field asks.
 *
 * THE FIRST LAYOUTS. kuvero_debtor_v1 and kuvero_payment_v1 are the first interface's structs,
 * field for field the same as the sized ones without the size. The library takes them through
 * the functions' KUVERO_1 versions only, which a program reaches by being built against this
 * header with KUVERO_API_V1 defined before it is included:
 *     #define KUVERO_API_V1
 *     #include <kuvero.h>
 * kuvero_debtor and kuvero_payment then name the first layouts (so an initialiser written for
 * the first header, kuvero_debtor d = {"30.8.2024", NULL, ...}, compiles as it did) and the five
 * payment functions are bound to their KUVERO_1 versions. That needs the GNU assembler's
 * .symver (GCC or Clang on ELF; readelf --dyn-syms shows name@KUVERO_1 in the program), and
 * link-time optimisation is not promised to keep the binding; a call bound to the sized
 * version by mistake is refused, not misread, because what the first field of an unsized
 * struct holds (a date's address, an amount of at least a cent) is far beyond any size. New
 * programs leave KUVERO_API_V1 undefined and fill the sized structs. The functions' KUVERO_1
 * versions check a payment and a payer as the KUVERO_1.3 ones do (THE CHECKS below).
 *
 * LEFT OUT. The routines that draw on a printer (se_EAN13Paperille, se_Code39Paperille,
 * se_ViivakuvioPaperille, se_ViivakuvioPaperilleEiEndDoc, se_ViivakuvioPaperillePikseleina)
 * need the family's printer object and a page device, which live in the programs with
 * windows: this library has neither. It gives their module patterns (kuvero_fe_EAN13Kuvio,
 * kuvero_fe_Code39Kuvio, kuvero_fe_Code128Kuvio), from which a program draws the bars with its
 * own graphics. The country chooser window (fe_ISOMaa with operation "3") is replaced by the
 * country table as data (kuvero_ISOMaa_count, kuvero_ISOMaa_at); the call itself answers
 * KUVERO_NEEDS_WINDOW. The writers of the credit-transfer file are reached through a handle
 * (kuvero_SEPA_Tilisiirto_Aloita and below) instead of an open file.
 */
#ifndef KUVERO_H
#define KUVERO_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#if defined(__GNUC__)
#define KUVERO_API __attribute__((visibility("default")))
#else
#define KUVERO_API
#endif

/* The release this header belongs to; kuvero_version() and kuvero_version_number() give the
 * loaded library's. */
#define KUVERO_VERSION_MAJOR 6
#define KUVERO_VERSION_MINOR 0
#define KUVERO_VERSION "6.0"
#define KUVERO_VERSION_NUMBER (KUVERO_VERSION_MAJOR * 1000 + KUVERO_VERSION_MINOR)

/* ---------------------------------------------------------------------------------------
 * Statuses
 * ------------------------------------------------------------------------------------- */
typedef enum kuvero_status {
    /* The call did what was asked; the out-parameters hold the result. */
    KUVERO_OK = 0,
    /* The routine met a run-time error, trapped it and gave its empty or zero result (in the
     * out-parameters), as it does in the family's programs; kuvero_error_number and
     * kuvero_error_text tell what it was. Also: MatemaattisestiLaskettuQk's division by zero
     * or overflow, which the family's routine answers with "0" without a report. */
    KUVERO_REPORTED = 1,
    /* The routine warned about its input (a message box in the family's programs) and gave the
     * result it gives after the warning; the warning is the error text (number 0). */
    KUVERO_WARNED = 2,
    /* A run-time error reached the caller (a routine without a trap of its own, a file that
     * could not be read or written, a counter that could not be drawn); no result. */
    KUVERO_FAILED = 3,
    /* An argument the library refuses: NULL where a text is required, text that is not
     * UTF-8 or holds a character Windows-1252 lacks, a number out of range, a value a
     * routine would not carry into its result. Nothing was done. Error number 5. */
    KUVERO_INVALID_ARGUMENT = 4,
    /* Memory ran out. Error number 7. */
    KUVERO_NO_MEMORY = 5,
    /* A credit-transfer handle was used out of order (a payment outside its batch, a file
     * without payments, a handle already finished). Nothing was done. */
    KUVERO_WRONG_ORDER = 6,
    /* The routine asked the user a question (or for an input) and no handler answers it;
     * nothing was done, no result. */
    KUVERO_UNANSWERED = 7,
    /* The routine needs a window of the family's programs; no result. */
    KUVERO_NEEDS_WINDOW = 8,
    /* Not a value: keeps the type as wide as an int in C and C++ alike, so a value another
     * release adds, or any int a caller passes, stays representable and is refused, not undefined. */
    KUVERO_STATUS_INT_ = 0x7fffffff
} kuvero_status;

/* A short English text of a status ("invalid argument"), "unknown status" for a value this
 * library does not know. Static: not to be freed. [MT-safe, no lock] Since KUVERO_1.1. */
KUVERO_API const char* kuvero_status_text(kuvero_status status);

/* The loaded library's release as "6.0" (static, not to be freed) and as major * 1000 + minor,
 * to compare with KUVERO_VERSION and KUVERO_VERSION_NUMBER. [MT-safe, no lock] Since KUVERO_1.1. */
KUVERO_API const char* kuvero_version(void);
KUVERO_API int kuvero_version_number(void);

/* ---------------------------------------------------------------------------------------
 * Memory and errors
 * ------------------------------------------------------------------------------------- */

/* Frees a text or buffer the library gave you; NULL is allowed. [MT-safe, no lock] */
KUVERO_API void kuvero_free(void* p);
/* A copy of a UTF-8 text in the library's memory (for an input handler's answer); NULL when
 * text is NULL or memory runs out. [MT-safe, no lock] */
KUVERO_API char* kuvero_strdup(const char* text);

/* The family's error number of this thread's last call; 0 when it had none. [MT-safe, no lock] */
KUVERO_API int32_t kuvero_error_number(void);
/* The text of that error, UTF-8, "" when none (a warning's text for KUVERO_WARNED); yours to
 * free. NULL only when memory runs out. [MT-safe, no lock] */
KUVERO_API char* kuvero_error_text(void);
/* The site number of the routine that reported the error (2043 for fe_konetili), 0 when the
 * error did not come from a report. [MT-safe, no lock] */
KUVERO_API int32_t kuvero_error_site(void);

/* ---------------------------------------------------------------------------------------
 * Per-process state: the family's shared variables, the clock and the answers to questions
 * ------------------------------------------------------------------------------------- */

/* gQWProjekti, the calling program's two-letter code ("QP", "QL", "QK", "QR", "QM", ...):
 * it picks the identifier prefixes and start values of the credit-transfer counters and the
 * format of kuvero_MatemaattisestiLaskettuQk. Start value "". [MT-safe, setting] */
KUVERO_API kuvero_status kuvero_set_gQWProjekti(const char* code);
/* gYrityksenHakemisto, the current company's folder: it holds the counters sepamsg.oma and
 * sepapmt.oma and the settings files perus.oma (QP) and pmaksaja.oma (QL) that give the
 * business ID. Start value "": the process's current folder. [MT-safe, setting] */
KUVERO_API kuvero_status kuvero_set_gYrityksenHakemisto(const char* folder);
/* gJuurenPolku, the data folder: it holds the counter svmigrmi.oma. Start value "": the
 * current folder. [MT-safe, setting] */
KUVERO_API kuvero_status kuvero_set_gJuurenPolku(const char* folder);
/* gSepaUtf8: "ok" writes the free texts of the credit-transfer file in UTF-8; anything else
 * (start value "") in the plain form (accents removed, OEM characters). [MT-safe, setting] */
KUVERO_API kuvero_status kuvero_set_gSepaUtf8(const char* mode);
/* gSepaAinaBIC, a 16-bit integer: 1 names the payee's bank (BIC) in every payment, anything
 * else (start value 0) only for IBANs that do not begin with FI. [MT-safe, setting] */
KUVERO_API kuvero_status kuvero_set_gSepaAinaBIC(int value);
/* UudetVuosisatamerkit: non-zero accepts the century signs of the 2023 identity-code reform.
 * Start value 0. [MT-safe, setting] */
KUVERO_API kuvero_status kuvero_set_UudetVuosisatamerkit(int on);
/* The calling program's currency: "mk" makes kuvero_fe_Pankkiviivakoodi2 build version 1,
 * anything else (start value "") version 2. [MT-safe, setting] */
KUVERO_API kuvero_status kuvero_set_gValuutta(const char* currency);
/* Fixes the clock the routines read (today's date for bank group 4 and deadlines, the time of
 * identifiers and of the file's creation time); an impossible date or time is refused.
 * [MT-safe, setting] */
KUVERO_API kuvero_status kuvero_set_clock(int year, int month, int day, int hour, int minute, int second);
/* Back to the system clock (the start state). [MT-safe, setting] */
KUVERO_API kuvero_status kuvero_use_system_clock(void);

/* Answers of a message box, the family's numbers. */
enum { KUVERO_ANSWER_NONE = 0, KUVERO_ANSWER_OK = 1, KUVERO_ANSWER_CANCEL = 2, KUVERO_ANSWER_YES = 6, KUVERO_ANSWER_NO = 7 };
/* Buttons of a message box, as the question handler receives them (the low bits; 256 marks
 * the second button as the default). */
enum { KUVERO_BUTTONS_OK = 0, KUVERO_BUTTONS_OK_CANCEL = 1, KUVERO_BUTTONS_YES_NO_CANCEL = 3, KUVERO_BUTTONS_YES_NO = 4 };

/* A question a routine asks (SEPA_PankkipaivallaJatketaanko: "24.12.2024 on jouluaatto, ...
 * Maksetaanko silti silloin?"). Texts are UTF-8 and live until the handler returns. Return one
 * of the answers the buttons offer; KUVERO_ANSWER_NONE (or any answer the buttons do not
 * offer) leaves the question unanswered and the call returns KUVERO_UNANSWERED. A warning (OK
 * button alone) is shown to the handler too, whose answer is then ignored; the call returns
 * KUVERO_WARNED. */
typedef int (*kuvero_question_fn)(void* context, const char* prompt, const char* title, int buttons);
/* An input a routine asks for (fe_ViitenumeroVuodelle: "Syötä oma-aloitteisten verojen
 * viitenumero"). Return the answer made by kuvero_strdup (the library frees it), or NULL for
 * Cancel, which the family's routines take as the empty answer. */
typedef char* (*kuvero_input_fn)(void* context, const char* prompt, const char* title, const char* default_text);

/* Installs the handler of questions and warnings; NULL removes it (the start state): a
 * question then goes unanswered and a warning only sets KUVERO_WARNED. [MT-safe, setting] */
KUVERO_API kuvero_status kuvero_set_question_handler(kuvero_question_fn handler, void* context);
/* Installs the handler of inputs; NULL removes it (the start state): an input then goes
 * unanswered. [MT-safe, setting] */
KUVERO_API kuvero_status kuvero_set_input_handler(kuvero_input_fn handler, void* context);

/* Every setting above back to its start value, handlers removed, the system clock.
 * [MT-safe, setting] */
KUVERO_API kuvero_status kuvero_reset(void);

/* ---------------------------------------------------------------------------------------
 * Account numbers and IBAN
 * ------------------------------------------------------------------------------------- */

/* The 14-digit machine form of a Finnish account (123456-785 -> 12345600000785), "" when it
 * has none. [MT-safe] */
KUVERO_API kuvero_status kuvero_fe_konetili(const char* account, char** out);
/* 1 for a valid Finnish account in plain or machine form. NULL stands for a database Null,
 * which the routine reports (KUVERO_REPORTED, *out 0). [MT-safe] */
KUVERO_API kuvero_status kuvero_fe_TarkistaTili(const char* account, int* out);
/* The plain form of a machine-form account (12345600000785 -> 123456-785), or "". [MT-safe] */
KUVERO_API kuvero_status kuvero_fe_selvatili(const char* machine_form, char** out);
/* The plain form of the account inside a Finnish IBAN, or "". [MT-safe] */
KUVERO_API kuvero_status kuvero_fe_suomitili(const char* iban, char** out);
/* The text trimmed and without its leading zeros. [MT-safe] */
KUVERO_API kuvero_status kuvero_fe_etunollatpois(const char* text, char** out);
/* mode 2: the text as given when it passes the IBAN check, else ""; mode 1: the IBAN of a
 * Finnish account in groups of four; any other mode: the IBAN without spaces. mode is a
 * 16-bit integer. [MT-safe] */
KUVERO_API kuvero_status kuvero_fe_IBAN(const char* text, int mode, char** out);
/* 1 when the text passes the IBAN mod-97 check (any country, no length rule). [MT-safe] */
KUVERO_API kuvero_status kuvero_fe_TarkistaIBAN(const char* text, int* out);
/* 1 for a valid Finnish IBAN holding a valid Finnish account. [MT-safe] */
KUVERO_API kuvero_status kuvero_fe_onkoIBANFI(const char* text, int* out);
/* The text without spaces in groups of group_length (1 to 32767) joined by spaces. [MT-safe] */
KUVERO_API kuvero_status kuvero_fe_ryhmittele(const char* text, int group_length, char** out);
/* The digits 0-9 of the text in their order. [MT-safe] */
KUVERO_API kuvero_status kuvero_sepa_IlmanValiviivaa(const char* text, char** out);
/* The length of the IBANs of a country (two capitals), 0 for a country without IBANs. [MT-safe] */
KUVERO_API kuvero_status kuvero_fe_IBANinPituus(const char* country, int* out);
/* 1 for a complete IBAN of any country: capitals and digits of the country's length, check
 * digits 02 to 98 that pass the mod-97 check, and the national check digits of the account where
 * the country has them (FI, ES, BE, FR, IT, NO, PT and others: see kuvero_number_check). No
 * spaces, capitals only. [MT-safe] */
KUVERO_API kuvero_status kuvero_fe_OnkoTaydellinenIBAN(const char* iban, int* out);
/* 1 for an ISO 3166 alpha-2 code in capitals. [MT-safe] */
KUVERO_API kuvero_status kuvero_fe_OnkoISOMaakoodi(const char* code, int* out);
/* 1 for text in the form of a BIC (8 or 11 characters). [MT-safe] */
KUVERO_API kuvero_status kuvero_fe_OnkoBICMuoto(const char* bic, int* out);

/* ---------------------------------------------------------------------------------------
 * BIC and country codes
 * ------------------------------------------------------------------------------------- */

/* The bank of a Finnish account or IBAN: mode 1 its name, mode 2 its short name, any other
 * (16-bit) mode its BIC; "" for an unknown bank or an invalid account. Bank group 4 depends
 * on today's date (see kuvero_set_clock). [MT-safe] */
KUVERO_API kuvero_status kuvero_fe_BIC(const char* text, int mode, char** out);
/* operation NULL (omitted): the Finnish name of the country whose code the text begins with,
 * or the code followed by " (tunnistamaton)". Operation "3" is the country chooser window:
 * KUVERO_NEEDS_WINDOW (use kuvero_ISOMaa_at). Any other operation: "". [MT-safe] */
KUVERO_API kuvero_status kuvero_fe_ISOMaa(const char* code, const char* operation, char** out);
/* The number of rows of the country table (197). [MT-safe] */
KUVERO_API kuvero_status kuvero_ISOMaa_count(int* out);
/* Row index (0-based, in table order, which is code order) of the country table: its
 * two-letter code ("FI") and Finnish name ("Suomi"). [MT-safe] */
KUVERO_API kuvero_status kuvero_ISOMaa_at(int index, char** code, char** name);
/* Opens the ISO 3166 code list in the desktop's web browser. [MT-safe] */
KUVERO_API kuvero_status kuvero_SEPA_NaytaISOMaakoodit(void);
/* The register routines walk a table of a database file (the family's database: one
 * SQLite file) and fill blank cells: blank account cells from the IBAN cells, blank BIC
 * cells from the IBAN cells, and the IBAN (grouped) and BIC cells of rows with a blank IBAN
 * cell from the account cells. The table and column names are bound as names, never as SQL.
 * [MT-safe] */
KUVERO_API kuvero_status kuvero_SEPA_IBANista_Tilikenttaan(const char* database, const char* table,
                                                           const char* iban_column, const char* account_column);
KUVERO_API kuvero_status kuvero_SEPA_IBANista_BICkenttaan(const char* database, const char* table,
                                                          const char* iban_column, const char* bic_column);
KUVERO_API kuvero_status kuvero_SEPA_Tilikentasta_IBAN_ja_BIC_kenttiin(const char* database, const char* table,
                                                                      const char* account_column, const char* iban_column,
                                                                      const char* bic_column);

/* ---------------------------------------------------------------------------------------
 * The credit-transfer file (ISO 20022 pain.001.001.02, or pain.001.001.09 by
 * kuvero_sepa_set_version)
 * ------------------------------------------------------------------------------------- */

/* A new message identifier (1-12345678-20240827084404-10000001) from the counter sepamsg.oma
 * in the company folder. [MT-safe] */
KUVERO_API kuvero_status kuvero_SEPA_Tilisiirto_VapaaMsgId(char** out);
/* A new payment-information identifier from sepapmt.oma. [MT-safe] */
KUVERO_API kuvero_status kuvero_SEPA_Tilisiirto_VapaaPmtInfId(char** out);
/* A new identifier of the second message counter svmigrmi.oma in the data folder. [MT-safe] */
KUVERO_API kuvero_status kuvero_svmigr_VapaaMessageId(char** out);
/* The creation time 2024-08-27T08:44:04+02:00. [MT-safe] */
KUVERO_API kuvero_status kuvero_SEPA_Tilisiirto_Aikaleima(char** out);
/* A date d.m.yyyy as yyyy-mm-dd; a text that is no date comes back unchanged. [MT-safe] */
KUVERO_API kuvero_status kuvero_SEPA_Tilisiirto_Pvm(const char* date, char** out);
/* An amount with two decimals and "." (1234.50); not finite: KUVERO_FAILED. [MT-safe] */
KUVERO_API kuvero_status kuvero_SEPA_Tilisiirto_Raha(double amount, char** out);
/* The text with accented letters replaced by plain ones, as the plain form writes it. [MT-safe] */
KUVERO_API kuvero_status kuvero_sepa_IlmanSkandeja(const char* text, char** out);
/* Joins the payment blocks of two finished files under the header of the first into
 * output_path, written whole or not at all. [MT-safe] */
KUVERO_API kuvero_status kuvero_SEPA_YhdisteleMaksutiedostot(const char* first, const char* second, const char* output_path);
/* The value of an element on one line of a file, "" when the line lacks it; a closing tag on
 * another line is reported. [MT-safe] */
KUVERO_API kuvero_status kuvero_fe_taginArvo(const char* line, const char* element, char** out);
/* 1 when the database file has the table (names compare without regard to case). [MT-safe] */
KUVERO_API kuvero_status kuvero_fe_OnkoTaulu(const char* database, const char* table, int* out);
/* The payee's BIC: the given one trimmed or, when empty, the BIC of the IBAN's bank. [MT-safe] */
KUVERO_API kuvero_status kuvero_sepa_BICtaiIBANista(const char* bic, const char* iban, char** out);

/* A credit-transfer file under construction. The handle records the file's payments; the
 * file is made at kuvero_SEPA_Tilisiirto_Lopeta: every identifier it needs is drawn from the
 * counters at once (one transaction per counter), the file is written in memory and only a
 * whole file is saved (through a temporary file renamed into place), so a failure never
 * leaves a partial file. The settings that shape the file (gQWProjekti, gYrityksenHakemisto,
 * gSepaUtf8, gSepaAinaBIC) are taken when the handle is made; the clock when it is finished.
 * The number of transactions in the header is counted from the payments; a file takes any
 * number of them (the header's count has room for 15 digits), as memory allows. A handle may be
 * used from any thread; its calls are serialised like every other call. */
typedef struct kuvero_sepa kuvero_sepa;

/* THE CHECKS. Every payment and payer is checked when it is given, as the kuvero tool checks
 * the rows of its file, and refused (KUVERO_INVALID_ARGUMENT, nothing recorded) unless the file
 * the bank's schema takes would carry it and a bank would pay it: the amount finite with at
 * most two decimals, 0.01 to 999 999 999.99; IBANs of any country complete and checked;
 * BICs, ISO 3166 country codes and references (Finnish 4 to 20 digits with their check digit,
 * or RF with at most 25 characters) in their forms; names and streets of at most 70
 * characters, towns 35, messages and tax texts 140, identifiers 35; no control characters;
 * identifiers, identity codes and tax texts in ASCII; in the plain form (see
 * kuvero_set_gSepaUtf8) only what it can carry; the payee's BIC, when the payment names its
 * bank, given or found from a Finnish IBAN. The error text is then the field and the reason:
 * "payment.amount: a payment is at least 0,01", "debtor.iban: 'FI12' is not an IBAN: ...",
 * the same reasons the tool gives. What passes is recorded as the file will carry it: texts
 * trimmed, the IBAN, BIC, reference and country in capitals without spaces. */

/* The payer and the date of a payment-information block, as the first interface laid it out, without
 * a size: the structs of the payment functions' KUVERO_1 versions (see THE FIRST LAYOUTS).
 * The fields mean what kuvero_debtor's do. */
typedef struct kuvero_debtor_v1 {
    const char* date;
    const char* name;
    const char* bank_party_id;
    const char* iban;
    const char* bic;
} kuvero_debtor_v1;

/* One payment as the first interface laid it out, without a size; the fields mean what
 * kuvero_payment's do. */
typedef struct kuvero_payment_v1 {
    double amount;
    const char* name;
    const char* iban;
    const char* bic;
    const char* reference;
    const char* message;
    const char* tax_text;
    const char* street;
    const char* town;
    const char* country;
    const char* personal_id;
} kuvero_payment_v1;

#ifndef KUVERO_API_V1
/* The payer and the date of a payment-information block. */
typedef struct kuvero_debtor {
    size_t size;                /* sizeof(kuvero_debtor), see STRUCTS THAT GROW */
    const char* date;           /* the payment date, d.m.yyyy */
    const char* name;           /* the payer's name: the SEPA batch only, NULL in the others;
                                   in the pain.001.001.09 form every block's, required */
    const char* bank_party_id;  /* the payer's identifier at the bank (BkPtyId) */
    const char* iban;           /* the payer's IBAN (spaces are removed) */
    const char* bic;            /* the payer's BIC */
} kuvero_debtor;

/* One payment. A field a form does not write must be NULL (or ""): the call refuses it
 * rather than drop it. A payment carries a reference or a message, not both. */
typedef struct kuvero_payment {
    size_t size;                /* sizeof(kuvero_payment), see STRUCTS THAT GROW */
    double amount;              /* euros */
    const char* name;           /* the payee's name */
    const char* iban;           /* the payee's IBAN (spaces are removed) */
    const char* bic;            /* the payee's BIC, or NULL: found from a Finnish IBAN when the
                                   payee's bank is named (see kuvero_set_gSepaAinaBIC) */
    const char* reference;      /* a Finnish or RF reference (written without spaces), or NULL */
    const char* message;        /* a free message, or NULL */
    const char* tax_text;       /* domestic forms: with a reference, the additional text of a
                                   tax payment (Purp TAXS); NULL otherwise */
    const char* street;         /* the SEPA batch only: the payee's address ... */
    const char* town;
    const char* country;        /* ... and country code (FI when street or town is given alone) */
    const char* personal_id;    /* the SEPA batch only: a private person's identity code */
} kuvero_payment;
#else
/* A source written for the first header: the old names are the first layouts, struct tags too, and
 * the payment functions below are bound to their KUVERO_1 versions, which take them. */
#define kuvero_debtor kuvero_debtor_v1
#define kuvero_payment kuvero_payment_v1
#if defined(__GNUC__) && defined(__ELF__)
#define KUVERO_V1_(name) ".symver " #name ", " #name "@KUVERO_1\n\t"
__asm__(KUVERO_V1_(kuvero_SEPA_Tilisiirto_KotimaanMaksu) KUVERO_V1_(kuvero_SEPA_Tilisiirto_KotimaanMaksuAloitaEra)
        KUVERO_V1_(kuvero_SEPA_Tilisiirto_KotimaanMaksu_YksiMaksu) KUVERO_V1_(kuvero_SEPA_Tilisiirto_SepaEraAloita)
        KUVERO_V1_(kuvero_SEPA_Tilisiirto_SepaMaksu));
#undef KUVERO_V1_
#else
#error "KUVERO_API_V1 binds symbol versions with the GNU assembler's .symver: GCC or Clang on an ELF system"
#endif
#endif

/* Begins a file: output_path (NULL to keep the file in memory only), the initiating party's
 * name (a free text of at most 70 characters) and bank identifier (at most 35, ASCII), the
 * batch-booking text ("true" or "false"); a refused one has the error text "initiator_name:
 * reason" and so on. The path's folder is checked when the file is finished, before any
 * identifier is drawn. [MT-safe] */
KUVERO_API kuvero_status kuvero_SEPA_Tilisiirto_Aloita(const char* output_path, const char* initiator_name,
                                                      const char* initiator_id, const char* batch_booking, kuvero_sepa** out);
/* One payment in a block of its own (the domestic form; debtor->name NULL). payee_bic
 * (optional) receives the payee's BIC as the creditor-agent rule hands it back. [MT-safe] */
KUVERO_API kuvero_status kuvero_SEPA_Tilisiirto_KotimaanMaksu(kuvero_sepa* file, const kuvero_debtor* debtor,
                                                             const kuvero_payment* payment, char** payee_bic);
/* A domestic batch: its header, then payments with kuvero_SEPA_Tilisiirto_KotimaanMaksu_YksiMaksu,
 * then kuvero_SEPA_Tilisiirto_KotimaanMaksuLopetaEra. [MT-safe] */
KUVERO_API kuvero_status kuvero_SEPA_Tilisiirto_KotimaanMaksuAloitaEra(kuvero_sepa* file, const kuvero_debtor* debtor);
KUVERO_API kuvero_status kuvero_SEPA_Tilisiirto_KotimaanMaksu_YksiMaksu(kuvero_sepa* file, const kuvero_payment* payment,
                                                                       char** payee_bic);
KUVERO_API kuvero_status kuvero_SEPA_Tilisiirto_KotimaanMaksuLopetaEra(kuvero_sepa* file);
/* A SEPA batch (debtor->name is the payer's name; salary non-zero marks salaries), its
 * payments with kuvero_SEPA_Tilisiirto_SepaMaksu, then kuvero_SEPA_Tilisiirto_SepaEraLopeta.
 * [MT-safe] */
KUVERO_API kuvero_status kuvero_SEPA_Tilisiirto_SepaEraAloita(kuvero_sepa* file, const kuvero_debtor* debtor, int salary);
KUVERO_API kuvero_status kuvero_SEPA_Tilisiirto_SepaMaksu(kuvero_sepa* file, const kuvero_payment* payment, char** payee_bic);
KUVERO_API kuvero_status kuvero_SEPA_Tilisiirto_SepaEraLopeta(kuvero_sepa* file);
/* Makes the file: draws the identifiers, writes it whole to the output path (when one was
 * given) and, when bytes is not NULL, hands its bytes over too (*bytes, *size; a NUL follows
 * the last byte). A batch left open or a file without payments is KUVERO_WRONG_ORDER. After
 * KUVERO_OK the handle takes no more calls but kuvero_sepa_free; after a failure it may be
 * finished again (identifiers drawn by the failed attempt stay used, as every drawn
 * identifier does). size is optional. [MT-safe] */
KUVERO_API kuvero_status kuvero_SEPA_Tilisiirto_Lopeta(kuvero_sepa* file, char** bytes, size_t* size);
/* Frees the handle; an unfinished file is discarded and draws nothing. NULL is allowed. Not
 * while another thread still uses the same handle. [MT-safe, no lock] */
KUVERO_API void kuvero_sepa_free(kuvero_sepa* file);

/* The form of the file a handle makes. */
typedef enum kuvero_sepa_version {
    /* ISO 20022 pain.001.001.02, the family's form: the default. */
    KUVERO_SEPA_PAIN_001_001_02 = 2,
    /* pain.001.001.09, the form of the SEPA credit-transfer rulebook in force since 2023. */
    KUVERO_SEPA_PAIN_001_001_09 = 9,
    /* Not a value: keeps the type as wide as an int (see KUVERO_STATUS_INT_). */
    KUVERO_SEPA_VERSION_INT_ = 0x7fffffff
} kuvero_sepa_version;

/* Chooses the form of the file, before its first payment or batch (after it: KUVERO_WRONG_ORDER);
 * any other value is KUVERO_INVALID_ARGUMENT. The pain.001.001.09 form takes the same calls,
 * blocks and checks, with these differences: every block names its debtor, so debtor->name is
 * required in the domestic forms too ("debtor.name: the debtor's name is empty"); texts are
 * UTF-8 and every payment names the payee's bank, whatever gSepaUtf8 and gSepaAinaBIC say
 * (they shape the 02 form only); an address names its town, or its street, beside the country;
 * a tax payment's tax_text is refused ("payment.tax_text: ..."), the form having no room for it
 * beside the reference; the creation time carries the local offset. The README says what the
 * form writes where its schema leaves a choice. [MT-safe] Since KUVERO_1.2. */
KUVERO_API kuvero_status kuvero_sepa_set_version(kuvero_sepa* file, kuvero_sepa_version version);
/* on non-zero: every text of a pain.001.001.09 file in the rulebook's basic character set
 * (a-z A-Z 0-9 / - ? : ( ) . , ' + and space), letters with accents as the letters without, a
 * sharp s as ss, ligatures as two letters. A character without a counterpart there is refused
 * (KUVERO_INVALID_ARGUMENT) naming the field: a payment's or debtor's when it is given
 * ("payment.name: the character ... has no counterpart in the basic character set ..."), the
 * initiating party's here ("initiator_name: ..."). Set before the file's first payment or
 * batch (after it: KUVERO_WRONG_ORDER), and after kuvero_sepa_set_version: the 02 form has no
 * such option (KUVERO_INVALID_ARGUMENT). [MT-safe] Since KUVERO_1.2. */
KUVERO_API kuvero_status kuvero_sepa_set_basic_characters(kuvero_sepa* file, int on);

/* ---------------------------------------------------------------------------------------
 * Payment references
 *
 * A routine that takes the family's reference "by reference" hands the reference back
 * without its spaces through the optional out-parameter handed_back.
 * ------------------------------------------------------------------------------------- */

/* The 7-3-1 check digit of a reference base, "" for an empty base. [MT-safe] */
KUVERO_API kuvero_status kuvero_fe_ViitteenTarkiste(const char* base, char** out);
/* The same digit (the payment module's own copy, with its own report texts). [MT-safe] */
KUVERO_API kuvero_status kuvero_ViitteenTarkiste(const char* base, char** out);
/* 1 when the last character is the check digit of the rest ("" is valid). [MT-safe] */
KUVERO_API kuvero_status kuvero_fe_OnkoViiteOK(const char* reference, int* out);
/* The RF reference of a Finnish reference, grouped in fours. [MT-safe] */
KUVERO_API kuvero_status kuvero_rf_RFviiteFIviitteesta(const char* reference, char** out, char** handed_back);
/* 1 when the RF check digits are right. [MT-safe] */
KUVERO_API kuvero_status kuvero_rf_OnkoRFviiteOK(const char* reference, int* out, char** handed_back);
/* The Finnish reference inside an RF reference, or "x". [MT-safe] */
KUVERO_API kuvero_status kuvero_rf_FIviiteRFviitteesta(const char* reference, char** out);
/* A reference of either kind as an RF reference. [MT-safe] */
KUVERO_API kuvero_status kuvero_rf_RFviitteena(const char* reference, char** out, char** handed_back);
/* A reference of either kind as a Finnish reference, or "x". [MT-safe] */
KUVERO_API kuvero_status kuvero_rf_FIviitteena(const char* reference, char** out);
/* 1 when some character is not a decimal digit. [MT-safe] */
KUVERO_API kuvero_status kuvero_rf_SisaltaaKirjaimia(const char* text, int* out);
/* The reference spaced for printing. [MT-safe] */
KUVERO_API kuvero_status kuvero_rf_ViiteRyhmina(const char* reference, char** out, char** handed_back);
/* The self-assessed tax reference stored for the year (16-bit) in the store at database
 * (created when missing). An empty store asks the input handler and stores the answer.
 * [MT-safe] */
KUVERO_API kuvero_status kuvero_fe_ViitenumeroVuodelle(int year, const char* database, char** out);
/* Creates a new, empty store; an existing file is reported. [MT-safe] */
KUVERO_API kuvero_status kuvero_se_LuoViitetietokanta(const char* database);

/* ---------------------------------------------------------------------------------------
 * Personal identity codes and business IDs
 * ------------------------------------------------------------------------------------- */

/* What is wrong with an identity code (or, for 9 characters, a business ID); "" when valid.
 * strict non-zero passes the family's strict argument. [MT-safe] */
KUVERO_API kuvero_status kuvero_fe_HetunTarkistus(const char* code, int strict, char** out);
/* The check of a field by its kind ("IBAN", "BIC", "YTUNNUS", "ALITP", "HETU", "YTUNNUS_AN2");
 * handed_back receives the value as the routine leaves it (a sub-accounting unit code cut to
 * its business ID). [MT-safe] */
KUVERO_API kuvero_status kuvero_fe_HetunYnAlitpnTarkistus(const char* value, const char* field_kind, char** out,
                                                          char** handed_back);
/* 1 for a complete, valid identity code. [MT-safe] */
KUVERO_API kuvero_status kuvero_fe_OnkoHetuOK(const char* code, int* out);
/* What is wrong with a business ID; "" when valid. [MT-safe] */
KUVERO_API kuvero_status kuvero_fe_YtunnuksenTarkistus(const char* business_id, char** out);
/* The first 10 characters of a code followed by its check character. [MT-safe] */
KUVERO_API kuvero_status kuvero_fe_HetuLuoMalliTarkisteineen(const char* first10, char** out);
/* The birth-date digits PPKKVV of a natural person's code, "" for a business ID, else the
 * trimmed text. [MT-safe] */
KUVERO_API kuvero_status kuvero_fe_LuonnollisenHenkilonSyntymaAika(const char* code, char** out);
/* Writes 100 random valid codes to c:\hetuja.txt (through the drive mapping) and opens the
 * file with the desktop's opener. [MT-safe] */
KUVERO_API kuvero_status kuvero_se_HetujaTiedostoon(void);

/* ---------------------------------------------------------------------------------------
 * Barcodes
 * ------------------------------------------------------------------------------------- */

/* What is wrong with an EAN-13 code; "" when valid. [MT-safe] */
KUVERO_API kuvero_status kuvero_fe_EANKoodinVirhe(const char* code, char** out);
/* The EAN check digit of a 7-, 8-, 12- or 13-digit text, "" for other lengths. [MT-safe] */
KUVERO_API kuvero_status kuvero_fe_EANTarkiste(const char* code, char** out);
/* The 95 modules ("1" dark, "0" light) of a 13-digit code. [MT-safe] */
KUVERO_API kuvero_status kuvero_fe_EAN13Kuvio(const char* code, char** out);
/* One digit's seven modules in the sets A, B and C; the parity letters of a first digit. [MT-safe] */
KUVERO_API kuvero_status kuvero_fe_EANMerkistoA(const char* digit, char** out);
KUVERO_API kuvero_status kuvero_fe_EANMerkistoB(const char* digit, char** out);
KUVERO_API kuvero_status kuvero_fe_EANMerkistoC(const char* digit, char** out);
KUVERO_API kuvero_status kuvero_fe_EANPariteetti(const char* digit, char** out);
/* The Code 39 modules of "*" + text + "*". [MT-safe] */
KUVERO_API kuvero_status kuvero_fe_Code39Kuvio(const char* text, char** out);
/* The modules of a Code 128 character text (as the bank barcode routines give it). A
 * character outside the Code 128 range is KUVERO_FAILED (error 5). [MT-safe] */
KUVERO_API kuvero_status kuvero_fe_Code128Kuvio(const char* characters, char** out);
/* The Code 128 set C check value (0 to 102) of a digit text. [MT-safe] */
KUVERO_API kuvero_status kuvero_fe_Code128CTarkiste(const char* digits, int* out);

/* ---------------------------------------------------------------------------------------
 * The bank barcode
 *
 * The account (an IBAN for versions 4 and 5, a domestic account for version 2), the reference,
 * the amount in euros and the due date d.m.yyyy ("" for none). "" when the account fails its
 * check. The Code 128 character text holds each symbol value v as the Windows-1252 character
 * v + 32 (start C is U+2030, stop U+0160 in UTF-8); kuvero_fe_Code128Kuvio turns it into
 * modules. The library refuses (KUVERO_INVALID_ARGUMENT) what would make a barcode that pays
 * something else than asked: a reference that does not fit its field whole (version 4: 20
 * digits in its Finnish form, and an RF reference whose Finnish part is valid; version 5: an
 * RF reference of digits with at most 21 after the check digits; version 2: 20 characters), a
 * due date that is no date, an amount that is not finite.
 * ------------------------------------------------------------------------------------- */

/* Version 4 as its 54 digits. [MT-safe] */
KUVERO_API kuvero_status kuvero_fe_Virtuaaliviivakoodi4(const char* account, const char* reference, double amount,
                                                       const char* due_date, char** out);
/* Version 4 as the Code 128 character text. [MT-safe] */
KUVERO_API kuvero_status kuvero_fe_Pankkiviivakoodi4(const char* account, const char* reference, double amount,
                                                    const char* due_date, char** out);
/* Version 5: form 2 gives the 54 digits, any other (16-bit) form the Code 128 character
 * text. [MT-safe] */
KUVERO_API kuvero_status kuvero_fe_Pankkiviivakoodi5(const char* account, const char* reference, double amount,
                                                    const char* due_date, int form, char** out);
/* Version 1 or 2 (see kuvero_set_gValuutta) as the Code 128 character text. [MT-safe] */
KUVERO_API kuvero_status kuvero_fe_Pankkiviivakoodi2(const char* account, const char* reference, double amount,
                                                    const char* due_date, char** out);
/* The digit text followed by its 7-3-1 check digit. [MT-safe] */
KUVERO_API kuvero_status kuvero_fe_LisaaTarkiste731(const char* digits, char** out);

/* ---------------------------------------------------------------------------------------
 * Deadline rules and banking days (dates are d.m.yyyy texts in and out)
 * ------------------------------------------------------------------------------------- */

/* The due date of a phase from its rule (15.kk+1.vv, 31.kk.vv, nyt+14, ed-2, et+3). month and
 * year are the current month and year as text. The phase records are the table of a database
 * file with the columns Vaihenumero, Tavoitepäivä and Määräpäivä (database and table NULL when
 * the rule needs none); phase_number and named_phase NULL stand for Null. use_target non-zero
 * reads Tavoitepäivä instead of Määräpäivä. A rule with a wrong sign is KUVERO_WARNED. [MT-safe] */
KUVERO_API kuvero_status kuvero_fe_MaaraAikaSaannosta(const char* rule, const char* month, const char* year,
                                                     const char* database, const char* table, const char* phase_number,
                                                     int use_target, const char* named_phase, char** out);
/* The first day on or after start that falls on the rule's weekday (ma, ti, ..., su; ma1 odd
 * weeks, ma2 even weeks). [MT-safe] */
KUVERO_API kuvero_status kuvero_fe_MaaraAikaViikkoSaannosta(const char* rule, const char* start, char** out);
/* As above, but ma1 and ma2 give that day three weeks later. [MT-safe] */
KUVERO_API kuvero_status kuvero_fe_MaaraAika3ViikkoSaannosta(const char* rule, const char* start, char** out);
/* The due date moved by an mp rule (mp+5, mp-5). [MT-safe] */
KUVERO_API kuvero_status kuvero_fe_MaaraAikaMaarapaivasta(const char* rule, const char* due_date, char** out);
/* The five-character date 15034 of 15.3.2024. [MT-safe] */
KUVERO_API kuvero_status kuvero_fe_5pvm(const char* date, char** out);
/* 1 when the date falls in June 2011 or later. [MT-safe] */
KUVERO_API kuvero_status kuvero_OnkoRakPalvKaannAlvErapaiva(const char* date, int* out);
/* Why the date is no banking day in Finland ("juhannusaatto"), "" for a banking day. [MT-safe] */
KUVERO_API kuvero_status kuvero_SEPA_PankkipaivattomyydenSyy(const char* date, char** out);
/* 1 to go on with the date: at once for a banking day, otherwise the question handler's Yes.
 * [MT-safe] */
KUVERO_API kuvero_status kuvero_SEPA_PankkipaivallaJatketaanko(const char* date, int* out);

/* ---------------------------------------------------------------------------------------
 * Arithmetic in numeric fields
 * ------------------------------------------------------------------------------------- */

/* The value of a calculation typed into a numeric field (=12,50*3+4 gives "41,50"), formatted
 * as an amount ("0.00" for program QK). handed_back receives the expression without its
 * leading "=". A division by zero or an overflow is KUVERO_REPORTED with *out "0" (error 11
 * when the expression divides, else 6). [MT-safe] */
KUVERO_API kuvero_status kuvero_MatemaattisestiLaskettuQk(const char* expression, char** out, char** handed_back);

/* ---------------------------------------------------------------------------------------
 * Numbers as they are typed: the compact form, the check, many at once (since KUVERO_1.1)
 *
 * These take a number as a person types it or a file holds it: spaces anywhere and blanks
 * (tab, line feed, carriage return, vertical tab, form feed) at either end are dropped, and
 * small letters a-z read as capitals; what is left is the number's compact form. A check
 * names the first fault it finds as a kuvero_fault, so that a program can say what is wrong;
 * KUVERO_FAULT_NONE is a valid number. No number of these kinds holds a character outside
 * ASCII: such a character is KUVERO_FAULT_FORMAT (the text must still be valid UTF-8).
 * The family's routines above keep their own rules and are the judges inside these checks;
 * a check adds the structure the number's standard gives.
 * ------------------------------------------------------------------------------------- */

typedef enum kuvero_number {
    /* An IBAN of any country by the IBAN registry: a country with IBANs, its length, the
     * BBAN's layout (digits and letters where the registry has them), the mod-97 check
     * digits (02 to 98, as ISO 13616 gives them), and the check digits the BBAN carries in the
     * countries whose account numbers have them (for FI the account, kuvero_fe_TarkistaTili;
     * BA, BE, CZ, EE, ES, FR, HR, HU, IT, MC, ME, MK, NO, PT, RS, SI, SK, SM by their own
     * rules). Compact form FI2112345600000785. */
    KUVERO_NUMBER_IBAN = 1,
    /* A Finnish account in plain form (123456-785: a hyphen after the bank's six digits, 9
     * to 15 characters) or machine form (14 digits), and its check digit
     * (kuvero_fe_TarkistaTili). Compact form: the machine form, when the text has one. */
    KUVERO_NUMBER_ACCOUNT = 2,
    /* A Finnish payment reference, printed in groups (12 34561) or not: 2 to 20 digits, the
     * last the 7-3-1 check digit of the rest (kuvero_fe_OnkoViiteOK). */
    KUVERO_NUMBER_REFERENCE = 3,
    /* An RF creditor reference (ISO 11649): RF, two check digits and up to 21 capitals or
     * digits, 5 to 25 characters, and the mod-97 check (kuvero_rf_OnkoRFviiteOK). */
    KUVERO_NUMBER_RF = 4,
    /* A personal identity code PPKKVVXNNNY: digits where digits stand, a century sign X (-, +
     * or A; with kuvero_set_UudetVuosisatamerkit also Y, X, W, V, U and B to F), a birth date
     * that exists, an individual number NNN from 002 to 899 (000 and 001 are never given, 900
     * to 999 only in temporary codes: KUVERO_FAULT_COMPONENT), and the check character
     * (kuvero_fe_OnkoHetuOK, which takes any individual number). */
    KUVERO_NUMBER_HETU = 5,
    /* A business ID NNNNNNN-T (kuvero_fe_YtunnuksenTarkistus); eight digits without the
     * hyphen are taken too. Compact form: NNNNNNN-T. */
    KUVERO_NUMBER_YTUNNUS = 6,
    /* A personal identity code as KUVERO_NUMBER_HETU, temporary codes (900 to 999) taken. */
    KUVERO_NUMBER_HETU_TEMPORARY = 7,
    /* A Finnish VAT number: FI and the business ID's eight digits without the hyphen
     * (FI20774740), or the eight digits alone; hyphens are dropped as spaces are. Compact form:
     * the eight digits. */
    KUVERO_NUMBER_ALV = 8,
    /* An IBAN as KUVERO_NUMBER_IBAN without the check digits inside the BBAN: the registry's
     * country, length and layout and the mod-97 check digits only. */
    KUVERO_NUMBER_IBAN_REGISTRY = 9,
    /* Not a value: keeps the type as wide as an int in C and C++ alike, so a value another
     * release adds, or any int a caller passes, stays representable and is refused, not undefined. */
    KUVERO_NUMBER_INT_ = 0x7fffffff
} kuvero_number;

typedef enum kuvero_fault {
    KUVERO_FAULT_NONE = 0,      /* a valid number */
    KUVERO_FAULT_FORMAT = 1,    /* a character that does not belong where it stands */
    KUVERO_FAULT_LENGTH = 2,    /* too short or too long for its kind (or its country) */
    KUVERO_FAULT_CHECKSUM = 3,  /* a check digit or check character does not match */
    KUVERO_FAULT_COMPONENT = 4,  /* a part names what does not exist: a country without IBANs,
                                   a birth date that is no date, an individual number that is
                                   not given */
    /* Not a value: keeps the type as wide as an int in C and C++ alike, so a value another
     * release adds, or any int a caller passes, stays representable and is refused, not undefined. */
    KUVERO_FAULT_INT_ = 0x7fffffff
} kuvero_fault;

/* Checks a number of the kind: *fault receives its kuvero_fault. compact (optional) receives
 * the number's compact form, valid or not. A kind this library does not know is
 * KUVERO_INVALID_ARGUMENT. [MT-safe] Since KUVERO_1.1. */
KUVERO_API kuvero_status kuvero_number_check(kuvero_number kind, const char* number, int* fault, char** compact);
/* Checks count numbers of one kind in one call, as kuvero_number_check does each: numbers
 * holds them one after another, each followed by a NUL byte, size bytes in all (the last NUL
 * included), and faults[i] receives the kuvero_fault of the i-th. A buffer that does not hold
 * exactly count NUL-ended texts, or a text that is not valid UTF-8, is KUVERO_INVALID_ARGUMENT;
 * on any status but KUVERO_OK the faults are not to be used. With count 0, numbers and faults
 * may be NULL. The lock is taken once for the whole call. [MT-safe] Since KUVERO_1.1. */
KUVERO_API kuvero_status kuvero_number_check_many(kuvero_number kind, const char* numbers, size_t size,
                                                  unsigned char* faults, size_t count);
/* An IBAN by the IBAN registry, as KUVERO_NUMBER_IBAN: *out 1 when it is valid, 0 when not;
 * fault (optional) receives its kuvero_fault. Stricter than kuvero_fe_OnkoTaydellinenIBAN,
 * which does not look at the BBAN's layout, and it takes the IBAN as typed (spaces, small
 * letters). [MT-safe] Since KUVERO_1.1. */
KUVERO_API kuvero_status kuvero_iban_check_strict(const char* iban, int* out, int* fault);

#ifdef __cplusplus
}
#endif

#endif /* KUVERO_H */
