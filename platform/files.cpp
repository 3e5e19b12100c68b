#include "platform/files.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>
#include <utility>

#include "text/ansi.hpp"
#include "text/error.hpp"

namespace kr::platform::files {

using namespace text::literals;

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

std::mutex& reporterLock() {
    static std::mutex m;
    return m;
}

ReplaceReporter& installedReporter() {
    static ReplaceReporter r;
    return r;
}

void tell(std::string_view path, const std::vector<std::string>& notes) {
    if (notes.empty()) return;
    ReplaceReporter reporter;
    {
        std::lock_guard lock(reporterLock());
        reporter = installedReporter();
    }
    for (const std::string& what : notes) {
        if (reporter) reporter(path, what);
        else std::fprintf(stderr, "%s: %s\n", text::ansiToUtf8(path).c_str(), text::ansiToUtf8(what).c_str());
    }
}

// The file a name stands for: a symbolic link is followed to what it names, link after link, a
// relative target read from the link's own folder. A link that names nothing names the file to
// be made. The folders on the way are the kernel's to resolve (".." after a linked folder is the
// real folder's parent), so the path is never tidied by its text.
fs::path followLinks(fs::path p, std::string_view path) {
    for (int hops = 0; hops < 40; ++hops) {  // the kernel's own limit
        struct stat st {};
        if (::lstat(p.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return p;
        std::string to(static_cast<std::size_t>(st.st_size) + 1, '\0');
        for (;;) {
            const ssize_t n = ::readlink(p.c_str(), to.data(), to.size());
            if (n < 0) raiseErrno(errno, path);
            if (static_cast<std::size_t>(n) < to.size()) {
                to.resize(static_cast<std::size_t>(n));
                break;
            }
            to.resize(to.size() * 2);  // the link changed meanwhile
        }
        const fs::path next(to);
        p = next.is_absolute() ? next : p.parent_path() / next;
    }
    raiseErrno(ELOOP, path);
}

// Reads what a size-then-fill call gives (a list of attribute names, an attribute's value),
// trying again when it grew in between. False with errno set on a failure.
template <class Call>
bool readGrowing(Call call, std::string& out) {
    for (;;) {
        const ssize_t size = call(nullptr, 0);
        if (size < 0) return false;
        out.resize(static_cast<std::size_t>(size));
        if (size == 0) return true;
        const ssize_t n = call(out.data(), out.size());
        if (n >= 0) {
            out.resize(static_cast<std::size_t>(n));
            return true;
        }
        if (errno != ERANGE) return false;
    }
}

constexpr const char* kAccessAcl = "system.posix_acl_access";

// Why an attribute could not be read or set, as the end of a sentence.
std::string reason(int e) {
    switch (e) {
    case ENOTSUP: return "tiedostojärjestelmä ei tue sitä"_a;
    case EPERM:
    case EACCES: return "oikeus puuttuu";
    case ENOSPC:
    case EDQUOT:
    case E2BIG:
    case ERANGE: return "tila ei riitä"_a;
    default: return "virhe " + std::to_string(e);
    }
}

std::string attributeNote(const std::string& name, int e) {
    if (name == kAccessAcl || name == "system.posix_acl_default")
        return "Käyttöoikeusluetteloa (ACL) ei voitu säilyttää: "_a + reason(e) + ".";
    return "Laajennettua määritettä "_a + text::utf8ToAnsi(name) + " ei voitu säilyttää: "_a + reason(e) + ".";
}

// What the replaced file was, for the new one to keep.
struct Previous {
    struct stat st {};
    bool attributesKnown = false;
    std::vector<std::pair<std::string, std::string>> attributes;  // extended attributes, the ACL among them
};

// Reads the old file's extended attributes by name: the ACL of a file its user may write but
// not read is still there to keep.
void readAttributes(const fs::path& file, Previous& old, std::vector<std::string>& notes) {
    std::string names;
    if (!readGrowing([&](char* b, std::size_t n) { return ::llistxattr(file.c_str(), b, n); }, names)) {
        if (errno == ENOTSUP) old.attributesKnown = true;  // a file system without them: none to keep
        else notes.push_back("Laajennettuja määritteitä ja käyttöoikeusluetteloa ei voitu lukea: "_a + reason(errno) + ".");
        return;
    }
    old.attributesKnown = true;
    for (std::size_t at = 0; at < names.size();) {
        const std::size_t end = names.find('\0', at);
        std::string name = names.substr(at, end - at);
        at = end == std::string::npos ? names.size() : end + 1;
        if (name.empty()) continue;
        std::string value;
        if (readGrowing([&](char* b, std::size_t n) { return ::lgetxattr(file.c_str(), name.c_str(), b, n); }, value))
            old.attributes.emplace_back(std::move(name), std::move(value));
        else if (errno != ENODATA)  // ENODATA: removed since it was listed
            notes.push_back(attributeNote(name, errno));
    }
}

// Gives the new file, open as fd, what the old one was. A failure that must stop the save
// returns false with errno set; what the system does not let the file keep goes to notes.
bool keepWhatItWas(int fd, const Previous& old, std::vector<std::string>& notes) {
    struct stat now {};
    if (::fstat(fd, &now) != 0) return false;
    const uid_t uid = old.st.st_uid;
    const gid_t gid = old.st.st_gid;
    // Owner first: a change of owner clears setuid and file capabilities, set again below.
    if (now.st_uid != uid || now.st_gid != gid) {
        // A user who is not root cannot give a file away, but may give it any group of theirs.
        const auto refused = [] { return errno == EPERM || errno == EINVAL; };
        if (::fchown(fd, uid, gid) != 0) {
            if (!refused()) return false;
            if (now.st_gid != gid && ::fchown(fd, static_cast<uid_t>(-1), gid) != 0 && !refused()) return false;
        }
        if (::fstat(fd, &now) != 0) return false;
        if (now.st_uid != uid)
            notes.push_back("Omistajaa (käyttäjä "_a + std::to_string(uid) + ") ei voitu säilyttää: tiedosto on nyt käyttäjän "_a +
                            std::to_string(now.st_uid) + ".");
        if (now.st_gid != gid)
            notes.push_back("Ryhmää (ryhmä "_a + std::to_string(gid) + ") ei voitu säilyttää: tiedosto on nyt ryhmän "_a +
                            std::to_string(now.st_gid) + ".");
    }
    // Setuid and setgid are never handed to another owner or group.
    const mode_t was = old.st.st_mode & 07777;
    mode_t mode = was;
    if (now.st_uid != uid) mode &= ~mode_t{06000};
    else if (now.st_gid != gid) mode &= ~mode_t{S_ISGID};
    if (const mode_t dropped = was & ~mode) {
        notes.push_back(std::string(dropped == 06000       ? "Setuid- ja setgid-oikeudet poistettiin"
                                    : dropped == S_ISUID ? "Setuid-oikeus poistettiin"
                                                         : "Setgid-oikeus poistettiin") +
                        (now.st_uid != uid ? ", koska omistaja vaihtui." : ", koska ryhmä vaihtui."_a));
    }
    if (::fchmod(fd, mode) != 0) return false;
    // The attributes after the mode: fchmod rewrites the ACL's mask, and the ACL sets the mode's
    // group bits back to the same mask.
    if (!old.attributesKnown) return true;
    bool hadAcl = false;
    for (const auto& [name, value] : old.attributes) {
        if (name == kAccessAcl) hadAcl = true;
        std::string have;
        if (readGrowing([&](char* b, std::size_t n) { return ::fgetxattr(fd, name.c_str(), b, n); }, have) && have == value)
            continue;  // given already (a security label, an inherited ACL)
        if (::fsetxattr(fd, name.c_str(), value.data(), value.size(), 0) != 0) notes.push_back(attributeNote(name, errno));
    }
    // An ACL the new file took from its folder's default ACL is not what the old file had.
    if (!hadAcl && ::fremovexattr(fd, kAccessAcl) != 0 && errno != ENODATA && errno != ENOTSUP)
        notes.push_back(attributeNote(kAccessAcl, errno));
    return true;
}

std::string hardLinkNote(nlink_t links) {
    if (links == 2) return "Kova linkki katkesi: tiedoston toinen nimi näyttää yhä vanhan sisällön."_a;
    return "Kova linkki katkesi: tiedoston muut nimet ("_a + std::to_string(links - 1) +
           ") näyttävät yhä vanhan sisällön."_a;
}

}  // namespace

ReplaceReporter SetReplaceReporter(ReplaceReporter reporter) {
    std::lock_guard lock(reporterLock());
    return std::exchange(installedReporter(), std::move(reporter));
}

void WriteAll(std::string_view path, std::string_view bytes) { WriteAllHost(HostPath(path), bytes, path); }

void WriteAllHost(fs::path target, std::string_view bytes, std::string_view path) {
    std::string nimi;
    if (path.empty()) {
        nimi = FromHost(target);
        path = nimi;
    }
    // A symbolic link stays: the file it names is replaced.
    target = followLinks(std::move(target), path);
    std::error_code ec;
    if (fs::is_directory(target, ec)) raise(err::PathFileAccess);
    fs::path folder = target.parent_path();
    if (folder.empty()) folder = ".";

    // The new file keeps what the old one was, or gets the usual permissions of a new file.
    std::optional<Previous> old;
    std::vector<std::string> readNotes;  // what could not be read from the old file
    if (struct stat st {}; ::stat(target.c_str(), &st) == 0) {
        old.emplace();
        old->st = st;
        readAttributes(target, *old, readNotes);
    }
    const mode_t freshMode = 0666 & ~static_cast<mode_t>(CurrentUmask());
    std::vector<std::string> notes;
    // The new file's bytes, what the old file was, and all of it on the disk.
    const auto fill = [&](int fd) {
        notes = readNotes;  // each attempt starts over
        if (!writeFully(fd, bytes)) return false;
        if (old ? !keepWhatItWas(fd, *old, notes) : ::fchmod(fd, freshMode) != 0) return false;
        return ::fsync(fd) == 0;
    };

    // The data goes first into a file without a name, where the system has them: a process
    // killed while writing leaves nothing behind. It gets a name only once it is complete.
    std::string tmp;
    bool ok = false;
    int e = 0;
#ifdef O_TMPFILE
    if (int fd = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600); fd >= 0) {
        ok = fill(fd);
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
        ok = fill(fd);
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
    // The file's other names still show the old file.
    if (old && S_ISREG(old->st.st_mode) && old->st.st_nlink > 1) notes.push_back(hardLinkNote(old->st.st_nlink));

    // Make the rename itself durable. A file system that cannot sync a folder says so with
    // EINVAL; any other failure means the new name may not survive a crash, and is an error.
    int syncError = 0;
    if (const int dfd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dfd < 0) {
        // A folder its user may write but not read cannot be opened to be synced: the file is
        // saved, its new name only as durable as the file system makes it by itself.
        if (errno == EACCES)
            notes.push_back("Kansion muutosta ei voitu varmistaa levylle, koska kansioon ei ole lukuoikeutta."_a);
        else syncError = errno;
    } else {
        if (::fsync(dfd) != 0 && errno != EINVAL && errno != ENOTSUP) syncError = errno;
        ::close(dfd);
    }
    tell(path, notes);
    if (syncError != 0) raiseErrno(syncError, path);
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
