#pragma once
// Printer devices that make real pages with Qt: a PDF file (the built-in printer that always
// exists) and the installed printers. Both paint the operations the same way; the text is
// measured with the same font, at the same resolution, that draws it.
#include <QFont>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QSaveFile>
#include <QTemporaryFile>

#include <QBuffer>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/printer.hpp"
#include "platform/printer_list.hpp"

namespace kr::platform {

// Paints the operations on a Qt paged device at the device's resolution. A document opens
// with its first operation and is finished by EndDoc; a device dropped with a document
// still open finishes it, as the original platform sends an unended job when the program ends.
class QtPageDevice : public PrinterDevice {
public:
    double twipsPerPixel() const override {
        syncGeometry();
        return 1440.0 / dpi_;
    }
    double pageWidth() const override {
        syncGeometry();
        return pageWidth_;
    }
    double pageHeight() const override {
        syncGeometry();
        return pageHeight_;
    }
    double textWidth(std::string_view text, const PrinterFont& font) override;
    double textHeight(std::string_view text, const PrinterFont& font) override;
    void beginDocument(int copies) override;
    void draw(const PrintOp& op) override;

    // The documents finished so far.
    int documents() const { return documents_; }
    // The Qt font an operation's font becomes.
    static QFont qtFont(const PrinterFont& font);

protected:
    QtPageDevice() = default;
    // The subclass tells its geometry once it knows it: dots per inch and the page in twips.
    void setGeometry(double dpi, double pageWidthTwips, double pageHeightTwips) const;
    // Called before the geometry is read: a device whose settings can change between
    // documents (the print setup dialog) tells its geometry anew here.
    virtual void syncGeometry() const {}
    // Whether a document is open (its geometry is then fixed).
    bool printing() const { return painter_ != nullptr; }
    // Opens a document's paint device; raises a printer error when it cannot.
    virtual QPagedPaintDevice* openDocument(int copies) = 0;
    // After the painting has ended: keeps the output (raising a printer error when that
    // fails) or, when keep is false, drops it.
    virtual void closeDocument(bool keep) = 0;
    // The device whose resolution the fonts are measured at.
    virtual QPaintDevice* measuringDevice() = 0;
    // Finishes an open document; for the subclass's destructor. Never throws.
    void finishOnClose() noexcept;

private:
    void endDocument();
    QPointF at(double xTwips, double yTwips) const;
    double pixels(double twips) const { return twips * dpi_ / 1440.0; }

    // The metrics of the font measured last: a printout measures line after line in one font.
    const QFontMetricsF& metrics(const PrinterFont& font);

    mutable double dpi_ = 600, pageWidth_ = 11906, pageHeight_ = 16838;
    mutable std::optional<PrinterFont> measuredFont_;
    mutable std::optional<QFontMetricsF> metrics_;
    QPagedPaintDevice* paged_ = nullptr;
    std::unique_ptr<QPainter> painter_;
    int documents_ = 0;
};

// The built-in PDF printer: A4 at 600 dots per inch, each document written whole to the
// file (through a temporary beside it, so a failed printout never leaves half a file and
// never harms an earlier one). A later document replaces the file. The margin is the
// unprintable edge a paper printer has; 0 puts the page's origin at the sheet's corner.
class PdfDevice : public QtPageDevice {
public:
    explicit PdfDevice(std::filesystem::path file, double marginTwips = 0);
    ~PdfDevice() override;
    PdfDevice(const PdfDevice&) = delete;
    PdfDevice& operator=(const PdfDevice&) = delete;

    std::string deviceName() const override { return "Kuvero PDF"; }
    const std::filesystem::path& file() const { return file_; }
    void setFile(std::filesystem::path file) { file_ = std::move(file); }

protected:
    QPagedPaintDevice* openDocument(int copies) override;
    void closeDocument(bool keep) override;
    QPaintDevice* measuringDevice() override { return &measure_; }

private:
    static constexpr int kDpi = 600;
    std::filesystem::path file_;
    QPageLayout layout_;
    QBuffer measureSink_;
    QPdfWriter measure_;  // never painted: only its resolution serves the font metrics
    std::unique_ptr<QSaveFile> out_;
    std::unique_ptr<QPdfWriter> writer_;
};

// An installed printer of the system's print service, by its name. Each document asks the
// service first whether the queue is there and takes jobs, and is then drawn into a spool
// file of its own that goes to the queue when the document ends: a queue that is gone,
// refuses jobs or is stopped, and a job the service does not take, are the printer error,
// raised from the drawing that opens the document or from its end, and nothing is printed.
class SystemPrinterDevice : public QtPageDevice {
public:
    explicit SystemPrinterDevice(const std::string& name);
    ~SystemPrinterDevice() override;
    SystemPrinterDevice(const SystemPrinterDevice&) = delete;
    SystemPrinterDevice& operator=(const SystemPrinterDevice&) = delete;

    std::string deviceName() const override { return name_; }
    // The Qt printer the documents go to (the print setup dialog edits its settings).
    QPrinter& qtPrinter() { return printer_; }

protected:
    QPagedPaintDevice* openDocument(int copies) override;
    void closeDocument(bool keep) override;
    QPaintDevice* measuringDevice() override { return &printer_; }
    // The page and resolution as the printer's settings have them now.
    void syncGeometry() const override;

private:
    // Hands the finished spool file to the queue with the printer's settings.
    void submit(const QString& spool);

    std::string name_;  // Windows-1252
    QPrinter printer_;
    std::unique_ptr<QTemporaryFile> spool_;  // the open document's pages
};

// The installed printers' names (Windows-1252), the system's default first.
std::vector<std::string> InstalledPrinterNames();

// A printer that writes PDF files.
std::shared_ptr<Printer> makePdfPrinter(const std::filesystem::path& file);

// The built-in PDF printer of the printer list: each document asks for its file name. A
// cancelled prompt is the printer error (482), as a PDF printer's cancelled prompt is; a
// file that cannot be written is a path error (75) naming the file, never taken for a
// cancel.
class PromptingPdfDevice : public PdfDevice {
public:
    PromptingPdfDevice() : PdfDevice({}) {}

protected:
    QPagedPaintDevice* openDocument(int copies) override;
    void closeDocument(bool keep) override;
};

// The system's print service seen through Qt: its queues in the service's order, then the
// built-in PDF printer, which always exists. A queue counts as connected (flag 4) when the
// service reports it remote, otherwise as local (flag 2). Copies go to the queue with the
// document; a queue that cannot print several copies at once takes no copy count. A queue
// that is gone, or that the service does not accept jobs for, is the printer error.
// The printer confirmed in the print setup dialog is from then on this program's default
// printer (the setup dialog of the original platform made it the default); the print
// service's own default is never changed.
class QtPrinterSystem : public PrinterSystem {
public:
    static constexpr const char* kPdfName = "Kuvero PDF";
    std::vector<InstalledPrinter> printers() override;
    std::string defaultPrinterName() override;
    std::shared_ptr<Printer> open(const std::string& name) override;
    void setCopies(Printer& printer, int copies) override;
    void printSetup(Printer& printer) override;

private:
    std::map<std::string, std::shared_ptr<Printer>> opened_;
    std::string setupDefault_;  // the printer last confirmed in the print setup dialog
};

}  // namespace kr::platform
