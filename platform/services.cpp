#include "platform/services.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <string_view>
#include <vector>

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
void ClipboardSetUtf8(const std::string& utf8) { Runtime::get().backend().clipboardSetUtf8(utf8); }
std::string ClipboardGetUtf8() { return Runtime::get().backend().clipboardUtf8(); }
void Beep() { Runtime::get().backend().beep(); }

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

namespace {

namespace fs = std::filesystem;

// The home folder; only an absolute one counts.
fs::path hostHome() {
    const char* h = std::getenv("HOME");
    return h && *h == '/' ? fs::path(h) : fs::path();
}

// A base folder of the desktop from the environment, else its place under the home folder. A
// relative value is no base at all: the desktop's rules tell programs to ignore it.
fs::path xdgBase(const char* name, const char* underHome) {
    if (const char* v = std::getenv(name); v && *v == '/') return fs::path(v);
    fs::path home = hostHome();
    return home.empty() ? fs::path() : home / underHome;
}

// A folder as the family names it, or nothing when its path form cannot hold the name.
std::string familyForm(fs::path p) {
    std::string s = p.string();
    while (s.size() > 1 && s.back() == '/') s.pop_back();
    std::string family = files::FromHost(s);
    return text::ansiToUtf8(family) == s ? family : std::string();
}

// One folder of user-dirs.dirs, read as the desktop reads it: a line KEY="$HOME/rest" or
// KEY="/absolute", spaces around the "=", a backslash taking the next character as it is, the
// last such line winning; any other line (a comment, a relative path) is skipped.
std::optional<fs::path> userDir(std::string_view text, std::string_view key, const fs::path& home) {
    std::optional<fs::path> found;
    while (!text.empty()) {
        const std::size_t eol = text.find('\n');
        std::string_view line = text.substr(0, eol);
        text = eol == std::string_view::npos ? std::string_view() : text.substr(eol + 1);
        auto skipBlanks = [&line] {
            while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
        };
        skipBlanks();
        if (line.substr(0, key.size()) != key) continue;
        line.remove_prefix(key.size());
        skipBlanks();
        if (line.empty() || line.front() != '=') continue;
        line.remove_prefix(1);
        skipBlanks();
        if (line.empty() || line.front() != '"') continue;
        line.remove_prefix(1);
        std::string value;
        if (line.substr(0, 6) == "$HOME/") {
            if (home.empty()) continue;
            value = home.string() + "/";
            line.remove_prefix(6);
        } else if (line.empty() || line.front() != '/') {
            continue;
        }
        for (std::size_t i = 0; i < line.size() && line[i] != '"'; ++i) {
            if (line[i] == '\\' && i + 1 < line.size()) ++i;
            value += line[i];
        }
        found = fs::path(value);
    }
    return found;
}

std::int32_t errnoNumber(int e) {
    switch (e) {
    case ENOENT:
    case ENOTDIR: return err::PathNotFound;
    case EACCES:
    case EPERM:
    case EROFS: return err::PermissionDenied;
    case ENOSPC:
    case EDQUOT: return err::DiskFull;
    default: return err::PathFileAccess;
    }
}

[[noreturn]] void raiseHost(int e, const fs::path& p) {
    raise(errnoNumber(e), std::string(std::strerror(e)) + ": " + files::FromHost(p));
}

bool entryExists(const fs::path& p) {
    struct stat st {};
    return ::lstat(p.c_str(), &st) == 0;
}

}  // namespace

std::string DocumentsFolder() {
    const fs::path home = hostHome();
    const fs::path config = xdgBase("XDG_CONFIG_HOME", ".config");
    if (config.empty()) return {};
    // Read as the family reads its own settings files: an ordinary file of a few lines, no
    // waiting on a pipe. One that is missing or unreadable names no folder.
    const std::string settings = familyForm(config / "user-dirs.dirs");
    if (settings.empty()) return {};
    std::string text;
    try {
        text = files::ReadSettingsFile(settings);
    } catch (...) {
        return {};
    }
    auto folder = userDir(text, "XDG_DOCUMENTS_DIR", home);
    if (!folder) return {};
    std::error_code ec;
    if (!fs::is_directory(*folder, ec)) return {};
    // The home folder itself is how the desktop says that it has no documents folder.
    if (!home.empty() && fs::equivalent(*folder, home, ec)) return {};
    return familyForm(*folder);
}

std::string UserDataFolder() {
    const fs::path base = xdgBase("XDG_DATA_HOME", ".local/share");
    return base.empty() ? std::string() : familyForm(base / "kuvero-ruzarir");
}

void MakeUserFolder(const std::string& folder) {
    const fs::path target = files::HostPath(folder);
    std::vector<fs::path> missing;
    for (fs::path p = target; !p.empty(); p = p.parent_path()) {
        struct stat st {};
        if (::stat(p.c_str(), &st) == 0) {
            if (!S_ISDIR(st.st_mode)) raiseHost(ENOTDIR, p);
            break;
        }
        if (errno != ENOENT) raiseHost(errno, p);
        missing.push_back(p);
        if (p == p.parent_path()) break;
    }
    for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
        if (::mkdir(it->c_str(), 0700) == 0) continue;
        const int e = errno;
        std::error_code ec;
        if (e != EEXIST || !fs::is_directory(*it, ec)) raiseHost(e, *it);
    }
}

MoveOutcome MoveEntry(const std::string& from, const std::string& to) {
    const fs::path source = files::HostPath(from);
    const fs::path target = files::HostPath(to);
    if (::renameat2(AT_FDCWD, source.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0)
        return MoveOutcome::Moved;
    int e = errno;
    if (e == EEXIST) return MoveOutcome::TargetExists;
    if (e == EINVAL || e == ENOSYS) {
        // A file system that cannot refuse to replace: look first.
        if (entryExists(target)) return MoveOutcome::TargetExists;
        if (::rename(source.c_str(), target.c_str()) == 0) return MoveOutcome::Moved;
        e = errno;
    }
    if (e != EXDEV) raiseHost(e, source);

    struct stat st {};
    if (::lstat(source.c_str(), &st) != 0) raiseHost(errno, source);
    std::error_code ec;
    if (S_ISDIR(st.st_mode)) {
        if (::mkdir(target.c_str(), st.st_mode & 07777) != 0) {
            if (errno == EEXIST) return MoveOutcome::TargetExists;
            raiseHost(errno, target);
        }
        fs::copy(source, target, fs::copy_options::recursive | fs::copy_options::copy_symlinks, ec);
        if (ec) {
            std::error_code ignored;
            fs::remove_all(target, ignored);
            raiseHost(ec.value(), target);
        }
        fs::remove_all(source, ec);
        if (ec)
            raise(errnoNumber(ec.value()), "copied to " + files::FromHost(target) + ", but " +
                                               std::strerror(ec.value()) + ": " + files::FromHost(source));
        return MoveOutcome::Moved;
    }
    if (entryExists(target)) return MoveOutcome::TargetExists;
    fs::copy(source, target, fs::copy_options::copy_symlinks, ec);
    if (ec) {
        if (ec == std::errc::file_exists) return MoveOutcome::TargetExists;
        std::error_code ignored;
        fs::remove(target, ignored);
        raiseHost(ec.value(), target);
    }
    if (::unlink(source.c_str()) != 0) {
        e = errno;
        std::error_code ignored;
        fs::remove(target, ignored);
        raiseHost(e, source);
    }
    return MoveOutcome::Moved;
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
