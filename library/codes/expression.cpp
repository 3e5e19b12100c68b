#include "library/codes/expression.hpp"

#include <charconv>
#include <cmath>
#include <string_view>
#include <vector>

#include "services/errors.hpp"
#include "services/globals.hpp"
#include "text/error.hpp"
#include "text/vb.hpp"

namespace kr {

namespace {

constexpr std::string_view kModuuli = "RudeRedAzu2";
constexpr std::int32_t kKutsurivi = 20211216;

// The working text is the expression framed by "_"; these end an operand ("#" is a binary
// minus). A "-" left in the text is the sign of a number, never a boundary.
inline bool raja(char c) { return c == '_' || c == '+' || c == '#' || c == '*' || c == '/'; }

constexpr std::size_t npos = std::string::npos;

// An intermediate result as it goes back into the working text: the general number format
// (15 significant digits, the locale's decimal mark, no trailing zeros), but always written
// out in full. The general format's exponent form put a "+" into the text for results of
// 10^15 and more ("1E+16"), which the addition step then took for an operator: 1 and 16.
// Appends the text to kohde.
void valitulos(double v, std::string& kohde) {
    if (!std::isfinite(v)) raise(err::Overflow);
    if (v == 0) {
        kohde += '0';
        return;
    }
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(v), std::chars_format::scientific, 14);
    char numerot[16];
    std::size_t n = 0;
    const char* p = buf;
    for (; p < res.ptr && *p != 'e'; ++p)
        if (*p != '.') numerot[n++] = *p;
    int eksponentti = 0;
    std::from_chars(p + 1 + (p[1] == '+'), res.ptr, eksponentti);
    while (n > 1 && numerot[n - 1] == '0') --n;
    const std::string_view merkit(numerot, n);
    const char pilkku = vb::locale().decimal;
    const long piste = static_cast<long>(eksponentti) + 1;  // digits before the decimal mark
    const auto pituus = static_cast<long>(n);
    if (v < 0) kohde += '-';
    if (piste <= 0) {
        kohde += '0';
        kohde += pilkku;
        kohde.append(static_cast<std::size_t>(-piste), '0');
        kohde += merkit;
    } else if (piste >= pituus) {
        kohde += merkit;
        kohde.append(static_cast<std::size_t>(piste - pituus), '0');
    } else {
        kohde += merkit.substr(0, static_cast<std::size_t>(piste));
        kohde += pilkku;
        kohde += merkit.substr(static_cast<std::size_t>(piste));
    }
}

std::string valitulos(double v) {
    std::string s;
    valitulos(v, s);
    return s;
}

// An operand's value by the family's number reader. Most operands are a plain number (an
// optional minus, digits, at most one decimal mark; the spaces are gone already), which the
// reader would turn into exactly this text for the standard conversion; anything else, and a
// number the conversion cannot hold, goes to the reader itself.
double lue(std::string_view s) {
    char buf[48];
    if (s.size() < sizeof buf) {
        std::size_t n = 0;
        bool pilkku = false, numeroita = false, tavallinen = true;
        for (std::size_t i = 0; i < s.size() && tavallinen; ++i) {
            const char c = s[i];
            if (c >= '0' && c <= '9') {
                buf[n++] = c;
                numeroita = true;
            } else if ((c == '.' || c == ',') && !pilkku) {
                buf[n++] = '.';
                pilkku = true;
            } else if (c == '-' && i == 0) {
                buf[n++] = '-';
            } else {
                tavallinen = false;
            }
        }
        double v = 0;
        if (tavallinen && numeroita && std::from_chars(buf, buf + n, v).ec == std::errc()) return v;
    }
    return vb::YleisVal(s);
}

double laske(char operaattori, double a, double b) {
    double r = 0;
    switch (operaattori) {
    case '*': r = a * b; break;
    case '/':
        if (b == 0) raise(err::DivisionByZero);
        r = a / b;
        break;
    case '#': r = a - b; break;
    default: r = a + b; break;
    }
    if (!std::isfinite(r)) raise(err::Overflow);
    return r;
}

// The working text as pieces: the operands (the texts between boundaries) and the boundary
// characters between them. Working one operator replaces it and its two neighbouring
// operands by the result's text, exactly as rewriting the whole text would, but without
// moving the rest of the text: every operator kind is one pass, so a long expression takes
// time in proportion to its length.
class Tyoteksti {
public:
    // The text between the framing "_" characters, split at every boundary.
    explicit Tyoteksti(std::string_view sisalto) : teksti_(sisalto) {
        std::size_t rajoja = 0;
        for (char c : sisalto) rajoja += raja(c);
        osat_.reserve(rajoja + 1);
        rajat_.reserve(rajoja);
        std::size_t alku = 0;
        for (std::size_t i = 0; i < sisalto.size(); ++i) {
            if (!raja(sisalto[i])) continue;
            osat_.push_back({alku, false, i - alku});
            rajat_ += sisalto[i];
            alku = i + 1;
        }
        osat_.push_back({alku, false, sisalto.size() - alku});
    }

    // Works every operator of the given kind (one or two operator characters), leftmost first;
    // each takes the result of the previous one when they are neighbours (left to right).
    void tyosta(std::string_view operaattorit) {
        std::size_t j = 0, k = 0;  // the pieces kept so far: operands 0..j, boundaries 0..k-1
        for (std::size_t i = 0; i < rajat_.size(); ++i) {
            const char r = rajat_[i];
            if (r == operaattorit[0] || r == operaattorit.back()) {
                const double x = lue(teksti(osat_[j]));
                const double y = lue(teksti(osat_[i + 1]));
                const double tulos = laske(r, x, y);
                // The left operand's text goes; when it is the last result written, its place
                // takes the new one, so a long chain keeps one result's room.
                std::size_t alku = tulokset_.size();
                if (osat_[j].tulos && osat_[j].alku + osat_[j].pituus == alku) {
                    alku = osat_[j].alku;
                    tulokset_.resize(alku);
                }
                valitulos(tulos, tulokset_);
                osat_[j] = {alku, true, tulokset_.size() - alku};
            } else {
                rajat_[k++] = r;
                osat_[++j] = osat_[i + 1];
            }
        }
        rajat_.resize(k);
        osat_.resize(j + 1);
    }

    // The value of what is left (operands that no operator joined stay apart at their "_").
    double arvo() const {
        if (rajat_.empty()) return lue(teksti(osat_[0]));
        std::string w(teksti(osat_[0]));
        for (std::size_t i = 0; i < rajat_.size(); ++i) {
            w += rajat_[i];
            w += teksti(osat_[i + 1]);
        }
        return vb::YleisVal(w);
    }

private:
    struct Osa {
        std::size_t alku : 63;
        bool tulos : 1;  // a result written back, kept in tulokset_
        std::size_t pituus;
    };
    std::string_view teksti(const Osa& o) const {
        return std::string_view(o.tulos ? tulokset_ : teksti_).substr(o.alku, o.pituus);
    }

    std::string_view teksti_;
    std::vector<Osa> osat_;
    std::string rajat_;
    std::string tulokset_;
};

bool operaattori(char c) { return c == '*' || c == '/' || c == '+' || c == '#'; }

// The value of an expression without parentheses.
double arvoIlmanSulkeita(std::string_view lauseke) {
    // The working text is the expression framed by "_"; the first "--" only is read as "+"
    // (the frame is never part of it).
    const std::size_t tupla = lauseke.find("--");

    // "x" and "X" multiply; a "-" is a subtraction ("#"), except that right after an operator
    // it is the sign of the number that follows (3*-2 is -6, not 3*0 - 2), and a second sign
    // cancels the first. A "+" right after an operator or a sign is a plus sign and goes.
    // Spaces only decide which characters stand side by side; the number reader skips them,
    // so they are left out here.
    std::string t(lauseke.size() + 2, '\0');
    std::size_t n = 0;
    t[n++] = '_';
    for (std::size_t i = 0; i < lauseke.size(); ++i) {
        char c = lauseke[i];
        if (i == tupla) {
            c = '+';
            ++i;
        }
        if (c == ' ') continue;
        if (c == 'x' || c == 'X') c = '*';
        const char edellinen = t[n - 1];
        if (c == '-') {
            if (operaattori(edellinen)) {
                c = '-';
            } else if (edellinen == '-') {
                --n;
                continue;
            } else {
                c = '#';
            }
        } else if (c == '+' && (operaattori(edellinen) || edellinen == '-')) {
            continue;
        }
        t[n++] = c;
    }
    t[n++] = '_';
    t.resize(n);

    // The framing "_" at both ends stays: the first character and the last are both "_".
    Tyoteksti tyo(std::string_view(t).substr(1, t.size() - 2));
    tyo.tyosta("*/");
    tyo.tyosta("#");
    tyo.tyosta("+");
    return tyo.arvo();
}

bool sulkeidenRaja(char c) {
    return c == '+' || c == '-' || c == '*' || c == '/' || c == 'x' || c == 'X' || c == '#' || c == '_';
}

// Whether an operand stands right before position i (spaces skipped), or at or after it.
bool operandiEnnen(std::string_view e, std::size_t i) {
    while (i > 0 && e[i - 1] == ' ') --i;
    return i > 0 && !sulkeidenRaja(e[i - 1]) && e[i - 1] != '(';
}
bool operandiJalkeen(std::string_view e, std::size_t i) {
    while (i < e.size() && e[i] == ' ') ++i;
    return i < e.size() && !sulkeidenRaja(e[i]) && e[i] != ')';
}

// The value of an expression. Parentheses are worked innermost first, in the order in which
// they close, and each group becomes its value; a group next to an operand without an
// operator between multiplies it, as in 2(3+4). A "(" never closed closes at the end (the
// last one first), a ")" never opened opens at the start. The text is read once from the left:
// what lies before a ")" is already worked down to values, what lies after it is untouched.
double arvo(std::string_view lauseke) {
    if (lauseke.find_first_of("()") == npos) return arvoIlmanSulkeita(lauseke);
    std::string e;  // the text so far, its closed groups replaced by their values
    e.reserve(lauseke.size());
    std::vector<std::size_t> auki;  // places in e of the "(" not yet closed
    // The group from alku (its "(", or the start) to the end of e becomes its value.
    auto korvaa = [&](std::size_t alku, std::size_t sisalla, bool operandiPerassa) {
        const std::string arvoTeksti = valitulos(arvoIlmanSulkeita(std::string_view(e).substr(sisalla)));
        const bool edessa = operandiEnnen(e, alku);
        e.resize(alku);
        if (edessa) e += '*';
        e += arvoTeksti;
        if (operandiPerassa) e += '*';
    };
    for (std::size_t i = 0; i < lauseke.size(); ++i) {
        const char c = lauseke[i];
        if (c == '(') {
            auki.push_back(e.size());
            e += c;
        } else if (c == ')') {
            const bool perassa = operandiJalkeen(lauseke, i + 1);
            if (auki.empty()) {
                korvaa(0, 0, perassa);
            } else {
                const std::size_t alku = auki.back();
                auki.pop_back();
                korvaa(alku, alku + 1, perassa);
            }
        } else {
            e += c;
        }
    }
    while (!auki.empty()) {
        const std::size_t alku = auki.back();
        auki.pop_back();
        korvaa(alku, alku + 1, false);
    }
    return arvoIlmanSulkeita(e);
}

}  // namespace

std::string MatemaattisestiLaskettuQk(std::string& lauseke) {
    try {
        if (!lauseke.empty() && lauseke.front() == '=') lauseke.erase(0, 1);
        const double tulos = arvo(lauseke);
        return vb::Format(tulos, g().gQWProjekti == "QK" ? "0.00" : "### ### ##0.00######################");
    } catch (...) {
        const VbError e = toVbError(std::current_exception());
        if (e.number() == err::DivisionByZero || e.number() == err::Overflow) return "0";
        normaaliOsoitin();
        setCurrentError(e.number(), e.description());
        se_Pulma(kKutsurivi, kModuuli, "MatemaattisestiLaskettuQk");
        return {};
    }
}

}  // namespace kr
