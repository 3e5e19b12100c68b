#include "library/codes/barcodes.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <optional>

#include "platform/printer.hpp"
#include "text/ansi.hpp"
#include "text/error.hpp"
#include "text/vb.hpp"

namespace kr {

namespace pf = platform;
using namespace text::literals;

namespace {

// --- Tables ---

// EAN-13 digit sets, seven modules a digit: A the left odd-parity set, B the left even-parity
// set, C the right set.
constexpr std::array<std::string_view, 10> kEanA = {
    "0001101", "0011001", "0010011", "0111101", "0100011", "0110001", "0101111", "0111011", "0110111", "0001011"};
constexpr std::array<std::string_view, 10> kEanB = {
    "0100111", "0110011", "0011011", "0100001", "0011101", "0111001", "0000101", "0010001", "0001001", "0010111"};
constexpr std::array<std::string_view, 10> kEanC = {
    "1110010", "1100110", "1101100", "1000010", "1011100", "1001110", "1010000", "1000100", "1001000", "1110100"};
// The sets of the six left digits, by the first digit (which has no bars of its own).
constexpr std::array<std::string_view, 10> kEanPariteetti = {
    "AAAAAA", "AABABB", "AABBAB", "AABBBA", "ABAABB", "ABBAAB", "ABBBAA", "ABABAB", "ABABBA", "ABBABA"};

// The three sets are one code read three ways: C is A with dark and light swapped, B is C
// backwards. A slip in one table entry breaks the relation and the build.
constexpr bool eanSetsAgree() {
    for (std::size_t d = 0; d < 10; ++d) {
        if (kEanA[d].size() != 7 || kEanB[d].size() != 7 || kEanC[d].size() != 7) return false;
        for (std::size_t i = 0; i < 7; ++i) {
            if (kEanC[d][i] != (kEanA[d][i] == '1' ? '0' : '1')) return false;
            if (kEanB[d][i] != kEanC[d][6 - i]) return false;
        }
    }
    return true;
}
static_assert(eanSetsAgree());

// Code 39: narrow elements one module, wide ones two, then the two light modules that part
// one character from the next.
struct Code39Merkki {
    char merkki;
    std::string_view kuvio;
};
constexpr std::array<Code39Merkki, 44> kCode39 = {{
    {'0', "10100110110100"},
    {'1', "11010010101100"},
    {'2', "10110010101100"},
    {'3', "11011001010100"},
    {'4', "10100110101100"},
    {'5', "11010011010100"},
    {'6', "10110011010100"},
    {'7', "10100101101100"},
    {'8', "11010010110100"},
    {'9', "10110010110100"},
    {'A', "11010100101100"},
    {'B', "10110100101100"},
    {'C', "11011010010100"},
    {'D', "10101100101100"},
    {'E', "11010110010100"},
    {'F', "10110110010100"},
    {'G', "10101001101100"},
    {'H', "11010100110100"},
    {'I', "10110100110100"},
    {'J', "10101100110100"},
    {'K', "11010101001100"},
    {'L', "10110101001100"},
    {'M', "11011010100100"},
    {'N', "10101101001100"},
    {'O', "11010110100100"},
    {'P', "10110110100100"},
    {'Q', "10101011001100"},
    {'R', "11010101100100"},
    {'S', "10110101100100"},
    {'T', "10101101100100"},
    {'U', "11001010101100"},
    {'V', "10011010101100"},
    {'W', "11001101010100"},
    {'X', "10010110101100"},
    {'Y', "11001011010100"},
    {'Z', "10011011010100"},
    {'-', "10010101101100"},
    {'.', "11001010110100"},
    {' ', "10011010110100"},
    {'*', "10010110110100"},
    {'$', "10010010010100"},
    {'/', "10010010100100"},
    {'+', "10010100100100"},
    {'%', "10100100100100"},
}};

// Byte -> index in kCode39, or -1.
constexpr std::array<std::int8_t, 256> code39Hakemisto() {
    std::array<std::int8_t, 256> h{};
    for (auto& v : h) v = -1;
    for (std::size_t i = 0; i < kCode39.size(); ++i)
        h[static_cast<unsigned char>(kCode39[i].merkki)] = static_cast<std::int8_t>(i);
    return h;
}
constexpr auto kCode39Hakemisto = code39Hakemisto();

constexpr bool code39Kelpaa() {
    for (const auto& m : kCode39) {
        if (m.kuvio.size() != 14 || m.kuvio[12] != '0' || m.kuvio[13] != '0') return false;
    }
    return true;
}
static_assert(code39Kelpaa());

// Code 128 by symbol value: 103-105 start code sets A, B and C; 106 is the stop with its
// final bar.
constexpr std::array<std::string_view, 107> kCode128 = {
    "11011001100", "11001101100", "11001100110", "10010011000",  // 0
    "10010001100", "10001001100", "10011001000", "10011000100",  // 4
    "10001100100", "11001001000", "11001000100", "11000100100",  // 8
    "10110011100", "10011011100", "10011001110", "10111001100",  // 12
    "10011101100", "10011100110", "11001110010", "11001011100",  // 16
    "11001001110", "11011100100", "11001110100", "11101101110",  // 20
    "11101001100", "11100101100", "11100100110", "11101100100",  // 24
    "11100110100", "11100110010", "11011011000", "11011000110",  // 28
    "11000110110", "10100011000", "10001011000", "10001000110",  // 32
    "10110001000", "10001101000", "10001100010", "11010001000",  // 36
    "11000101000", "11000100010", "10110111000", "10110001110",  // 40
    "10001101110", "10111011000", "10111000110", "10001110110",  // 44
    "11101110110", "11010001110", "11000101110", "11011101000",  // 48
    "11011100010", "11011101110", "11101011000", "11101000110",  // 52
    "11100010110", "11101101000", "11101100010", "11100011010",  // 56
    "11101111010", "11001000010", "11110001010", "10100110000",  // 60
    "10100001100", "10010110000", "10010000110", "10000101100",  // 64
    "10000100110", "10110010000", "10110000100", "10011010000",  // 68
    "10011000010", "10000110100", "10000110010", "11000010010",  // 72
    "11001010000", "11110111010", "11000010100", "10001111010",  // 76
    "10100111100", "10010111100", "10010011110", "10111100100",  // 80
    "10011110100", "10011110010", "11110100100", "11110010100",  // 84
    "11110010010", "11011011110", "11011110110", "11110110110",  // 88
    "10101111000", "10100011110", "10001011110", "10111101000",  // 92
    "10111100010", "11110101000", "11110100010", "10111011110",  // 96
    "10111101110", "11101011110", "11110101110", "11010000100",  // 100
    "11010010000", "11010011100", "1100011101011",  // 104
};

constexpr bool code128Kelpaa() {
    for (std::size_t v = 0; v < kCode128.size(); ++v)
        if (kCode128[v].size() != (v == 106 ? 13u : 11u)) return false;
    return true;
}
static_assert(code128Kelpaa());

// --- Helpers ---

bool onNumero(char c) { return c >= '0' && c <= '9'; }

// The value of a text that is exactly one digit, else -1.
int yksiNumero(std::string_view t) {
    return t.size() == 1 && onNumero(t[0]) ? t[0] - '0' : -1;
}

// The EAN/GS1 check digit of a body: from the right end weights 3, 1, 3, ...; a non-digit is 0.
char eanTarkistenumero(std::string_view runko) {
    unsigned summa = 0;
    bool kolme = true;
    for (auto it = runko.rbegin(); it != runko.rend(); ++it) {
        if (onNumero(*it)) summa += static_cast<unsigned>(*it - '0') * (kolme ? 3u : 1u);
        kolme = !kolme;
    }
    return static_cast<char>('0' + (10 - summa % 10) % 10);
}

// The integer part of a pixel count. A size past what the printer can take is an overflow,
// never a wrapped-around number.
int kokonaisluvuksi(double v) {
    if (!(v > -2147483648.0 && v < 2147483648.0)) raise(err::Overflow);
    return static_cast<int>(v);
}

// A length in centimetres as a caller wrote it: nothing (empty or spaces) is no value; a
// number may be signed and take a comma or a point as its decimal mark. Anything else is not
// a number: a type mismatch for the caller's trap.
std::optional<double> senttimetreina(std::string_view t) {
    while (!t.empty() && t.front() == ' ') t.remove_prefix(1);
    while (!t.empty() && t.back() == ' ') t.remove_suffix(1);
    if (t.empty()) return std::nullopt;
    bool negatiivinen = false;
    if (t.front() == '+' || t.front() == '-') {
        negatiivinen = t.front() == '-';
        t.remove_prefix(1);
    }
    std::string luku;
    luku.reserve(t.size());
    bool numeroita = false, desimaali = false;
    for (char c : t) {
        if (onNumero(c)) {
            numeroita = true;
            luku += c;
        } else if ((c == ',' || c == '.') && !desimaali) {
            desimaali = true;
            luku += '.';
        } else {
            raise(err::TypeMismatch);
        }
    }
    if (!numeroita) raise(err::TypeMismatch);
    double v = 0;
    auto [p, ec] = std::from_chars(luku.data(), luku.data() + luku.size(), v);
    if (ec == std::errc::result_out_of_range || !std::isfinite(v)) raise(err::Overflow);
    if (ec != std::errc() || p != luku.data() + luku.size()) raise(err::TypeMismatch);
    return negatiivinen ? -v : v;
}

// Centimetres to whole printer pixels.
int pikseleinaX(const pf::Printer& p, double cm) { return kokonaisluvuksi(cm * 567 / p.TwipsPerPixelX()); }
int pikseleinaY(const pf::Printer& p, double cm) { return kokonaisluvuksi(cm * 567 / p.TwipsPerPixelY()); }

// The drawing routines paint their boxes black; the platform's box takes its colour from the
// fore colour, so they lend it for the drawing and give it back.
class Musta {
public:
    explicit Musta(pf::Printer& p) : p_(p), vari_(p.ForeColor) { p.ForeColor = 0; }
    ~Musta() { p_.ForeColor = vari_; }
    Musta(const Musta&) = delete;
    Musta& operator=(const Musta&) = delete;

private:
    pf::Printer& p_;
    std::int32_t vari_;
};

// The EAN-13 routine's saved printer settings; put back also when the drawing fails halfway.
class EanAsetukset {
public:
    explicit EanAsetukset(pf::Printer& p)
        : p_(p), leveys_(p.DrawWidth), skaala_(p.scaleMode()), tila_(p.drawMode), tyyli_(p.drawStyle),
          lapinakyva_(p.FontTransparent), tayttotyyli_(p.fillStyle), tayttovari_(p.FillColor),
          fontti_(p.Font.name), koko_(p.Font.size) {}
    ~EanAsetukset() {
        p_.DrawWidth = leveys_;
        p_.setScaleMode(skaala_);
        p_.drawMode = tila_;
        p_.drawStyle = tyyli_;
        p_.FontTransparent = lapinakyva_;
        p_.fillStyle = tayttotyyli_;
        p_.FillColor = tayttovari_;
        p_.Font.name = fontti_;
        p_.Font.size = koko_;
    }
    EanAsetukset(const EanAsetukset&) = delete;
    EanAsetukset& operator=(const EanAsetukset&) = delete;

private:
    pf::Printer& p_;
    int leveys_;
    pf::ScaleMode skaala_;
    pf::DrawMode tila_;
    pf::DrawStyle tyyli_;
    bool lapinakyva_;
    pf::FillStyle tayttotyyli_;
    std::int32_t tayttovari_;
    std::string fontti_;
    double koko_;
};

// Modules 1-3, 46-50 and 93-95 (1-based) are the guard bars, drawn longer.
bool suojapalkki(std::size_t i) { return i <= 3 || (i >= 46 && i <= 50) || i >= 93; }

// The page-ending routines hand the page to the printer unless the program keeps the
// document open.
void lopetaTuloste(pf::Printer& p) {
    if (!gPidaTulostusAuki) p.EndDoc();
}

// The common drawing of the centimetre routines.
void piirraSenttimetreina(std::string_view kuvio, float& x, float& y, float& korkeus, float& leveys) {
    if (x == 0) x = 5;
    if (y == 0) y = 25;
    if (korkeus == 0) korkeus = 1.1f;
    if (leveys == 0) leveys = 10;
    auto& p = pf::CurrentPrinter();
    p.setScaleMode(pf::ScaleMode::Centimeters);
    p.FontTransparent = false;
    p.DrawWidth = 1;
    // Each module's place from the start rather than by adding up module widths: the same
    // place, without the sum's rounding drift along a long pattern.
    const double moduuli = static_cast<double>(leveys) / static_cast<double>(kuvio.size());
    Musta musta(p);
    for (std::size_t i = 0; i < kuvio.size(); ++i) {
        if (kuvio[i] != '1') continue;
        const double xi = x + static_cast<double>(i) * moduuli;
        p.Box(xi, y, xi + moduuli, static_cast<double>(y) + korkeus, true);
    }
}

}  // namespace

// --- EAN-13 ---

std::string fe_EANTarkiste(std::string_view koodi) {
    if (koodi.size() == 13) koodi = koodi.substr(0, 12);
    else if (koodi.size() == 8) koodi = koodi.substr(0, 7);
    if (koodi.size() != 12 && koodi.size() != 7) return {};
    return std::string(1, eanTarkistenumero(koodi));
}

std::string fe_EANKoodinVirhe(std::string_view koodi) {
    if (koodi.size() != 13) return "Ean koodin pituuden tulee olla 13. Pituus on nyt " + std::to_string(koodi.size());
    // Each failing test replaces the message of the one before: the last one found stands.
    std::string viesti;
    for (std::size_t i = 0; i < koodi.size(); ++i) {
        if (onNumero(koodi[i])) continue;
        viesti = " kielletty merkki '";
        viesti += koodi[i];
        viesti += "' (" + vb::Str(static_cast<std::int64_t>(i + 1)) + "). EAN koodissa voi olla vain numeroita.";
    }
    const char tarkiste = eanTarkistenumero(koodi.substr(0, 12));
    if (koodi[12] != tarkiste) {
        static const std::string kVaarin = "EAN koodin tarkiste väärin, pitää olla "_a;
        viesti.reserve(kVaarin.size() + 1);
        viesti.assign(kVaarin).append(1, tarkiste);
    }
    return viesti;
}

std::string fe_EANMerkistoA(std::string_view numero) {
    const int d = yksiNumero(numero);
    return d < 0 ? std::string() : std::string(kEanA[static_cast<std::size_t>(d)]);
}

std::string fe_EANMerkistoB(std::string_view numero) {
    const int d = yksiNumero(numero);
    return d < 0 ? std::string() : std::string(kEanB[static_cast<std::size_t>(d)]);
}

std::string fe_EANMerkistoC(std::string_view numero) {
    const int d = yksiNumero(numero);
    return d < 0 ? std::string() : std::string(kEanC[static_cast<std::size_t>(d)]);
}

std::string fe_EANPariteetti(std::string_view numero) {
    const int d = yksiNumero(numero);
    return d < 0 ? std::string() : std::string(kEanPariteetti[static_cast<std::size_t>(d)]);
}

std::string fe_EAN13Kuvio(std::string_view koodi) {
    std::string kuvio;
    kuvio.reserve(95);
    const std::string_view pariteetti = !koodi.empty() && onNumero(koodi[0])
                                            ? kEanPariteetti[static_cast<std::size_t>(koodi[0] - '0')]
                                            : std::string_view();
    kuvio += "101";
    for (std::size_t i = 1; i <= 6 && i < koodi.size(); ++i) {
        if (!onNumero(koodi[i]) || pariteetti.empty()) continue;
        const auto d = static_cast<std::size_t>(koodi[i] - '0');
        kuvio += pariteetti[i - 1] == 'A' ? kEanA[d] : kEanB[d];
    }
    kuvio += "01010";
    for (std::size_t i = 7; i <= 12 && i < koodi.size(); ++i)
        if (onNumero(koodi[i])) kuvio += kEanC[static_cast<std::size_t>(koodi[i] - '0')];
    kuvio += "101";
    return kuvio;
}

void se_EAN13Paperille(std::string_view koodiIn, std::string_view leveys, std::string_view korkeus) {
    std::string koodi = vb::Trim(koodiIn);
    if (koodi.size() == 12) koodi.insert(0, 1, '0');
    // An invalid code draws nothing; a caller who wants the reason asks fe_EANKoodinVirhe.
    if (!fe_EANKoodinVirhe(koodi).empty()) return;

    auto& p = pf::CurrentPrinter();
    const std::optional<double> l = senttimetreina(leveys);
    const double w = l && *l > 0 ? *l * 567 / p.TwipsPerPixelX() : 3.135 * 567 / p.TwipsPerPixelX();
    const int m = kokonaisluvuksi(w / 94) + 1;
    // The pen width is an Integer of the platform.
    if (m > std::numeric_limits<std::int16_t>::max()) raise(err::Overflow);
    const int q = pikseleinaX(p, 0.363);

    double dataCm = 2.285, suojaCm = 2.45;
    if (vb::Trim(korkeus) == "1/2") {
        dataCm = 1.285;
        suojaCm = 1.45;
    } else if (const std::optional<double> h = senttimetreina(korkeus); h && *h > 0) {
        dataCm = *h;
        suojaCm = *h + 0.165;
    }
    const int data = pikseleinaY(p, dataCm);
    const int suoja = pikseleinaY(p, suojaCm);

    EanAsetukset tallessa(p);
    p.DrawWidth = m;
    p.setScaleMode(pf::ScaleMode::Pixels);
    p.drawMode = pf::DrawMode::Blackness;
    p.drawStyle = pf::DrawStyle::Solid;
    p.FontTransparent = false;
    p.fillStyle = pf::FillStyle::Solid;
    p.Font.name = "Arial";
    p.Font.size = 14;
    // The six digits of a half must fit under its 42 modules. A font never goes below one
    // point: on a coarse printer no size fits, and the search must end there.
    while (p.TextWidth("123456") > 42.0 * m && p.Font.size > 1) p.Font.size -= 1;
    if (p.Font.size > 1) p.Font.size -= 1;

    const double X = p.CurrentX(), Y = p.CurrentY();
    const double x0 = X + q;
    const std::string kuvio = fe_EAN13Kuvio(koodi);
    for (std::size_t i = 1; i <= kuvio.size(); ++i) {
        if (kuvio[i - 1] != '1') continue;
        const double x = x0 + static_cast<double>(i - 1) * m;
        if (suojapalkki(i)) {
            p.Line(x, Y, x, Y + suoja);
            continue;
        }
        p.Line(x, Y, x, Y + data);
        // The pen is as wide as the module; the lines between fill a run of dark modules
        // whole on printers that draw a wide pen narrower.
        if (i < kuvio.size() && kuvio[i] == '1')
            for (int k = 1; k < m; ++k) p.Line(x + k, Y, x + k, Y + data);
    }

    const double tekstiY = Y + data;
    const int sisennys = static_cast<int>(1.5 * m);
    // A leading 0 (a UPC-A code) is not printed.
    if (koodi[0] != '0') {
        p.setCurrentX(X);
        p.setCurrentY(tekstiY);
        p.Print(std::string_view(koodi).substr(0, 1), false);
    }
    p.setCurrentX(x0 + 3.0 * m + sisennys);
    p.setCurrentY(tekstiY);
    p.Print(std::string_view(koodi).substr(1, 6), false);
    p.setCurrentX(x0 + 50.0 * m + sisennys);
    p.setCurrentY(tekstiY);
    p.Print(std::string_view(koodi).substr(7, 6), false);
}

// --- Code 39 ---

std::string fe_Code39Kuvio(std::string_view teksti) {
    static constexpr std::string_view kTyhja = "00000000000000";
    std::string kuvio;
    kuvio.reserve((teksti.size() + 2) * 14);
    auto lisaa = [&](char c) {
        const int i = kCode39Hakemisto[static_cast<unsigned char>(c)];
        kuvio += i < 0 ? kTyhja : kCode39[static_cast<std::size_t>(i)].kuvio;
    };
    lisaa('*');
    for (char c : teksti) lisaa(c);
    lisaa('*');
    return kuvio;
}

void se_Code39Paperille(std::string& teksti) {
    const std::string kuvio = fe_Code39Kuvio(teksti);
    auto& p = pf::CurrentPrinter();

    // Put back at the end: the scale, the text transparency, the font's name and size. Bold,
    // italic and underline stay off.
    struct Tallessa {
        pf::Printer& p;
        pf::ScaleMode skaala;
        bool lapinakyva;
        std::string fontti;
        double koko;
        ~Tallessa() {
            p.setScaleMode(skaala);
            p.FontTransparent = lapinakyva;
            p.Font.name = fontti;
            p.Font.size = koko;
        }
    } tallessa{p, p.scaleMode(), p.FontTransparent, p.Font.name, p.Font.size};

    p.setScaleMode(pf::ScaleMode::Inches);
    p.FontTransparent = false;
    p.Font.bold = p.Font.italic = p.Font.underline = false;

    const double X = p.CurrentX(), Y = p.CurrentY();
    constexpr double n = 0.0092, korkeus = 0.4;
    const double pikseli = p.TwipsPerPixelX() / 1440;
    {
        Musta musta(p);
        for (std::size_t i = 0; i < kuvio.size(); ++i) {
            if (kuvio[i] != '1') continue;
            const double x = X + static_cast<double>(i) * n;
            p.Box(x, Y, x + n - pikseli, Y + korkeus, true);
        }
    }

    p.Font.name = "Arial";
    p.Font.size = 7;
    teksti = "*" + teksti + "*";
    for (std::size_t k = 0; k < teksti.size(); ++k) {
        p.setCurrentX(X + 14.0 * static_cast<double>(k) * n + 4 * n);
        p.setCurrentY(Y + korkeus);
        p.Print(std::string_view(teksti).substr(k, 1), false);
    }
}

// --- Code 128 ---

std::string fe_Code128Kuvio(std::string_view merkit) {
    std::string kuvio;
    kuvio.reserve(merkit.size() * 11 + 2);
    for (char c : merkit) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 32 || b > 138) raise(err::InvalidArgument);
        kuvio += kCode128[b - 32u];
    }
    return kuvio;
}

std::int16_t fe_Code128CTarkiste(std::string_view numerot) {
    // Reduced as it goes: the weighted sum of a long text would not fit any width, its
    // remainder always does.
    unsigned summa = 105 % 103;
    unsigned paino = 1;  // the pair's position modulo 103
    auto arvo = [](char c) { return onNumero(c) ? static_cast<unsigned>(c - '0') : 0u; };
    for (std::size_t i = 0; i < numerot.size(); i += 2) {
        const unsigned v = i + 1 < numerot.size() ? arvo(numerot[i]) * 10 + arvo(numerot[i + 1]) : arvo(numerot[i]);
        summa = (summa + v * paino) % 103;
        paino = paino == 102 ? 0 : paino + 1;
    }
    return static_cast<std::int16_t>(summa);
}

// --- Pattern drawing ---

void se_ViivakuvioPaperille(std::string_view kuvio, float& x, float& y, float& korkeus, float& leveys) {
    if (kuvio.empty()) return;
    piirraSenttimetreina(kuvio, x, y, korkeus, leveys);
    lopetaTuloste(pf::CurrentPrinter());
}

void se_ViivakuvioPaperilleEiEndDoc(std::string_view kuvio, float& x, float& y, float& korkeus, float& leveys) {
    if (kuvio.empty()) return;
    auto& p = pf::CurrentPrinter();
    struct Tallessa {
        pf::Printer& p;
        int leveys;
        pf::ScaleMode skaala;
        bool lapinakyva;
        ~Tallessa() {
            p.DrawWidth = leveys;
            p.setScaleMode(skaala);
            p.FontTransparent = lapinakyva;
        }
    } tallessa{p, p.DrawWidth, p.scaleMode(), p.FontTransparent};
    piirraSenttimetreina(kuvio, x, y, korkeus, leveys);
}

void se_ViivakuvioPaperillePikseleina(std::string_view kuvio, float& x, float& y, float& korkeus) {
    if (kuvio.empty()) return;
    auto& p = pf::CurrentPrinter();
    if (x == 0) x = 5;
    if (y == 0) y = 25;
    p.setCurrentX(x);
    p.setCurrentY(y);
    // 332 modules in 10.5 cm. Below about 80 dpi that is less than a pixel a module: one pixel
    // then, or every bar would fall on the same line.
    const int m = std::max(1, kokonaisluvuksi(10.5 * 567 / p.TwipsPerPixelX() / 332));
    const int h = pikseleinaY(p, 1.1);
    korkeus = static_cast<float>(h);
    p.DrawWidth = m;
    p.setScaleMode(pf::ScaleMode::Pixels);
    x = static_cast<float>(p.CurrentX());
    y = static_cast<float>(p.CurrentY());
    p.drawMode = pf::DrawMode::Blackness;
    p.drawStyle = pf::DrawStyle::Solid;
    p.FontTransparent = false;
    p.fillStyle = pf::FillStyle::Solid;
    for (std::size_t i = 0; i < kuvio.size(); ++i) {
        if (kuvio[i] != '1') continue;
        const double xi = static_cast<double>(x) + static_cast<double>(i) * m;
        p.Line(xi, y, xi, static_cast<double>(y) + h);
    }
    lopetaTuloste(p);
}

}  // namespace kr
