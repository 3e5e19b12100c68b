#include "platform/printer_list.hpp"

#include <functional>

#include "platform/forms.hpp"
#include "text/error.hpp"

namespace kr::platform {

namespace {

std::shared_ptr<PrinterSystem>& installedSystem() {
    static std::shared_ptr<PrinterSystem> system;
    static const bool forgetOnReset = [] {
        Runtime::get().onReset([] { installedSystem().reset(); });
        return true;
    }();
    (void)forgetOnReset;
    return system;
}

// A recording device that refuses to print while its printer is not available, as a stopped
// or deleted queue does.
class UnavailableCheck : public PrinterDevice {
public:
    UnavailableCheck(std::shared_ptr<RecordingDevice> inner, std::function<bool()> available)
        : inner_(std::move(inner)), available_(std::move(available)) {}
    std::string deviceName() const override { return inner_->deviceName(); }
    double twipsPerPixel() const override { return inner_->twipsPerPixel(); }
    double pageWidth() const override { return inner_->pageWidth(); }
    double pageHeight() const override { return inner_->pageHeight(); }
    double textWidth(std::string_view t, const PrinterFont& f) override { return inner_->textWidth(t, f); }
    double textHeight(std::string_view t, const PrinterFont& f) override { return inner_->textHeight(t, f); }
    void beginDocument(int copies) override {
        if (!available_()) raise(err::PrinterError);
        inner_->beginDocument(copies);
    }
    void draw(const PrintOp& op) override {
        if (!available_()) raise(err::PrinterError);
        inner_->draw(op);
    }

private:
    std::shared_ptr<RecordingDevice> inner_;
    std::function<bool()> available_;
};

}  // namespace

PrinterSystem& Printers() {
    auto& s = installedSystem();
    if (!s) s = std::make_shared<RecordingPrinterSystem>();
    return *s;
}

void SetPrinterSystem(std::shared_ptr<PrinterSystem> system) { installedSystem() = std::move(system); }

void FollowDefaultPrinter() {
    const std::string name = Printers().defaultPrinterName();
    if (!name.empty()) SetCurrentPrinter(Printers().open(name));
}

void SelectPrinter(const std::string& name) { SetCurrentPrinter(Printers().open(name)); }

RecordingPrinterSystem::RecordingPrinterSystem()
    : RecordingPrinterSystem({Entry{"Tallentava tulostin"}}, "Tallentava tulostin") {}

RecordingPrinterSystem::RecordingPrinterSystem(std::vector<Entry> installed_, std::string defaultName_)
    : installed(std::move(installed_)), defaultName(std::move(defaultName_)) {}

const RecordingPrinterSystem::Entry* RecordingPrinterSystem::find(const std::string& name) const {
    for (const Entry& e : installed)
        if (e.name == name) return &e;
    return nullptr;
}

std::vector<InstalledPrinter> RecordingPrinterSystem::printers() {
    std::vector<InstalledPrinter> out;
    for (const Entry& e : installed) out.push_back({e.name, e.flags});
    return out;
}

std::vector<InstalledPrinter> RecordingPrinterSystem::enumerate(std::uint32_t) {
    return enumerated ? *enumerated : printers();
}

RecordingDevice& RecordingPrinterSystem::device(const std::string& name) {
    auto& d = devices_[name];
    if (!d) d = std::make_shared<RecordingDevice>(name);
    return *d;
}

std::shared_ptr<Printer> RecordingPrinterSystem::open(const std::string& name) {
    const Entry* e = find(name);
    if (!e) raise(err::PrinterError);
    auto& p = opened_[name];
    if (!p) {
        device(name);
        p = std::make_shared<Printer>(std::make_shared<UnavailableCheck>(devices_[name], [this, name] {
            const Entry* now = find(name);
            return now && now->available;
        }));
    }
    return p;
}

void RecordingPrinterSystem::setCopies(Printer& printer, int copies) {
    const Entry* e = find(printer.DeviceName());
    if (!e || !e->available) raise(err::PrinterError);
    if (!e->takesCopies) raise(380, "Invalid property value");
    printer.Copies = copies;
}

}  // namespace kr::platform
