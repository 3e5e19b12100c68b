#include "platform/printer.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

namespace kr::platform {
namespace {

// Twips in one unit of a scale mode; pixels ask the device.
double unitTwips(ScaleMode m, bool vertical, const PrinterDevice& device) {
    switch (m) {
        case ScaleMode::Twips: return 1;
        case ScaleMode::Points: return 20;
        case ScaleMode::Pixels: return device.twipsPerPixel();
        case ScaleMode::Characters: return vertical ? 240 : 120;
        case ScaleMode::Inches: return 1440;
        case ScaleMode::Millimeters: return 56.7;
        case ScaleMode::Centimeters: return 567;
    }
    return 1;
}

// The next line of a text: up to a CR LF, a lone CR or a lone LF. Returns false at the end;
// `broke` tells whether a line break followed the line.
bool nextLine(std::string_view& rest, std::string_view& line, bool& broke) {
    if (rest.empty()) return false;
    std::size_t end = rest.find_first_of("\r\n");
    if (end == std::string_view::npos) {
        line = rest;
        rest = {};
        broke = false;
        return true;
    }
    line = rest.substr(0, end);
    std::size_t skip = (rest[end] == '\r' && end + 1 < rest.size() && rest[end + 1] == '\n') ? 2 : 1;
    rest.remove_prefix(end + skip);
    broke = true;
    return true;
}

// Tab stops: every eight widths of a space from the start of the line.
double nextTabStop(double x, double space) {
    const double stop = 8 * space;
    if (stop <= 0) return x;
    return (std::floor(x / stop) + 1) * stop;
}

PrintOp makeOp(PrintOp::Kind kind) {
    PrintOp op;
    op.kind = kind;
    return op;
}

}  // namespace

Printer::Printer(std::shared_ptr<PrinterDevice> device) : device_(std::move(device)) {
    if (!device_) device_ = std::make_shared<RecordingDevice>();
}

void Printer::setScaleMode(ScaleMode m) { scale_ = m; }

double Printer::toTwips(double v, bool vertical) const { return v * unitTwips(scale_, vertical, *device_); }
double Printer::fromTwips(double twips, bool vertical) const { return twips / unitTwips(scale_, vertical, *device_); }

double Printer::ScaleX(double width, ScaleMode from, ScaleMode to) const {
    return width * unitTwips(from, false, *device_) / unitTwips(to, false, *device_);
}
double Printer::ScaleY(double height, ScaleMode from, ScaleMode to) const {
    return height * unitTwips(from, true, *device_) / unitTwips(to, true, *device_);
}

double Printer::CurrentX() const { return fromTwips(x_); }
double Printer::CurrentY() const { return fromTwips(y_, true); }
void Printer::setCurrentX(double x) { x_ = toTwips(x); }
void Printer::setCurrentY(double y) { y_ = toTwips(y, true); }
double Printer::ScaleWidth() const { return fromTwips(device_->pageWidth()); }
double Printer::ScaleHeight() const { return fromTwips(device_->pageHeight(), true); }

void Printer::send(PrintOp op) {
    if (!started_) {
        // A device that fails to open leaves the document unopened, so a retry opens it anew.
        device_->beginDocument(Copies);
        started_ = true;
    }
    op.page = page_;
    device_->draw(op);
}

double Printer::lineWidth(std::string_view line) {
    double x = 0;
    double space = -1;
    while (true) {
        std::size_t tab = line.find('\t');
        std::string_view piece = line.substr(0, tab);
        if (!piece.empty()) x += device_->textWidth(piece, Font);
        if (tab == std::string_view::npos) return x;
        if (space < 0) space = device_->textWidth(" ", Font);
        x = nextTabStop(x, space);
        line.remove_prefix(tab + 1);
    }
}

void Printer::printLine(std::string_view line) {
    if (line.empty() || Font.size <= 0) return;
    const double height = device_->textHeight(line, Font);
    // The page ends under the line: it goes to the top of the next page, at the same x.
    // A line taller than a whole page prints where it is rather than breaking forever.
    if (y_ > 0 && y_ + height > device_->pageHeight()) {
        const double x = x_;
        NewPage();
        x_ = x;
    }
    const double origin = x_;
    double space = -1;
    while (true) {
        std::size_t tab = line.find('\t');
        std::string_view piece = line.substr(0, tab);
        if (!piece.empty()) {
            PrintOp op = makeOp(PrintOp::Text);
            op.x1 = x_;
            op.y1 = y_;
            op.text = std::string(piece);
            op.font = Font;
            op.color = ForeColor;
            op.opaque = !FontTransparent;
            send(std::move(op));
            x_ += device_->textWidth(piece, Font);
        }
        if (tab == std::string_view::npos) return;
        if (space < 0) space = device_->textWidth(" ", Font);
        x_ = origin + nextTabStop(x_ - origin, space);
        line.remove_prefix(tab + 1);
    }
}

void Printer::Print(std::string_view text, bool newLine) {
    std::string_view rest = text, line;
    bool broke = false;
    while (nextLine(rest, line, broke)) {
        printLine(line);
        if (broke) {
            x_ = 0;
            y_ += device_->textHeight(line, Font);
        }
    }
    if (newLine) {
        x_ = 0;
        y_ += device_->textHeight(line, Font);
    }
}

std::size_t Printer::fitting(std::string_view line) {
    const double room = device_->pageWidth() - x_;
    const auto fits = [&](std::size_t n) { return lineWidth(line.substr(0, n)) <= room; };
    // The longest prefix that fits, searched within a window that doubles until it no longer
    // fits: a long line is measured about a page's width at a time, never whole.
    std::size_t lo = 0, hi = std::min<std::size_t>(256, line.size());
    while (fits(hi)) {
        if (hi == line.size()) return hi;
        lo = hi;
        hi = std::min(hi * 2, line.size());
    }
    while (hi - lo > 1) {
        const std::size_t mid = lo + (hi - lo) / 2;
        (fits(mid) ? lo : hi) = mid;
    }
    return lo;
}

void Printer::PrintWrapped(std::string_view text) {
    std::string_view rest = text, line;
    bool broke = false;
    while (nextLine(rest, line, broke)) {
        while (true) {
            std::size_t n = fitting(line);
            if (n < line.size()) {
                // After the last blank that fits, when a word comes before it.
                const std::size_t blank = line.substr(0, n + 1).find_last_of(" \t");
                if (blank != std::string_view::npos && blank > 0 &&
                    line.substr(0, blank).find_first_not_of(" \t") != std::string_view::npos)
                    n = blank + 1;
                n = std::max<std::size_t>(n, 1);
                // A UTF-8 character is never cut: the line breaks before it, or after it when
                // it is the only one that would go.
                if (Font.utf8) {
                    auto continues = [&](std::size_t k) { return k < line.size() && (static_cast<unsigned char>(line[k]) & 0xC0) == 0x80; };
                    std::size_t back = n;
                    while (back > 0 && continues(back)) --back;
                    if (back == 0)
                        while (continues(n)) ++n;
                    else n = back;
                }
            }
            printLine(line.substr(0, n));
            line.remove_prefix(n);
            if (line.empty()) break;
            x_ = 0;
            y_ += device_->textHeight(line, Font);
        }
        x_ = 0;
        y_ += device_->textHeight(line, Font);
    }
    if (text.empty()) y_ += device_->textHeight(text, Font);
}

double Printer::TextWidth(std::string_view text) {
    std::string_view rest = text, line;
    bool broke = false;
    double widest = 0;
    while (nextLine(rest, line, broke)) widest = std::max(widest, lineWidth(line));
    return fromTwips(widest);
}

double Printer::TextHeight(std::string_view text) {
    // Every line counts, the empty text as one; a break at the very end adds none.
    std::string_view rest = text, line;
    bool broke = false;
    int lines = 0;
    while (nextLine(rest, line, broke)) ++lines;
    return fromTwips(std::max(lines, 1) * device_->textHeight(line, Font), true);
}

// A line or box in the current unit, drawn with the current pen; the position moves to its
// second corner.
void Printer::drawShape(PrintOp op, double x1, double y1, double x2, double y2) {
    op.x1 = toTwips(x1);
    op.y1 = toTwips(y1, true);
    op.x2 = toTwips(x2);
    op.y2 = toTwips(y2, true);
    op.penWidth = std::max(DrawWidth, 1);
    op.color = drawMode == DrawMode::Blackness ? 0 : ForeColor;
    op.style = drawStyle;
    const double endX = op.x2, endY = op.y2;
    send(std::move(op));
    x_ = endX;
    y_ = endY;
}

void Printer::Line(double x1, double y1, double x2, double y2) { drawShape(makeOp(PrintOp::Line), x1, y1, x2, y2); }

void Printer::Box(double x1, double y1, double x2, double y2, bool filled) {
    PrintOp op = makeOp(PrintOp::Box);
    op.filled = filled || fillStyle == FillStyle::Solid;
    op.fillColor = drawMode == DrawMode::Blackness ? 0 : (filled ? ForeColor : FillColor);
    drawShape(std::move(op), x1, y1, x2, y2);
}

void Printer::NewPage() {
    send(makeOp(PrintOp::NewPage));
    ++page_;
    x_ = y_ = 0;
}

void Printer::EndDoc() {
    if (started_) {
        PrintOp op = makeOp(PrintOp::EndDoc);
        op.page = page_;
        // The document is over whether or not the device managed to finish it: the next
        // drawing opens a new one rather than adding to a half-sent one.
        started_ = false;
        page_ = 1;
        x_ = y_ = 0;
        device_->draw(op);
        return;
    }
    page_ = 1;
    x_ = y_ = 0;
}

RecordingDevice::RecordingDevice(std::string name, double dpi) : name_(std::move(name)), dpi_(dpi > 0 ? dpi : 600) {}

double RecordingDevice::textWidth(std::string_view text, const PrinterFont& font) {
    if (font.size <= 0) return 0;
    return static_cast<double>(text.size()) * 0.6 * font.size * 20;
}

double RecordingDevice::textHeight(std::string_view, const PrinterFont& font) {
    if (font.size <= 0) return 0;
    return 1.2 * font.size * 20;
}

TeeDevice::TeeDevice(std::shared_ptr<PrinterDevice> first, std::shared_ptr<PrinterDevice> second)
    : first_(std::move(first)), second_(std::move(second)) {
    if (!first_) first_ = std::make_shared<RecordingDevice>();
    if (!second_) second_ = std::make_shared<RecordingDevice>();
}

void TeeDevice::beginDocument(int copies) {
    first_->beginDocument(copies);
    second_->beginDocument(copies);
}

void TeeDevice::draw(const PrintOp& op) {
    first_->draw(op);
    second_->draw(op);
}

namespace {
std::shared_ptr<Printer>& current() {
    static std::shared_ptr<Printer> printer;
    return printer;
}
}  // namespace

Printer& CurrentPrinter() {
    auto& p = current();
    if (!p) p = std::make_shared<Printer>(std::make_shared<RecordingDevice>());
    return *p;
}

void SetCurrentPrinter(std::shared_ptr<Printer> printer) { current() = std::move(printer); }

std::shared_ptr<Printer> CurrentPrinterObject() {
    CurrentPrinter();
    return current();
}

}  // namespace kr::platform
