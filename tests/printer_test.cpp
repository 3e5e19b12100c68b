// The printer's units, position and pages, read back from the recording device.
#include <cmath>
#include <string>
#include <vector>

#include "fixture.hpp"
#include "platform/printer.hpp"
#include "platform/services.hpp"

namespace kr::test {

using namespace text::literals;
using platform::PrintOp;
using platform::ScaleMode;

class PrinterTest : public ::testing::Test {
protected:
    PrinterTest() : dev(std::make_shared<platform::RecordingDevice>()), p(dev) {}
    std::vector<PrintOp> ops(PrintOp::Kind kind) const {
        std::vector<PrintOp> out;
        for (auto& op : dev->ops)
            if (op.kind == kind) out.push_back(op);
        return out;
    }
    std::shared_ptr<platform::RecordingDevice> dev;
    platform::Printer p;
    // Font 10: a character is 120 twips wide, a line 240 twips high on the recording device.
    static constexpr double kChar = 120, kLine = 240;
};

TEST_F(PrinterTest, UnitsOfEveryScaleMode) {
    struct Case {
        ScaleMode mode;
        double dpi, x, y;  // twips in one unit across and down
    } cases[] = {
        {ScaleMode::Twips, 600, 1, 1},          {ScaleMode::Points, 600, 20, 20},
        {ScaleMode::Pixels, 600, 2.4, 2.4},     {ScaleMode::Pixels, 96, 15, 15},
        {ScaleMode::Characters, 600, 120, 240}, {ScaleMode::Inches, 600, 1440, 1440},
        {ScaleMode::Millimeters, 600, 56.7, 56.7}, {ScaleMode::Centimeters, 600, 567, 567},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        auto d = std::make_shared<platform::RecordingDevice>("r", c.dpi);
        platform::Printer q(d);
        q.setScaleMode(c.mode);
        q.Line(1, 2, 3, 4);
        q.Box(0.5, 1.5, 2, 10, true);
        ASSERT_EQ(d->ops.size(), 2u);
        const PrintOp& l = d->ops[0];
        EXPECT_DOUBLE_EQ(l.x1, 1 * c.x);
        EXPECT_DOUBLE_EQ(l.y1, 2 * c.y);
        EXPECT_DOUBLE_EQ(l.x2, 3 * c.x);
        EXPECT_DOUBLE_EQ(l.y2, 4 * c.y);
        const PrintOp& b = d->ops[1];
        EXPECT_DOUBLE_EQ(b.x1, 0.5 * c.x);
        EXPECT_DOUBLE_EQ(b.y2, 10 * c.y);
        // The box's far corner is the current position, read in the unit and in twips.
        EXPECT_DOUBLE_EQ(q.CurrentX(), 2);
        EXPECT_DOUBLE_EQ(q.CurrentY(), 10);
        EXPECT_DOUBLE_EQ(q.ScaleWidth(), 11906 / c.x);
        EXPECT_DOUBLE_EQ(q.ScaleHeight(), 16838 / c.y);
        q.setScaleMode(ScaleMode::Twips);
        EXPECT_DOUBLE_EQ(q.CurrentX(), 2 * c.x);
        EXPECT_DOUBLE_EQ(q.CurrentY(), 10 * c.y);
        EXPECT_DOUBLE_EQ(q.ScaleX(3, c.mode, ScaleMode::Twips), 3 * c.x);
        EXPECT_DOUBLE_EQ(q.ScaleY(3 * c.y, ScaleMode::Twips, c.mode), 3);
    }
    // 10.5 cm in pixels at 600 dots per inch, as the bank barcode's module width needs it.
    EXPECT_DOUBLE_EQ(p.ScaleX(10.5, ScaleMode::Centimeters, ScaleMode::Pixels), 10.5 * 567 / 2.4);
}

TEST_F(PrinterTest, ChangingTheScaleKeepsThePlaceOnThePage) {
    p.setScaleMode(ScaleMode::Centimeters);
    p.setCurrentX(5);
    p.setCurrentY(25);
    p.setScaleMode(ScaleMode::Pixels);
    EXPECT_DOUBLE_EQ(p.CurrentX(), 5 * 567 / 2.4);
    EXPECT_DOUBLE_EQ(p.CurrentY(), 25 * 567 / 2.4);
    p.Line(p.CurrentX(), p.CurrentY(), p.CurrentX(), p.CurrentY() + 10);
    EXPECT_DOUBLE_EQ(dev->ops.at(0).x1, 5 * 567);
    EXPECT_DOUBLE_EQ(dev->ops.at(0).y2, 25 * 567 + 24);
    EXPECT_DOUBLE_EQ(p.TwipsPerPixelX(), 2.4);
}

TEST_F(PrinterTest, PrintMovesThePosition) {
    p.setCurrentX(100);
    p.setCurrentY(200);
    p.Print("abc", false);
    EXPECT_DOUBLE_EQ(p.CurrentX(), 100 + 3 * kChar);
    EXPECT_DOUBLE_EQ(p.CurrentY(), 200);
    p.Print("de");  // goes on from the end of "abc", then to the next line
    EXPECT_DOUBLE_EQ(p.CurrentX(), 0);
    EXPECT_DOUBLE_EQ(p.CurrentY(), 200 + kLine);
    p.Print("");  // an empty line draws nothing and still takes its height
    EXPECT_DOUBLE_EQ(p.CurrentY(), 200 + 2 * kLine);
    p.Print("a\r\n");  // the text's own break, then the line end: two lines
    EXPECT_DOUBLE_EQ(p.CurrentY(), 200 + 4 * kLine);

    auto texts = ops(PrintOp::Text);
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[0].text, "abc");
    EXPECT_DOUBLE_EQ(texts[0].x1, 100);
    EXPECT_DOUBLE_EQ(texts[0].y1, 200);
    EXPECT_EQ(texts[1].text, "de");
    EXPECT_DOUBLE_EQ(texts[1].x1, 100 + 3 * kChar);
    EXPECT_DOUBLE_EQ(texts[2].y1, 200 + 2 * kLine);

    // In centimetres the position reads in centimetres.
    p.setScaleMode(ScaleMode::Centimeters);
    p.setCurrentX(1.5);
    p.setCurrentY(2);
    p.Print("xy", false);
    EXPECT_DOUBLE_EQ(p.CurrentX(), 1.5 + 2 * kChar / 567);
    EXPECT_DOUBLE_EQ(dev->ops.back().x1, 1.5 * 567);
    EXPECT_DOUBLE_EQ(dev->ops.back().y1, 2 * 567);
}

TEST_F(PrinterTest, LinesOfATextStartAtTheLeftEdge) {
    p.setCurrentX(500);
    p.setCurrentY(1000);
    const std::string tail(10000, '\xE4');  // bytes past ASCII, and a long line
    p.Print("eka\r\ntoka\rkolmas\nn\xE4yt\xF6\r\n\r\n" + tail, false);
    auto texts = ops(PrintOp::Text);
    ASSERT_EQ(texts.size(), 5u);
    const struct {
        std::string text;
        double x, y;
    } want[] = {{"eka", 500, 1000},
                {"toka", 0, 1000 + kLine},
                {"kolmas", 0, 1000 + 2 * kLine},
                {"n\xE4yt\xF6", 0, 1000 + 3 * kLine},
                {tail, 0, 1000 + 5 * kLine}};  // the empty line between takes its place
    for (std::size_t i = 0; i < texts.size(); ++i) {
        EXPECT_EQ(texts[i].text, want[i].text) << i;
        EXPECT_DOUBLE_EQ(texts[i].x1, want[i].x) << i;
        EXPECT_DOUBLE_EQ(texts[i].y1, want[i].y) << i;
    }
    EXPECT_DOUBLE_EQ(p.CurrentX(), 10000 * kChar);
    EXPECT_DOUBLE_EQ(p.CurrentY(), 1000 + 5 * kLine);
}

TEST_F(PrinterTest, TabsGoToStopsOfEightSpaces) {
    p.setCurrentX(300);
    p.Print("a\tbc\t\td", false);
    auto texts = ops(PrintOp::Text);
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_DOUBLE_EQ(texts[1].x1, 300 + 8 * kChar);
    EXPECT_DOUBLE_EQ(texts[2].x1, 300 + 24 * kChar);
    EXPECT_DOUBLE_EQ(p.CurrentX(), 300 + 25 * kChar);
    EXPECT_DOUBLE_EQ(p.TextWidth("a\tbc\t\td"), 25 * kChar);
}

TEST_F(PrinterTest, TextSizesInEveryUnit) {
    p.Font.size = 10;
    struct Case {
        ScaleMode mode;
        double width, height;  // of "abcd" over "xy"
    } cases[] = {
        {ScaleMode::Twips, 480, 480},
        {ScaleMode::Points, 24, 24},
        {ScaleMode::Pixels, 200, 200},
        {ScaleMode::Characters, 4, 2},
        {ScaleMode::Inches, 480.0 / 1440, 480.0 / 1440},
        {ScaleMode::Millimeters, 480 / 56.7, 480 / 56.7},
        {ScaleMode::Centimeters, 480.0 / 567, 480.0 / 567},
    };
    for (const auto& c : cases) {
        p.setScaleMode(c.mode);
        EXPECT_DOUBLE_EQ(p.TextWidth("abcd\r\nxy"), c.width) << static_cast<int>(c.mode);
        EXPECT_DOUBLE_EQ(p.TextHeight("abcd\r\nxy"), c.height) << static_cast<int>(c.mode);
    }
    p.setScaleMode(ScaleMode::Twips);
    EXPECT_DOUBLE_EQ(p.TextHeight(""), kLine);
    EXPECT_DOUBLE_EQ(p.TextWidth(""), 0);

    // The size stays as given, fractions too, and goes with the text to the device.
    p.Font.size = 10.5;
    EXPECT_DOUBLE_EQ(p.TextWidth("ab"), 2 * 0.6 * 10.5 * 20);
    p.Print("ab");
    EXPECT_DOUBLE_EQ(dev->ops.back().font.size, 10.5);

    // Shrinking a font while a text is too wide ends: a size of nothing measures nothing.
    p.Font.size = 3;
    while (p.TextWidth("123456") > 0) p.Font.size -= 1;
    EXPECT_DOUBLE_EQ(p.Font.size, 0);
    const std::size_t before = dev->ops.size();
    p.Print("123456");
    EXPECT_EQ(dev->ops.size(), before);
}

TEST_F(PrinterTest, LinesAndBoxesCarryPenAndFill) {
    p.ForeColor = 0x0000FF;  // red
    p.FillColor = 0x00FF00;
    p.DrawWidth = 3;
    p.Line(10, 20, 30, 40);
    p.DrawWidth = 0;  // too thin: one pixel
    p.drawStyle = platform::DrawStyle::Dot;
    p.Box(1, 2, 3, 4, false);
    p.fillStyle = platform::FillStyle::Solid;
    p.drawStyle = platform::DrawStyle::Solid;
    p.Box(5, 6, 7, 8, false);
    p.Box(9, 10, 11, 12, true);
    p.drawMode = platform::DrawMode::Blackness;
    p.Box(1, 1, 2, 2, true);

    ASSERT_EQ(dev->ops.size(), 5u);
    const struct {
        PrintOp::Kind kind;
        int pen;
        std::int32_t color;
        bool filled;
        std::int32_t fill;
        platform::DrawStyle style;
    } want[] = {
        {PrintOp::Line, 3, 0x0000FF, false, 0, platform::DrawStyle::Solid},
        {PrintOp::Box, 1, 0x0000FF, false, 0, platform::DrawStyle::Dot},
        {PrintOp::Box, 1, 0x0000FF, true, 0x00FF00, platform::DrawStyle::Solid},  // solid fill style
        {PrintOp::Box, 1, 0x0000FF, true, 0x0000FF, platform::DrawStyle::Solid},  // filled: fore colour
        {PrintOp::Box, 1, 0, true, 0, platform::DrawStyle::Solid},                // black ink
    };
    for (std::size_t i = 0; i < dev->ops.size(); ++i) {
        const PrintOp& op = dev->ops[i];
        EXPECT_EQ(op.kind, want[i].kind) << i;
        EXPECT_EQ(op.penWidth, want[i].pen) << i;
        EXPECT_EQ(op.color, want[i].color) << i;
        EXPECT_EQ(op.filled, want[i].filled) << i;
        if (op.filled) {
            EXPECT_EQ(op.fillColor, want[i].fill) << i;
        }
        EXPECT_EQ(op.style, want[i].style) << i;
    }
    EXPECT_DOUBLE_EQ(dev->ops[0].x2, 30);
    EXPECT_DOUBLE_EQ(dev->ops[0].y2, 40);
    EXPECT_DOUBLE_EQ(p.CurrentX(), 2);

    // Opaque text is marked so; the colour of text is the fore colour.
    p.FontTransparent = false;
    p.Print("x");
    EXPECT_TRUE(dev->ops.back().opaque);
    EXPECT_EQ(dev->ops.back().color, 0x0000FF);
}

TEST_F(PrinterTest, PagesAndDocuments) {
    p.Copies = 2;
    p.Line(0, 0, 100, 100);
    EXPECT_TRUE(p.started());
    p.NewPage();
    EXPECT_EQ(p.Page(), 2);
    EXPECT_DOUBLE_EQ(p.CurrentX(), 0);
    EXPECT_DOUBLE_EQ(p.CurrentY(), 0);
    p.Print("toinen");
    p.EndDoc();
    EXPECT_EQ(p.Page(), 1);
    EXPECT_FALSE(p.started());
    EXPECT_DOUBLE_EQ(p.CurrentY(), 0);

    const std::vector<std::pair<PrintOp::Kind, int>> first = {
        {PrintOp::Line, 1}, {PrintOp::NewPage, 1}, {PrintOp::Text, 2}, {PrintOp::EndDoc, 2}};
    ASSERT_EQ(dev->ops.size(), first.size());
    for (std::size_t i = 0; i < first.size(); ++i) {
        EXPECT_EQ(dev->ops[i].kind, first[i].first) << i;
        EXPECT_EQ(dev->ops[i].page, first[i].second) << i;
    }

    // Ending a document with nothing on it sends nothing; the next drawing opens a new
    // document on page 1.
    p.EndDoc();
    EXPECT_EQ(dev->ops.size(), 4u);
    p.Copies = 1;
    p.setCurrentX(50);
    p.Print("uusi", false);
    EXPECT_EQ(dev->ops.back().page, 1);
    EXPECT_DOUBLE_EQ(dev->ops.back().x1, 50);
    EXPECT_DOUBLE_EQ(dev->ops.back().y1, 0);
    EXPECT_EQ(dev->documentCopies, (std::vector<int>{2, 1}));
}

TEST_F(PrinterTest, TextPastTheBottomContinuesOnANewPage) {
    // 70 lines of 240 twips fit on the 16 838-twip page; the 71st starts page 2 at the top.
    std::string text;
    for (int i = 1; i <= 100; ++i) text += "rivi " + std::to_string(i) + "\r\n";
    p.Print(text, false);
    auto texts = ops(PrintOp::Text);
    ASSERT_EQ(texts.size(), 100u);
    EXPECT_EQ(texts[69].page, 1);
    EXPECT_DOUBLE_EQ(texts[69].y1, 69 * kLine);
    EXPECT_EQ(texts[70].page, 2);
    EXPECT_DOUBLE_EQ(texts[70].y1, 0);
    EXPECT_DOUBLE_EQ(texts[99].y1, 29 * kLine);
    EXPECT_EQ(ops(PrintOp::NewPage).size(), 1u);
    EXPECT_EQ(p.Page(), 2);

    // Placing each line by hand (no line end) past the bottom does the same, at the same x.
    p.EndDoc();
    dev->ops.clear();
    p.setScaleMode(ScaleMode::Centimeters);
    p.setCurrentY(29.5);
    p.setCurrentX(1.5);
    p.Print("alhaalla", false);
    ASSERT_EQ(dev->ops.size(), 2u);
    EXPECT_EQ(dev->ops[0].kind, PrintOp::NewPage);
    EXPECT_DOUBLE_EQ(dev->ops[1].x1, 1.5 * 567);
    EXPECT_DOUBLE_EQ(dev->ops[1].y1, 0);
    EXPECT_EQ(dev->ops[1].page, 2);

    // Empty lines past the bottom make no empty page.
    p.EndDoc();
    dev->ops.clear();
    p.setScaleMode(ScaleMode::Twips);
    p.setCurrentY(16838 - 300);
    p.Print("viimeinen\r\n\r\n\r\n");
    p.EndDoc();
    EXPECT_TRUE(ops(PrintOp::NewPage).empty());
}

// A document's line wider than the page goes on over the next lines: after the last blank
// that fits, inside a word wider than the page, and never losing or repeating a character.
TEST_F(PrinterTest, ADocumentsLongLinesWrapAtThePageEdge) {
    // 99 characters of 120 twips fit across the 11 906-twip page.
    const std::string words = [] {
        std::string w;
        while (w.size() < 150) w += "sanat ";
        return w;
    }();
    struct Case {
        const char* what;
        std::string line;
        std::vector<std::size_t> lengths;  // of the printed pieces
    } cases[] = {
        {"words", words, {96, 54}},
        {"one long word", std::string(250, 'x'), {99, 99, 52}},
        {"a blank just past the edge", std::string(99, 'a') + " " + std::string(10, 'b'), {100, 10}},
        {"blanks before a long word", "   " + std::string(200, 'x'), {99, 99, 5}},
        {"fits", std::string(99, 'a'), {99}},
        {"a very long line", std::string(100000, 'y'), std::vector<std::size_t>(1010, 99)},
    };
    cases[5].lengths.push_back(100000 - 1010 * 99);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        dev->ops.clear();
        p.PrintWrapped(c.line + "\r\nseuraava");
        p.EndDoc();
        const auto texts = ops(PrintOp::Text);
        ASSERT_EQ(texts.size(), c.lengths.size() + 1);
        std::string back;
        for (std::size_t i = 0; i < c.lengths.size(); ++i) {
            EXPECT_EQ(texts[i].text.size(), c.lengths[i]) << i;
            EXPECT_DOUBLE_EQ(texts[i].x1, 0);
            EXPECT_DOUBLE_EQ(texts[i].y1, static_cast<double>(i % 70) * kLine) << i;
            EXPECT_EQ(texts[i].page, static_cast<int>(i / 70) + 1) << i;
            back += texts[i].text;
        }
        EXPECT_EQ(back, c.line);
        EXPECT_EQ(texts.back().text, "seuraava");
    }

    // A line begun further right has that much less room on its first line only.
    dev->ops.clear();
    p.setCurrentX(50 * kChar);
    p.PrintWrapped(std::string(120, 'z'));
    const auto texts = ops(PrintOp::Text);
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0].text.size(), 49u);
    EXPECT_DOUBLE_EQ(texts[0].x1, 50 * kChar);
    EXPECT_EQ(texts[1].text.size(), 71u);
    EXPECT_DOUBLE_EQ(texts[1].x1, 0);
}

class CurrentPrinterTest : public SystemTest {
protected:
    void TearDown() override {
        platform::SetCurrentPrinter(nullptr);
        SystemTest::TearDown();
    }
};

TEST_F(CurrentPrinterTest, TheProgramsPrinterCanBeReplaced) {
    auto dev = std::make_shared<platform::RecordingDevice>("Laser");
    auto printer = std::make_shared<platform::Printer>(dev);
    platform::SetCurrentPrinter(printer);
    EXPECT_EQ(&platform::CurrentPrinter(), printer.get());
    EXPECT_EQ(platform::PrinterDeviceName(), "Laser");
    platform::CurrentPrinter().Print("x");
    EXPECT_EQ(dev->ops.size(), 1u);

    // Installing none puts back a fresh recording printer.
    platform::SetCurrentPrinter(nullptr);
    platform::Printer& fresh = platform::CurrentPrinter();
    EXPECT_NE(&fresh, printer.get());
    EXPECT_EQ(fresh.DeviceName(), "Tallentava tulostin");
    EXPECT_FALSE(fresh.started());
}

}  // namespace kr::test
