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
    double size = 10;  // points
    bool bold = false, italic = false, underline = false, strikethrough = false;
};

// One drawing operation as a device receives it: positions and sizes in twips from the
// page's top-left corner; the pen width in device pixels.
struct PrintOp {
    enum Kind { Line, Box, Text, NewPage, EndDoc } kind;
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;  // Line: from-to; Box: corners; Text: top-left in x1, y1
    int penWidth = 1;
    std::string text;  // Windows-1252
    PrinterFont font;
    int page = 1;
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
    // The size of a text in the font, in twips.
    virtual double textWidth(std::string_view text, const PrinterFont& font) = 0;
    virtual double textHeight(std::string_view text, const PrinterFont& font) = 0;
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
    void setScaleMode(ScaleMode m);
    double CurrentX() const;
    double CurrentY() const;
    void setCurrentX(double x);
    void setCurrentY(double y);
    double ScaleWidth() const;
    double ScaleHeight() const;
    double TwipsPerPixelX() const { return device_->twipsPerPixel(); }
    double TwipsPerPixelY() const { return device_->twipsPerPixel(); }

    int DrawWidth = 1;  // pixels
    DrawMode drawMode = DrawMode::CopyPen;
    DrawStyle drawStyle = DrawStyle::Solid;
    FillStyle fillStyle = FillStyle::Transparent;
    std::int32_t FillColor = 0;
    std::int32_t ForeColor = 0;
    bool FontTransparent = true;
    PrinterFont Font;

    // Print text at the current position; with newLine the position moves to the start of
    // the next line (x back to 0), otherwise to the end of the text.
    void Print(std::string_view text, bool newLine = true);
    double TextWidth(std::string_view text);
    double TextHeight(std::string_view text);
    // A line from (x1, y1) to (x2, y2); the current position moves to its end.
    void Line(double x1, double y1, double x2, double y2);
    // A box with corners (x1, y1) and (x2, y2), filled with the fore colour when filled.
    void Box(double x1, double y1, double x2, double y2, bool filled);
    void NewPage();
    void EndDoc();
    int Page() const { return page_; }
    // Whether anything has been drawn on the open document.
    bool started() const { return started_; }

    double toTwips(double v) const;
    double fromTwips(double twips) const;

private:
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
    // A text's width is its length times six tenths of the font size (a fixed estimate).
    double textWidth(std::string_view text, const PrinterFont& font) override;
    double textHeight(std::string_view text, const PrinterFont& font) override;
    void draw(const PrintOp& op) override { ops.push_back(op); }

    std::vector<PrintOp> ops;

private:
    std::string name_;
    double dpi_;
};

// The program's current printer (a recording device until a backend installs another).
Printer& CurrentPrinter();
void SetCurrentPrinter(std::shared_ptr<Printer> printer);

}  // namespace kr::platform
