#include "platform/services.hpp"

#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <ctime>
#include <filesystem>

#include "platform/files.hpp"
#include "platform/printer.hpp"
#include "platform/shell.hpp"
#include "text/ansi.hpp"
#include "text/error.hpp"

namespace kr::platform {
namespace {

struct ServiceState {
    std::optional<vb::DateTime> clock;
    std::optional<std::string> appFolder, exeName, windowsDir;
    std::string title = "Kuvero Ruzarir";
    std::function<std::string(int, int, int)> dateWriter;
    std::optional<WindowsVersionRecord> windowsVersion;
};
ServiceState& state() {
    static ServiceState s;
    return s;
}

std::string hostEnv(const char* name) {
    const char* v = std::getenv(name);
    return v ? text::utf8ToAnsi(v) : std::string();
}

}  // namespace

int MsgBox(const std::string& prompt, int buttons, const std::string& title) {
    return Runtime::get().backend().msgBox(prompt, buttons, title);
}

std::string InputBox(const std::string& prompt, const std::string& title, const std::string& defaultText) {
    return Runtime::get().backend().inputBox(prompt, title, defaultText).value_or(std::string());
}

void SetPointer(Pointer p) { Runtime::get().backend().setPointer(p); }

namespace {
std::function<void()>& doEvents() {
    static std::function<void()> f;
    return f;
}
}  // namespace

void DoEvents() {
    if (doEvents()) doEvents()();
}
void SetDoEvents(std::function<void()> repaint) { doEvents() = std::move(repaint); }

void ClipboardClear() { Runtime::get().backend().clipboardClear(); }
void ClipboardSetText(const std::string& text) { Runtime::get().backend().clipboardSetText(text); }
std::string ClipboardGetText() { return Runtime::get().backend().clipboardText(); }

void CommonDialog::ShowOpen() { run(false); }
void CommonDialog::ShowSave() { run(true); }

void CommonDialog::run(bool save) {
    FileDialogRequest r;
    r.save = save;
    r.title = DialogTitle;
    r.filter = Filter;
    r.filterIndex = FilterIndex;
    r.defaultExt = DefaultExt;
    r.initDir = InitDir;
    r.fileName = FileName;
    r.flags = Flags;
    auto answer = Runtime::get().backend().fileDialog(r);
    if (!answer) {
        if (CancelError) raise(err::DialogCancelled);
        FileName.clear();
        return;
    }
    FileName = *answer;
}

vb::DateTime Now() {
    if (state().clock) return *state().clock;
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    vb::DateTime d;
    d.date = vb::DateSerial(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
    d.hour = tm.tm_hour;
    d.minute = tm.tm_min;
    d.second = tm.tm_sec;
    return d;
}

void SetClock(std::optional<vb::DateTime> fixed) { state().clock = fixed; }

std::string NowText() { return vb::DateTimeText(Now()); }

std::optional<std::string> EnvironRaw(const std::string& name) {
    const char* v = std::getenv(name.c_str());
    if (!v) return std::nullopt;
    return text::utf8ToAnsi(v);
}

std::string Environ(const std::string& name) {
    if (auto v = EnvironRaw(name); v && !v->empty()) return *v;
    // Host equivalents of the Windows names the family reads.
    std::string upper;
    for (char c : name) upper += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (upper == "USERPROFILE" || upper == "HOMEPATH") return hostEnv("HOME");
    if (upper == "HOMEDRIVE") return "";
    if (upper == "USERNAME") {
        std::string u = hostEnv("USER");
        if (u.empty()) u = hostEnv("LOGNAME");
        return u;
    }
    if (upper == "COMPUTERNAME") {
        char host[HOST_NAME_MAX + 1] = {};
        if (::gethostname(host, sizeof host - 1) == 0) return text::utf8ToAnsi(host);
        return "";
    }
    if (upper == "TEMP" || upper == "TMP") {
        std::string t = hostEnv("TMPDIR");
        return t.empty() ? "/tmp" : t;
    }
    if (upper == "APPDATA") {
        std::string x = hostEnv("XDG_CONFIG_HOME");
        return x.empty() ? hostEnv("HOME") + "/.config" : x;
    }
    if (upper == "LOCALAPPDATA") {
        std::string x = hostEnv("XDG_DATA_HOME");
        return x.empty() ? hostEnv("HOME") + "/.local/share" : x;
    }
    return "";
}

std::string AppPath() {
    if (state().appFolder) return *state().appFolder;
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return files::CurDir();
    return files::FromHost(exe.parent_path());
}

std::string AppExeName() {
    if (state().exeName) return *state().exeName;
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return "kuvero-muistio";
    return files::FromHost(exe.stem());
}

void SetAppLocation(const std::string& folder, const std::string& exeName) {
    state().appFolder = folder;
    state().exeName = exeName;
}

std::string WindowsDirectory() { return state().windowsDir.value_or("C:\\WINDOWS"); }
void SetWindowsDirectory(const std::string& folder) { state().windowsDir = folder; }

std::string PrinterDeviceName() { return CurrentPrinter().DeviceName(); }
void SetPrinterDeviceName(const std::string& name) {
    SetCurrentPrinter(std::make_shared<Printer>(std::make_shared<RecordingDevice>(name)));
}

std::string AppTitle() { return state().title; }
void SetAppTitle(const std::string& title) { state().title = title; }

int MonitorCount() { return Runtime::get().backend().monitorCount(); }
int ScreenWidth() { return Runtime::get().backend().screenWidth(); }
int ScreenHeight() { return Runtime::get().backend().screenHeight(); }

std::string ShortDateText(std::int64_t date) {
    if (state().dateWriter) {
        vb::DateParts p = vb::SplitDate(date);
        return state().dateWriter(p.year, p.month, p.day);
    }
    return vb::ShortDate(date);
}
void SetShortDateWriter(std::function<std::string(int year, int month, int day)> writer) {
    state().dateWriter = std::move(writer);
}

std::optional<WindowsVersionRecord> WindowsVersion() { return state().windowsVersion; }
void SetWindowsVersion(std::optional<WindowsVersionRecord> version) { state().windowsVersion = version; }

void ResetServices() {
    state() = ServiceState{};
    SetCurrentPrinter(nullptr);
    vb::locale() = vb::Locale{};
    files::ResetDriveRoots();
    ResetShell();
}

}  // namespace kr::platform
