// Numbers as people type them and files hold them: the compact form, the check that names the
// first fault, and the same check over many numbers in one call. What a typed number needs
// comes first: the spaces and case taken away, and the structure each number's standard gives
// (its length, digits where digits belong, a birth date that exists, the IBAN registry's
// layout). Then the family's rule decides: its routines for an account and a Finnish reference;
// the check characters of an identity code, a business ID and an RF reference are worked out
// here by the family's own rule, over a structure already checked, so that a whole register of
// them costs tens of nanoseconds a number (the tests hold each to the family's routine).
//
// Number texts are bytes here, never converted to the library's code page: none of these
// numbers holds a character outside ASCII, so such a character is a fault of the number, not
// an argument to refuse.
#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "boundary.hpp"
#include "kuvero.h"
#include "library/bank/accounts.hpp"
#include "library/bank/iban_layouts.hpp"
#include "library/codes/identity.hpp"
#include "library/codes/references.hpp"
#include "services/globals.hpp"

using namespace kr;
using namespace kr::capi;

namespace {

constexpr bool numero(char c) { return c >= '0' && c <= '9'; }
constexpr bool iso(char c) { return c >= 'A' && c <= 'Z'; }
constexpr bool valilyonti(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

bool numeroita(std::string_view s) {
    for (char c : s)
        if (!numero(c)) return false;
    return true;
}

// The kind of number an argument names.
kuvero_number laji(int kind) {
    if (kind < KUVERO_NUMBER_IBAN || kind > KUVERO_NUMBER_IBAN_REGISTRY)
        throw VaaraArgumentti{"the kind of number " + std::to_string(kind) + " is not one this library knows"};
    return static_cast<kuvero_number>(kind);
}

// Malformed UTF-8 is refused as every text in is; a well-formed character outside ASCII is
// only a character no number has.
void utf8Muotoinen(std::string_view s, const char* mika) {
    for (std::size_t i = 0; i < s.size();) {
        const auto b = static_cast<unsigned char>(s[i]);
        if (b < 0x80) {
            ++i;
            continue;
        }
        const std::size_t n = b >= 0xC2 && b <= 0xDF ? 2 : b >= 0xE0 && b <= 0xEF ? 3 : b >= 0xF0 && b <= 0xF4 ? 4 : 0;
        bool ok = n > 0 && i + n <= s.size();
        char32_t cp = n == 2 ? b & 0x1F : n == 3 ? b & 0x0F : b & 0x07;
        for (std::size_t k = 1; ok && k < n; ++k) {
            const auto c = static_cast<unsigned char>(s[i + k]);
            ok = (c & 0xC0) == 0x80;
            cp = (cp << 6) | (c & 0x3F);
        }
        if (ok) ok = !(n == 3 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) && !(n == 4 && (cp < 0x10000 || cp > 0x10FFFF));
        if (!ok) throw VaaraArgumentti{std::string(mika) + " is not valid UTF-8"};
        i += n;
    }
}

// The text without its spaces and the blanks around it, small letters as capitals, read up to
// its NUL (or the end of the buffer it lies in). It lives in a buffer that holds every number of
// these kinds whole; a longer text (no valid number) goes on in the heap.
class Tiivis {
public:
    Tiivis(const char* p, const char* loppu) : alku_(p) {
        bool alussa = true;
        for (; p != loppu && *p; ++p) {
            char c = *p;
            if (valilyonti(c)) {
                if (alussa || c == ' ') continue;
            } else {
                alussa = false;
                if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
                if (static_cast<unsigned char>(c) >= 0x80) muuMerkki_ = true;
            }
            lisaa(c);
            if (!valilyonti(c)) viimeinen_ = n_;
        }
        raaka_ = static_cast<std::size_t>(p - alku_);
        if (viimeinen_ < n_) {  // blanks at the end
            n_ = viimeinen_;
            if (n_ < iso_.size()) iso_.resize(n_);
        }
    }
    std::string_view nakyma() const { return n_ <= buf_.size() ? std::string_view(buf_.data(), n_) : std::string_view(iso_); }
    // The text as it came, up to its NUL.
    std::string_view raaka() const { return {alku_, raaka_}; }
    // A byte outside ASCII: a multi-byte UTF-8 character.
    bool muuMerkki() const { return muuMerkki_; }

private:
    void lisaa(char c) {
        if (n_ < buf_.size()) {
            buf_[n_++] = c;
            return;
        }
        if (n_ == buf_.size()) iso_.assign(buf_.data(), n_);
        iso_ += c;
        ++n_;
    }
    const char* alku_;
    std::size_t raaka_ = 0;
    std::array<char, 64> buf_;
    std::size_t n_ = 0, viimeinen_ = 0;
    std::string iso_;
    bool muuMerkki_ = false;
};

// ---- the checks, each over a compact text ----

// With kansallinen, the check digits inside the BBAN too (a Finnish IBAN's account, a Spanish
// one's D.C., ...).
kuvero_fault iban(std::string_view s, bool kansallinen) {
    switch (ibanVika(s, kansallinen)) {
    case IbanVika::Ei: return KUVERO_FAULT_NONE;
    case IbanVika::Merkit:
    case IbanVika::Rakenne: return KUVERO_FAULT_FORMAT;
    case IbanVika::Pituus: return KUVERO_FAULT_LENGTH;
    case IbanVika::Maa: return KUVERO_FAULT_COMPONENT;
    case IbanVika::Tarkiste:
    case IbanVika::Kansallinen: return KUVERO_FAULT_CHECKSUM;
    }
    return KUVERO_FAULT_FORMAT;
}

// Digits and at most one hyphen, which stands after the bank's six digits: the plain form's
// 9 to 15 characters, or the machine form's 14 digits.
kuvero_fault tilinRakenne(std::string_view s) {
    const std::size_t viiva = s.find('-');
    for (std::size_t i = 0; i < s.size(); ++i)
        if (!numero(s[i]) && i != viiva) return KUVERO_FAULT_FORMAT;
    if (viiva == std::string_view::npos) return s.size() == 14 ? KUVERO_FAULT_NONE : KUVERO_FAULT_LENGTH;
    if (s.size() < 9 || s.size() > 15) return KUVERO_FAULT_LENGTH;
    return viiva == 6 ? KUVERO_FAULT_NONE : KUVERO_FAULT_FORMAT;
}

kuvero_fault tili(std::string_view s) {
    const kuvero_fault v = tilinRakenne(s);
    if (v != KUVERO_FAULT_NONE) return v;
    return fe_TarkistaTili(s) ? KUVERO_FAULT_NONE : KUVERO_FAULT_CHECKSUM;
}

// A Finnish reference: a base of 1 to 19 digits and its check digit (20 digits is all a bank's
// field and the bank barcode hold).
kuvero_fault viite(std::string_view s) {
    if (!numeroita(s)) return KUVERO_FAULT_FORMAT;
    if (s.size() < 2 || s.size() > 20) return KUVERO_FAULT_LENGTH;
    return fe_OnkoViiteOK(s) ? KUVERO_FAULT_NONE : KUVERO_FAULT_CHECKSUM;
}

// The family's RF check (rf_OnkoRFviiteOK's): the check digits are 98 less the remainder
// modulo 97 of the reference with "RF00" moved to its end, letters read as two digits (A = 10
// ... Z = 35). Worked out here over a structure already checked, gathering the digits in 64
// bits, one division for a dozen digits.
kuvero_fault rf(std::string_view s) {
    if (s.size() < 5 || s.size() > 25) return KUVERO_FAULT_LENGTH;
    if (!s.starts_with("RF") || !numero(s[2]) || !numero(s[3])) return KUVERO_FAULT_FORMAT;
    std::uint64_t r = 0;
    auto lue = [&](char c) {
        r = numero(c) ? r * 10 + static_cast<unsigned>(c - '0') : r * 100 + static_cast<unsigned>(c - 'A' + 10);
        if (r >= 1'000'000'000'000'000ULL) r %= 97;
    };
    for (char c : s.substr(4)) {
        if (!numero(c) && !iso(c)) return KUVERO_FAULT_FORMAT;
        lue(c);
    }
    for (char c : std::string_view("RF00")) lue(c);
    const int k = 98 - static_cast<int>(r % 97);
    return (s[2] - '0') * 10 + (s[3] - '0') == k ? KUVERO_FAULT_NONE : KUVERO_FAULT_CHECKSUM;
}

// The century of a birth date by its sign: + the 1800s, - and the reform's Y, X, W, V and U
// the 1900s, A and the reform's B to F the 2000s.
int vuosisadanAlku(char merkki) { return merkki == '+' ? 1800 : merkki >= 'A' && merkki <= 'F' ? 2000 : 1900; }

bool paivamaara(int vuosi, int kuukausi, int paiva) {
    static constexpr int kPaivia[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (kuukausi < 1 || kuukausi > 12 || paiva < 1) return false;
    const bool karkaus = (vuosi % 4 == 0 && vuosi % 100 != 0) || vuosi % 400 == 0;
    return paiva <= kPaivia[kuukausi - 1] + (kuukausi == 2 && karkaus ? 1 : 0);
}

// Which bytes a set of characters holds, as a table: a look-up per character of a register.
struct Merkisto {
    bool on[256] = {};
    constexpr explicit Merkisto(std::string_view merkit) {
        for (char c : merkit) on[static_cast<unsigned char>(c)] = true;
    }
    constexpr bool operator()(char c) const { return on[static_cast<unsigned char>(c)]; }
};

// The family's check character (fe_OnkoHetuOK's): the nine digits of the date and the
// individual number as one number, modulo 31, picks it. Worked out here over a code whose
// structure is already checked, which is all fe_OnkoHetuOK would still test; the tests hold
// the two together. Before it, the individual number: one never given (000, 001) is refused,
// and a temporary one (900 to 999) unless tilapainen (hetunYksilonumero).
kuvero_fault hetu(std::string_view s, bool tilapainen) {
    static constexpr std::string_view kTarkistemerkit = "0123456789ABCDEFHJKLMNPRSTUVWXY";
    static constexpr Merkisto kTarkiste{kTarkistemerkit}, kVuosisata{"-+A"}, kUudetVuosisadat{"-+ABCDEFYXWVU"};
    if (s.size() != 11) return KUVERO_FAULT_LENGTH;
    const Merkisto& vuosisata = g().UudetVuosisatamerkit ? kUudetVuosisadat : kVuosisata;
    if (!numeroita(s.substr(0, 6)) || !vuosisata(s[6]) || !numeroita(s.substr(7, 3)) || !kTarkiste(s[10]))
        return KUVERO_FAULT_FORMAT;
    auto kaksi = [&](std::size_t i) { return (s[i] - '0') * 10 + (s[i + 1] - '0'); };
    if (!paivamaara(vuosisadanAlku(s[6]) + kaksi(4), kaksi(2), kaksi(0))) return KUVERO_FAULT_COMPONENT;
    const Yksilonumero yksilo = hetunYksilonumero(s);
    if (yksilo == Yksilonumero::EiAnneta || (yksilo == Yksilonumero::Tilapainen && !tilapainen))
        return KUVERO_FAULT_COMPONENT;
    std::uint32_t luku = 0;
    for (std::size_t i : {0u, 1u, 2u, 3u, 4u, 5u, 7u, 8u, 9u}) luku = luku * 10 + static_cast<std::uint32_t>(s[i] - '0');
    return s[10] == kTarkistemerkit[luku % 31] ? KUVERO_FAULT_NONE : KUVERO_FAULT_CHECKSUM;
}

// Eight digits are a business ID typed without its hyphen.
bool ilmanViivaa(std::string_view s) { return s.size() == 8 && numeroita(s); }

// The family's check digit (fe_YtunnuksenTarkistus's): the seven digits weighted 7, 9, 10, 5,
// 8, 4, 2, the sum modulo 11 subtracted from 11; a remainder of 1 gives no digit, and no
// business ID has it. Worked out here, as the check character of an identity code is.
kuvero_fault ytunnus(std::string_view s) {
    static constexpr int kPainot[7] = {7, 9, 10, 5, 8, 4, 2};
    std::array<char, 9> v{};
    if (ilmanViivaa(s)) {
        std::memcpy(v.data(), s.data(), 7);
        v[7] = '-';
        v[8] = s[7];
        s = std::string_view(v.data(), v.size());
    }
    if (s.size() != 9) return KUVERO_FAULT_LENGTH;
    if (!numeroita(s.substr(0, 7)) || s[7] != '-' || !numero(s[8])) return KUVERO_FAULT_FORMAT;
    int summa = 0;
    for (std::size_t i = 0; i < 7; ++i) summa += (s[i] - '0') * kPainot[i];
    const int r = summa % 11;
    if (r == 1) return KUVERO_FAULT_CHECKSUM;
    return s[8] - '0' == (r == 0 ? 0 : 11 - r) ? KUVERO_FAULT_NONE : KUVERO_FAULT_CHECKSUM;
}

// A Finnish VAT number (arvonlisäverotunniste) as typed: FI and the business ID's eight
// digits, the hyphen left out (FI20774740), or the eight digits alone; hyphens anywhere are
// dropped as spaces are. The compact form is the eight digits.
std::string alvTiivis(std::string_view s) {
    if (s.starts_with("FI")) s.remove_prefix(2);
    std::string out;
    for (char c : s)
        if (c != '-') out += c;
    return out;
}

// The digits, eight of them, and the business ID's check digit last.
kuvero_fault alv(std::string_view s) {
    const std::string t = alvTiivis(s);
    if (t.empty() || !numeroita(t)) return KUVERO_FAULT_FORMAT;
    if (t.size() != 8) return KUVERO_FAULT_LENGTH;
    return ytunnus(t);
}

kuvero_fault tarkista(kuvero_number l, const Tiivis& t) {
    if (t.muuMerkki()) return KUVERO_FAULT_FORMAT;
    const std::string_view s = t.nakyma();
    switch (l) {
    case KUVERO_NUMBER_IBAN: return iban(s, true);
    case KUVERO_NUMBER_IBAN_REGISTRY: return iban(s, false);
    case KUVERO_NUMBER_ACCOUNT: return tili(s);
    case KUVERO_NUMBER_REFERENCE: return viite(s);
    case KUVERO_NUMBER_RF: return rf(s);
    case KUVERO_NUMBER_HETU: return hetu(s, false);
    case KUVERO_NUMBER_HETU_TEMPORARY: return hetu(s, true);
    case KUVERO_NUMBER_YTUNNUS: return ytunnus(s);
    case KUVERO_NUMBER_ALV: return alv(s);
    case KUVERO_NUMBER_INT_: break;
    }
    return KUVERO_FAULT_FORMAT;
}

// The compact form: the machine form of an account that has one, a business ID with its
// hyphen, a VAT number's eight digits, every other number as it is left by the cleaning.
std::string tiivisMuoto(kuvero_number l, const Tiivis& t) {
    const std::string_view s = t.nakyma();
    if (l == KUVERO_NUMBER_ACCOUNT && !t.muuMerkki() && tilinRakenne(s) == KUVERO_FAULT_NONE) {
        std::string kone = fe_konetili(s);
        if (!kone.empty()) return kone;
    }
    if (l == KUVERO_NUMBER_YTUNNUS && ilmanViivaa(s)) return std::string(s.substr(0, 7)) + '-' + s[7];
    if (l == KUVERO_NUMBER_ALV) return alvTiivis(s);
    return std::string(s);
}

}  // namespace

extern "C" {

kuvero_status kuvero_number_check(kuvero_number kind, const char* number, int* fault, char** compact) {
    Omistettu tiivis;
    int vika = KUVERO_FAULT_NONE;
    const kuvero_status s = kutsu([&] {
        vaadi(fault, "the fault out-parameter");
        const kuvero_number l = laji(enumArvo(kind));
        if (!number) throw VaaraArgumentti{"the number is NULL"};
        const Tiivis t(number, nullptr);
        if (t.muuMerkki()) utf8Muotoinen(t.raaka(), "the number");
        vika = tarkista(l, t);
        if (compact) tiivis.aseta(tavuKopio(tiivisMuoto(l, t)));
    });
    if (fault && kantaaTuloksen(s)) *fault = vika;
    if (compact) *compact = kantaaTuloksen(s) ? tiivis.anna() : nullptr;
    return s;
}

kuvero_status kuvero_number_check_many(kuvero_number kind, const char* numbers, size_t size, unsigned char* faults,
                                       size_t count) {
    return kutsu([&] {
        const kuvero_number l = laji(enumArvo(kind));
        if (count > 0 && (!numbers || !faults)) throw VaaraArgumentti{"the numbers or the faults are NULL"};
        const char* p = numbers;
        const char* const loppu = numbers + size;
        for (std::size_t i = 0; i < count; ++i) {
            const Tiivis t(p, loppu);
            p += t.raaka().size();
            if (p == loppu) throw VaaraArgumentti{"the numbers hold " + std::to_string(i) + " NUL-ended texts, not " + std::to_string(count)};
            ++p;  // the NUL
            if (t.muuMerkki()) utf8Muotoinen(t.raaka(), "a number");
            faults[i] = static_cast<unsigned char>(tarkista(l, t));
        }
        if (p != loppu) throw VaaraArgumentti{"the numbers hold more than " + std::to_string(count) + " NUL-ended texts"};
    });
}

kuvero_status kuvero_iban_check_strict(const char* iban, int* out, int* fault) {
    int vika = KUVERO_FAULT_NONE;
    const kuvero_status s = kutsu([&] {
        vaadi(out, "the out-parameter");
        if (!iban) throw VaaraArgumentti{"the IBAN is NULL"};
        const Tiivis t(iban, nullptr);
        if (t.muuMerkki()) utf8Muotoinen(t.raaka(), "the IBAN");
        vika = tarkista(KUVERO_NUMBER_IBAN, t);
    });
    if (out && kantaaTuloksen(s)) *out = vika == KUVERO_FAULT_NONE;
    if (fault && kantaaTuloksen(s)) *fault = vika;
    return s;
}

}  // extern "C"
