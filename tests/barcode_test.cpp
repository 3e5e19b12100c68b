#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <vector>

#include "fixture.hpp"
#include "library/codes/bank_barcode.hpp"
#include "library/codes/barcodes.hpp"
#include "platform/printer.hpp"

namespace kr::test {

using namespace text::literals;
namespace pf = platform;

namespace {

// The element widths of a module pattern: the lengths of its dark and light runs in turn.
std::vector<int> runs(std::string_view kuvio) {
    std::vector<int> r;
    for (std::size_t i = 0; i < kuvio.size(); ++i) {
        if (i == 0 || kuvio[i] != kuvio[i - 1]) r.push_back(0);
        ++r.back();
    }
    return r;
}

int errorNumber(const std::function<void()>& f) {
    try {
        f();
    } catch (const VbError& e) {
        return e.number();
    }
    return 0;
}

std::string repeat(std::string_view piece, std::size_t times) {
    std::string s;
    for (std::size_t i = 0; i < times; ++i) s += piece;
    return s;
}

}  // namespace

// --- EAN-13 ---

class BarcodeEan : public SystemTest {};

TEST_F(BarcodeEan, CheckDigit) {
    struct Case {
        std::string koodi, tarkiste;
    } cases[] = {
        {"400638133393", "1"},  {"4006381333931", "1"}, {"4006381333937", "1"},  // the given check digit is ignored
        // EAN-8: weights 3, 1, ... from the right as well
        {"5512345", "7"},       {"55123457", "7"},      {"55123450", "7"},
        {"123456789010", "4"},  {"000000000000", "0"},  // a sum ending in 0 gives 0, not 10
        {"4AB638133393", "1"},  {"XXXXXXX", "0"},       // a non-digit counts as 0
        {"", ""},               {"12345", ""},          {"123456789", ""}, {"12345678901234", ""},
        {repeat("9", 10000), ""},
    };
    for (const auto& c : cases) EXPECT_EQ(fe_EANTarkiste(c.koodi), c.tarkiste) << c.koodi.substr(0, 40);
}

TEST_F(BarcodeEan, ValidationMessages) {
    const std::string kielletty = " EAN koodissa voi olla vain numeroita.";
    struct Case {
        std::string koodi, viesti;
    } cases[] = {
        {"4006381333931", ""},
        {"1234567890104", ""},
        {"", "Ean koodin pituuden tulee olla 13. Pituus on nyt 0"},
        {"40063813339310", "Ean koodin pituuden tulee olla 13. Pituus on nyt 14"},
        {" 4006381333931", "Ean koodin pituuden tulee olla 13. Pituus on nyt 14"},  // no trimming here
        {"400638133393", "Ean koodin pituuden tulee olla 13. Pituus on nyt 12"},
        {repeat("1", 10000), "Ean koodin pituuden tulee olla 13. Pituus on nyt 10000"},
        {"4006381333932", "EAN koodin tarkiste väärin, pitää olla 1"_a},
        // A letter counts as 0 in the check digit: with the right digit only the letter is told.
        {"4006X81333934", " kielletty merkki 'X' ( 5)." + kielletty},
        {"4006X81333931", "EAN koodin tarkiste väärin, pitää olla 4"_a},
        // The last failing position stands; two-digit positions keep their leading space.
        {"4AB6381333931", " kielletty merkki 'B' ( 3)." + kielletty},
        {"12345678901#4", " kielletty merkki '#' ( 12)." + kielletty},
        {"4006ä81333934"_a, " kielletty merkki 'ä' ( 5)."_a + kielletty},
        {"400638133393X", "EAN koodin tarkiste väärin, pitää olla 1"_a},
    };
    for (const auto& c : cases) EXPECT_EQ(fe_EANKoodinVirhe(c.koodi), c.viesti) << c.koodi.substr(0, 40);
}

TEST_F(BarcodeEan, DigitSetsAndParity) {
    EXPECT_EQ(fe_EANMerkistoA("0"), "0001101");
    EXPECT_EQ(fe_EANMerkistoA("9"), "0001011");
    EXPECT_EQ(fe_EANMerkistoB("0"), "0100111");
    EXPECT_EQ(fe_EANMerkistoB("6"), "0000101");
    EXPECT_EQ(fe_EANMerkistoC("0"), "1110010");
    EXPECT_EQ(fe_EANMerkistoC("7"), "1000100");
    const char* pariteetit[] = {"AAAAAA", "AABABB", "AABBAB", "AABBBA", "ABAABB",
                                "ABBAAB", "ABBBAA", "ABABAB", "ABABBA", "ABBABA"};
    std::set<std::string> kaikki;
    for (char d = '0'; d <= '9'; ++d) {
        const std::string n(1, d);
        EXPECT_EQ(fe_EANPariteetti(n), pariteetit[d - '0']);
        const std::string a = fe_EANMerkistoA(n), b = fe_EANMerkistoB(n), c = fe_EANMerkistoC(n);
        // Each digit is two bars and two spaces in seven modules; the left sets begin light
        // and end dark, the right set the other way round. A has an odd number of dark
        // modules, B and C an even one: a scanner tells the sets apart by that.
        for (const std::string* k : {&a, &b, &c}) {
            ASSERT_EQ(k->size(), 7u) << d;
            EXPECT_EQ(runs(*k).size(), 4u) << *k;
        }
        EXPECT_EQ(a.front(), '0');
        EXPECT_EQ(b.back(), '1');
        EXPECT_EQ(c.front(), '1');
        EXPECT_EQ(std::count(a.begin(), a.end(), '1') % 2, 1) << a;
        EXPECT_EQ(std::count(b.begin(), b.end(), '1') % 2, 0) << b;
        EXPECT_EQ(std::count(c.begin(), c.end(), '1') % 2, 0) << c;
        kaikki.insert({a, b, c});
    }
    EXPECT_EQ(kaikki.size(), 30u);  // no two codes alike
    for (const std::string& muu : std::initializer_list<std::string>{"", "x", "12", " 1", "\xB9", "-"}) {
        EXPECT_EQ(fe_EANMerkistoA(muu), "") << muu;
        EXPECT_EQ(fe_EANMerkistoB(muu), "") << muu;
        EXPECT_EQ(fe_EANMerkistoC(muu), "") << muu;
        EXPECT_EQ(fe_EANPariteetti(muu), "") << muu;
    }
}

// 4006381333931: first digit 4 picks ABAABB for 0 0 6 3 8 1; 3 3 3 9 3 1 in the right set.
const std::string kEan4006381333931 = std::string("101") + "0001101" + "0100111" + "0101111" + "0111101" + "0001001" +
                                      "0110011" + "01010" + "1000010" + "1000010" + "1000010" + "1110100" +
                                      "1000010" + "1100110" + "101";

TEST_F(BarcodeEan, Pattern) {
    EXPECT_EQ(fe_EAN13Kuvio("4006381333931"), kEan4006381333931);
    const std::string upc = fe_EAN13Kuvio("0036000291452");
    ASSERT_EQ(upc.size(), 95u);
    EXPECT_EQ(upc.substr(3, 42), "0001101" "0111101" "0101111" "0001101" "0001101" "0001101");  // 0: all A
    // A non-digit adds nothing; a short code what it has; a bad first digit leaves the left
    // half out.
    EXPECT_EQ(fe_EAN13Kuvio(""), "10101010101");
    EXPECT_EQ(fe_EAN13Kuvio("40"), "101" "0001101" "01010" "101");
    EXPECT_EQ(fe_EAN13Kuvio("4X06381333931").size(), 88u);
    EXPECT_EQ(fe_EAN13Kuvio("X006381333931"), "101" "01010" "1000010100001010000101110100" "10000101100110" "101");
    EXPECT_EQ(fe_EAN13Kuvio(repeat("4006381333931", 800)), kEan4006381333931);
}

// --- Code 39 and Code 128 ---

class BarcodeCode39 : public SystemTest {};

TEST_F(BarcodeCode39, Pattern) {
    const std::string start = "10010110110100";
    EXPECT_EQ(fe_Code39Kuvio("0"), start + "10100110110100" + start);
    EXPECT_EQ(fe_Code39Kuvio("A"), start + "11010100101100" + start);
    EXPECT_EQ(fe_Code39Kuvio(""), start + start);
    // What Code 39 lacks is light: lower case, bytes past ASCII, control characters.
    for (const std::string& puuttuva : std::initializer_list<std::string>{"a", "\xC4", "\t", "_", std::string(1, '\0')})
        EXPECT_EQ(fe_Code39Kuvio(puuttuva), start + std::string(14, '0') + start);
    EXPECT_EQ(fe_Code39Kuvio(repeat("AB", 5000)).size(), 10002u * 14);
}

TEST_F(BarcodeCode39, EveryCharacterIsNineElementsThreeWide) {
    const std::string merkit = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-. *$/+%";
    std::set<std::string> nahdyt;
    for (char c : merkit) {
        const std::string k = fe_Code39Kuvio(std::string(1, c)).substr(14, 14);
        ASSERT_EQ(k.size(), 14u);
        EXPECT_EQ(k.substr(12), "00") << c;
        const std::vector<int> r = runs(k.substr(0, 12));
        ASSERT_EQ(r.size(), 9u) << c;  // five bars and four spaces, beginning with a bar
        EXPECT_EQ(k[0], '1');
        EXPECT_EQ(std::count(r.begin(), r.end(), 2), 3) << c;
        EXPECT_EQ(std::count(r.begin(), r.end(), 1), 6) << c;
        nahdyt.insert(k);
    }
    EXPECT_EQ(nahdyt.size(), merkit.size());
}

class BarcodeCode128 : public SystemTest {};

TEST_F(BarcodeCode128, Pattern) {
    const std::string alkuC = "\x89", loppu = "\x8A";  // codes 137 and 138
    EXPECT_EQ(fe_Code128Kuvio(alkuC + loppu), "11010011100" "1100011101011");
    EXPECT_EQ(fe_Code128Kuvio(" "), "11011001100");  // value 0, the digit pair 00
    EXPECT_EQ(fe_Code128Kuvio(""), "");
    EXPECT_EQ(fe_Code128Kuvio(repeat(" ", 10000)).size(), 110000u);
}

TEST_F(BarcodeCode128, EverySymbolIsSixElements) {
    std::set<std::string> nahdyt;
    for (int arvo = 0; arvo <= 106; ++arvo) {
        const std::string k = fe_Code128Kuvio(std::string(1, static_cast<char>(arvo + 32)));
        const std::vector<int> r = runs(k);
        // Three bars and three spaces of 1 to 4 modules, 11 in all; the stop has its final
        // bar besides. The bars' modules add up to an even number: the symbology's own check.
        ASSERT_EQ(k.size(), arvo == 106 ? 13u : 11u) << arvo;
        ASSERT_EQ(r.size(), arvo == 106 ? 7u : 6u) << arvo;
        EXPECT_EQ(k[0], '1');
        int palkit = 0;
        for (std::size_t i = 0; i < r.size(); ++i) {
            EXPECT_TRUE(r[i] >= 1 && r[i] <= 4) << arvo;
            if (i % 2 == 0) palkit += r[i];
        }
        EXPECT_EQ(palkit % 2, 0) << arvo;
        nahdyt.insert(k.substr(0, 11));
    }
    EXPECT_EQ(nahdyt.size(), 107u);
}

TEST_F(BarcodeCode128, CharacterOutsideTheTableIsAnError) {
    for (int c : {0, 10, 31, 139, 200, 255}) {
        const std::string merkit = std::string("\x89") + "!" + static_cast<char>(c) + "\x8A";
        EXPECT_EQ(errorNumber([&] { fe_Code128Kuvio(merkit); }), err::InvalidArgument) << c;
    }
    EXPECT_EQ(errorNumber([&] { fe_Code128Kuvio("abc\xFF"); }), err::InvalidArgument);
}

TEST_F(BarcodeCode128, SetCCheckValue) {
    struct Case {
        std::string numerot;
        int arvo;
    } cases[] = {
        {"1234", 82},   // (105 + 12 x 1 + 34 x 2) mod 103
        {"", 2},        // the start symbol alone
        {"12345", 97},  // a last single digit is its own value: 105 + 12 + 68 + 5 x 3 = 200
        {"1a34", 80},   // a non-digit is 0: 105 + 10 + 68
        {repeat("9", 54), 35},  // the weighted sum 37527 would not fit a 16-bit integer
        {"479440520200360820048831500000000868516259619897100612", 40},
    };
    for (const auto& c : cases) EXPECT_EQ(fe_Code128CTarkiste(c.numerot), c.arvo) << c.numerot;
    // Any length: a million digits "99" make 500 000 pairs of 99 with weights 1 ... 500 000.
    const std::uint64_t parit = 500000;
    const auto odotettu = static_cast<int>((105 + 99 * (parit * (parit + 1) / 2)) % 103);
    EXPECT_EQ(fe_Code128CTarkiste(std::string(2 * parit, '9')), odotettu);
}

// --- Drawing on the printer ---

class BarcodeDrawing : public SystemTest {
protected:
    void SetUp() override {
        SystemTest::SetUp();
        gPidaTulostusAuki = false;
        install(600);
    }
    void TearDown() override {
        pf::SetCurrentPrinter(nullptr);
        gPidaTulostusAuki = false;
        SystemTest::TearDown();
    }
    void install(double dpi) {
        device = std::make_shared<pf::RecordingDevice>("Testitulostin", dpi);
        printer = std::make_shared<pf::Printer>(device);
        pf::SetCurrentPrinter(printer);
    }
    std::vector<pf::PrintOp> of(pf::PrintOp::Kind kind) const {
        std::vector<pf::PrintOp> v;
        for (const auto& op : device->ops)
            if (op.kind == kind) v.push_back(op);
        return v;
    }
    bool ended() const { return !of(pf::PrintOp::EndDoc).empty(); }
    double tpp() const { return device->twipsPerPixel(); }
    double px(double twips) const { return twips / tpp(); }

    std::shared_ptr<pf::RecordingDevice> device;
    std::shared_ptr<pf::Printer> printer;
};

// Module i of the pattern is a line at X0 + (i - 1) m. Inside a run of dark modules a line
// stands on every pixel column up to the last module's first (the pen gives that one its
// width); guard bars reach lower than data bars; the digits stand under the bars.
TEST_F(BarcodeDrawing, Ean13BarsAndDigits) {
    struct Case {
        double dpi;
        std::string leveys, korkeus;
        int m, q, data, suoja;
    } cases[] = {
        {600, "", "", 8, 85, 539, 578},        // 3.135 cm of bars, 2.285 / 2.45 cm high
        {600, "0", "1/2", 8, 85, 303, 342},    // 1.285 / 1.45 cm
        {600, "4", "1,5", 11, 85, 354, 393},   // 4 cm wide: 945 px / 94 = 10.05; 1.5 / 1.665 cm
        {600, " 3.5 ", "-2", 9, 85, 539, 578}, // a point reads as the decimal mark; a negative height is none
        {300, "", "", 4, 42, 269, 289},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.leveys + " " + c.korkeus + " " + std::to_string(c.dpi));
        install(c.dpi);
        // The caller's own settings, which the routine must give back.
        printer->setScaleMode(pf::ScaleMode::Inches);
        printer->setCurrentX(0.5);
        printer->setCurrentY(1);
        printer->DrawWidth = 3;
        printer->drawMode = pf::DrawMode::CopyPen;
        printer->drawStyle = pf::DrawStyle::Dot;
        printer->FontTransparent = true;
        printer->fillStyle = pf::FillStyle::Transparent;
        printer->FillColor = 0x123456;
        printer->Font.name = "Times New Roman";
        printer->Font.size = 9;

        se_EAN13Paperille(" 4006381333931 ", c.leveys, c.korkeus);

        const double X = 0.5 * 1440 / tpp(), Y = 1440 / tpp(), X0 = X + c.q;
        // The lines' columns, in pixels from X0.
        std::map<long, pf::PrintOp> viivat;
        for (const auto& op : of(pf::PrintOp::Line)) {
            const double x = px(op.x1) - X0;
            ASSERT_NEAR(x, std::round(x), 1e-6);
            EXPECT_NEAR(px(op.x2), px(op.x1), 1e-6);
            EXPECT_NEAR(px(op.y1), Y, 1e-6);
            EXPECT_EQ(op.penWidth, c.m);
            EXPECT_EQ(op.color, 0);
            EXPECT_TRUE(viivat.emplace(std::lround(x), op).second) << "two lines on column " << x;
        }
        std::set<long> odotetut;
        const std::string& k = kEan4006381333931;
        for (std::size_t i = 0; i < k.size(); ++i) {
            if (k[i] != '1' || (i > 0 && k[i - 1] == '1')) continue;
            std::size_t loppu = i;
            while (loppu + 1 < k.size() && k[loppu + 1] == '1') ++loppu;
            for (long x = static_cast<long>(i) * c.m; x <= static_cast<long>(loppu) * c.m; ++x) odotetut.insert(x);
        }
        std::set<long> piirretyt;
        for (const auto& [x, op] : viivat) {
            piirretyt.insert(x);
            const long moduuli = x / c.m + 1;  // 1-based
            const bool suoja = moduuli <= 3 || (moduuli >= 46 && moduuli <= 50) || moduuli >= 93;
            EXPECT_NEAR(px(op.y2) - Y, suoja ? c.suoja : c.data, 1e-6) << "module " << moduuli;
        }
        EXPECT_EQ(piirretyt, odotetut);

        const auto tekstit = of(pf::PrintOp::Text);
        ASSERT_EQ(tekstit.size(), 3u);
        const int sisennys = static_cast<int>(1.5 * c.m);
        const double ax[] = {X, X0 + 3 * c.m + sisennys, X0 + 50 * c.m + sisennys};
        const char* at[] = {"4", "006381", "333931"};
        for (int t = 0; t < 3; ++t) {
            EXPECT_EQ(tekstit[t].text, at[t]);
            EXPECT_NEAR(px(tekstit[t].x1), ax[t], 1e-6) << at[t];
            EXPECT_NEAR(px(tekstit[t].y1), Y + c.data, 1e-6) << at[t];
            EXPECT_EQ(tekstit[t].font.name, "Arial");
            EXPECT_TRUE(tekstit[t].opaque);
            // From 14 points the font shrinks until six digits fit under 42 modules, then a
            // point more.
            auto mahtuu = [&](double koko) {
                pf::PrinterFont f = tekstit[t].font;
                f.size = koko;
                return device->textWidth("123456", f) / tpp() <= 42.0 * c.m;
            };
            const double koko = tekstit[t].font.size;
            EXPECT_LE(koko, 13);
            EXPECT_TRUE(mahtuu(koko + 1));
            EXPECT_TRUE(koko + 1 == 14 || !mahtuu(koko + 2)) << koko;
        }

        // Settings back as they were; the position after the last digits.
        EXPECT_EQ(printer->scaleMode(), pf::ScaleMode::Inches);
        EXPECT_EQ(printer->DrawWidth, 3);
        EXPECT_EQ(printer->drawMode, pf::DrawMode::CopyPen);
        EXPECT_EQ(printer->drawStyle, pf::DrawStyle::Dot);
        EXPECT_TRUE(printer->FontTransparent);
        EXPECT_EQ(printer->fillStyle, pf::FillStyle::Transparent);
        EXPECT_EQ(printer->FillColor, 0x123456);
        EXPECT_EQ(printer->Font.name, "Times New Roman");
        EXPECT_EQ(printer->Font.size, 9);
        EXPECT_NEAR(printer->CurrentX(), (tekstit[2].x1 + device->textWidth("333931", tekstit[2].font)) / 1440, 1e-9);
        EXPECT_NEAR(printer->CurrentY(), tekstit[2].y1 / 1440, 1e-9);
        EXPECT_FALSE(ended());  // the page stays open for the caller
    }
}

TEST_F(BarcodeDrawing, Ean13UpcAndInvalidCodes) {
    // A 12-digit UPC-A code is the EAN-13 code with a leading 0, which is not printed.
    se_EAN13Paperille("036000291452");
    const auto tekstit = of(pf::PrintOp::Text);
    ASSERT_EQ(tekstit.size(), 2u);
    EXPECT_EQ(tekstit[0].text, "036000");
    EXPECT_EQ(tekstit[1].text, "291452");
    EXPECT_FALSE(of(pf::PrintOp::Line).empty());

    // An invalid code draws nothing and tells nothing, whatever the size arguments.
    device->ops.clear();
    for (const std::string& koodi : std::initializer_list<std::string>{"4006381333932", "400638133393", "4006X81333934",
                                                                       "", "   ", "40063813339310", repeat("4", 10000)})
        se_EAN13Paperille(koodi, "abc", "xyz");
    EXPECT_TRUE(device->ops.empty());

    // A size that is no number is the caller's error; nothing is drawn and nothing changed.
    printer->DrawWidth = 2;
    for (auto [leveys, korkeus] : {std::pair{"abc", ""}, {"", "1/3"}, {"1,2,3", ""}, {"-", ""}, {"1e3", ""}})
        EXPECT_EQ(errorNumber([&] { se_EAN13Paperille("4006381333931", leveys, korkeus); }), err::TypeMismatch)
            << leveys << korkeus;
    EXPECT_TRUE(device->ops.empty());
    EXPECT_EQ(printer->DrawWidth, 2);
    // A width that would make a pen wider than the platform allows is an overflow.
    EXPECT_EQ(errorNumber([&] { se_EAN13Paperille("4006381333931", repeat("9", 400), ""); }), err::Overflow);
    EXPECT_EQ(errorNumber([&] { se_EAN13Paperille("4006381333931", "", repeat("9", 400)); }), err::Overflow);
}

TEST_F(BarcodeDrawing, Code39BoxesAndCharacters) {
    printer->setCurrentX(1440);  // 1 inch, 2 inches
    printer->setCurrentY(2880);
    printer->ForeColor = 0x0000FF;
    printer->FontTransparent = true;
    printer->Font.bold = printer->Font.italic = true;
    printer->Font.name = "Courier New";
    printer->Font.size = 12;
    std::string teksti = "A1";
    se_Code39Paperille(teksti);
    EXPECT_EQ(teksti, "*A1*");

    const std::string kuvio = fe_Code39Kuvio("A1");
    const double n = 0.0092, pikseli = 1.0 / 600;
    const auto laatikot = of(pf::PrintOp::Box);
    ASSERT_EQ(laatikot.size(), static_cast<std::size_t>(std::count(kuvio.begin(), kuvio.end(), '1')));
    std::string piirretty(kuvio.size(), '0');
    for (const auto& b : laatikot) {
        const double i = (b.x1 / 1440 - 1) / n;  // 0-based module
        ASSERT_NEAR(i, std::round(i), 1e-6);
        piirretty[static_cast<std::size_t>(std::lround(i))] = '1';
        EXPECT_NEAR(b.x2 / 1440 - b.x1 / 1440, n - pikseli, 1e-9);
        EXPECT_NEAR(b.y1 / 1440, 2, 1e-9);
        EXPECT_NEAR(b.y2 / 1440, 2.4, 1e-9);
        EXPECT_TRUE(b.filled);
        EXPECT_EQ(b.fillColor, 0);
    }
    EXPECT_EQ(piirretty, kuvio);

    const auto tekstit = of(pf::PrintOp::Text);
    ASSERT_EQ(tekstit.size(), 4u);
    for (std::size_t k = 0; k < 4; ++k) {
        EXPECT_EQ(tekstit[k].text, std::string(1, "*A1*"[k]));
        EXPECT_NEAR(tekstit[k].x1 / 1440, 1 + 14.0 * k * n + 4 * n, 1e-9);
        EXPECT_NEAR(tekstit[k].y1 / 1440, 2.4, 1e-9);
        EXPECT_EQ(tekstit[k].font.name, "Arial");
        EXPECT_EQ(tekstit[k].font.size, 7);
        EXPECT_FALSE(tekstit[k].font.bold);
        EXPECT_FALSE(tekstit[k].font.italic);
        EXPECT_TRUE(tekstit[k].opaque);
    }
    EXPECT_EQ(printer->scaleMode(), pf::ScaleMode::Twips);
    EXPECT_TRUE(printer->FontTransparent);
    EXPECT_EQ(printer->Font.name, "Courier New");
    EXPECT_EQ(printer->Font.size, 12);
    EXPECT_FALSE(printer->Font.bold);  // bold and italic stay off
    EXPECT_EQ(printer->ForeColor, 0x0000FF);
    EXPECT_FALSE(ended());
}

TEST_F(BarcodeDrawing, PatternInCentimetres) {
    // Defaults written back; a box per dark module; the page ends.
    float x = 0, y = 0, h = 0, w = 0;
    printer->ForeColor = 0x00FF00;
    se_ViivakuvioPaperille("1101", x, y, h, w);
    EXPECT_EQ(x, 5.0f);
    EXPECT_EQ(y, 25.0f);
    EXPECT_EQ(h, 1.1f);
    EXPECT_EQ(w, 10.0f);
    const auto laatikot = of(pf::PrintOp::Box);
    ASSERT_EQ(laatikot.size(), 3u);
    const double alut[] = {5, 7.5, 12.5};
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(laatikot[i].x1 / 567, alut[i], 1e-6);
        EXPECT_NEAR(laatikot[i].x2 / 567, alut[i] + 2.5, 1e-6);
        EXPECT_NEAR(laatikot[i].y1 / 567, 25, 1e-6);
        EXPECT_NEAR(laatikot[i].y2 / 567, 26.1, 1e-6);
        EXPECT_EQ(laatikot[i].fillColor, 0);
        EXPECT_EQ(laatikot[i].penWidth, 1);
    }
    EXPECT_TRUE(ended());
    EXPECT_EQ(device->ops.back().kind, pf::PrintOp::EndDoc);
    EXPECT_EQ(printer->scaleMode(), pf::ScaleMode::Centimeters);  // not restored
    EXPECT_EQ(printer->ForeColor, 0x00FF00);

    // Given arguments stand; the program's keep-open condition leaves the page open.
    device->ops.clear();
    gPidaTulostusAuki = true;
    x = 2, y = 3, h = 1.5f, w = 6;
    se_ViivakuvioPaperille(std::string(300, '1'), x, y, h, w);
    EXPECT_EQ(x, 2.0f);
    EXPECT_EQ(w, 6.0f);
    const auto pitka = of(pf::PrintOp::Box);
    ASSERT_EQ(pitka.size(), 300u);
    EXPECT_NEAR(pitka.back().x2 / 567, 8, 1e-6);
    EXPECT_FALSE(ended());

    // An empty pattern draws nothing and leaves the arguments alone.
    device->ops.clear();
    gPidaTulostusAuki = false;
    x = y = h = w = 0;
    se_ViivakuvioPaperille("", x, y, h, w);
    se_ViivakuvioPaperilleEiEndDoc("", x, y, h, w);
    EXPECT_TRUE(device->ops.empty());
    EXPECT_EQ(x, 0.0f);
}

TEST_F(BarcodeDrawing, PatternInCentimetresKeepingThePageOpen) {
    printer->DrawWidth = 4;
    printer->setScaleMode(pf::ScaleMode::Inches);
    printer->FontTransparent = true;
    float x = 0, y = 2, h = 0, w = 5;
    se_ViivakuvioPaperilleEiEndDoc("0110", x, y, h, w);
    EXPECT_EQ(x, 5.0f);
    EXPECT_EQ(h, 1.1f);
    const auto laatikot = of(pf::PrintOp::Box);
    ASSERT_EQ(laatikot.size(), 2u);
    EXPECT_NEAR(laatikot[0].x1 / 567, 6.25, 1e-6);
    EXPECT_NEAR(laatikot[1].x2 / 567, 8.75, 1e-6);
    EXPECT_NEAR(laatikot[0].y1 / 567, 2, 1e-6);
    EXPECT_EQ(laatikot[0].penWidth, 1);
    EXPECT_FALSE(ended());
    EXPECT_EQ(printer->DrawWidth, 4);
    EXPECT_EQ(printer->scaleMode(), pf::ScaleMode::Inches);
    EXPECT_TRUE(printer->FontTransparent);
}

// The bank barcode's 332 modules drawn in pixels: module i a line at x + (i - 1) m, the bar
// height 1.1 cm, x, y and the height handed back in pixels.
TEST_F(BarcodeDrawing, PatternInPixels) {
    const std::string kuvio =
        fe_Code128Kuvio(fe_Pankkiviivakoodi4("FI79 4405 2020 0360 82", "868516259619897", 4883.15, "12.6.2010"));
    ASSERT_EQ(kuvio.size(), 332u);
    printer->setScaleMode(pf::ScaleMode::Centimeters);
    float x = 1, y = 2, h = 99;
    se_ViivakuvioPaperillePikseleina(kuvio, x, y, h);
    const int m = 7;  // 10.5 cm = 2480.6 px at 600 dpi, / 332
    EXPECT_FLOAT_EQ(x, static_cast<float>(567 / 2.4));
    EXPECT_FLOAT_EQ(y, static_cast<float>(1134 / 2.4));
    EXPECT_EQ(h, 259.0f);  // 1.1 cm = 259.9 px
    const auto viivat = of(pf::PrintOp::Line);
    ASSERT_EQ(viivat.size(), static_cast<std::size_t>(std::count(kuvio.begin(), kuvio.end(), '1')));
    std::string piirretty(kuvio.size(), '0');
    for (const auto& v : viivat) {
        const double i = (px(v.x1) - x) / m;
        ASSERT_NEAR(i, std::round(i), 1e-3);
        piirretty[static_cast<std::size_t>(std::lround(i))] = '1';
        EXPECT_NEAR(px(v.x2), px(v.x1), 1e-6);
        EXPECT_NEAR(px(v.y1), y, 1e-3);
        EXPECT_NEAR(px(v.y2), y + 259, 1e-3);
        EXPECT_EQ(v.penWidth, m);
        EXPECT_EQ(v.color, 0);
    }
    EXPECT_EQ(piirretty, kuvio);
    EXPECT_TRUE(ended());
    EXPECT_EQ(printer->scaleMode(), pf::ScaleMode::Pixels);  // not restored
    EXPECT_EQ(printer->DrawWidth, m);

    // Zero x and y take 5 and 25 in the current unit; the keep-open condition holds the page.
    device->ops.clear();
    gPidaTulostusAuki = true;
    printer->setScaleMode(pf::ScaleMode::Twips);
    x = y = 0;
    se_ViivakuvioPaperillePikseleina("101", x, y, h);
    EXPECT_FLOAT_EQ(x, static_cast<float>(5 / 2.4));
    EXPECT_FLOAT_EQ(y, static_cast<float>(25 / 2.4));
    EXPECT_EQ(of(pf::PrintOp::Line).size(), 2u);
    EXPECT_FALSE(ended());

    // Nothing for an empty pattern.
    device->ops.clear();
    gPidaTulostusAuki = false;
    x = y = 0;
    se_ViivakuvioPaperillePikseleina("", x, y, h);
    EXPECT_TRUE(device->ops.empty());
    EXPECT_EQ(x, 0.0f);
}

// Under 80 dpi 10.5 cm is fewer than 332 pixels: each module still gets a pixel of its own
// instead of every bar falling on one line.
TEST_F(BarcodeDrawing, PatternInPixelsOnACoarseDevice) {
    install(72);
    float x = 0, y = 0, h = 0;
    se_ViivakuvioPaperillePikseleina("1011", x, y, h);
    const auto viivat = of(pf::PrintOp::Line);
    ASSERT_EQ(viivat.size(), 3u);
    EXPECT_NEAR(px(viivat[0].x1) - x, 0, 1e-6);
    EXPECT_NEAR(px(viivat[1].x1) - x, 2, 1e-6);
    EXPECT_NEAR(px(viivat[2].x1) - x, 3, 1e-6);
    EXPECT_EQ(h, 31.0f);  // 1.1 cm = 31.2 px at 72 dpi
}

// --- Bank barcode ---

class BankBarcode : public SystemTest {
protected:
    void SetUp() override {
        SystemTest::SetUp();
        gValuutta.clear();
    }
    void TearDown() override {
        gValuutta.clear();
        SystemTest::TearDown();
    }
    // The digits inside a Code 128 character text, after checking its frame: start C, the
    // check value of the digits, stop.
    static std::string digitsOf(const std::string& merkit) {
        EXPECT_EQ(merkit.size(), 30u);
        if (merkit.size() != 30) return {};
        EXPECT_EQ(static_cast<unsigned char>(merkit.front()), 137);
        EXPECT_EQ(static_cast<unsigned char>(merkit.back()), 138);
        std::string d;
        for (std::size_t i = 1; i <= 27; ++i) {
            const int v = static_cast<unsigned char>(merkit[i]) - 32;
            EXPECT_TRUE(v >= 0 && v <= 99) << v;
            d += static_cast<char>('0' + v / 10);
            d += static_cast<char>('0' + v % 10);
        }
        EXPECT_EQ(static_cast<unsigned char>(merkit[28]) - 32, fe_Code128CTarkiste(d));
        return d;
    }
};

const std::string kIban = "FI79 4405 2020 0360 82";

TEST_F(BankBarcode, Version4And5Examples) {
    const std::string v4 = "479440520200360820048831500000000868516259619897100612";
    const std::string v5 = "579440520200360820048831509000000868516259619897100612";
    EXPECT_EQ(fe_Virtuaaliviivakoodi4(kIban, "868516259619897", 4883.15, "12.6.2010"), v4);
    EXPECT_EQ(fe_Virtuaaliviivakoodi4("FI7944052020036082", "86851 62596 19897", 4883.15, "12.06.2010"), v4);
    EXPECT_EQ(fe_Virtuaaliviivakoodi4(kIban, "RF09 8685 1625 9619 897", 4883.15, "12.6.2010"), v4);
    EXPECT_EQ(fe_Pankkiviivakoodi5(kIban, "RF09 8685 1625 9619 897", 4883.15, "12.6.2010", 2), v5);
    EXPECT_EQ(fe_Pankkiviivakoodi5(kIban, "868516259619897", 4883.15, "12.6.2010", 2), v5);  // made an RF reference

    const std::string c4 = fe_Pankkiviivakoodi4(kIban, "868516259619897", 4883.15, "12.6.2010");
    EXPECT_EQ(digitsOf(c4), v4);
    EXPECT_EQ(static_cast<unsigned char>(c4[28]), 40 + 32);
    EXPECT_EQ(static_cast<unsigned char>(c4[1]), 47 + 32);  // the first pair "47"
    for (std::int16_t muoto : {0, 1, 3, -2})
        EXPECT_EQ(digitsOf(fe_Pankkiviivakoodi5(kIban, "RF09868516259619897", 4883.15, "12.6.2010", muoto)), v5);
    EXPECT_EQ(fe_Code128Kuvio(c4).size(), 332u);
}

TEST_F(BankBarcode, Fields) {
    struct Case {
        std::string viite;
        double summa;
        std::string erapaiva;
        std::size_t kohta;  // 1-based
        std::string odotettu;
    } v4[] = {
        {"1234561", 1234.56, "", 18, "00123456"},
        {"1234561", 0, "", 18, "00000000"},
        {"1234561", 1000000, "", 18, "00000000"},
        {"1234561", -12.5, "", 18, "00000000"},
        {"1234561", 999999.99, "", 18, "99999999"},
        {"1234561", 0.005, "", 18, "00000001"},  // the half cent rounds up
        {"1234561", std::nan(""), "", 18, "00000000"},
        {"1234561", 1, "15.3.2024", 49, "240315"},
        {"1234561", 1, "", 49, "000000"},
        {"1234561", 1, "31.2.2024", 49, "000000"},  // no such date
        {"1234561", 1, "ensi viikolla", 49, "000000"},
        {"1234561", 1, "1.1.2000", 49, "000101"},
        {"1234561", 1, "", 26, "000"},
        {"RF34 1234 561", 1, "", 29, "00000000000001234561"},
        {"1234561", 1, "", 29, "00000000000001234561"},
        {"", 1, "", 29, "00000000000000000000"},
        {"123456789012345678901234", 1, "", 29, "56789012345678901234"},  // the rightmost 20
        // An RF reference whose Finnish part fails its check leaves the marker in the last place.
        {"RF34 1234 562", 1, "", 29, "0000000000000000000x"},
    };
    for (const auto& c : v4) {
        const std::string d = fe_Virtuaaliviivakoodi4(kIban, c.viite, c.summa, c.erapaiva);
        ASSERT_EQ(d.size(), 54u) << c.viite;
        EXPECT_EQ(d.substr(0, 17), "47944052020036082");
        EXPECT_EQ(d.substr(c.kohta - 1, c.odotettu.size()), c.odotettu)
            << c.viite << " " << c.summa << " " << c.erapaiva;
    }

    const std::string v5 = fe_Pankkiviivakoodi5(kIban, "1234561", 1234.56, "15.3.2024", 2);
    ASSERT_EQ(v5.size(), 54u);
    EXPECT_EQ(v5.substr(0, 25), "5794405202003608200123456");
    EXPECT_EQ(v5.substr(25, 2), "34");
    EXPECT_EQ(v5.substr(27, 21), "000000000000001234561");
    EXPECT_EQ(v5.substr(48), "240315");
    // A reference base with letters, and one too short to carry its RF check digits: 23 zeros.
    for (const std::string& viite : std::initializer_list<std::string>{"RF71 ABCD 1234", "RF", "RF1"}) {
        const std::string d = fe_Pankkiviivakoodi5(kIban, viite, 1, "", 2);
        ASSERT_EQ(d.size(), 54u) << viite;
        EXPECT_EQ(d.substr(25, 23), std::string(23, '0')) << viite;
        EXPECT_EQ(digitsOf(fe_Pankkiviivakoodi5(kIban, viite, 1, "", 0)), d);
    }
}

// A lower-case reference cannot be put in RF form: the converter reports it, and the barcode
// carries no reference.
TEST_F(BankBarcode, Version5WithAnUnreadableReference) {
    std::string shown;
    answerProblem(&shown);
    const std::string d = fe_Pankkiviivakoodi5(kIban, "abc", 1, "", 2);
    ASSERT_EQ(d.size(), 54u);
    EXPECT_EQ(d.substr(25, 23), std::string(23, '0'));
    EXPECT_NE(shown.find("rf_RFviiteFIviitteesta"), std::string::npos) << shown;
}

TEST_F(BankBarcode, Version1And2) {
    const std::string d2 = "212345600000785001234560000000000000123456124031500003";
    EXPECT_EQ(digitsOf(fe_Pankkiviivakoodi2("123456-785", "1234561", 1234.56, "15.3.2024")), d2);
    EXPECT_EQ(digitsOf(fe_Pankkiviivakoodi2("12345600000785", "12345 61", 1234.56, "15.03.2024")), d2);
    gValuutta = "mk";
    EXPECT_EQ(digitsOf(fe_Pankkiviivakoodi2("123456-785", "1234561", 1234.56, "15.3.2024")),
              "112345600000785001234560000000000000123456124031500006");
    gValuutta = "MK";  // only the exact text is markka
    EXPECT_EQ(digitsOf(fe_Pankkiviivakoodi2("423456-781", "", 0, "")),
              "242345670000081000000000000000000000000000000000000008");
}

TEST_F(BankBarcode, AccountThatFailsGivesNothing) {
    // The IBAN of another country passes its own check but is no Finnish account.
    for (const std::string& iban :
         std::initializer_list<std::string>{"FI79 4405 2020 0360 83", "FI7944052020036", "", "   ",
                                            "GB82 WEST 1234 5698 7654 32", "123456-785", repeat("FI79", 2500)}) {
        EXPECT_EQ(fe_Virtuaaliviivakoodi4(iban, "1234561", 10, ""), "") << iban.substr(0, 40);
        EXPECT_EQ(fe_Pankkiviivakoodi4(iban, "1234561", 10, ""), "") << iban.substr(0, 40);
        EXPECT_EQ(fe_Pankkiviivakoodi5(iban, "1234561", 10, "", 2), "") << iban.substr(0, 40);
        EXPECT_EQ(fe_Pankkiviivakoodi5(iban, "1234561", 10, "", 0), "") << iban.substr(0, 40);
    }
    for (const std::string& tili : std::initializer_list<std::string>{"123456-786", "FI79 4405 2020 0360 82", "", "abc",
                                                                      repeat("1", 10000)})
        EXPECT_EQ(fe_Pankkiviivakoodi2(tili, "1234561", 10, ""), "") << tili.substr(0, 40);
    // Lower-case letters of a valid IBAN are still the same account.
    EXPECT_EQ(fe_Virtuaaliviivakoodi4("fi79 4405 2020 0360 82", "1234561", 1, "").substr(0, 17), "47944052020036082");
}

// Code set C holds digits only: a reference that leaves a non-digit among the 54 places gives
// no Code 128 text rather than one that scans as something else.
TEST_F(BankBarcode, NoCode128TextForNonDigits) {
    EXPECT_EQ(fe_Pankkiviivakoodi4(kIban, "RF34 1234 562", 1, ""), "");
    EXPECT_EQ(fe_Pankkiviivakoodi4(kIban, "12A4", 1, ""), "");
    EXPECT_EQ(fe_Pankkiviivakoodi2("123456-785", "RF34 1234 561", 1, ""), "");
    EXPECT_EQ(fe_Pankkiviivakoodi2("123456-785", "1234561\xE4", 1, ""), "");
}

// Any valid input gives 54 digits and a 30-character text framed by start C and stop that
// draws as 332 modules.
TEST_F(BankBarcode, Code128TextOfAnyInput) {
    std::mt19937 rng(20240315);
    std::uniform_int_distribution<int> numero(0, 9);
    std::uniform_real_distribution<double> summa(-10, 1200000);
    std::uniform_int_distribution<int> paiva(1, 28), kuukausi(1, 12), vuosi(1990, 2099);
    for (int n = 0; n < 200; ++n) {
        std::string pohja;
        for (int k = numero(rng) + 3; k > 0; --k) pohja += static_cast<char>('0' + numero(rng));
        const std::string viite = pohja + fe_LisaaTarkiste731(pohja).back();
        const std::string pvm = std::to_string(paiva(rng)) + "." + std::to_string(kuukausi(rng)) + "." +
                                std::to_string(vuosi(rng));
        const double s = summa(rng);
        const std::string d4 = fe_Virtuaaliviivakoodi4(kIban, viite, s, pvm);
        const std::string d5 = fe_Pankkiviivakoodi5(kIban, viite, s, pvm, 2);
        ASSERT_EQ(d4.size(), 54u);
        ASSERT_EQ(d5.size(), 54u);
        const std::string c4 = fe_Pankkiviivakoodi4(kIban, viite, s, pvm);
        EXPECT_EQ(digitsOf(c4), d4);
        EXPECT_EQ(digitsOf(fe_Pankkiviivakoodi5(kIban, viite, s, pvm, 1)), d5);
        const std::string d2 = digitsOf(fe_Pankkiviivakoodi2("123456-785", viite, s, pvm));
        EXPECT_EQ(d2, fe_LisaaTarkiste731(d2.substr(0, 53)));
        EXPECT_EQ(fe_Code128Kuvio(c4).size(), 332u);
    }
}

TEST_F(BankBarcode, CheckDigit731) {
    struct Case {
        std::string numerot, tulos;
    } cases[] = {
        {"123456", "1234561"},
        {"86851625961989", "868516259619897"},
        {"55", "550"},  // 10 becomes 0
        {"", "0"},
    };
    for (const auto& c : cases) EXPECT_EQ(fe_LisaaTarkiste731(c.numerot), c.tulos) << c.numerot;
}

}  // namespace kr::test
