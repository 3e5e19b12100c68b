// The PDF printer and the system printers on real Qt paint devices (offscreen).
#include <algorithm>
#include <fstream>
#include <functional>
#include <regex>
#include <sstream>

#include "fixture.hpp"
#include "platform/printer.hpp"
#include "platform/qt/qt_printer.hpp"
#include "qt_app.hpp"

namespace kr::test {

using namespace text::literals;
using platform::PrintOp;
using platform::ScaleMode;

class QtPrinter : public SystemTest {
protected:
    static void SetUpTestSuite() { startQt(); }
    static std::string bytes(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // The page count of a PDF file's page tree (-1 when it has none).
    static int pageCount(const fs::path& p) {
        std::smatch m;
        const std::string b = bytes(p);
        static const std::regex count(R"(/Type\s*/Pages\b[^>]*?/Count\s+(\d+))");
        if (!std::regex_search(b, m, count)) return -1;
        return std::stoi(m[1]);
    }
    static std::vector<std::string> namesIn(const fs::path& dir) {
        std::vector<std::string> out;
        for (auto& e : fs::directory_iterator(dir)) out.push_back(e.path().filename().string());
        std::sort(out.begin(), out.end());
        return out;
    }
    // Draws a document of the given number of pages.
    static void document(platform::Printer& p, int pages) {
        for (int i = 1; i <= pages; ++i) {
            if (i > 1) p.NewPage();
            p.Print("Sivu " + std::to_string(i));
        }
        p.EndDoc();
    }
    static int errorOf(const std::function<void()>& f) {
        try {
            f();
        } catch (const VbError& e) {
            return e.number();
        }
        return 0;
    }
};

TEST_F(QtPrinter, DrawsThePagesOfAPdfAndRecordsThem) {
    const fs::path file = root / "tuloste.pdf";
    auto pdf = std::make_shared<platform::PdfDevice>(file);
    auto rec = std::make_shared<platform::RecordingDevice>();
    platform::Printer p(std::make_shared<platform::TeeDevice>(pdf, rec));
    EXPECT_EQ(p.DeviceName(), "Kuvero PDF");
    EXPECT_DOUBLE_EQ(p.TwipsPerPixelX(), 2.4);  // 600 dots per inch
    EXPECT_NEAR(p.ScaleWidth(), 11906, 1);      // A4
    EXPECT_NEAR(p.ScaleHeight(), 16838, 1);

    // Page 1: a frame 1 cm inside the sheet, a heading, body text, a filled box, a thick line.
    p.setScaleMode(ScaleMode::Centimeters);
    p.Box(1, 1, 20, 28.7, false);
    p.Font.name = "Times New Roman";
    p.Font.size = 24;
    p.Font.bold = true;
    p.setCurrentX(2);
    p.setCurrentY(2);
    p.Print("Otsikko \xC4\xD6\xC5");  // ÄÖÅ
    p.Font.bold = false;
    p.Font.size = 12;
    p.setCurrentX(2);
    p.Print("Toinen rivi\r\nkolmas rivi");
    p.Box(2, 6, 7, 8, true);
    p.DrawWidth = 20;
    p.Line(2, 10, 19, 10);
    p.NewPage();
    // Page 2: a fixed-pitch font at the sheet's corner.
    p.Font.name = "Courier New";
    p.Print("Sivu 2");
    p.EndDoc();

    const std::string b = bytes(file);
    ASSERT_GE(b.size(), 5u);
    EXPECT_EQ(b.substr(0, 5), "%PDF-");
    EXPECT_EQ(pageCount(file), 2);
    EXPECT_EQ(pdf->documents(), 1);
    EXPECT_EQ(namesIn(root), (std::vector<std::string>{"app", "c", "tuloste.pdf"})) << "no temporary left behind";

    std::vector<PrintOp::Kind> kinds;
    for (auto& op : rec->ops) kinds.push_back(op.kind);
    const std::vector<PrintOp::Kind> want = {PrintOp::Box,  PrintOp::Text,    PrintOp::Text, PrintOp::Text,  PrintOp::Box,
                                             PrintOp::Line, PrintOp::NewPage, PrintOp::Text, PrintOp::EndDoc};
    EXPECT_EQ(kinds, want);
    EXPECT_EQ(rec->ops[5].penWidth, 20);
    EXPECT_EQ(rec->ops[7].page, 2);
    // The heading's line height, measured in the real 24-point font (480 twips to its em),
    // places the next line.
    const double advance = rec->ops[2].y1 - rec->ops[1].y1;
    EXPECT_GT(advance, 480);
    EXPECT_LT(advance, 480 * 1.6);
}

TEST_F(QtPrinter, MeasuresTextInTheRealFont) {
    platform::PdfDevice pdf(root / "mitta.pdf");
    platform::PrinterFont sans{"Arial", 10}, mono{"Courier New", 10}, big{"Arial", 20};
    // A proportional font is narrow for i and wide for W; a fixed-pitch one is not.
    EXPECT_GT(pdf.textWidth("WWWW", sans), 2 * pdf.textWidth("iiii", sans));
    EXPECT_NEAR(pdf.textWidth("WWWW", mono), pdf.textWidth("iiii", mono), 1);
    // Courier is 0.6 of its size wide: ten characters of 10 points are 1 200 twips.
    EXPECT_NEAR(pdf.textWidth("0123456789", mono), 1200, 12);
    // Sizes scale, fractions included.
    EXPECT_NEAR(pdf.textWidth("Kuvero", big), 2 * pdf.textWidth("Kuvero", sans), 10);
    platform::PrinterFont half{"Arial", 10.5};
    EXPECT_GT(pdf.textWidth("Kuvero", half), pdf.textWidth("Kuvero", sans));
    // A line of 10 points is a little over 200 twips high, whatever its text.
    const double h = pdf.textHeight("Xg", sans);
    EXPECT_GT(h, 200);
    EXPECT_LT(h, 280);
    EXPECT_DOUBLE_EQ(pdf.textHeight("", sans), h);
    EXPECT_DOUBLE_EQ(pdf.textWidth("", sans), 0);
    platform::PrinterFont none{"Arial", 0};
    EXPECT_DOUBLE_EQ(pdf.textWidth("Kuvero", none), 0);
    // Measuring opens no document and writes no file.
    EXPECT_FALSE(fs::exists(root / "mitta.pdf"));
}

TEST_F(QtPrinter, ALaterDocumentReplacesTheFileAndADroppedOneIsFinished) {
    const fs::path file = root / "tuloste.pdf";
    auto pdf = std::make_shared<platform::PdfDevice>(file);
    platform::Printer p(pdf);
    document(p, 3);
    EXPECT_EQ(pageCount(file), 3);
    document(p, 1);
    EXPECT_EQ(pageCount(file), 1);
    EXPECT_EQ(pdf->documents(), 2);

    // A printer dropped with its document open sends what it has.
    const fs::path other = root / "kesken.pdf";
    {
        platform::Printer q(std::make_shared<platform::PdfDevice>(other));
        q.Print("kesken");
        q.NewPage();
        q.Print("toinen sivu");
        EXPECT_FALSE(fs::exists(other));
    }
    EXPECT_EQ(pageCount(other), 2);
}

TEST_F(QtPrinter, AFailedPrintoutLeavesTheEarlierFileWhole) {
    // A folder that does not exist: the first drawing fails with a printer error and opens
    // no document, so drawing again once the folder is there prints.
    const fs::path file = root / "puuttuu" / "tuloste.pdf";
    platform::Printer p(std::make_shared<platform::PdfDevice>(file));
    EXPECT_EQ(errorOf([&] { p.Print("eka"); }), err::PrinterError);
    EXPECT_FALSE(p.started());
    fs::create_directories(root / "puuttuu");
    document(p, 2);
    EXPECT_EQ(pageCount(file), 2);
    const std::string before = bytes(file);

    // A disk that fills up during the next printout: the error comes at the end of the
    // document, the earlier file is untouched and no temporary is left.
    {
        DiskLimit limit(2000);
        p.Print(std::string(3000, 'x'));
        for (int i = 0; i < 20; ++i) {
            p.NewPage();
            p.Print("Sivu " + std::string(200, 'y'));
        }
        EXPECT_EQ(errorOf([&] { p.EndDoc(); }), err::PrinterError);
    }
    EXPECT_EQ(bytes(file), before);
    EXPECT_EQ(namesIn(root / "puuttuu"), (std::vector<std::string>{"tuloste.pdf"}));
    // The printer goes on with a new document.
    document(p, 1);
    EXPECT_EQ(pageCount(file), 1);
}

TEST_F(QtPrinter, APrinterTheSystemDoesNotKnowFailsAtTheFirstDrawing) {
    const auto installed = platform::InstalledPrinterNames();
    const std::string name = "Ei t\xE4llaista tulostinta";
    ASSERT_EQ(std::find(installed.begin(), installed.end(), name), installed.end());
    platform::Printer p(std::make_shared<platform::SystemPrinterDevice>(name));
    EXPECT_EQ(p.DeviceName(), name);
    EXPECT_GT(p.ScaleWidth(), 0);
    EXPECT_EQ(errorOf([&] { p.Line(0, 0, 1000, 1000); }), err::PrinterError);
    EXPECT_FALSE(p.started());
}

}  // namespace kr::test
