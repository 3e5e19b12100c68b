#pragma once
// The host services the system calls: dialogs, clipboard, mouse pointer, clock, environment,
// program location, the Windows folder and the printer's name.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "platform/forms.hpp"
#include "text/vb.hpp"

namespace kr::platform {

int MsgBox(const std::string& prompt, int buttons = mb::OKOnly, const std::string& title = {});
// Empty text when the user cancels, as the original input box.
std::string InputBox(const std::string& prompt, const std::string& title = {}, const std::string& defaultText = {});

void SetPointer(Pointer p);
// Lets the windows repaint (a caption set, the pointer shown) while a long task holds the
// user-interface thread; the user's keys and clicks wait until it ends. The host's window
// system installs what does it; without one it does nothing.
void DoEvents();
void SetDoEvents(std::function<void()> repaint);

void ClipboardClear();
void ClipboardSetText(const std::string& text);
std::string ClipboardGetText();
// The clipboard's text as UTF-8, every character kept (a UTF-8 document's copy and paste).
void ClipboardSetUtf8(const std::string& utf8);
std::string ClipboardGetUtf8();
// The host's warning sound.
void Beep();

// The common file dialog component: the properties the system sets and the two show calls.
// With CancelError on, cancelling raises error 32755.
struct CommonDialog {
    std::string FileName, DialogTitle, Filter, DefaultExt, InitDir;
    int FilterIndex = 0;
    int Flags = 0;
    bool CancelError = false;
    void ShowOpen();
    void ShowSave();

private:
    void run(bool save);
};

// The clock (settable in tests).
vb::DateTime Now();
void SetClock(std::optional<vb::DateTime> fixed);
std::string NowText();  // the text form of Now

// The environment: the process environment, with host equivalents for the Windows names
// (USERPROFILE, USERNAME, COMPUTERNAME, TEMP, …) when they are unset.
std::string Environ(const std::string& name);
std::optional<std::string> EnvironRaw(const std::string& name);

// The user's folders on this desktop, in the family's path form; empty text when there is none.
// DocumentsFolder: the desktop's documents folder, XDG_DOCUMENTS_DIR in user-dirs.dirs of
// $XDG_CONFIG_HOME (~/.config), when it names an existing folder other than the home folder.
// UserDataFolder: $XDG_DATA_HOME (~/.local/share)/kuvero-ruzarir, whether it exists or not.
// A folder the family's path form cannot name (characters outside its code page) counts as none.
std::string DocumentsFolder();
std::string UserDataFolder();
// Makes a folder with the parents it lacks, each readable by the user alone. Raises 76 (or
// 70, 61, 75) with the host's reason and the folder when one cannot be made.
void MakeUserFolder(const std::string& folder);
// Moves a file or a folder, never over something already at the target. A move to another
// file system copies and then removes the original; when the original cannot be removed, the
// copy of a file is taken back so that the file stays where it was (a folder's copy stays, as
// part of the original may be gone). Raises with the reason when it cannot move.
enum class MoveOutcome { Moved, TargetExists };
MoveOutcome MoveEntry(const std::string& from, const std::string& to);

// The folder of the executable and its file name without extension.
std::string AppPath();
std::string AppExeName();
void SetAppLocation(const std::string& folder, const std::string& exeName);

// The Windows folder as the system reports it ("C:\WINDOWS").
std::string WindowsDirectory();
void SetWindowsDirectory(const std::string& folder);

// The current printer's device name.
std::string PrinterDeviceName();
void SetPrinterDeviceName(const std::string& name);

// The program's title (App.Title).
std::string AppTitle();
void SetAppTitle(const std::string& title);

// Opens a file or an address with the desktop's opener, without a shell interpreter (see
// ShellOpenItem in shell.hpp). Returns false when it could not be opened.
bool ShellOpen(const std::string& item);
// Tests replace the opener to see what was opened.
void SetShellOpener(std::function<bool(const std::string&)> opener);

// The display: the number of monitors, and the primary screen's size in twips.
int MonitorCount();
int ScreenWidth();
int ScreenHeight();

// A date as the system writes it in its short form: d.m.yyyy in Finland, the default; a
// program takes the host's form from its desktop, and tests set their own.
std::string ShortDateText(std::int64_t date);
void SetShortDateWriter(std::function<std::string(int year, int month, int day)> writer);

// The Windows version record the system reports; none on a host that is not Windows (tests
// give one).
struct WindowsVersionRecord {
    int major = 0, minor = 0, build = 0;
};
std::optional<WindowsVersionRecord> WindowsVersion();
void SetWindowsVersion(std::optional<WindowsVersionRecord> version);

// Restores every service to its start state (tests).
void ResetServices();

}  // namespace kr::platform
