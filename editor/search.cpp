#include "editor/search.hpp"

#include <algorithm>
#include <array>

#include "services/text_helpers.hpp"
#include "text/ansi.hpp"
#include "text/vb.hpp"

namespace kr::editor {

namespace {

constexpr std::int64_t kEiLoydy = -1;

// The sought text prepared for Horspool's search in both directions, compared through a
// table of byte classes: every byte itself, or its lower-case letter (the comparison of
// vb::Compare::Text, byte for byte).
class Neula {
public:
    Neula(std::string_view sought, bool matchCase) : m_(sought.size()) {
        for (int c = 0; c < 256; ++c)
            luokka_[c] = matchCase ? static_cast<unsigned char>(c) : text::lowerAnsi(static_cast<unsigned char>(c));
        neula_.resize(m_);
        for (std::size_t k = 0; k < m_; ++k) neula_[k] = luokka_[static_cast<unsigned char>(sought[k])];
        eteen_.fill(m_);
        taakse_.fill(m_);
        for (std::size_t k = 0; k + 1 < m_; ++k) eteen_[neula_[k]] = m_ - 1 - k;
        for (std::size_t k = m_; k-- > 1;) taakse_[neula_[k]] = k;
    }
    std::size_t size() const { return m_; }

    // The first occurrence in [p, p + n), kEiLoydy when none.
    std::int64_t ensimmainen(const char* p, std::size_t n) const {
        if (n < m_) return kEiLoydy;
        const auto* t = reinterpret_cast<const unsigned char*>(p);
        const unsigned char viimeinen = neula_[m_ - 1];
        for (std::size_t i = 0; i <= n - m_;) {
            const unsigned char c = luokka_[t[i + m_ - 1]];
            if (c == viimeinen && osuu(t + i)) return static_cast<std::int64_t>(i);
            i += eteen_[c];
        }
        return kEiLoydy;
    }
    // The last occurrence lying wholly in [p, p + n), kEiLoydy when none.
    std::int64_t viimeinen(const char* p, std::size_t n) const {
        if (n < m_) return kEiLoydy;
        const auto* t = reinterpret_cast<const unsigned char*>(p);
        const unsigned char ensimmainen = neula_[0];
        for (std::size_t i = n - m_;;) {
            const unsigned char c = luokka_[t[i]];
            if (c == ensimmainen && osuu(t + i)) return static_cast<std::int64_t>(i);
            if (i < taakse_[c]) return kEiLoydy;
            i -= taakse_[c];
        }
    }

private:
    bool osuu(const unsigned char* t) const {
        for (std::size_t k = 0; k < m_; ++k)
            if (luokka_[t[k]] != neula_[k]) return false;
        return true;
    }
    std::size_t m_;
    std::array<unsigned char, 256> luokka_{};
    std::basic_string<unsigned char> neula_;
    std::array<std::size_t, 256> eteen_{}, taakse_{};
};

// The bytes around the joint of the pieces that an occurrence across it can take: up to
// m - 1 from each side, the first from `alusta` on.
struct Sauma {
    std::int64_t alku = 0;  // the position of the first byte
    std::string tavut;
    std::int64_t alkuosa = 0;  // how many of them lie in the first piece
};
Sauma sauma(const Palat& t, std::int64_t alusta, std::size_t m, std::int64_t loppuun) {
    Sauma s;
    const auto na = static_cast<std::int64_t>(t.alku.size());
    s.alku = std::max<std::int64_t>(alusta, na - static_cast<std::int64_t>(m) + 1);
    s.alkuosa = na - s.alku;
    const auto b = static_cast<std::size_t>(std::min<std::int64_t>(static_cast<std::int64_t>(m) - 1, loppuun - na));
    s.tavut.reserve(static_cast<std::size_t>(s.alkuosa) + b);
    s.tavut.append(t.alku.substr(static_cast<std::size_t>(s.alku)));
    s.tavut.append(t.loppu.substr(0, b));
    return s;
}

// The 0-based start of the first occurrence at or after `from`, kEiLoydy when none.
std::int64_t ensimmainen(const Palat& t, const Neula& n, std::int64_t from) {
    const auto na = static_cast<std::int64_t>(t.alku.size()), m = static_cast<std::int64_t>(n.size());
    std::int64_t b = from - na;
    if (from < na) {
        if (std::int64_t i = n.ensimmainen(t.alku.data() + from, t.alku.size() - static_cast<std::size_t>(from));
            i != kEiLoydy)
            return from + i;
        if (!t.loppu.empty() && m > 1) {
            const Sauma s = sauma(t, from, n.size(), t.size());
            if (std::int64_t i = n.ensimmainen(s.tavut.data(), s.tavut.size()); i != kEiLoydy && i < s.alkuosa)
                return s.alku + i;
        }
        b = 0;
    }
    if (b > static_cast<std::int64_t>(t.loppu.size())) return kEiLoydy;
    const std::int64_t i = n.ensimmainen(t.loppu.data() + b, t.loppu.size() - static_cast<std::size_t>(b));
    return i == kEiLoydy ? kEiLoydy : na + b + i;
}

// The 0-based start of the last occurrence lying wholly in [0, end), kEiLoydy when none.
std::int64_t viimeinen(const Palat& t, const Neula& n, std::int64_t end) {
    const auto na = static_cast<std::int64_t>(t.alku.size()), m = static_cast<std::int64_t>(n.size());
    if (end > na) {
        if (std::int64_t i = n.viimeinen(t.loppu.data(), static_cast<std::size_t>(end - na)); i != kEiLoydy)
            return na + i;
        if (m > 1) {
            const Sauma s = sauma(t, 0, n.size(), end);
            if (std::int64_t i = n.viimeinen(s.tavut.data(), s.tavut.size()); i != kEiLoydy && i < s.alkuosa)
                return s.alku + i;
        }
        end = na;
    }
    return n.viimeinen(t.alku.data(), static_cast<std::size_t>(end));
}

}  // namespace

// As InStr from the end of the selection, then InStr from the top.
std::int64_t etsiSeuraava(Palat text, std::string_view sought, std::int64_t selStart, std::int64_t selLength,
                          bool matchCase) {
    const std::int64_t from = selStart + selLength;
    if (sought.empty()) return from <= text.size() ? from + 1 : 1;
    if (from < 0) return 0;  // InStr's start below 1: never from a real selection
    const Neula n(sought, matchCase);
    std::int64_t pos = from <= text.size() ? ensimmainen(text, n, from) : kEiLoydy;
    if (pos == kEiLoydy) pos = ensimmainen(text, n, 0);
    return pos + 1;
}

std::int64_t etsiEdellinen(Palat text, std::string_view sought, std::int64_t caret, bool matchCase) {
    // The last occurrence that lies wholly inside the text before the caret.
    const std::int64_t head = std::clamp<std::int64_t>(caret, 0, text.size());
    if (sought.empty()) return head == 0 ? 1 : head;
    const Neula n(sought, matchCase);
    std::int64_t pos = viimeinen(text, n, head);
    if (pos == kEiLoydy) pos = viimeinen(text, n, text.size());
    return pos + 1;
}

std::string tilarivi(const Sijainti& paikka, std::string_view muoto, std::string_view polku, bool muutettu,
                     std::string_view tila) {
    std::string s = va("Rivi " + vb::CStr(paikka.rivi) + "/" + vb::CStr(paikka.riveja) + ", Sarake " + vb::CStr(paikka.sarake), 24);
    s += ' ';
    s += muoto;
    s += " Tiedosto:";
    s += polku;
    if (muutettu) s += " (tallettamattomia muutoksia)";
    s += "   ";
    s += tila;
    return s;
}

std::string tilariviSuuri(std::int64_t caret, std::string_view muoto, std::string_view polku, std::string_view tila) {
    return va("pos: " + vb::CStr(caret + 1), 24) + " " + std::string(muoto) + " Tiedosto:" + std::string(polku) + "   " +
           std::string(tila);
}

}  // namespace kr::editor
