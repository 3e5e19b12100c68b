#pragma once
// The installed printers: the list the printer dialog shows, the system's default printer,
// the printer objects by name and their copy counts. A backend installs its own printer
// system (Qt: the print service's queues and the built-in PDF printer); without one, a
// recording system with a single recording printer stands in, and tests set up their own.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/printer.hpp"

namespace kr::platform {

struct InstalledPrinter {
    std::string name;         // Windows-1252
    std::uint32_t flags = 0;  // as the system's enumeration reports them
};

class PrinterSystem {
public:
    virtual ~PrinterSystem() = default;
    // The installed printers in the system's order.
    virtual std::vector<InstalledPrinter> printers() = 0;
    // The printers the system's enumeration reports for the given flags (a separate call:
    // it may answer differently from the list above).
    virtual std::vector<InstalledPrinter> enumerate(std::uint32_t flags) { return printers(); }
    // The system's default printer; empty when there is none.
    virtual std::string defaultPrinterName() = 0;
    // The printer object of an installed printer, the same object for the same name for
    // the rest of the run. Raises the printer error (482) for a name that is not installed.
    virtual std::shared_ptr<Printer> open(const std::string& name) = 0;
    // Sets the copies of a printer: raises 482 when the printer is not available, another
    // error when it takes no copy count.
    virtual void setCopies(Printer& printer, int copies) = 0;
    // The system's print setup dialog for the printer.
    virtual void printSetup(Printer& printer) {}
};

PrinterSystem& Printers();
// Installing none puts the recording system back; a reset of the runtime does the same.
void SetPrinterSystem(std::shared_ptr<PrinterSystem> system);

// Makes the system's default printer the program's current printer (the Windows default is
// never changed by the program). Without any installed printer the current one stays.
void FollowDefaultPrinter();
// Makes the installed printer of that name current; raises 482 when there is none.
void SelectPrinter(const std::string& name);

// Recording printers by name, for tests: each keeps its operations.
class RecordingPrinterSystem : public PrinterSystem {
public:
    struct Entry {
        std::string name;
        bool available = true;    // false: the printer error on copies and on printing
        bool takesCopies = true;  // false: copies cannot be set
        std::uint32_t flags = 0;
    };
    // One printer, "Tallentava tulostin", the default.
    RecordingPrinterSystem();
    RecordingPrinterSystem(std::vector<Entry> installed, std::string defaultName);

    std::vector<InstalledPrinter> printers() override;
    std::vector<InstalledPrinter> enumerate(std::uint32_t flags) override;
    std::string defaultPrinterName() override { return defaultName; }
    std::shared_ptr<Printer> open(const std::string& name) override;
    void setCopies(Printer& printer, int copies) override;
    void printSetup(Printer& printer) override { setupShownFor.push_back(printer.DeviceName()); }

    // The recording device of a printer (opened on first touch).
    RecordingDevice& device(const std::string& name);

    std::vector<Entry> installed;
    std::string defaultName;
    // What the enumeration reports; unset: the installed printers.
    std::optional<std::vector<InstalledPrinter>> enumerated;
    std::vector<std::string> setupShownFor;

private:
    const Entry* find(const std::string& name) const;
    std::map<std::string, std::shared_ptr<Printer>> opened_;
    std::map<std::string, std::shared_ptr<RecordingDevice>> devices_;
};

}  // namespace kr::platform
