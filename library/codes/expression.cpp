#include "library/codes/expression.hpp"

#include <charconv>
#include <cmath>
#include <string_view>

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
constexpr std::string_view kRajat = "_+#*/";

constexpr std::size_t npos = std::string::npos;

// An intermediate result as it goes back into the working text: the general number format
// (15 significant digits, the locale's decimal mark, no trailing zeros), but always written
// out in full. The general format's exponent form put a "+" into the text for results of
// 10^15 and more ("1E+16"), which the addition step then took for an operator: 1 and 16.
std::string valitulos(double v) {
    if (!std::isfinite(v)) raise(err::Overflow);
    if (v == 0) return "0";
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(v), std::chars_format::scientific, 14);
    std::string numerot;
    const char* p = buf;
    for (; p < res.ptr && *p != 'e'; ++p)
        if (*p != '.') numerot += *p;
    int eksponentti = 0;
    std::from_chars(p + 1 + (p[1] == '+'), res.ptr, eksponentti);
    while (numerot.size() > 1 && numerot.back() == '0') numerot.pop_back();
    const char pilkku = vb::locale().decimal;
    const long piste = static_cast<long>(eksponentti) + 1;  // digits before the decimal mark
    const auto n = static_cast<long>(numerot.size());
    std::string s;
    s.reserve(static_cast<std::size_t>(std::labs(piste)) + numerot.size() + 3);
    if (v < 0) s += '-';
    if (piste <= 0) {
        s += '0';
        s += pilkku;
        s.append(static_cast<std::size_t>(-piste), '0');
        s += numerot;
    } else if (piste >= n) {
        s += numerot;
        s.append(static_cast<std::size_t>(piste - n), '0');
    } else {
        s.append(numerot, 0, static_cast<std::size_t>(piste));
        s += pilkku;
        s.append(numerot, static_cast<std::size_t>(piste));
    }
    return s;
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

// Works every operator of one kind, leftmost first: the operator and its two neighbouring
// operands (the texts up to the nearest boundaries) are replaced by the result. Nothing left
// of the replaced text holds an operator of the kind, so the search goes on after it.
void tyosta(std::string& w, std::string_view operaattorit) {
    std::size_t alku = 1;
    for (;;) {
        const std::size_t p = w.find_first_of(operaattorit, alku);
        if (p == npos) return;
        // The framing "_" at both ends is a boundary, so both searches find one.
        const std::size_t a = w.find_last_of(kRajat, p - 1) + 1;
        const std::size_t b = w.find_first_of(kRajat, p + 1);
        const std::string_view sv(w);
        const double x = vb::YleisVal(sv.substr(a, p - a));
        const double y = vb::YleisVal(sv.substr(p + 1, b - p - 1));
        const std::string tulos = valitulos(laske(w[p], x, y));
        w.replace(a, b - a, tulos);
        alku = a + tulos.size();
    }
}

bool operaattori(char c) { return c == '*' || c == '/' || c == '+' || c == '#'; }

// The value of an expression without parentheses.
double arvoIlmanSulkeita(std::string_view lauseke) {
    std::string w;
    w.reserve(lauseke.size() + 2);
    w += '_';
    w += lauseke;
    w += '_';
    // The first "--" only is read as "+".
    if (const std::size_t p = w.find("--"); p != npos) {
        w[p] = '+';
        w.erase(p + 1, 1);
    }

    // "x" and "X" multiply; a "-" is a subtraction ("#"), except that right after an operator
    // it is the sign of the number that follows (3*-2 is -6, not 3*0 - 2), and a second sign
    // cancels the first. A "+" right after an operator or a sign is a plus sign and goes.
    std::string t;
    t.reserve(w.size());
    std::size_t viimeinen = 0;  // position in t of the last character that is not a space
    for (char c : w) {
        if (c == 'x' || c == 'X') c = '*';
        const char edellinen = t.empty() ? '\0' : t[viimeinen];
        if (c == '-') {
            if (operaattori(edellinen)) {
                c = '-';
            } else if (edellinen == '-') {
                t.erase(viimeinen, 1);
                viimeinen = t.find_last_not_of(' ');
                continue;
            } else {
                c = '#';
            }
        } else if (c == '+' && (operaattori(edellinen) || edellinen == '-')) {
            continue;
        }
        t += c;
        if (c != ' ') viimeinen = t.size() - 1;
    }
    w.swap(t);

    tyosta(w, "*/");
    tyosta(w, "#");
    tyosta(w, "+");
    return vb::YleisVal(std::string_view(w).substr(1, w.size() - 2));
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

// The value of an expression. Parentheses are worked innermost first and each group becomes
// its value; a group next to an operand without an operator between multiplies it, as in
// 2(3+4). A "(" never closed closes at the end, a ")" never opened opens at the start.
double arvo(std::string_view lauseke) {
    if (lauseke.find_first_of("()") == npos) return arvoIlmanSulkeita(lauseke);
    std::string e(lauseke);
    for (;;) {
        const std::size_t kiinni = e.find(')');
        const std::size_t auki = kiinni == npos ? e.rfind('(') : e.rfind('(', kiinni);
        if (kiinni == npos && auki == npos) break;
        const std::size_t alku = auki == npos ? 0 : auki;
        const std::size_t sisalla = auki == npos ? 0 : auki + 1;
        const std::size_t sisaltoLoppu = kiinni == npos ? e.size() : kiinni;
        const std::size_t loppu = kiinni == npos ? e.size() : kiinni + 1;
        std::string arvoTeksti = valitulos(arvoIlmanSulkeita(std::string_view(e).substr(sisalla, sisaltoLoppu - sisalla)));
        if (operandiEnnen(e, alku)) arvoTeksti.insert(0, 1, '*');
        if (operandiJalkeen(e, loppu)) arvoTeksti += '*';
        e.replace(alku, loppu - alku, arvoTeksti);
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
