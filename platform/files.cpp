#include "platform/files.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <utility>

#include "text/ansi.hpp"
#include "text/error.hpp"

namespace kr::platform::files {
namespace {

std::array<std::optional<fs::path>, 26>& overrides() {
    static std::array<std::optional<fs::path>, 26> o;
    return o;
}

std::string& currentWindowsDir() {
    static std::string d;
    return d;
}

bool isDriveLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// A missing name is a missing file (53) when its folder is there, and a missing path (76) when
// a folder on the way is not: the family's advice for a folder that could not be made hangs on
// the difference.
bool folderMissing(const fs::path& host) {
    fs::path parent = host.parent_path();
    if (parent.empty()) return false;
    struct stat st {};
    return ::stat(parent.c_str(), &st) != 0 || !S_ISDIR(st.st_mode);
}

[[noreturn]] void raiseErrno(int e, std::string_view path, bool folder = false) {
    std::int32_t n;
    switch (e) {
    case ENOENT:
        n = folder || folderMissing(HostPath(path)) ? err::PathNotFound : err::FileNotFound;
        break;
    case ENOTDIR: n = err::PathNotFound; break;
    case EACCES:
    case EPERM:
    case EROFS: n = err::PermissionDenied; break;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: n = err::DiskFull; break;
    case EISDIR: n = err::PathFileAccess; break;
    case ENAMETOOLONG:
    case EINVAL: n = err::BadFileName; break;
    case EIO: n = err::DeviceIO; break;
    default: n = err::PathFileAccess; break;
    }
    raise(n);
}

// Opens a file for writing without waiting: a pipe that nobody reads is an error at once (ENXIO)
// rather than a program that waits for a reader. Writes then block as usual.
int openForWriting(const fs::path& h, int mode) {
    const int fd = ::open(h.c_str(), O_WRONLY | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | mode, 0666);
    if (fd >= 0) {
        const int flags = ::fcntl(fd, F_GETFL);
        if (flags != -1) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    }
    return fd;
}

// Writes everything or fails with errno set.
bool writeFully(int fd, std::string_view bytes) {
    const char* p = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        ssize_t w = ::write(fd, p, left);
        if (w < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += w;
        left -= static_cast<std::size_t>(w);
    }
    return true;
}

}  // namespace

namespace {

char driveIndex(char letter) { return static_cast<char>(std::tolower(static_cast<unsigned char>(letter))); }

// A mapping given for this letter alone: by the program, or by KUVERO_DRIVE_<L>.
std::optional<fs::path> ownRoot(char l) {
    if (auto& o = overrides()[static_cast<std::size_t>(l - 'a')]) return *o;
    std::string var = std::string("KUVERO_DRIVE_") + static_cast<char>(std::toupper(l));
    if (const char* v = std::getenv(var.c_str()); v && *v) return fs::path(v);
    return std::nullopt;
}

// The folder of an unmapped letter in the user's own drives folder.
fs::path perUserRoot(char l) {
    if (const char* v = std::getenv("KUVERO_DRIVES"); v && *v) return fs::path(v) / std::string(1, l);
    fs::path base;
    if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x) base = x;
    else if (const char* h = std::getenv("HOME"); h && *h) base = fs::path(h) / ".local" / "share";
    else base = fs::temp_directory_path();
    return base / "kuvero-ruzarir" / "drives" / std::string(1, l);
}

}  // namespace

fs::path DriveRoot(char letter) {
    const char l = driveIndex(letter);
    if (l < 'a' || l > 'z') return {};
    if (auto o = ownRoot(l)) return *o;
    if (l == 'z') return "/";
    return perUserRoot(l);
}

fs::path UserDriveRoot(char letter) {
    const char l = driveIndex(letter);
    if (l < 'a' || l > 'z') return {};
    if (auto o = ownRoot(l)) return *o;
    return perUserRoot(l);
}

void SetDriveRoot(char letter, const fs::path& root) {
    char l = static_cast<char>(std::tolower(static_cast<unsigned char>(letter)));
    if (l >= 'a' && l <= 'z') overrides()[static_cast<std::size_t>(l - 'a')] = root;
}

void ResetDriveRoots() {
    for (auto& o : overrides()) o.reset();
    currentWindowsDir().clear();
}

fs::path HostPath(std::string_view path) {
    std::string p = text::ansiToUtf8(path);
    for (auto& c : p)
        if (c == '\\') c = '/';
    if (p.size() >= 2 && isDriveLetter(p[0]) && p[1] == ':') {
        fs::path root = DriveRoot(p[0]);
        std::string rest = p.substr(2);
        while (!rest.empty() && rest[0] == '/') rest.erase(0, 1);
        return rest.empty() ? root : root / rest;
    }
    return fs::path(p);
}

std::string AbsolutePath(std::string_view path) {
    if (path.empty() || path[0] == '/' || path[0] == '\\' || (path.size() >= 2 && isDriveLetter(path[0]) && path[1] == ':'))
        return std::string(path);
    std::error_code ec;
    fs::path absolute = fs::current_path(ec);
    if (ec) raise(err::PathNotFound);
    bool named = false;  // a name of the path itself is in, after which ".." is the host's to resolve
    for (const fs::path& part : HostPath(path)) {
        if (part == "." || part.empty()) continue;
        if (part == ".." && !named) {
            absolute = absolute.parent_path();
            continue;
        }
        absolute /= part;
        named = true;
    }
    return FromHost(absolute);
}

std::string FromHost(const fs::path& p) { return text::utf8ToAnsi(p.string()); }

bool IsFile(std::string_view path) noexcept {
    if (path.empty()) return false;
    try {
        fs::path h = HostPath(path);
        std::error_code ec;
        if (!fs::is_regular_file(h, ec)) return false;
        std::string name = h.filename().string();
        return !name.empty() && name[0] != '.';
    } catch (...) {
        return false;
    }
}

bool IsDirectory(std::string_view path) noexcept {
    if (path.empty()) return false;
    try {
        std::error_code ec;
        return fs::is_directory(HostPath(path), ec);
    } catch (...) {
        return false;
    }
}

bool IsReadable(std::string_view path) noexcept {
    try {
        return ::access(HostPath(path).c_str(), R_OK) == 0;
    } catch (...) {
        return false;
    }
}

std::vector<std::string> List(std::string_view folder) noexcept {
    std::vector<std::string> out;
    try {
        std::error_code ec;
        for (fs::directory_iterator it(HostPath(folder), ec), end; !ec && it != end; it.increment(ec))
            out.push_back(FromHost(it->path().filename()));
    } catch (...) {
    }
    return out;
}

unsigned CurrentUmask() {
    // Setting the mask to read it back would leave a moment in which another thread's new file
    // gets every permission; the kernel tells the mask as it is.
    if (std::FILE* f = std::fopen("/proc/self/status", "re")) {
        char line[256];
        unsigned mask = 0;
        bool found = false;
        while (!found && std::fgets(line, sizeof line, f)) found = std::sscanf(line, "Umask: %o", &mask) == 1;
        std::fclose(f);
        if (found) return mask & 0777;
    }
    return 022;  // kernels older than 4.7 do not tell it: the usual mask
}

namespace {

struct Descriptor {
    int fd = -1;
    explicit Descriptor(int f) : fd(f) {}
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor() {
        if (fd >= 0) ::close(fd);
    }
    int release() { return std::exchange(fd, -1); }
};

[[noreturn]] void refuse() { raise(err::PathFileAccess, "Not an ordinary file"); }
[[noreturn]] void tooLarge() { raise(err::PathFileAccess, "File too large"); }

// Opens an ordinary file for reading; anything else is refused before it is opened for real.
int openOrdinary(std::string_view path, struct stat& st) {
    const fs::path h = HostPath(path);
    // Looked at before opening: opening a device may act on it (a tape rewinds, a modem dials).
    if (::stat(h.c_str(), &st) != 0) raiseErrno(errno, path);
    if (S_ISDIR(st.st_mode)) raiseErrno(EISDIR, path);
    if (!S_ISREG(st.st_mode)) refuse();
    // Opened without waiting, should the name have become a pipe since.
    Descriptor d{::open(h.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC)};
    if (d.fd < 0 || ::fstat(d.fd, &st) != 0) raiseErrno(errno, path);
    if (!S_ISREG(st.st_mode)) refuse();
    return d.release();
}

}  // namespace

std::unique_ptr<std::FILE, int (*)(std::FILE*)> OpenOrdinaryFile(std::string_view path) {
    struct stat st {};
    Descriptor d{openOrdinary(path, st)};
    std::FILE* f = ::fdopen(d.fd, "rb");
    if (!f) raiseErrno(errno, path);
    d.release();
    return {f, &std::fclose};
}

std::string ReadOrdinaryFile(std::string_view path, std::uintmax_t limit) {
    struct stat st {};
    Descriptor d{openOrdinary(path, st)};
    if (static_cast<std::uintmax_t>(st.st_size) > limit) tooLarge();
    // One byte to spare: the end of the file is seen without growing the text.
    std::string data(static_cast<std::size_t>(st.st_size) + 1, '\0');
    std::size_t have = 0;
    for (;;) {
        if (have == data.size()) {
            if (have > limit) tooLarge();  // the file grew meanwhile, past what is taken
            data.resize(have * 2);
        }
        ssize_t r = ::read(d.fd, data.data() + have, data.size() - have);
        if (r < 0) {
            if (errno == EINTR) continue;
            raiseErrno(errno, path);
        }
        if (r == 0) break;
        have += static_cast<std::size_t>(r);
    }
    if (have > limit) tooLarge();
    data.resize(have);
    return data;
}

namespace {

// A name for the finished temporary file beside the target, unique to this process.
std::string tilapainenNimi(const fs::path& folder, const fs::path& target) {
    static unsigned laskuri = 0;
    return (folder / ("." + target.filename().string() + "." + std::to_string(::getpid()) + "." +
                      std::to_string(++laskuri)))
        .string();
}

}  // namespace

void WriteAll(std::string_view path, std::string_view bytes) { WriteAllHost(HostPath(path), bytes, path); }

void WriteAllHost(fs::path target, std::string_view bytes, std::string_view path) {
    std::string nimi;
    if (path.empty()) {
        nimi = FromHost(target);
        path = nimi;
    }
    std::error_code ec;
    // Write through a symbolic link to the file it names.
    if (fs::is_symlink(target, ec)) {
        fs::path resolved = fs::weakly_canonical(target, ec);
        if (!ec) target = resolved;
    }
    if (fs::is_directory(target, ec)) raise(err::PathFileAccess);
    fs::path folder = target.parent_path();
    if (folder.empty()) folder = ".";

    // The new file gets the target's permissions, or the usual ones for a new file.
    struct stat st {};
    mode_t mode;
    if (::stat(target.c_str(), &st) == 0) {
        mode = st.st_mode & 07777;
    } else {
        mode = 0666 & ~static_cast<mode_t>(CurrentUmask());
    }

    // The data goes first into a file without a name, where the system has them: a process
    // killed while writing leaves nothing behind. It gets a name only once it is complete.
    std::string tmp;
    bool ok = false;
    int e = 0;
#ifdef O_TMPFILE
    if (int fd = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600); fd >= 0) {
        ok = writeFully(fd, bytes) && ::fchmod(fd, mode) == 0 && ::fsync(fd) == 0;
        e = errno;
        if (ok) {
            tmp = tilapainenNimi(folder, target);
            const std::string proc = "/proc/self/fd/" + std::to_string(fd);
            if (::linkat(AT_FDCWD, proc.c_str(), AT_FDCWD, tmp.c_str(), AT_SYMLINK_FOLLOW) != 0) {
                tmp.clear();  // no way to name it here: the named temporary file below
                ok = false;
                e = 0;
            }
        }
        if (::close(fd) != 0 && ok) {
            ok = false;
            e = errno;
        }
        if (!ok && e != 0) {
            if (!tmp.empty()) ::unlink(tmp.c_str());
            raiseErrno(e, path);
        }
    }
#endif
    if (!ok) {
        std::string tmpl = (folder / ("." + target.filename().string() + ".XXXXXX")).string();
        std::vector<char> name(tmpl.begin(), tmpl.end());
        name.push_back('\0');
        int fd = ::mkstemp(name.data());
        if (fd < 0) raiseErrno(errno, path);
        tmp = name.data();
        ok = writeFully(fd, bytes) && ::fchmod(fd, mode) == 0 && ::fsync(fd) == 0;
        e = errno;
        if (::close(fd) != 0 && ok) {
            ok = false;
            e = errno;
        }
    }
    if (ok && ::rename(tmp.c_str(), target.c_str()) != 0) {
        ok = false;
        e = errno;
    }
    if (!ok) {
        ::unlink(tmp.c_str());
        raiseErrno(e, path);
    }
    // Make the rename itself durable.
    int dfd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
}

void Append(std::string_view path, std::string_view bytes) {
    fs::path h = HostPath(path);
    int fd = openForWriting(h, O_APPEND);
    if (fd < 0) raiseErrno(errno, path);
    bool ok = writeFully(fd, bytes);
    int e = errno;
    if (::close(fd) != 0 && ok) {
        ok = false;
        e = errno;
    }
    if (!ok) raiseErrno(e, path);
}

void MakeDirectory(std::string_view path) {
    fs::path h = HostPath(path);
    // A drive always exists where the family's programs run: the folder that stands in for
    // it is made the first time a folder is made on it.
    if (path.size() >= 2 && path[1] == ':' && isDriveLetter(path[0])) {
        const fs::path juuri = DriveRoot(path[0]);
        std::error_code ec;
        if (!juuri.empty() && !fs::exists(juuri, ec)) fs::create_directories(juuri, ec);
    }
    if (::mkdir(h.c_str(), 0777) != 0) raiseErrno(errno, path, true);
}

OutputFile::~OutputFile() {
    try {
        close();
    } catch (...) {
        // A file closed by its destructor has nobody to tell; close() explicitly to know.
    }
}

void OutputFile::openInMemory() {
    close();
    memory_ = true;
    buffer_.clear();
    path_.clear();
}

std::string OutputFile::takeBytes() {
    std::string out;
    if (memory_) out.swap(buffer_);
    memory_ = false;
    return out;
}

void OutputFile::open(std::string_view path) {
    close();
    memory_ = false;
    fs::path h = HostPath(path);
    std::error_code ec;
    if (fs::is_directory(h, ec)) raise(err::PathFileAccess);
    int fd = openForWriting(h, O_TRUNC);
    if (fd < 0) raiseErrno(errno, path);
    fd_ = fd;
    path_ = std::string(path);
}

void OutputFile::write(std::string_view bytes) {
    if (memory_) {
        buffer_.append(bytes);
        return;
    }
    if (fd_ < 0) raise(err::BadFileName);
    buffer_.append(bytes);
    if (buffer_.size() >= (1u << 16)) flush();
}

void OutputFile::writeLine(std::string_view bytes) {
    if (memory_) {
        buffer_.append(bytes);
        buffer_.append("\r\n");
        return;
    }
    if (fd_ < 0) raise(err::BadFileName);
    buffer_.append(bytes);
    buffer_.append("\r\n");
    if (buffer_.size() >= (1u << 16)) flush();
}

void OutputFile::flush() {
    if (fd_ < 0 || buffer_.empty()) return;
    if (!writeFully(fd_, buffer_)) {
        int e = errno;
        buffer_.clear();
        raiseErrno(e, path_);
    }
    buffer_.clear();
}

void OutputFile::close() {
    if (fd_ < 0) return;
    int fd = fd_;
    try {
        flush();
    } catch (...) {
        ::close(fd);
        fd_ = -1;
        throw;
    }
    fd_ = -1;
    if (::close(fd) != 0) raiseErrno(errno, path_);
}

std::string CurDir() {
    if (!currentWindowsDir().empty()) return currentWindowsDir();
    std::error_code ec;
    return FromHost(fs::current_path(ec));
}

void ChDrive(std::string_view drive) {
    if (drive.empty()) raise(err::InvalidArgument);
    if (drive[0] == '/') return;
    if (!isDriveLetter(drive[0])) raise(68);  // device unavailable
}

void ChDir(std::string_view path) {
    std::error_code ec;
    fs::current_path(HostPath(path), ec);
    if (ec) raiseErrno(ec.value(), path, true);
    std::string p(path);
    if (p.size() >= 2 && isDriveLetter(p[0]) && p[1] == ':') {
        while (p.size() > 3 && (p.back() == '\\' || p.back() == '/')) p.pop_back();
        currentWindowsDir() = p;
    } else {
        currentWindowsDir().clear();
    }
}

}  // namespace kr::platform::files
