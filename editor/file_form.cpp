#include "editor/file_form.hpp"

#include <algorithm>
#include <cstdio>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "text/ansi.hpp"
#include "text/utf8.hpp"

namespace kr::editor {

std::string merkistonNimi(Merkisto m) {
    switch (m) {
    case Merkisto::Ansi: return "ANSI";
    case Merkisto::Utf8: return "UTF-8";
    case Merkisto::Utf8Bom: return "UTF-8 (BOM)";
    case Merkisto::Utf16Le: return "UTF-16 LE";
    case Merkisto::Utf16Be: return "UTF-16 BE";
    }
    return "ANSI";
}

std::string rivinvaihdonNimi(const Tiedostomuoto& m) {
    if (m.sekalaiset) return "sekalaiset";
    if (m.rivinvaihto == "\n") return "Unix (LF)";
    if (m.rivinvaihto == "\r") return "Macintosh (CR)";
    return "Windows (CR LF)";
}

std::string muodonNimi(const Tiedostomuoto& m) { return merkistonNimi(m.merkisto) + ", " + rivinvaihdonNimi(m); }

Merkki tavujarjestysmerkki(std::string_view alku) {
    if (alku.starts_with("\xEF\xBB\xBF")) return {Merkisto::Utf8Bom, 3};
    if (alku.starts_with("\xFF\xFE")) return {Merkisto::Utf16Le, 2};
    if (alku.starts_with("\xFE\xFF")) return {Merkisto::Utf16Be, 2};
    return {};
}

std::string_view merkinTavut(Merkisto m) {
    switch (m) {
    case Merkisto::Utf8Bom: return "\xEF\xBB\xBF";
    case Merkisto::Utf16Le: return "\xFF\xFE";
    case Merkisto::Utf16Be: return "\xFE\xFF";
    default: return {};
    }
}

namespace {

// The length of the UTF-8 sequence a lead byte starts; 0 for a byte no sequence starts with.
int sarjanPituus(unsigned char b) {
    if (b < 0x80) return 1;
    if (b >= 0xC2 && b <= 0xDF) return 2;
    if (b >= 0xE0 && b <= 0xEF) return 3;
    if (b >= 0xF0 && b <= 0xF4) return 4;
    return 0;
}

// Whether a whole sequence is valid (no overlong form, no surrogate, nothing past U+10FFFF).
bool kelvollinenSarja(const unsigned char* s, int n) {
    for (int k = 1; k < n; ++k)
        if ((s[k] & 0xC0) != 0x80) return false;
    if (n == 3) {
        if (s[0] == 0xE0 && s[1] < 0xA0) return false;
        if (s[0] == 0xED && s[1] >= 0xA0) return false;
    } else if (n == 4) {
        if (s[0] == 0xF0 && s[1] < 0x90) return false;
        if (s[0] == 0xF4 && s[1] >= 0x90) return false;
    }
    return true;
}

// Decodes one character at i (moving i past it); a byte of no valid sequence is U+FFFD.
char32_t pura(std::string_view s, std::size_t& i) {
    const text::Utf8Char c = text::readUtf8(reinterpret_cast<const unsigned char*>(s.data()) + i, s.size() - i);
    i += static_cast<std::size_t>(c.length);
    return c.code;
}

// The lower-case form of a letter of the Latin, Greek and Cyrillic alphabets; every other
// character itself.
char32_t pieni(char32_t c) {
    if (c < 0x80) return c >= 'A' && c <= 'Z' ? c + 0x20 : c;
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 0x20;
    if (c >= 0x100 && c <= 0x17F) {
        // Pairs of neighbours, upper first; between U+0139 and U+0148 and from U+0179 on the
        // upper letter is the odd one.
        const bool paritonIso = (c >= 0x139 && c <= 0x148) || c >= 0x179;
        if (c == 0x130 || c == 0x131 || c == 0x138 || c == 0x149 || c == 0x17F) return c;
        if (c == 0x178) return 0xFF;
        return (c % 2 == 1) == paritonIso ? c + 1 : c;
    }
    if (c >= 0x391 && c <= 0x3AB && c != 0x3A2) return c + 0x20;
    if (c >= 0x410 && c <= 0x42F) return c + 0x20;
    if (c >= 0x400 && c <= 0x40F) return c + 0x50;
    return c;
}

}  // namespace

#if defined(__x86_64__)
// Sixteen bytes at a time with SSSE3: each byte is checked against the one to three bytes
// before it through three table lookups (the lead byte's high and low half, the next byte's
// high half), whose flags agree only for valid UTF-8; a run of ASCII only checks that no
// sequence was left unfinished before it. The tables' bits, by what they catch:
namespace simd {
constexpr std::uint8_t TooShort = 1 << 0;    // a lead byte followed by ASCII or another lead
constexpr std::uint8_t TooLong = 1 << 1;     // ASCII followed by a continuation byte
constexpr std::uint8_t Overlong3 = 1 << 2;   // E0 followed by 80..9F
constexpr std::uint8_t TooLarge = 1 << 3;    // F4 followed by 90..BF, or F5..FF
constexpr std::uint8_t Surrogate = 1 << 4;   // ED followed by A0..BF
constexpr std::uint8_t Overlong2 = 1 << 5;   // C0 or C1
constexpr std::uint8_t TooLarge1000 = 1 << 6;
constexpr std::uint8_t Overlong4 = 1 << 6;   // F0 followed by 80..8F
constexpr std::uint8_t TwoConts = 1 << 7;    // two continuation bytes (fine as the 3rd or 4th byte)
constexpr std::uint8_t Carry = TooShort | TooLong | TwoConts;

struct Tila {
    __m128i edellinen = _mm_setzero_si128();  // the previous block
    __m128i kesken = _mm_setzero_si128();     // non-zero: the previous block ended mid-sequence
    __m128i virhe = _mm_setzero_si128();
    bool korkeita = false;                    // a byte outside ASCII was seen
};

__attribute__((target("ssse3"))) inline void lohko(Tila& s, __m128i syote) {
    const int korkeat = _mm_movemask_epi8(syote);
    if (korkeat == 0) {
        s.virhe = _mm_or_si128(s.virhe, s.kesken);
        s.kesken = _mm_setzero_si128();
        s.edellinen = syote;
        return;
    }
    s.korkeita = true;
    const __m128i matala = _mm_set1_epi8(0x0F);
    const __m128i ed1 = _mm_alignr_epi8(syote, s.edellinen, 15);
    const __m128i ed2 = _mm_alignr_epi8(syote, s.edellinen, 14);
    const __m128i ed3 = _mm_alignr_epi8(syote, s.edellinen, 13);
    auto ylempi = [&](__m128i v) { return _mm_and_si128(_mm_srli_epi16(v, 4), matala); };
    const __m128i t1 = _mm_setr_epi8(TooLong, TooLong, TooLong, TooLong, TooLong, TooLong, TooLong, TooLong,
                                     TwoConts, TwoConts, TwoConts, TwoConts, TooShort | Overlong2, TooShort,
                                     TooShort | Overlong3 | Surrogate,
                                     static_cast<char>(TooShort | TooLarge | TooLarge1000 | Overlong4));
    const __m128i t2 = _mm_setr_epi8(
        static_cast<char>(Carry | Overlong3 | Overlong2 | Overlong4), static_cast<char>(Carry | Overlong2), Carry, Carry,
        Carry | TooLarge, static_cast<char>(Carry | TooLarge | TooLarge1000), static_cast<char>(Carry | TooLarge | TooLarge1000),
        static_cast<char>(Carry | TooLarge | TooLarge1000), static_cast<char>(Carry | TooLarge | TooLarge1000),
        static_cast<char>(Carry | TooLarge | TooLarge1000), static_cast<char>(Carry | TooLarge | TooLarge1000),
        static_cast<char>(Carry | TooLarge | TooLarge1000), static_cast<char>(Carry | TooLarge | TooLarge1000),
        static_cast<char>(Carry | TooLarge | TooLarge1000 | Surrogate), static_cast<char>(Carry | TooLarge | TooLarge1000),
        static_cast<char>(Carry | TooLarge | TooLarge1000));
    const __m128i t3 = _mm_setr_epi8(
        TooShort, TooShort, TooShort, TooShort, TooShort, TooShort, TooShort, TooShort,
        static_cast<char>(TooLong | Overlong2 | TwoConts | Overlong3 | TooLarge1000 | Overlong4),
        static_cast<char>(TooLong | Overlong2 | TwoConts | Overlong3 | TooLarge),
        static_cast<char>(TooLong | Overlong2 | TwoConts | Surrogate | TooLarge),
        static_cast<char>(TooLong | Overlong2 | TwoConts | Surrogate | TooLarge), TooShort, TooShort, TooShort, TooShort);
    const __m128i erikoiset = _mm_and_si128(
        _mm_and_si128(_mm_shuffle_epi8(t1, ylempi(ed1)), _mm_shuffle_epi8(t2, _mm_and_si128(ed1, matala))),
        _mm_shuffle_epi8(t3, ylempi(syote)));
    // The third and fourth bytes of a sequence must be continuation bytes (their TwoConts flag
    // is then expected, bit 7).
    const __m128i kolmas = _mm_subs_epu8(ed2, _mm_set1_epi8(static_cast<char>(0xE0 - 1)));
    const __m128i neljas = _mm_subs_epu8(ed3, _mm_set1_epi8(static_cast<char>(0xF0 - 1)));
    const __m128i pitaa = _mm_andnot_si128(_mm_cmpeq_epi8(_mm_or_si128(kolmas, neljas), _mm_setzero_si128()),
                                           _mm_set1_epi8(static_cast<char>(0x80)));
    s.virhe = _mm_or_si128(s.virhe, _mm_xor_si128(pitaa, erikoiset));
    // Whether the block ends inside a sequence: a lead byte too near its end.
    const __m128i raja = _mm_setr_epi8(-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, static_cast<char>(0xF0 - 1),
                                       static_cast<char>(0xE0 - 1), static_cast<char>(0xC0 - 1));
    s.kesken = _mm_subs_epu8(syote, raja);
    s.edellinen = syote;
}

__attribute__((target("ssse3"))) bool tarkista(const std::string_view* palat, int n, bool& korkeita) {
    Tila s;
    unsigned char valissa[16];
    std::size_t valissaOn = 0;
    for (int k = 0; k < n; ++k) {
        const auto* p = reinterpret_cast<const unsigned char*>(palat[k].data());
        std::size_t m = palat[k].size(), i = 0;
        // A block begun at the end of one piece is finished from the next.
        while (valissaOn > 0 && valissaOn < 16 && i < m) valissa[valissaOn++] = p[i++];
        if (valissaOn == 16) {
            lohko(s, _mm_loadu_si128(reinterpret_cast<const __m128i*>(valissa)));
            valissaOn = 0;
        }
        for (; i + 16 <= m; i += 16) lohko(s, _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i)));
        while (i < m) valissa[valissaOn++] = p[i++];
    }
    if (valissaOn > 0) {
        // The last bytes, padded with ASCII: an unfinished sequence meets it and is caught.
        std::memset(valissa + valissaOn, 0, 16 - valissaOn);
        lohko(s, _mm_loadu_si128(reinterpret_cast<const __m128i*>(valissa)));
    }
    s.virhe = _mm_or_si128(s.virhe, s.kesken);
    korkeita = s.korkeita;
    return _mm_movemask_epi8(_mm_cmpeq_epi8(s.virhe, _mm_setzero_si128())) == 0xFFFF;
}
}  // namespace simd
#endif

Utf8Tarkistus tarkistaUtf8(Palat teksti) {
#if defined(__x86_64__)
    if (__builtin_cpu_supports("ssse3")) {
        const std::string_view palat[] = {teksti.alku, teksti.loppu};
        Utf8Tarkistus t;
        t.kelvollinen = simd::tarkista(palat, 2, t.monitavuisia);
        return t;
    }
#endif
    return tarkistaUtf8Tavuittain(teksti);
}

Utf8Tarkistus tarkistaUtf8Tavuittain(Palat teksti) {
    Utf8Tarkistus t;
    // A sequence cut by the joint of the pieces is finished from the start of the second.
    unsigned char kesken[4];
    int kesk = 0, tarve = 0;
    auto kay = [&](std::string_view pala) -> bool {
        const auto* p = reinterpret_cast<const unsigned char*>(pala.data());
        const std::size_t n = pala.size();
        std::size_t i = 0;
        while (tarve > 0 && i < n) {
            kesken[kesk++] = p[i++];
            if (kesk == tarve) {
                if (!kelvollinenSarja(kesken, tarve)) return false;
                kesk = tarve = 0;
            }
        }
        while (i < n) {
            // Eight bytes at a time up to the next byte outside ASCII.
            if (i + 8 <= n) {
                std::uint64_t w;
                std::memcpy(&w, p + i, 8);
                const std::uint64_t korkeat = w & 0x8080808080808080ULL;
                if (korkeat == 0) {
                    i += 8;
                    continue;
                }
                i += static_cast<std::size_t>(__builtin_ctzll(korkeat)) >> 3;  // little-endian
            } else if (p[i] < 0x80) {
                ++i;
                continue;
            }
            const unsigned char b = p[i];
            // The common case of Latin text: a two-byte sequence (ä, ö, é).
            if (b >= 0xC2 && b <= 0xDF && i + 1 < n) {
                if ((p[i + 1] & 0xC0) != 0x80) return false;
                t.monitavuisia = true;
                i += 2;
                continue;
            }
            const int m = sarjanPituus(b);
            if (m == 0) return false;
            t.monitavuisia = true;
            if (i + static_cast<std::size_t>(m) > n) {
                tarve = m;
                kesk = 0;
                while (i < n) kesken[kesk++] = p[i++];
                break;
            }
            if (!kelvollinenSarja(p + i, m)) return false;
            i += static_cast<std::size_t>(m);
        }
        return true;
    };
    t.kelvollinen = kay(teksti.alku) && kay(teksti.loppu) && tarve == 0;
    return t;
}

std::optional<std::string> utf16ToUtf8(std::string_view tavut, bool isoPaaEnsin) {
    if (tavut.size() % 2 != 0) return std::nullopt;
    std::string out;
    out.reserve(tavut.size() + tavut.size() / 2);
    const auto* p = reinterpret_cast<const unsigned char*>(tavut.data());
    auto yksikko = [&](std::size_t i) -> char32_t {
        return isoPaaEnsin ? (p[i] << 8) | p[i + 1] : p[i] | (p[i + 1] << 8);
    };
    for (std::size_t i = 0; i < tavut.size(); i += 2) {
        char32_t c = yksikko(i);
        if (c >= 0xD800 && c <= 0xDBFF) {
            if (i + 3 >= tavut.size()) return std::nullopt;
            const char32_t d = yksikko(i + 2);
            if (d < 0xDC00 || d > 0xDFFF) return std::nullopt;
            c = 0x10000 + ((c - 0xD800) << 10) + (d - 0xDC00);
            i += 2;
        } else if (c >= 0xDC00 && c <= 0xDFFF) {
            return std::nullopt;
        }
        text::appendUtf8(out, c);
    }
    return out;
}

std::string utf8ToUtf16(std::string_view utf8, bool isoPaaEnsin) {
    std::string out;
    out.reserve(utf8.size() * 2);
    auto kirjoita = [&](char32_t u) {
        const auto a = static_cast<char>(u >> 8), b = static_cast<char>(u & 0xFF);
        out += isoPaaEnsin ? a : b;
        out += isoPaaEnsin ? b : a;
    };
    for (std::size_t i = 0; i < utf8.size();) {
        const char32_t c = pura(utf8, i);
        if (c >= 0x10000) {
            kirjoita(0xD800 + ((c - 0x10000) >> 10));
            kirjoita(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            kirjoita(c);
        }
    }
    return out;
}

Tiedostomuoto rivinvaihdot(Palat teksti, Merkisto merkisto) {
    Tiedostomuoto m;
    m.merkisto = merkisto;
    // Every break of the text, in order: its form against the first one's.
    enum { Ei, CrLf, Lf, Cr } ensimmainen = Ei;
    bool crKesken = false;  // the previous byte was a CR (perhaps the last of the first piece)
    auto tapaus = [&](int muoto) {
        if (ensimmainen == Ei) ensimmainen = static_cast<decltype(ensimmainen)>(muoto);
        else if (muoto != ensimmainen) m.sekalaiset = true;
    };
    auto kay = [&](std::string_view pala) {
        const char* p = pala.data();
        const char* const loppu = p + pala.size();
        if (crKesken && p < loppu) {
            tapaus(*p == '\n' ? CrLf : Cr);
            if (*p == '\n') ++p;
            crKesken = false;
        }
        while (p < loppu && !m.sekalaiset) {
            const void* lf = std::memchr(p, '\n', static_cast<std::size_t>(loppu - p));
            const void* cr = std::memchr(p, '\r', static_cast<std::size_t>((lf ? static_cast<const char*>(lf) : loppu) - p));
            if (cr) {
                const char* c = static_cast<const char*>(cr);
                if (c + 1 == loppu) {
                    crKesken = true;
                    return;
                }
                tapaus(c[1] == '\n' ? CrLf : Cr);
                p = c + (c[1] == '\n' ? 2 : 1);
            } else if (lf) {
                tapaus(Lf);
                p = static_cast<const char*>(lf) + 1;
            } else {
                break;
            }
        }
    };
    kay(teksti.alku);
    kay(teksti.loppu);
    if (crKesken) tapaus(Cr);
    m.rivinvaihto = ensimmainen == Lf ? "\n" : ensimmainen == Cr ? "\r" : "\r\n";
    return m;
}

std::string_view tallennuksenLoppu(std::string_view teksti, const Tiedostomuoto& m) {
    if (teksti.empty() || teksti.back() == '\n' || teksti.back() == '\r') return {};
    return m.rivinvaihto;
}

std::string vaihdaRivinvaihdot(std::string_view teksti, std::string_view rivinvaihto) {
    std::string out;
    out.reserve(teksti.size() + teksti.size() / 16);
    for (std::size_t i = 0; i < teksti.size(); ++i) {
        const char c = teksti[i];
        if (c == '\r' || c == '\n') {
            if (c == '\r' && i + 1 < teksti.size() && teksti[i + 1] == '\n') ++i;
            out += rivinvaihto;
        } else {
            out += c;
        }
    }
    return out;
}

std::string ensimmainenVieras(std::string_view utf8) {
    for (std::size_t i = 0; i < utf8.size();) {
        const std::size_t alku = i;
        const char32_t c = pura(utf8, i);
        if (c >= 0x80 && text::unicodeToAnsi(c) < 0) return std::string(utf8.substr(alku, i - alku));
    }
    return {};
}

Sijainti sijainti(std::string_view teksti, std::int64_t caret, bool utf8) {
    Sijainti s;
    const auto n = static_cast<std::int64_t>(teksti.size());
    caret = std::clamp<std::int64_t>(caret, 0, n);
    std::int64_t rivinAlku = 0;
    for (std::int64_t i = 0; i < n; ++i) {
        const char c = teksti[static_cast<std::size_t>(i)];
        const bool katko = c == '\n' || (c == '\r' && (i + 1 == n || teksti[static_cast<std::size_t>(i) + 1] != '\n'));
        if (!katko) continue;
        ++s.riveja;
        if (i < caret) {
            ++s.rivi;
            rivinAlku = i + 1;
        }
    }
    std::int64_t merkit = caret - rivinAlku;
    if (utf8) {
        merkit = 0;
        for (std::int64_t i = rivinAlku; i < caret; ++i)
            merkit += (static_cast<unsigned char>(teksti[static_cast<std::size_t>(i)]) & 0xC0) != 0x80;
    }
    s.sarake = merkit + 1;
    return s;
}

namespace {
// Whether `haettava` (its characters lower-cased in `pienet`) occurs at byte i of the text;
// its end in `loppu`.
bool osuuUtf8(std::string_view teksti, std::size_t i, const std::u32string& pienet, std::size_t& loppu) {
    for (char32_t h : pienet) {
        if (i >= teksti.size() || pieni(pura(teksti, i)) != h) return false;
    }
    loppu = i;
    return true;
}

std::u32string pienina(std::string_view haettava) {
    std::u32string out;
    for (std::size_t i = 0; i < haettava.size();) out += pieni(pura(haettava, i));
    return out;
}

bool merkinAlku(std::string_view t, std::size_t i) { return (static_cast<unsigned char>(t[i]) & 0xC0) != 0x80; }
}  // namespace

std::string koodipiste(std::string_view utf8) {
    std::size_t i = 0;
    const char32_t c = utf8.empty() ? 0 : pura(utf8, i);
    char out[16];
    std::snprintf(out, sizeof out, "U+%04X", static_cast<unsigned>(c));
    return out;
}

std::int64_t osumanPituus(std::string_view teksti, std::int64_t kohta, std::string_view haettava) {
    std::size_t loppu = 0;
    if (kohta < 0 || !osuuUtf8(teksti, static_cast<std::size_t>(kohta), pienina(haettava), loppu))
        return static_cast<std::int64_t>(haettava.size());
    return static_cast<std::int64_t>(loppu) - kohta;
}

std::int64_t etsiUtf8(std::string_view teksti, std::string_view haettava, std::int64_t alusta) {
    if (haettava.empty()) return -1;
    const std::u32string pienet = pienina(haettava);
    std::size_t loppu = 0;
    for (auto i = static_cast<std::size_t>(std::max<std::int64_t>(alusta, 0)); i < teksti.size(); ++i)
        if (merkinAlku(teksti, i) && osuuUtf8(teksti, i, pienet, loppu)) return static_cast<std::int64_t>(i);
    return -1;
}

std::int64_t etsiUtf8Taakse(std::string_view teksti, std::string_view haettava, std::int64_t loppuun) {
    if (haettava.empty()) return -1;
    const std::u32string pienet = pienina(haettava);
    std::size_t loppu = 0;
    const auto raja = static_cast<std::size_t>(std::clamp<std::int64_t>(loppuun, 0, static_cast<std::int64_t>(teksti.size())));
    for (std::size_t i = raja; i-- > 0;)
        if (merkinAlku(teksti, i) && osuuUtf8(teksti, i, pienet, loppu) && loppu <= raja) return static_cast<std::int64_t>(i);
    return -1;
}

}  // namespace kr::editor
