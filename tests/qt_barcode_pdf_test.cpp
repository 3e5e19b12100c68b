// Each barcode symbol drawn through the PDF printer, with the same drawing recorded: the
// bars in the recording stand where the pattern says, and the PDF holds the page.
#include <fstream>
#include <sstream>

#include "fixture.hpp"
#include "library/codes/bank_barcode.hpp"
#include "library/codes/barcodes.hpp"
#include "platform/printer.hpp"
#include "platform/qt/qt_printer.hpp"
#include "qt_app.hpp"

namespace kr::test {

using platform::PrintOp;

// Before each test the current printer draws through a tee over a PDF device and a recording
// device at 600 pixels per inch, so each drawing call can be checked op by op and the PDF read
// back afterwards.
class QtBarcodePdf : public SystemTest {
protected:
    static void SetUpTestSuite() { startQt(); }
    void SetUp() override {
        SystemTest::SetUp();
        pdf = root / "viivakoodit.pdf";
        recording = std::make_shared<platform::RecordingDevice>("Kuvero PDF", 600);
        auto tee = std::make_shared<platform::TeeDevice>(std::make_shared<platform::PdfDevice>(pdf), recording);
        platform::SetCurrentPrinter(std::make_shared<platform::Printer>(tee));
    }
    void TearDown() override {
        platform::SetCurrentPrinter(nullptr);
        SystemTest::TearDown();
    }
    // The x positions (device pixels) of the vertical lines recorded from index `from` on.
    std::vector<long> lineColumns(std::size_t from, double top) const {
        std::vector<long> xs;
        // Twips per recorded pixel at 600 dpi: 1440 / 600 = 2.4.
        const double tpp = 1440.0 / 600;
        for (std::size_t i = from; i < recording->ops.size(); ++i) {
            const PrintOp& op = recording->ops[i];
            // Only vertical lines (x1 == x2) whose top matches `top` in twips count. Results keep
            // recording order and may repeat a column.
            if (op.kind == PrintOp::Line && op.x1 == op.x2 && std::abs(op.y1 - top) < 1e-6)
                xs.push_back(std::lround(op.x1 / tpp));
        }
        return xs;
    }
    fs::path pdf;
    std::shared_ptr<platform::RecordingDevice> recording;
};

TEST_F(QtBarcodePdf, EachSymbolStandsOnThePageAsItsPattern) {
    auto& printer = platform::CurrentPrinter();
    const double tpp = printer.TwipsPerPixelX();

    // EAN-13 at (480, 480) pixels: module i (1-based) is a line at X0 + (i - 1) * m.
    printer.setScaleMode(platform::ScaleMode::Pixels);
    printer.setCurrentX(480);
    printer.setCurrentY(480);
    const std::size_t eanFrom = recording->ops.size();
    se_EAN13Paperille("4006381333931");
    const std::string kuvio = fe_EAN13Kuvio("4006381333931");
    // The symbol's left edge is 0.363 cm (567 twips each) past X. With 2.4 twips per pixel: 0.363
    // * 567 / 2.4 ≈ 85.8, so x0 = 565.
    const long x0 = 480 + static_cast<long>(0.363 * 567 / tpp);
    // Module width in whole pixels: 3.135 * 567 / 2.4 / 94 ≈ 7.88, truncated to 7, plus 1 gives 8.
    const long m = static_cast<long>(3.135 * 567 / tpp / 94) + 1;
    std::vector<long> want;
    // A dark module gives one column, widened to m columns when the next module is also dark, so
    // neighbouring dark modules are expected as a solid run.
    for (std::size_t i = 0; i < kuvio.size(); ++i)
        if (kuvio[i] == '1')
            for (long k = 0; k < (i + 1 < kuvio.size() && kuvio[i + 1] == '1' ? m : 1); ++k)
                want.push_back(x0 + static_cast<long>(i) * m + k);
    std::vector<long> got = lineColumns(eanFrom, 480 * tpp);
    // Both sides are sorted and deduplicated, so only the set of covered columns is compared, not
    // the drawing order or repeated lines.
    std::sort(got.begin(), got.end());
    got.erase(std::unique(got.begin(), got.end()), got.end());
    std::sort(want.begin(), want.end());
    want.erase(std::unique(want.begin(), want.end()), want.end());
    EXPECT_EQ(got, want);

    // Code 39 under it: one filled box per dark module.
    printer.setScaleMode(platform::ScaleMode::Centimeters);
    printer.setCurrentX(2);
    printer.setCurrentY(5);
    std::string teksti = "KUVERO-39";
    const std::size_t c39From = recording->ops.size();
    // The call rewrites teksti in place, wrapping it in the '*' start and stop characters, as
    // checked below.
    se_Code39Paperille(teksti);
    const std::string c39 = fe_Code39Kuvio("KUVERO-39");
    std::size_t boxes = 0;
    for (std::size_t i = c39From; i < recording->ops.size(); ++i) boxes += recording->ops[i].kind == PrintOp::Box;
    // Box ops are counted only from c39From on. Their number must equal the '1' characters of the
    // pattern.
    EXPECT_EQ(boxes, static_cast<std::size_t>(std::count(c39.begin(), c39.end(), '1')));
    EXPECT_EQ(teksti, "*KUVERO-39*");

    // The bank barcode in printer pixels, which ends the document.
    const std::string merkit =
        fe_Pankkiviivakoodi4("FI79 4405 2020 0360 82", "86851 62596 19897", 4883.15, "12.6.2010");
    // The bank barcode data must be exactly 30 characters before it is encoded as Code 128.
    ASSERT_EQ(merkit.size(), 30u);
    const std::string pankki = fe_Code128Kuvio(merkit);
    float x = 480, y = 1900, h = 0;
    printer.setScaleMode(platform::ScaleMode::Pixels);
    const std::size_t bankFrom = recording->ops.size();
    se_ViivakuvioPaperillePikseleina(pankki, x, y, h);
    // Bank module width: 10.5 * 567 / 2.4 ≈ 2480 pixels, divided by 332 modules gives 7 (integer
    // division).
    const long mb = static_cast<long>(10.5 * 567 / tpp) / 332;
    std::vector<long> bankWant;
    for (std::size_t i = 0; i < pankki.size(); ++i)
        if (pankki[i] == '1') bankWant.push_back(std::lround(x) + static_cast<long>(i) * mb);
    // Unlike the EAN check, this comparison is unsorted and unwidened. It expects one line per
    // dark module, left to right.
    EXPECT_EQ(lineColumns(bankFrom, y * tpp), bankWant);
    // The recording must end with EndDoc, so drawing the bank barcode ends the document.
    EXPECT_EQ(recording->ops.back().kind, PrintOp::EndDoc);

    // The PDF is whole: one page.
    std::ifstream in(pdf, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    const std::string bytes = s.str();
    EXPECT_EQ(bytes.substr(0, 5), "%PDF-");
    // "/Count 1" in the page tree shows the PDF holds exactly one page.
    EXPECT_NE(bytes.find("/Count 1"), std::string::npos);
    // When KUVERO_KEEP_PDF names a path, the PDF is copied there, overwriting any existing file.
    if (const char* keep = std::getenv("KUVERO_KEEP_PDF")) fs::copy_file(pdf, keep, fs::copy_options::overwrite_existing);
}

}  // namespace kr::test
