/*
 * Every exported call runs through suorita, which holds one process-wide recursive lock, installs
 * the headless backend and the report receiver once, pushes a fresh Kirjaus, runs the body and
 * pops the record even when the body throws. The backend sends message and input boxes to the
 * caller's handlers. It writes warnings, unanswered questions and window needs into the innermost
 * record, and stops the routine with Keskeytys. Afterwards suorita folds the thrown exception and
 * the record into one status and stores the error for the calling thread. The helpers convert the
 * caller's UTF-8 to Windows-1252 and back into malloc'd copies.
 */
#include "boundary.hpp"

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>

#include "platform/forms.hpp"
#include "platform/headless/headless.hpp"
#include "text/ansi.hpp"
#include "text/error.hpp"

namespace kr::capi {

namespace {

// The routines share the family's per-process state (settings, the current error, the clock,
// the backend): one lock for the whole library keeps them consistent. It is recursive so that
// a question handler may call the library on the asking thread.
std::recursive_mutex& lukko() {
    static std::recursive_mutex m;
    return m;
}

// Per thread, so the error getters read the error of this thread's own last call, although all
// calls are serialized by the lock.
thread_local Virhe tVirhe;

// One record per call in progress: a handler's nested call gets its own.
std::vector<Kirjaus>& pino() {
    // Touched only under the lock; a handler's nested call pushes on top, so back() is always the
    // innermost call.
    static std::vector<Kirjaus> p;
    return p;
}

struct Kasittelijat {
    kuvero_question_fn kysyja = nullptr;
    void* kysyjanKonteksti = nullptr;
    kuvero_input_fn syottaja = nullptr;
    void* syottajanKonteksti = nullptr;
};
Kasittelijat& kasittelijat() {
    static Kasittelijat k;
    return k;
}

// Thrown through a routine when it asks what nobody answers or opens a window; the record
// says which, whatever the routine's trap makes of it.
struct Keskeytys {};

// The low three bits pick the button set; an answer counts only if it is one of that set's
// buttons, so KUVERO_ANSWER_NONE or any other value is false, and so is every other button set.
bool tarjoaa(int napit, int vastaus) {
    switch (napit & 7) {
    case platform::mb::OKOnly: return vastaus == KUVERO_ANSWER_OK;
    case platform::mb::OKCancel: return vastaus == KUVERO_ANSWER_OK || vastaus == KUVERO_ANSWER_CANCEL;
    case platform::mb::YesNoCancel:
        return vastaus == KUVERO_ANSWER_YES || vastaus == KUVERO_ANSWER_NO || vastaus == KUVERO_ANSWER_CANCEL;
    case platform::mb::YesNo: return vastaus == KUVERO_ANSWER_YES || vastaus == KUVERO_ANSWER_NO;
    default: return false;
    }
}

// Dialogs go to the caller's handlers; windows are not available.
class Tausta : public platform::HeadlessBackend {
public:
    int msgBox(const std::string& prompt, int buttons, const std::string& title) override {
        Kasittelijat& k = kasittelijat();
        // An OK-only box is a notice: it is recorded as a warning, shown to the handler if there
        // is one, and answered OK whatever the handler returns, so it never stops the routine.
        if ((buttons & 7) == platform::mb::OKOnly) {
            kirjaus().varoitukset.push_back(prompt);
            if (k.kysyja) k.kysyja(k.kysyjanKonteksti, text::ansiToUtf8(prompt).c_str(), text::ansiToUtf8(title).c_str(), buttons);
            return platform::mb::OK;
        }
        const int vastaus = k.kysyja ? k.kysyja(k.kysyjanKonteksti, text::ansiToUtf8(prompt).c_str(),
                                                text::ansiToUtf8(title).c_str(), buttons)
                                     : KUVERO_ANSWER_NONE;
        // With no handler, or an answer outside the offered buttons, the routine stops; suorita
        // later turns the record into KUVERO_UNANSWERED.
        if (!tarjoaa(buttons, vastaus)) {
            kirjaus().vastaamatta = prompt;
            throw Keskeytys{};
        }
        return vastaus;
    }
    std::optional<std::string> inputBox(const std::string& prompt, const std::string& title,
                                        const std::string& defaultText) override {
        Kasittelijat& k = kasittelijat();
        if (!k.syottaja) {
            kirjaus().vastaamatta = prompt;
            throw Keskeytys{};
        }
        char* vastaus = k.syottaja(k.syottajanKonteksti, text::ansiToUtf8(prompt).c_str(), text::ansiToUtf8(title).c_str(),
                                   text::ansiToUtf8(defaultText).c_str());
        if (!vastaus) return std::nullopt;  // Cancel
        std::string ansi;
        try {
            ansi = ansiksi(vastaus, "the input handler's answer");
        } catch (const VaaraArgumentti&) {
            // Freed with std::free on both paths, so the handler's answer must come from malloc.
            std::free(vastaus);
            // An answer the routine cannot take is no answer.
            kirjaus().vastaamatta = prompt;
            throw Keskeytys{};
        }
        std::free(vastaus);
        return ansi;
    }
    std::optional<std::string> fileDialog(const platform::FileDialogRequest&) override {
        kirjaus().tarvitseeIkkunan = true;
        throw Keskeytys{};
    }
    void showForm(platform::Form& f, bool modal) override {
        // A modeless form is skipped; only a modal one, which would wait for a user, needs a
        // window.
        if (!modal) return;
        kirjaus().tarvitseeIkkunan = true;
        throw Keskeytys{};
    }
};

// Called only from suorita under the lock, so the plain static flag is not raced. Reports made
// outside any call are dropped by the receiver.
void alusta() {
    static bool valmis = false;
    if (valmis) return;
    static Tausta tausta;
    platform::Runtime::get().setBackend(&tausta);
    // The caller takes the reports: no problem dialog, no error log.
    asetaPulmanVastaanottaja([](const PulmaRaportti& r) {
        if (!pino().empty()) pino().back().raportit.push_back(r);
    });
    valmis = true;
}

}  // namespace

Kirjaus& kirjaus() {
    static Kirjaus ohi;  // a dialog outside any call (none is expected)
    return pino().empty() ? ohi : pino().back();
}

Virhe& viimeisin() { return tVirhe; }

std::optional<std::string> ansiksiTaiNull(const char* utf8, const char* mika) {
    if (!utf8) return std::nullopt;
    const std::size_t n = std::strlen(utf8);
    // ASCII, most of any input, is its own Windows-1252 form: one scan finds where it ends.
    std::size_t i = 0;
    // ASCII fast path: it reads 8 bytes at a time and stops at the first word that has a high bit,
    // and the byte loop then finds the exact end. For "Maksaja Oy" (10 bytes), one word passes,
    // two bytes are checked, i reaches n and the text is returned unchanged.
    for (std::uint64_t w; i + 8 <= n; i += 8) {
        std::memcpy(&w, utf8 + i, 8);
        if (w & 0x8080808080808080ULL) break;
    }
    while (i < n && static_cast<unsigned char>(utf8[i]) < 0x80) ++i;
    std::string out(utf8, i);
    if (i == n) return out;
    out.reserve(n);
    while (i < n) {
        const auto b = static_cast<unsigned char>(utf8[i]);
        if (b < 0x80) {
            out += static_cast<char>(b);
            ++i;
            continue;
        }
        // Lead bytes C2–DF start two bytes, E0–EF three and F0–F4 four; C0, C1, F5 and above and
        // stray continuation bytes get 0 and are refused.
        const int pituus = b >= 0xC2 && b <= 0xDF ? 2 : b >= 0xE0 && b <= 0xEF ? 3 : b >= 0xF0 && b <= 0xF4 ? 4 : 0;
        char32_t cp = pituus == 2 ? b & 0x1F : pituus == 3 ? b & 0x0F : b & 0x07;
        bool ok = pituus > 0 && i + static_cast<std::size_t>(pituus) <= n;
        for (int k = 1; ok && k < pituus; ++k) {
            const auto c = static_cast<unsigned char>(utf8[i + static_cast<std::size_t>(k)]);
            ok = (c & 0xC0) == 0x80;
            cp = (cp << 6) | (c & 0x3F);
        }
        // Refuses overlong three- and four-byte forms, surrogates and code points above U+10FFFF.
        // For example, C3 A4 decodes as (0x03<<6)|0x24 = U+00E4.
        if (ok) ok = !(pituus == 3 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) &&
                     !(pituus == 4 && (cp < 0x10000 || cp > 0x10FFFF));
        if (!ok) throw VaaraArgumentti{std::string(mika) + " is not valid UTF-8"};
        // A negative result means the character has no Windows-1252 byte.
        const int a = text::unicodeToAnsi(cp);
        if (a < 0) {
            char buf[16];
            std::snprintf(buf, sizeof buf, "U+%04X", static_cast<unsigned>(cp));
            throw VaaraArgumentti{std::string(mika) + " holds the character " + buf +
                                  ", which the library's texts (Windows-1252) cannot hold"};
        }
        out += static_cast<char>(a);
        i += static_cast<std::size_t>(pituus);
    }
    return out;
}

std::string ansiksi(const char* utf8, const char* mika) {
    if (!utf8) throw VaaraArgumentti{std::string(mika) + " is NULL"};
    return *ansiksiTaiNull(utf8, mika);
}

// The bytes may themselves hold NULs; the added NUL only ends the copy for C callers.
char* tavuKopio(std::string_view bytes) {
    char* p = static_cast<char*>(std::malloc(bytes.size() + 1));
    if (!p) throw std::bad_alloc();
    if (!bytes.empty()) std::memcpy(p, bytes.data(), bytes.size());
    p[bytes.size()] = '\0';
    return p;
}

char* utf8Kopio(std::string_view ansi) {
    // The length is measured first so that one exact malloc fits; writeUtf8 returns the end, where
    // the NUL goes.
    const std::size_t n = text::utf8Length(ansi);
    char* p = static_cast<char*>(std::malloc(n + 1));
    if (!p) throw std::bad_alloc();
    *text::writeUtf8(ansi, p) = '\0';
    return p;
}

std::int16_t int16(int value, const char* mika) {
    if (value < -32768 || value > 32767)
        throw VaaraArgumentti{std::string(mika) + " is a 16-bit integer, -32768 to 32767"};
    return static_cast<std::int16_t>(value);
}

// The lock is taken before alusta and the push, so initialization and the stack are serialized; it
// is recursive, so a handler's nested call reenters it.
kuvero_status suorita(void (*body)(void*), void* ctx) {
    Virhe virhe;
    kuvero_status status = KUVERO_OK;
    try {
        std::lock_guard<std::recursive_mutex> lock(lukko());
        alusta();
        pino().emplace_back();
        struct Pois {
            ~Pois() { pino().pop_back(); }
        } pois;
        try {
            body(ctx);
        } catch (const VaaraArgumentti& v) {
            status = KUVERO_INVALID_ARGUMENT;
            virhe = {err::InvalidArgument, v.syy, 0};
        } catch (const Epaonnistui& e) {
            status = e.status;
            virhe = {e.number, e.text, e.site};
        } catch (const std::bad_alloc&) {
            status = KUVERO_NO_MEMORY;
            virhe = {err::OutOfMemory, standardDescription(err::OutOfMemory), 0};
        } catch (const Keskeytys&) {
            // virhe stays empty here because the record checked below always holds the reason.
            status = KUVERO_FAILED;  // the record below says what it was
        } catch (...) {
            const VbError e = toVbError(std::current_exception());
            status = KUVERO_FAILED;
            virhe = {e.number(), text::ansiToUtf8(e.description()), 0};
        }
        // Precedence: a window need first, then an unanswered question, then a report and then a
        // warning, the last two only when the body otherwise succeeded; only the first report or
        // warning becomes the error.
        const Kirjaus& k = pino().back();
        if (k.tarvitseeIkkunan) {
            status = KUVERO_NEEDS_WINDOW;
            virhe = {0, "the routine needs a window of the family's programs", 0};
        } else if (k.vastaamatta) {
            status = KUVERO_UNANSWERED;
            virhe = {0, "nobody answers the routine's question: " + text::ansiToUtf8(*k.vastaamatta), 0};
        } else if (status == KUVERO_OK && !k.raportit.empty()) {
            const PulmaRaportti& r = k.raportit.front();
            status = KUVERO_REPORTED;
            virhe = {r.number, text::ansiToUtf8(r.description), r.site};
        } else if (status == KUVERO_OK && !k.varoitukset.empty()) {
            status = KUVERO_WARNED;
            virhe = {0, text::ansiToUtf8(k.varoitukset.front()), 0};
        }
    } catch (...) {
        // Only memory can fail here.
        status = KUVERO_NO_MEMORY;
        virhe = {err::OutOfMemory, {}, 0};
    }
    try {
        tVirhe = std::move(virhe);
    } catch (...) {
        tVirhe = Virhe{err::OutOfMemory, {}, 0};
    }
    return status;
}

void asetaKysyja(kuvero_question_fn f, void* ctx) {
    std::lock_guard<std::recursive_mutex> lock(lukko());
    kasittelijat().kysyja = f;
    kasittelijat().kysyjanKonteksti = ctx;
}

void asetaSyottaja(kuvero_input_fn f, void* ctx) {
    std::lock_guard<std::recursive_mutex> lock(lukko());
    kasittelijat().syottaja = f;
    kasittelijat().syottajanKonteksti = ctx;
}

// Clears both handlers and contexts: from then on any question other than OK-only, and any input
// box, ends the call as unanswered.
void nollaaKasittelijat() {
    std::lock_guard<std::recursive_mutex> lock(lukko());
    kasittelijat() = {};
}

}  // namespace kr::capi
