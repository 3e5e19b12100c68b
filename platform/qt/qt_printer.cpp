#include "platform/qt/qt_printer.hpp"

#include <QColor>
#include <QDir>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QPageSize>
#include <QPen>
#include <QPrintDialog>
#include <QPrintEngine>
#include <QPrinterInfo>

#include <cups/cups.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "text/ansi.hpp"
#include "text/error.hpp"
#include "platform/files.hpp"
#include "platform/qt/qt_fonts.hpp"
#include "platform/services.hpp"

namespace kr::platform {
namespace {

using namespace text::literals;

constexpr double kTwipsPerMm = 1440 / 25.4;

QString qtText(std::string_view ansi) { return QString::fromStdU16String(text::ansiToUtf16(ansi)); }
// Text in a font: UTF-8 when the font says so (a UTF-8 document's print).
QString qtText(std::string_view text, const PrinterFont& font) {
    return font.utf8 ? QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())) : qtText(text);
}

// The platform's colours are &H00BBGGRR; the system colours (high bit set) print as black.
QColor qtColor(std::int32_t c) {
    if (c < 0) return QColor(0, 0, 0);
    return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

Qt::PenStyle penStyle(DrawStyle s) {
    switch (s) {
        case DrawStyle::Dash: return Qt::DashLine;
        case DrawStyle::Dot: return Qt::DotLine;
        case DrawStyle::Transparent: return Qt::NoPen;
        case DrawStyle::Solid: break;
    }
    return Qt::SolidLine;
}

// The job options the print dialog leaves on a print-service printer (page ranges, pages
// per sheet, banners...), as name and value after each other.
const auto kCupsOptions = QPrintEngine::PrintEnginePropertyKey(0xfe00);

// A queue's name for the print service, without the instance of its saved settings.
QByteArray serviceQueue(const QString& printerName) { return printerName.section(u'/', 0, 0).toUtf8(); }

// The print service speaks UTF-8.
std::string serviceText(const char* utf8) { return utf8 ? text::utf8ToAnsi(utf8) : std::string(); }

// The printer error as the user reads it in the problem dialog and the error log: which
// printer, and why, in the service's own words where it gave any.
[[noreturn]] void refused(const std::string& printer, const std::string& why) {
    raise(err::PrinterError, "Tulostin \""_a + printer + "\" ei ottanut tulostetta vastaan: "_a + why);
}
[[noreturn]] void failed(const std::string& printer, const std::string& what) {
    raise(err::PrinterError, "Tulostin \""_a + printer + "\": "_a + what);
}

// The message the queue's administrator left with it ("cupsreject -r ..."), or the
// service's own for the state it is in; empty when it has none.
std::string stateMessage(const cups_dest_t& dest) {
    const char* uri = cupsGetOption("printer-uri-supported", dest.num_options, dest.options);
    if (!uri) return {};
    ipp_t* request = ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", nullptr, "printer-state-message");
    ipp_t* response = cupsDoRequest(CUPS_HTTP_DEFAULT, request, "/");
    std::string message;
    if (response) {
        if (ipp_attribute_t* a = ippFindAttribute(response, "printer-state-message", IPP_TAG_TEXT))
            message = serviceText(ippGetString(a, 0, nullptr));
        ippDelete(response);
    }
    return message;
}

// Why the print service would not print on the queue now, for the user; empty when it
// would. A stopped queue would only hold the job: for the program that is a printer that
// does not print.
std::string refusal(const QByteArray& queue) {
    cups_dest_t* dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, queue.constData(), nullptr);
    if (!dest) {
        const ipp_status_t status = cupsLastError();
        if (status > IPP_STATUS_OK_CONFLICTING && status != IPP_STATUS_ERROR_NOT_FOUND)
            return "tulostuspalvelu ei vastannut ("_a + serviceText(cupsLastErrorString()) + ")";
        return "tulostuspalvelussa ei ole sen nimistä tulostinta"_a;
    }
    const char* accepting = cupsGetOption("printer-is-accepting-jobs", dest->num_options, dest->options);
    const char* state = cupsGetOption("printer-state", dest->num_options, dest->options);
    std::string why;
    if (accepting && std::strcmp(accepting, "false") == 0) why = "tulostin hylkää työt"_a;
    else if (state && std::atoi(state) == IPP_PSTATE_STOPPED) why = "tulostin on pysäytetty"_a;
    if (!why.empty()) {
        const std::string message = stateMessage(*dest);
        if (!message.empty()) why += " (" + message + ")";
    }
    cupsFreeDests(1, dest);
    return why;
}

// Why a printer the program asked for by name is not there to print on.
std::string unavailable(const std::string& printer) {
    const std::string why = refusal(serviceQueue(qtText(printer)));
    return why.empty() ? "tulostuspalvelussa ei ole sen nimistä tulostinta"_a : why;
}

std::string fromQt(const QString& s) { return text::utf16ToAnsi(s.toStdU16String()); }

std::string cannotWrite(const std::filesystem::path& file, const QString& reason) {
    return "tiedostoa \""_a + text::utf16ToAnsi(file.u16string()) + "\" ei voitu kirjoittaa ("_a + fromQt(reason) + ")";
}

}  // namespace

QFont QtPageDevice::qtFont(const PrinterFont& font) {
    QFont f;
    setHostFamily(f, font.name);
    if (font.size > 0) f.setPointSizeF(font.size);
    f.setBold(font.bold);
    f.setItalic(font.italic);
    f.setUnderline(font.underline);
    f.setStrikeOut(font.strikethrough);
    return f;
}

void QtPageDevice::setGeometry(double dpi, double pageWidthTwips, double pageHeightTwips) const {
    if (dpi <= 0) dpi = 600;
    // Fonts are measured at the device's resolution: a new one measures them anew.
    if (dpi != dpi_) metrics_.reset();
    dpi_ = dpi;
    pageWidth_ = pageWidthTwips;
    pageHeight_ = pageHeightTwips;
}

const QFontMetricsF& QtPageDevice::metrics(const PrinterFont& font) {
    const auto same = [](const PrinterFont& a, const PrinterFont& b) {
        return a.name == b.name && a.size == b.size && a.bold == b.bold && a.italic == b.italic &&
               a.underline == b.underline && a.strikethrough == b.strikethrough;
    };
    if (!metrics_ || !measuredFont_ || !same(*measuredFont_, font)) {
        metrics_.emplace(qtFont(font), measuringDevice());
        measuredFont_ = font;
    }
    return *metrics_;
}

double QtPageDevice::textWidth(std::string_view text, const PrinterFont& font) {
    if (font.size <= 0 || text.empty()) return 0;
    syncGeometry();
    return metrics(font).horizontalAdvance(qtText(text, font)) * 1440.0 / dpi_;
}

double QtPageDevice::textHeight(std::string_view, const PrinterFont& font) {
    if (font.size <= 0) return 0;
    syncGeometry();
    return metrics(font).lineSpacing() * 1440.0 / dpi_;
}

QPointF QtPageDevice::at(double xTwips, double yTwips) const { return {pixels(xTwips), pixels(yTwips)}; }

void QtPageDevice::beginDocument(int copies) {
    if (painter_) return;
    QPagedPaintDevice* d = openDocument(copies < 1 ? 1 : copies);
    syncGeometry();
    auto p = std::make_unique<QPainter>();
    if (!p->begin(d)) {
        closeDocument(false);
        failed(deviceName(), "tulostetta ei voitu aloittaa"_a);
    }
    p->setRenderHint(QPainter::Antialiasing, false);
    paged_ = d;
    painter_ = std::move(p);
}

void QtPageDevice::endDocument() {
    const bool ended = painter_->end();
    painter_.reset();
    paged_ = nullptr;
    closeDocument(ended);
    if (!ended) failed(deviceName(), "tulostetta ei voitu saattaa loppuun"_a);
    ++documents_;
}

void QtPageDevice::finishOnClose() noexcept {
    if (!painter_) return;
    try {
        endDocument();
    } catch (...) {
        std::fputs("Kuvero: a printout could not be finished\n", stderr);
    }
}

void QtPageDevice::draw(const PrintOp& op) {
    if (op.kind == PrintOp::EndDoc) {
        if (painter_) endDocument();
        return;
    }
    if (!painter_) beginDocument(1);
    QPainter& p = *painter_;
    switch (op.kind) {
        case PrintOp::NewPage:
            if (!paged_->newPage()) failed(deviceName(), "tulosteelle ei voitu aloittaa uutta sivua"_a);
            break;
        case PrintOp::Line: {
            QPen pen(qtColor(op.color), op.penWidth, penStyle(op.style), Qt::FlatCap);
            p.setPen(pen);
            const QPointF a = at(op.x1, op.y1), b = at(op.x2, op.y2);
            if (a == b) {
                // A line without length is a dot of the pen's width, as the original draws it.
                if (op.style != DrawStyle::Transparent)
                    p.fillRect(QRectF(a.x() - op.penWidth / 2.0, a.y() - op.penWidth / 2.0, op.penWidth, op.penWidth),
                               qtColor(op.color));
            } else {
                p.drawLine(a, b);
            }
            break;
        }
        case PrintOp::Box: {
            const QRectF r = QRectF(at(op.x1, op.y1), at(op.x2, op.y2)).normalized();
            if (op.filled) p.fillRect(r, qtColor(op.fillColor));
            if (op.style != DrawStyle::Transparent) {
                p.setPen(QPen(qtColor(op.color), op.penWidth, penStyle(op.style), Qt::SquareCap, Qt::MiterJoin));
                p.setBrush(Qt::NoBrush);
                p.drawRect(r);
            }
            break;
        }
        case PrintOp::Text: {
            if (op.font.size <= 0 || op.text.empty()) break;
            const QFont f = qtFont(op.font);
            const QFontMetricsF& m = metrics(op.font);
            const QString s = qtText(op.text, op.font);
            const QPointF top = at(op.x1, op.y1);
            if (op.opaque) p.fillRect(QRectF(top.x(), top.y(), m.horizontalAdvance(s), m.lineSpacing()), Qt::white);
            p.setFont(f);
            p.setPen(qtColor(op.color));
            p.drawText(QPointF(top.x(), top.y() + m.ascent()), s);
            break;
        }
        case PrintOp::EndDoc: break;
    }
}

// ---- PDF

PdfDevice::PdfDevice(std::filesystem::path file, double marginTwips)
    : file_(std::move(file)),
      layout_(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(), QPageLayout::Millimeter),
      measure_(&measureSink_) {
    const double mm = std::max(marginTwips, 0.0) / kTwipsPerMm;
    layout_.setMargins(QMarginsF(mm, mm, mm, mm));
    measure_.setResolution(kDpi);
    measure_.setPageLayout(layout_);
    const QRectF r = layout_.paintRect(QPageLayout::Millimeter);
    setGeometry(kDpi, r.width() * kTwipsPerMm, r.height() * kTwipsPerMm);
}

PdfDevice::~PdfDevice() { finishOnClose(); }

QPagedPaintDevice* PdfDevice::openDocument(int) {
    auto out = std::make_unique<QSaveFile>(QString::fromStdU16String(file_.u16string()));
    if (!out->open(QIODevice::WriteOnly)) failed(deviceName(), cannotWrite(file_, out->errorString()));
    auto w = std::make_unique<QPdfWriter>(out.get());
    w->setResolution(kDpi);
    w->setPageLayout(layout_);
    w->setCreator("Kuvero Ruzarir");
    w->setTitle(QString::fromStdU16String(file_.stem().u16string()));
    out_ = std::move(out);
    writer_ = std::move(w);
    return writer_.get();
}

void PdfDevice::closeDocument(bool keep) {
    writer_.reset();
    if (!out_) return;
    std::unique_ptr<QSaveFile> out = std::move(out_);
    if (!keep) {
        out->cancelWriting();
        return;
    }
    if (!out->commit()) failed(deviceName(), cannotWrite(file_, out->errorString()));
}

std::shared_ptr<Printer> makePdfPrinter(const std::filesystem::path& file) {
    return std::make_shared<Printer>(std::make_shared<PdfDevice>(file));
}

// ---- Installed printers

SystemPrinterDevice::SystemPrinterDevice(const std::string& name) : name_(name), printer_(QPrinter::HighResolution) {
    printer_.setPrinterName(qtText(name));
    syncGeometry();
}

void SystemPrinterDevice::syncGeometry() const {
    if (printing()) return;
    const QRectF r = printer_.pageLayout().paintRect(QPageLayout::Millimeter);
    setGeometry(printer_.resolution(), r.width() * kTwipsPerMm, r.height() * kTwipsPerMm);
}

SystemPrinterDevice::~SystemPrinterDevice() { finishOnClose(); }

QPagedPaintDevice* SystemPrinterDevice::openDocument(int copies) {
    // A name the print service does not know turns the printer into a file printer without
    // a file: that is no printer at all.
    if (!printer_.isValid() || printer_.outputFormat() != QPrinter::NativeFormat ||
        printer_.printerName() != qtText(name_))
        refused(name_, unavailable(name_));
    if (const std::string why = refusal(serviceQueue(printer_.printerName())); !why.empty()) refused(name_, why);
    // The pages go to a file of ours, not to the one Qt would send to the queue itself with
    // no word of whether the service took it.
    auto spool = std::make_unique<QTemporaryFile>(QDir::tempPath() + QStringLiteral("/kuvero-tuloste-XXXXXX.pdf"));
    if (!spool->open())
        failed(name_, "tulosteelle ei voitu tehdä välitiedostoa ("_a + fromQt(spool->errorString()) + ")");
    spool->close();
    QPrintEngine* engine = printer_.printEngine();
    engine->setProperty(QPrintEngine::PPK_OutputFileName, spool->fileName());
    if (engine->property(QPrintEngine::PPK_OutputFileName).toString() != spool->fileName()) {
        // An engine that would print by itself: the job would go out twice, or unwatched.
        engine->setProperty(QPrintEngine::PPK_OutputFileName, QString());
        failed(name_, "tulostetta ei voitu ohjata tulostuspalvelulle"_a);
    }
    spool_ = std::move(spool);
    printer_.setCopyCount(copies);
    printer_.setDocName("Kuvero Ruzarir");
    return &printer_;
}

void SystemPrinterDevice::closeDocument(bool keep) {
    // The printer goes back to printing on its queue: the print setup dialog shows it so.
    printer_.printEngine()->setProperty(QPrintEngine::PPK_OutputFileName, QString());
    const std::unique_ptr<QTemporaryFile> spool = std::move(spool_);
    if (!keep || !spool) return;
    if (printer_.printerState() == QPrinter::Error || QFileInfo(spool->fileName()).size() == 0)
        failed(name_, "tulosteen sivuja ei saatu piirrettyä"_a);
    submit(spool->fileName());
}

void SystemPrinterDevice::submit(const QString& spool) {
    const QByteArray queue = serviceQueue(printer_.printerName());
    // The queue may have gone, or stopped taking jobs, while the document was drawn.
    if (const std::string why = refusal(queue); !why.empty()) refused(name_, why);
    // The options Qt's own printing gives the job: the paper, copies, sides, orientation and
    // whatever the print dialog set.
    std::vector<std::pair<QByteArray, QByteArray>> options;
    const QPageLayout layout = printer_.pageLayout();
    options.emplace_back("media", layout.pageSize().key().toUtf8());
    const int copies = printer_.copyCount();
    if (copies > 1) {
        options.emplace_back("copies", QByteArray::number(copies));
        if (printer_.collateCopies()) options.emplace_back("Collate", "True");
    }
    switch (printer_.duplex()) {
        case QPrinter::DuplexNone: options.emplace_back("sides", "one-sided"); break;
        case QPrinter::DuplexAuto:
            options.emplace_back("sides", layout.orientation() == QPageLayout::Portrait ? "two-sided-long-edge"
                                                                                        : "two-sided-short-edge");
            break;
        case QPrinter::DuplexLongSide: options.emplace_back("sides", "two-sided-long-edge"); break;
        case QPrinter::DuplexShortSide: options.emplace_back("sides", "two-sided-short-edge"); break;
    }
    if (layout.orientation() == QPageLayout::Landscape) options.emplace_back("landscape", "");
    const QStringList chosen = printer_.printEngine()->property(kCupsOptions).toStringList();
    for (qsizetype i = 0; i + 1 < chosen.size(); i += 2) options.emplace_back(chosen[i].toUtf8(), chosen[i + 1].toUtf8());

    int count = 0;
    cups_option_t* list = nullptr;
    for (const auto& [name, value] : options) count = cupsAddOption(name.constData(), value.constData(), count, &list);
    const int job = cupsPrintFile2(CUPS_HTTP_DEFAULT, queue.constData(), QFile::encodeName(spool).constData(),
                                   printer_.docName().toUtf8().constData(), count, list);
    const bool taken = job > 0 && cupsLastError() <= IPP_STATUS_OK_CONFLICTING;
    const std::string why = taken ? std::string() : serviceText(cupsLastErrorString());
    cupsFreeOptions(count, list);
    if (!taken) refused(name_, why.empty() ? "tulostuspalvelu ei kertonut syytä"_a : why);
}

std::vector<std::string> InstalledPrinterNames() {
    std::vector<std::string> names;
    const QString def = QPrinterInfo::defaultPrinterName();
    if (!def.isEmpty()) names.push_back(text::utf16ToAnsi(def.toStdU16String()));
    for (const QString& n : QPrinterInfo::availablePrinterNames())
        if (n != def) names.push_back(text::utf16ToAnsi(n.toStdU16String()));
    return names;
}

// ---- The printer list

QPagedPaintDevice* PromptingPdfDevice::openDocument(int copies) {
    CommonDialog d;
    d.DialogTitle = "Tallenna PDF-tiedosto";
    d.Filter = "PDF-tiedostot (*.pdf)|*.pdf";
    d.DefaultExt = "pdf";
    d.CancelError = true;
    try {
        d.ShowSave();
    } catch (const VbError& e) {
        if (e.number() == err::DialogCancelled) refused(deviceName(), "PDF-tiedoston nimi jäi antamatta"_a);
        throw;
    }
    if (d.FileName.empty()) refused(deviceName(), "PDF-tiedoston nimi jäi antamatta"_a);
    setFile(files::HostPath(d.FileName));
    try {
        return PdfDevice::openDocument(copies);
    } catch (const VbError& e) {
        if (e.number() == err::PrinterError) raise(err::PathFileAccess, "Path/File access error: " + d.FileName);
        throw;
    }
}

void PromptingPdfDevice::closeDocument(bool keep) {
    try {
        PdfDevice::closeDocument(keep);
    } catch (const VbError& e) {
        if (e.number() == err::PrinterError)
            raise(err::PathFileAccess, "Path/File access error: " + text::utf16ToAnsi(file().u16string()));
        throw;
    }
}

std::vector<InstalledPrinter> QtPrinterSystem::printers() {
    std::vector<InstalledPrinter> out;
    for (const QPrinterInfo& info : QPrinterInfo::availablePrinters())
        out.push_back({text::utf16ToAnsi(info.printerName().toStdU16String()), info.isRemote() ? 4u : 2u});
    out.push_back({kPdfName, 2u});
    return out;
}

std::string QtPrinterSystem::defaultPrinterName() {
    if (setupDefault_ == kPdfName ||
        (!setupDefault_.empty() && !QPrinterInfo::printerInfo(qtText(setupDefault_)).isNull()))
        return setupDefault_;
    const QString def = QPrinterInfo::defaultPrinterName();
    return def.isEmpty() ? std::string(kPdfName) : text::utf16ToAnsi(def.toStdU16String());
}

std::shared_ptr<Printer> QtPrinterSystem::open(const std::string& name) {
    auto& p = opened_[name];
    if (p) return p;
    if (name == kPdfName) {
        p = std::make_shared<Printer>(std::make_shared<PromptingPdfDevice>());
    } else {
        if (QPrinterInfo::printerInfo(qtText(name)).isNull()) {
            opened_.erase(name);
            failed(name, unavailable(name));
        }
        p = std::make_shared<Printer>(std::make_shared<SystemPrinterDevice>(name));
    }
    return p;
}

void QtPrinterSystem::setCopies(Printer& printer, int copies) {
    const std::string name = printer.DeviceName();
    if (name != kPdfName) {
        const QPrinterInfo info = QPrinterInfo::printerInfo(qtText(name));
        if (info.isNull() || info.state() == QPrinter::Error) failed(name, unavailable(name));
        auto* queue = dynamic_cast<SystemPrinterDevice*>(&printer.device());
        if (queue && !queue->qtPrinter().supportsMultipleCopies()) raise(380, "Invalid property value");
    }
    printer.Copies = copies;
}

void QtPrinterSystem::printSetup(Printer& printer) {
    auto* queue = dynamic_cast<SystemPrinterDevice*>(&printer.device());
    if (!queue) {
        // The PDF printer has no settings of its own; it stays the program's printer.
        if (printer.DeviceName() == kPdfName) setupDefault_ = kPdfName;
        return;
    }
    QPrinter& own = queue->qtPrinter();
    const QString ownName = own.printerName();
    QPrintDialog dialog(&own);
    dialog.setWindowTitle(QStringLiteral("Tulostimen asetukset"));
    if (dialog.exec() != QDialog::Accepted) return;
    // The printer confirmed in the dialog becomes this program's default printer, with the
    // settings made for it; the system's default is left as it is. A printer object keeps
    // its own queue: settings made for another queue go to that queue's object.
    const QString chosen = own.printerName();
    const std::string chosenName = text::utf16ToAnsi(chosen.toStdU16String());
    if (chosen != ownName) {
        const QPageLayout layout = own.pageLayout();
        own.setPrinterName(ownName);
        std::shared_ptr<Printer> other = open(chosenName);
        if (auto* device = dynamic_cast<SystemPrinterDevice*>(&other->device()))
            device->qtPrinter().setPageLayout(layout);
    }
    setupDefault_ = chosenName;
}

}  // namespace kr::platform
