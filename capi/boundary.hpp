#pragma once
// The C boundary's machinery: the process-wide lock, the per-thread error, the conversion of
// texts between the caller's UTF-8 and the library's Windows-1252, and the one wrapper that
// every exported function runs its body in, so that no exception crosses and every outcome
// becomes a status.
// capi/ is a program: it includes capi/, library/, services/, platform/ (the headless backend) and
// text/, never Qt nor the other programs; kuvero.h itself includes only the C standard headers.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "kuvero.h"
#include "services/errors.hpp"

namespace kr::capi {

// An argument the boundary refuses (KUVERO_INVALID_ARGUMENT); the reason is the error text.
struct VaaraArgumentti {
    std::string syy;
};
// A failure the body found itself: the status with the family's error.
struct Epaonnistui {
    kuvero_status status;
    std::int32_t number;
    std::string text;  // UTF-8
    std::int32_t site = 0;
};

// What the routines did during one call besides returning: their reports, their warnings and
// whether they asked something nobody answers or needed a window.
struct Kirjaus {
    std::vector<PulmaRaportti> raportit;
    std::vector<std::string> varoitukset;  // Windows-1252
    std::optional<std::string> vastaamatta;  // the question, Windows-1252
    bool tarvitseeIkkunan = false;
};
// The record of the innermost call running on the lock's owner.
Kirjaus& kirjaus();

// The caller's UTF-8 text as Windows-1252; refuses NULL, malformed UTF-8 and characters the
// code page lacks. `mika` names the argument in the error text.
std::string ansiksi(const char* utf8, const char* mika);
// The same, with NULL allowed (nothing).
std::optional<std::string> ansiksiTaiNull(const char* utf8, const char* mika);
// A Windows-1252 text as a UTF-8 copy in the caller's memory (malloc); throws bad_alloc.
char* utf8Kopio(std::string_view ansi);
// Bytes as they are, in the caller's memory, followed by a NUL; throws bad_alloc.
char* tavuKopio(std::string_view bytes);
// A 16-bit integer argument.
std::int16_t int16(int value, const char* mika);
// The int a caller passed as one of the public enums. A C caller may pass any int, and C++
// holds only the enumerators' range in the type: the argument's bytes are read as the int they
// are, never loaded as the enum.
template <class E>
int enumArvo(const E& e) {
    static_assert(std::is_enum_v<E> && sizeof(E) == sizeof(int));
    int arvo;
    std::memcpy(&arvo, &e, sizeof arvo);
    return arvo;
}

// Runs the body of an exported function under the lock with a fresh record, turns whatever it
// throws into a status, folds the record into the status (reports, warnings, unanswered
// questions, windows), stores the call's error for the thread, and returns the status. The
// body makes its results (in the caller's memory) or throws; the wrappers below hand them
// over only when the final status carries a result.
kuvero_status suorita(void (*body)(void*), void* ctx);

template <class Body>
kuvero_status kutsu(Body&& body) {
    return suorita([](void* c) { (*static_cast<std::remove_reference_t<Body>*>(c))(); }, &body);
}

inline bool kantaaTuloksen(int status) {
    return status == KUVERO_OK || status == KUVERO_REPORTED || status == KUVERO_WARNED;
}

// A text made for the caller, freed unless handed over.
struct Omistettu {
    char* p = nullptr;
    Omistettu() = default;
    Omistettu(const Omistettu&) = delete;
    Omistettu& operator=(const Omistettu&) = delete;
    ~Omistettu() { std::free(p); }
    void aseta(char* q) {
        std::free(p);
        p = q;
    }
    char* anna() {
        char* q = p;
        p = nullptr;
        return q;
    }
};

inline void vaadi(const void* out, const char* mika) {
    if (!out) throw VaaraArgumentti{std::string(mika) + " is NULL"};
}

// The shapes of the exported functions: a text result, a Boolean or integer result, and a
// text result with the by-reference argument handed back. f returns Windows-1252 text.
template <class F>
kuvero_status teksti(char** out, F&& f) {
    Omistettu tulos;
    const kuvero_status s = kutsu([&] {
        vaadi(out, "the out-parameter");
        tulos.aseta(utf8Kopio(f()));
    });
    if (out) *out = kantaaTuloksen(s) ? tulos.anna() : nullptr;
    return s;
}

template <class F>
kuvero_status luku(int* out, F&& f) {
    int tulos = 0;
    const kuvero_status s = kutsu([&] {
        vaadi(out, "the out-parameter");
        tulos = static_cast<int>(f());
    });
    if (out && kantaaTuloksen(s)) *out = tulos;
    return s;
}

// f(std::string& byRef) returns the result; the argument as the routine left it goes to
// handed_back when that is not NULL.
template <class F>
kuvero_status tekstiJaTakaisin(const char* arvo, const char* mika, char** out, char** takaisin, F&& f) {
    Omistettu tulos, palautus;
    const kuvero_status s = kutsu([&] {
        vaadi(out, "the out-parameter");
        std::string a = ansiksi(arvo, mika);
        tulos.aseta(utf8Kopio(f(a)));
        if (takaisin) palautus.aseta(utf8Kopio(a));
    });
    if (out) *out = kantaaTuloksen(s) ? tulos.anna() : nullptr;
    if (takaisin) *takaisin = kantaaTuloksen(s) ? palautus.anna() : nullptr;
    return s;
}

// The thread's last call: status and error (the getters of the C interface read it).
struct Virhe {
    std::int32_t number = 0;
    std::string text;  // UTF-8
    std::int32_t site = 0;
};
Virhe& viimeisin();

// The state of the boundary itself.
void asetaKysyja(kuvero_question_fn f, void* ctx);
void asetaSyottaja(kuvero_input_fn f, void* ctx);
void nollaaKasittelijat();

}  // namespace kr::capi
