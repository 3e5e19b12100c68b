#include "platform/shell.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "platform/files.hpp"
#include "platform/services.hpp"
#include "text/ansi.hpp"

extern "C" char** environ;

namespace kr::platform {
namespace {

struct ShellState {
    std::function<bool(const std::string&)> opener;
    std::function<int(const std::vector<std::string>&)> starter;
    // The desktop's editor for plain text by name, asked once: asking runs xdg-mime, which may
    // take seconds, and windows show the name each time they are activated.
    std::optional<std::string> notepadName;
};
ShellState& state() {
    static ShellState s;
    return s;
}

// How a started child ended, once it has.
struct Ending {
    std::mutex m;
    std::condition_variable cv;
    bool ended = false;
    std::optional<int> status;  // none when the child could not be waited for
};

// Every child started here is waited for by one thread of its own, which reaps it the moment
// it ends, so none stays a zombie; that thread is the only waiter of the child, and others
// learn its end from the returned record. Only this child's id is waited for: other parts of
// the program wait for their own children.
std::shared_ptr<Ending> reapWhenEnded(pid_t pid) {
    auto ending = std::make_shared<Ending>();
    std::thread([pid, ending] {
        int status = 0;
        pid_t r;
        do r = ::waitpid(pid, &status, 0);
        while (r < 0 && errno == EINTR);
        {
            std::lock_guard<std::mutex> lock(ending->m);
            ending->ended = true;
            if (r == pid) ending->status = status;
        }
        ending->cv.notify_all();
    }).detach();
    return ending;
}

std::string upper(std::string_view s) {
    std::string u;
    for (char c : s) u += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return u;
}

bool executable(const files::fs::path& p) {
    struct stat st {};
    return ::stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(p.c_str(), X_OK) == 0;
}

// A bare name on PATH, as the exec family would find it.
std::string onPath(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::string dirs = path && *path ? path : "/usr/local/bin:/usr/bin:/bin";
    std::size_t from = 0;
    for (;;) {
        std::size_t end = dirs.find(':', from);
        const std::string dir = dirs.substr(from, end == std::string::npos ? std::string::npos : end - from);
        // An empty entry is the current folder.
        std::error_code ec;
        files::fs::path candidate = (dir.empty() ? files::fs::current_path(ec) : files::fs::path(dir)) / name;
        if (executable(candidate)) return candidate.string();
        if (end == std::string::npos) return {};
        from = end + 1;
    }
}

// Spawns argv with standard input from /dev/null, in its own session, optionally in a folder.
// Returns the child's id, or the spawn's error as a negative number.
pid_t spawn(const std::vector<std::string>& argv, const files::fs::path& folder, int stdoutFd = -1) {
    std::vector<char*> args;
    std::vector<std::string> copy = argv;
    for (auto& a : copy) args.push_back(a.data());
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    if (stdoutFd >= 0) posix_spawn_file_actions_adddup2(&actions, stdoutFd, 1);
    std::error_code ec;
    if (!folder.empty() && files::fs::is_directory(folder, ec))
        posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID);
    pid_t pid = 0;
    int rc = ::posix_spawn(&pid, args[0], &actions, &attr, args.data(), environ);
    posix_spawnattr_destroy(&attr);
    posix_spawn_file_actions_destroy(&actions);
    return rc == 0 ? pid : -rc;
}

int failureOf(int error) {
    switch (error) {
    case ENOENT: return shell::FileNotFound;
    case ENOTDIR: return shell::PathNotFound;
    case EACCES:
    case EPERM: return shell::AccessDenied;
    default: return shell::NoAssociation;
    }
}

// Runs a helper that answers on its standard output, for at most the given time.
std::string capture(const std::vector<std::string>& argv, std::chrono::milliseconds limit) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return {};
    pid_t pid = spawn(argv, {}, fds[1]);
    ::close(fds[1]);
    if (pid <= 0) {
        ::close(fds[0]);
        return {};
    }
    std::string out;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) break;
        pollfd p{fds[0], POLLIN, 0};
        int r = ::poll(&p, 1, static_cast<int>(left.count()));
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) break;
        char buf[4096];
        ssize_t n = ::read(fds[0], buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        if (out.size() < 65536) out.append(buf, static_cast<std::size_t>(n));
    }
    ::close(fds[0]);
    int status = 0;
    if (::waitpid(pid, &status, WNOHANG) == 0) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
    }
    return out;
}

// The Exec line of a desktop entry as an argument vector, by the desktop entry rules:
// blanks separate arguments, double quotes group, and inside them a backslash escapes.
std::vector<std::string> splitExec(const std::string& exec) {
    std::vector<std::string> out;
    std::string cur;
    bool quoted = false, have = false;
    for (std::size_t i = 0; i < exec.size(); ++i) {
        char c = exec[i];
        if (quoted) {
            if (c == '\\' && i + 1 < exec.size()) cur += exec[++i];
            else if (c == '"') quoted = false;
            else cur += c;
        } else if (c == '"') {
            quoted = have = true;
        } else if (c == ' ' || c == '\t') {
            if (have) out.push_back(cur);
            cur.clear();
            have = false;
        } else {
            cur += c;
            have = true;
        }
    }
    if (have) out.push_back(cur);
    return out;
}

// The desktop's default editor of plain text: the argument vector that starts it with the
// file, and its name as its desktop entry gives it (UTF-8).
struct DesktopEditor {
    std::vector<std::string> argv;  // empty when the desktop names none that runs without a terminal
    std::string name;
};

DesktopEditor desktopTextEditor(const std::string& fileArg) {
    const std::string mime = onPath("xdg-mime");
    if (mime.empty()) return {};
    std::string id = capture({mime, "query", "default", "text/plain"}, std::chrono::seconds(3));
    id = id.substr(0, id.find_first_of("\r\n"));
    if (id.empty() || id.find('/') != std::string::npos || id.size() < 9 ||
        id.compare(id.size() - 8, 8, ".desktop") != 0)
        return {};
    std::vector<files::fs::path> dirs;
    const char* home = std::getenv("HOME");
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    if (dataHome && *dataHome) dirs.emplace_back(dataHome);
    else if (home && *home) dirs.push_back(files::fs::path(home) / ".local" / "share");
    const char* dataDirs = std::getenv("XDG_DATA_DIRS");
    std::string list = dataDirs && *dataDirs ? dataDirs : "/usr/local/share:/usr/share";
    for (std::size_t from = 0;;) {
        std::size_t end = list.find(':', from);
        std::string d = list.substr(from, end == std::string::npos ? std::string::npos : end - from);
        if (!d.empty()) dirs.emplace_back(d);
        if (end == std::string::npos) break;
        from = end + 1;
    }
    for (const auto& dir : dirs) {
        files::fs::path entry = dir / "applications" / id;
        std::error_code ec;
        if (!files::fs::is_regular_file(entry, ec)) continue;
        std::string data;
        try {
            data = files::ReadSettingsFile(files::FromHost(entry));
        } catch (...) {
            continue;
        }
        std::string exec, name, finnishName;
        bool inEntry = false, terminal = false, hidden = false;
        std::size_t from = 0;
        while (from < data.size()) {
            std::size_t end = data.find('\n', from);
            std::string line = data.substr(from, end == std::string::npos ? std::string::npos : end - from);
            from = end == std::string::npos ? data.size() : end + 1;
            if (!line.empty() && line.back() == '\r') line.pop_back();
            if (!line.empty() && line[0] == '[') inEntry = line == "[Desktop Entry]";
            else if (inEntry && line.rfind("Exec=", 0) == 0) exec = line.substr(5);
            else if (inEntry && line.rfind("Name=", 0) == 0) name = line.substr(5);
            else if (inEntry && line.rfind("Name[fi]=", 0) == 0) finnishName = line.substr(9);
            else if (inEntry && line.rfind("Terminal=", 0) == 0) terminal = line.substr(9) == "true";
            else if (inEntry && line.rfind("Hidden=", 0) == 0) hidden = line.substr(7) == "true";
        }
        if (exec.empty() || terminal || hidden) return {};
        std::vector<std::string> argv;
        bool placed = false;
        for (const std::string& a : splitExec(exec)) {
            if (a == "%f" || a == "%F" || a == "%u" || a == "%U") {
                if (!fileArg.empty()) argv.push_back(fileArg);
                placed = true;
                continue;
            }
            std::string b;
            for (std::size_t i = 0; i < a.size(); ++i) {
                if (a[i] != '%' || i + 1 == a.size()) b += a[i];
                else if (a[++i] == '%') b += '%';
                // Other field codes (%i, %c, %k and the deprecated ones) stand for nothing here.
            }
            if (!b.empty()) argv.push_back(b);
        }
        if (!placed && !fileArg.empty()) argv.push_back(fileArg);
        if (argv.empty()) return {};
        std::string program = argv[0].find('/') == std::string::npos ? onPath(argv[0]) : argv[0];
        if (program.empty() || !executable(program)) return {};
        argv[0] = program;
        return {argv, !finnishName.empty() ? finnishName : !name.empty() ? name : program};
    }
    return {};
}

bool isAddress(std::string_view item) {
    return item.find("://") != std::string_view::npos || item.rfind("mailto:", 0) == 0;
}

// The parameter text as the started program takes it. The family hands a program a file's
// path as the whole parameter text, in its own (Windows) form, which no host program can open:
// such a path goes over as its host path. The text is taken for a path when it names an
// existing file or folder, or when it has a path's Windows form (a drive letter and ":\", or
// "\\" of a network path) and the folder it names a file in exists (a file the program is
// to make). Anything else (an address, options, words) is no path and goes over unchanged:
// text that names nothing on this host cannot be told from a path, and guessing would alter
// what the caller meant.
std::string parameterText(const std::string& parameters) {
    if (parameters.empty()) return {};
    bool path = files::IsFile(parameters) || files::IsDirectory(parameters);
    if (!path) {
        const bool windowsForm = (parameters.size() > 3 && std::isalpha(static_cast<unsigned char>(parameters[0])) &&
                                  parameters[1] == ':' && parameters[2] == '\\') ||
                                 parameters.rfind("\\\\", 0) == 0;
        const std::size_t slash = parameters.find_last_of('\\');
        path = windowsForm && slash != std::string::npos && slash + 1 < parameters.size() &&
               files::IsDirectory(parameters.substr(0, slash == 2 ? 3 : slash));
    }
    if (!path) return text::ansiToUtf8(parameters);
    try {
        return files::HostPath(parameters).string();
    } catch (...) {
        return text::ansiToUtf8(parameters);
    }
}

bool isNotepad(const std::string& program) {
    std::string name = upper(program);
    if (name.size() > 4 && name.compare(name.size() - 4, 4, ".EXE") == 0) name.resize(name.size() - 4);
    return name == "NOTEPAD";
}

files::fs::path ownEditor() { return files::HostPath(AppPath()) / "kuvero-muistio"; }

}  // namespace

std::vector<std::string> ResolveProgram(const std::string& program, const std::string& parameters, int& failure) {
    failure = shell::FileNotFound;
    const std::string param = parameterText(parameters);
    std::string name = upper(program);
    if (name.size() > 4 && name.compare(name.size() - 4, 4, ".EXE") == 0) name.resize(name.size() - 4);

    if (name == "NOTEPAD") {
        if (auto editor = desktopTextEditor(param); !editor.argv.empty()) return editor.argv;
        files::fs::path own = ownEditor();
        if (!executable(own)) return {};
        std::vector<std::string> argv{own.string()};
        if (!param.empty()) argv.push_back(param);
        return argv;
    }

    std::string found;
    if (name == "CHROME") {
        for (const char* candidate : {"chromium", "chromium-browser", "google-chrome", "google-chrome-stable", "chrome"})
            if (found = onPath(candidate); !found.empty()) break;
    } else if (program.find_first_of("\\/") != std::string::npos ||
               (program.size() >= 2 && program[1] == ':')) {
        files::fs::path p = files::HostPath(program);
        std::error_code ec;
        if (!files::fs::exists(p, ec)) {
            failure = files::fs::is_directory(p.parent_path(), ec) ? shell::FileNotFound : shell::PathNotFound;
            return {};
        }
        if (!executable(p)) {
            failure = files::fs::is_directory(p, ec) ? shell::AccessDenied : shell::NoAssociation;
            return {};
        }
        found = p.string();
    } else if (!program.empty()) {
        std::string bare = text::ansiToUtf8(program);
        found = onPath(bare);
        if (found.empty()) {
            std::string lower;
            for (char c : bare) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            if (lower.size() > 4 && lower.compare(lower.size() - 4, 4, ".exe") == 0) lower.resize(lower.size() - 4);
            found = onPath(lower);
        }
    }
    if (found.empty()) return {};
    std::vector<std::string> argv{found};
    if (!param.empty()) argv.push_back(param);
    return argv;
}

std::string ProgramDisplayName(const std::string& program) {
    if (isNotepad(program)) {
        std::optional<std::string>& name = state().notepadName;
        if (!name) {
            if (auto editor = desktopTextEditor(""); !editor.argv.empty()) name = text::utf8ToAnsi(editor.name);
            else if (executable(ownEditor())) name = files::FromHost(ownEditor());
            else name = program;
        }
        return *name;
    }
    int failure = 0;
    if (auto argv = ResolveProgram(program, "", failure); !argv.empty()) return files::FromHost(argv[0]);
    if (program.find_first_of("\\/") != std::string::npos || (program.size() >= 2 && program[1] == ':')) {
        try {
            return files::FromHost(files::HostPath(program));
        } catch (...) {
        }
    }
    return program;
}

int ShellRunProgram(const std::string& program, const std::string& parameters) {
    int failure = shell::FileNotFound;
    std::vector<std::string> argv = ResolveProgram(program, parameters, failure);
    if (argv.empty()) return failure;
    if (state().starter) return state().starter(argv);
    pid_t pid = spawn(argv, {});
    if (pid < 0) return failureOf(-pid);
    reapWhenEnded(pid);
    return shell::Started;
}

int ShellOpenItem(const std::string& item) {
    if (state().opener) return state().opener(item) ? shell::Started : shell::NoAssociation;
    std::string arg;
    if (isAddress(item)) {
        arg = text::ansiToUtf8(item);
    } else {
        if (item.empty()) return shell::FileNotFound;
        files::fs::path p = files::HostPath(item);
        std::error_code ec;
        if (!files::fs::exists(p, ec)) return shell::FileNotFound;
        arg = p.string();
    }
    std::string opener = onPath("xdg-open");
    if (opener.empty()) return shell::NoAssociation;
    pid_t pid = spawn({opener, arg}, files::HostPath("C:\\"));
    if (pid < 0) return failureOf(-pid);
    // The opener hands the item to its handler and ends; where it runs the handler itself it
    // stays, and that is success too. Its own verdict counts when it comes within a second.
    const std::shared_ptr<Ending> ending = reapWhenEnded(pid);
    std::unique_lock<std::mutex> lock(ending->m);
    if (!ending->cv.wait_for(lock, std::chrono::seconds(1), [&] { return ending->ended; }) || !ending->status)
        return shell::Started;
    const int status = *ending->status;
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return shell::Started;
    if (WIFEXITED(status) && WEXITSTATUS(status) == 2) return shell::FileNotFound;
    return shell::NoAssociation;
}

bool ShellOpen(const std::string& item) { return ShellOpenItem(item) > 32; }

void SetShellOpener(std::function<bool(const std::string&)> opener) { state().opener = std::move(opener); }

void SetProgramStarter(std::function<int(const std::vector<std::string>&)> starter) {
    state().starter = std::move(starter);
}

void ResetShell() {
    state().opener = nullptr;
    state().starter = nullptr;
    state().notepadName.reset();
}

}  // namespace kr::platform
