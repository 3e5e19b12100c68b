#pragma once
// The printer: the page device the family's programs draw on, with the original platform's
// units and state (scale mode, current position, pen width, fill, font). The state and the
// unit arithmetic live here; what a page is made of goes to a device: the recording device
// keeps every operation (tests), the PDF device writes a PDF file, a system printer prints.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kr::platform {

// Scale modes of the original platform.
enum class ScaleMode : int { Twips = 1, Points = 2, Pixels = 3, Characters = 4, Inches = 5, Millimeters = 6, Centimeters = 7 };
enum class DrawMode : int { Blackness = 1, CopyPen = 13 };
enum class DrawStyle : int { Solid = 0, Dash = 1, Dot = 2, Transparent = 5 };
enum class FillStyle : int { Solid = 0, Transparent = 1 };

struct PrinterFont {
    std::string name = "Arial";
    double size = 10;  // points, kept as given (fractions too); a size of 0 or less prints nothing
    bool bold = false, italic = false, underline = false, strikethrough = false;
    // The text printed in this font is UTF-8 (a UTF-8 document), not Windows-1252.
    bool utf8 = false;
};

// One drawing operation as a device receives it: positions and sizes in twips from the
// page's top-left corner; the pen width in device pixels. Colours are the platform's
// &H00BBGGRR values; the draw mode is already applied (black ink under Blackness).
struct PrintOp {
    enum Kind { Line, Box, Text, NewPage, EndDoc } kind = Line;
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;  // Line: from-to; Box: corners; Text: top-left in x1, y1
    int penWidth = 1;
    std::string text;  // Windows-1252, one line without line breaks or tabs
    PrinterFont font;
    int page = 1;
    std::int32_t color = 0;                  // the pen of lines and box edges, the ink of text
    DrawStyle style = DrawStyle::Solid;      // lines and box edges; Transparent draws no edge
    bool filled = false;                     // Box: the inside is painted with fillColor
    std::int32_t fillColor = 0;
    bool opaque = false;                     // Text: the text's cell is painted white first
};

// What pages are made of.
class PrinterDevice {
public:
    virtual ~PrinterDevice() = default;
    virtual std::string deviceName() const = 0;
    // Twips per device pixel (1440 / dots per inch).
    virtual double twipsPerPixel() const = 0;
    // The printable page in twips.
    virtual double pageWidth() const = 0;
    virtual double pageHeight() const = 0;
    // The size of one line of text in the font, in twips. The height is the font's line
    // height, the same for every text including the empty one.
    virtual double textWidth(std::string_view text, const PrinterFont& font) = 0;
    virtual double textHeight(std::string_view text, const PrinterFont& font) = 0;
    // A document opens: called before its first operation, with the number of copies.
    virtual void beginDocument(int copies) {}
    virtual void draw(const PrintOp& op) = 0;
};

// The printer object. Coordinates are in the current scale unit.
class Printer {
public:
    explicit Printer(std::shared_ptr<PrinterDevice> device);

    PrinterDevice& device() { return *device_; }
    std::string DeviceName() const { return device_->deviceName(); }
    int Copies = 1;

    ScaleMode scaleMode() const { return scale_; }
    // The current position stays where it is on the page; only its unit changes.
    void setScaleMode(ScaleMode m);
    double CurrentX() const;
    double CurrentY() const;
    void setCurrentX(double x);
    void setCurrentY(double y);
    double ScaleWidth() const;
    double ScaleHeight() const;
    double TwipsPerPixelX() const { return device_->twipsPerPixel(); }
    double TwipsPerPixelY() const { return device_->twipsPerPixel(); }

    int DrawWidth = 1;  // pixels; less than 1 draws as 1
    DrawMode drawMode = DrawMode::CopyPen;
    DrawStyle drawStyle = DrawStyle::Solid;
    FillStyle fillStyle = FillStyle::Transparent;
    std::int32_t FillColor = 0;
    std::int32_t ForeColor = 0;
    bool FontTransparent = true;
    PrinterFont Font;

    // Print text at the current position (its top-left corner). Line breaks in the text (CR
    // LF, or a lone CR or LF) start a new line at x 0; a tab moves to the next stop of eight
    // space widths from where the line began. A line that would pass the bottom of the page
    // goes to the top of a new page. With newLine the position ends at x 0 of the next line,
    // otherwise at the end of the text.
    void Print(std::string_view text, bool newLine = true);
    // Print a document's text: as Print with newLine, but a line wider than the room from its
    // start to the page's right edge goes on over as many lines as it needs. It breaks after
    // the last blank that fits, or inside a word wider than the room; every printed line
    // takes at least one character, so nothing is lost and nothing repeats.
    void PrintWrapped(std::string_view text);
    // The widest line's width; the height of all lines.
    double TextWidth(std::string_view text);
    double TextHeight(std::string_view text);
    // A line from (x1, y1) to (x2, y2); the current position moves to its end.
    void Line(double x1, double y1, double x2, double y2);
    // A box with corners (x1, y1) and (x2, y2), filled with the fore colour when filled;
    // otherwise its inside takes the fill colour when the fill style is solid. The current
    // position moves to (x2, y2).
    void Box(double x1, double y1, double x2, double y2, bool filled);
    void NewPage();
    // Sends the document to the device; the next drawing starts a new one on page 1 at
    // (0, 0). Without anything drawn there is no document and nothing is sent.
    void EndDoc();
    int Page() const { return page_; }
    // Whether anything has been drawn on the open document.
    bool started() const { return started_; }

    // Between the current unit and twips; vertical for heights and y (they differ only in
    // the character scale, 120 twips wide and 240 high).
    double toTwips(double v, bool vertical = false) const;
    double fromTwips(double twips, bool vertical = false) const;
    // A width or height from one scale unit to another (the printer's own scale unchanged).
    double ScaleX(double width, ScaleMode from, ScaleMode to) const;
    double ScaleY(double height, ScaleMode from, ScaleMode to) const;

private:
    void drawShape(PrintOp op, double x1, double y1, double x2, double y2);
    void send(PrintOp op);
    double lineWidth(std::string_view line);
    void printLine(std::string_view line);
    // How much of a line fits in the room from the current position to the page's edge.
    std::size_t fitting(std::string_view line);

    std::shared_ptr<PrinterDevice> device_;
    ScaleMode scale_ = ScaleMode::Twips;
    double x_ = 0, y_ = 0;  // twips
    int page_ = 1;
    bool started_ = false;
};

// A device that keeps every operation: tests read the drawing back from it.
class RecordingDevice : public PrinterDevice {
public:
    explicit RecordingDevice(std::string name = "Tallentava tulostin", double dpi = 600);
    std::string deviceName() const override { return name_; }
    double twipsPerPixel() const override { return 1440.0 / dpi_; }
    double pageWidth() const override { return 11906; }   // A4
    double pageHeight() const override { return 16838; }
    // A text's width is its length times six tenths of the font size (a fixed estimate);
    // its height 1.2 times the font size.
    double textWidth(std::string_view text, const PrinterFont& font) override;
    double textHeight(std::string_view text, const PrinterFont& font) override;
    void beginDocument(int copies) override { documentCopies.push_back(copies); }
    void draw(const PrintOp& op) override { ops.push_back(op); }

    std::vector<PrintOp> ops;
    std::vector<int> documentCopies;  // one entry per document begun

private:
    std::string name_;
    double dpi_;
};

// Sends every operation to two devices: the first answers the questions (name, page,
// measures), the second draws the same pages (a recording beside a real printout).
class TeeDevice : public PrinterDevice {
public:
    TeeDevice(std::shared_ptr<PrinterDevice> first, std::shared_ptr<PrinterDevice> second);
    std::string deviceName() const override { return first_->deviceName(); }
    double twipsPerPixel() const override { return first_->twipsPerPixel(); }
    double pageWidth() const override { return first_->pageWidth(); }
    double pageHeight() const override { return first_->pageHeight(); }
    double textWidth(std::string_view text, const PrinterFont& font) override { return first_->textWidth(text, font); }
    double textHeight(std::string_view text, const PrinterFont& font) override { return first_->textHeight(text, font); }
    void beginDocument(int copies) override;
    void draw(const PrintOp& op) override;

private:
    std::shared_ptr<PrinterDevice> first_, second_;
};

// The program's current printer (a recording device until a backend installs another);
// installing none puts a fresh recording printer back.
Printer& CurrentPrinter();
void SetCurrentPrinter(std::shared_ptr<Printer> printer);
// The current printer object itself, to make it current again later.
std::shared_ptr<Printer> CurrentPrinterObject();

}  // namespace kr::platform
