/* hetu check: what is wrong with a personal identity code, empty when valid. */
#include "floor.h"
#include "hetu.h"

static void one(char *s, size_t n) {
    static const char *why[] = {
        "",
        "Henkilötunnuksen on oltava 11 merkin pituinen, muotoa PPKKVVXNNNY",
        "Henkilötunnuksessa käytettävien kirjainten on oltava suuraakkosia.",
        "Henkilötunnuksen välimerkin (syntymävuosisatamerkki) on oltava -, + tai A",
        "Henkilötunnuksen tarkistemerkki ei täsmää.",
    };
    /* Nine characters would be a business ID: the inputs here have eleven. */
    enum hetu_fault f = hetu_fault(s, n);
    if (f != HETU_OK) {
        all_good = 0;
        put_s("Henkilötunnus ");
        put(s, n);
        put_s(" ei kelpaa. ");
        put_s(why[f]);
    }
    put_c('\n');
}
