#pragma once
// The file layer. The system builds Windows-form paths (drive letters, backslashes); they
// are resolved on the host here: a backslash is a separator, a drive letter maps to a
// configurable folder (z: is the host's root, as under Wine), and host absolute paths pass
// unchanged. Paths are Windows-1252 text inside the system and UTF-8 on the host.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kr::platform::files {

namespace fs = std::filesystem;

fs::path HostPath(std::string_view path);
// A path taken from a program's command line, relative to the folder the user stood in, made
// absolute against the current folder now: start-up later makes the data folder current. Empty
// text, a path with a drive letter ("c:\\x.txt"), a host absolute path and a path from the
// root ("\\x.txt") stay as given. The current folder has no symbolic links in it, so a leading
// ".." is resolved; one after a name is kept for the host to resolve. Raises 76 when the current
// folder is gone (removed while the program's caller stood in it): nothing can be found there.
std::string AbsolutePath(std::string_view path);
// The host folder a drive letter maps to: KUVERO_DRIVE_<L>, else KUVERO_DRIVES/<l>, else
// $XDG_DATA_HOME (or ~/.local/share)/kuvero-ruzarir/drives/<l>; z: is "/".
fs::path DriveRoot(char letter);
// The host folder of a drive letter chosen as the user-specific drive: as DriveRoot, except
// that z: without a mapping of its own is the per-user folder like every other unmapped letter,
// not the host's root, where no user's files belong.
fs::path UserDriveRoot(char letter);
void SetDriveRoot(char letter, const fs::path& root);
void ResetDriveRoots();
// A host path as the system's text.
std::string FromHost(const fs::path& p);

bool IsFile(std::string_view path) noexcept;       // an existing ordinary, non-hidden file
bool IsDirectory(std::string_view path) noexcept;
bool IsReadable(std::string_view path) noexcept;
// Entries of a folder (names), folders included; empty when it cannot be listed.
std::vector<std::string> List(std::string_view folder) noexcept;

// These raise run-time errors (53 file not found, 76 path not found, 70 permission denied,
// 61 disk full, …).

// Settings files (the family's *.oma files, desktop entries and the like) are a few lines; one
// larger than this is refused as unreadable rather than read into memory.
inline constexpr std::uintmax_t kSettingsFileLimit = std::uintmax_t{4} << 20;

// Reads an ordinary file whole. Anything else (a named pipe, a device, a socket) is refused
// with error 75 "Not an ordinary file" before a byte is read, and nothing waits: a pipe
// without a writer or an endless device would otherwise hold the program. A file larger than
// limit bytes is refused with error 75 "File too large" without reading it.
std::string ReadOrdinaryFile(std::string_view path, std::uintmax_t limit = UINTMAX_MAX);
// The same checks for a file read in pieces (a log too large to hold whole).
std::unique_ptr<std::FILE, int (*)(std::FILE*)> OpenOrdinaryFile(std::string_view path);
// A settings or data file of the family: an ordinary file of at most kSettingsFileLimit bytes.
inline std::string ReadSettingsFile(std::string_view path) { return ReadOrdinaryFile(path, kSettingsFileLimit); }
// The process's file-creation mask, read without changing it.
unsigned CurrentUmask();
// Writes the whole file to a temporary file in the same folder and renames it over the
// target: the old file stays intact on any failure, and the folder is synced so that the
// rename lasts. The new file keeps what the old one was: owner and group, mode, POSIX ACL and
// extended attributes. A symbolic link stays a link: the file it names (through a chain of
// links; a link that names nothing names the file to make) is the one replaced. What could
// not be kept (an owner the user may not give, an attribute the file system refuses, the other
// names of a hard-linked file, which keep the old text) is told to the replace reporter once
// the file is replaced; setuid and setgid are dropped when the owner or group changed.
void WriteAll(std::string_view path, std::string_view bytes);
// The same for a host path; errors name the path as given, or the host path.
void WriteAllHost(fs::path target, std::string_view bytes, std::string_view path = {});
// Hears what a replace could not keep: the path as named to WriteAll (or the host path) and a
// Finnish sentence, both Windows-1252 text. Without a reporter (an empty one), the line goes
// to standard error, after the path. A reporter may be called from any thread that saves.
using ReplaceReporter = std::function<void(std::string_view path, const std::string& what)>;
// Installs a reporter and returns the previous one, for the caller to put back.
ReplaceReporter SetReplaceReporter(ReplaceReporter reporter);
void Append(std::string_view path, std::string_view bytes);
void MakeDirectory(std::string_view path);

// A file opened for output by a caller, to which writers append whole lines. Lines end in
// CR LF; the bytes are written as given. Writing to a closed file raises error 52.
class OutputFile {
public:
    OutputFile() = default;
    explicit OutputFile(std::string_view path) { open(path); }
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // Opens the file for output, replacing it.
    void open(std::string_view path);
    // Collects the lines in memory instead; takeBytes() hands them over and ends that.
    void openInMemory();
    std::string takeBytes();
    // Room for this many bytes more, so that a large file is not copied as it grows.
    void reserve(std::size_t bytes) { buffer_.reserve(buffer_.size() + bytes); }
    bool isOpen() const { return fd_ >= 0 || memory_; }
    void writeLine(std::string_view bytes);
    void write(std::string_view bytes);
    // Writes what is buffered and closes; raises when the data could not be written.
    void close();

private:
    void flush();
    int fd_ = -1;
    bool memory_ = false;
    std::string buffer_;
    std::string path_;
};

// The current drive and folder. A host path has no drive: ChDrive of its start ("/h") leaves
// everything as it is.
std::string CurDir();
void ChDrive(std::string_view drive);
void ChDir(std::string_view path);

}  // namespace kr::platform::files
