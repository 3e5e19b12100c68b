#pragma once
// The shell: programs, files and addresses started the way the original platform's shell
// started them, on this host. Every program starts from an argument vector, never through a
// shell interpreter, so no text handed over can change what is run. Results keep the
// platform's convention: above 32 is success, the rest name the failure. A started program
// is waited for in the background and leaves nothing behind when it ends.
#include <functional>
#include <string>
#include <vector>

namespace kr::platform {

namespace shell {
inline constexpr int FileNotFound = 2, PathNotFound = 3, AccessDenied = 5, NoAssociation = 31;
inline constexpr int Started = 42;
}  // namespace shell

// Opens a file (Windows-form or host path) or an address with the desktop's opener
// (xdg-open), in the folder of drive C where that exists. A file that does not exist fails at
// once; the opener's own failure is reported when it fails within a second.
int ShellOpenItem(const std::string& item);

// Starts a program with the parameter text as one argument (none when empty): a path in it
// goes over as its host path, any other text unchanged.
// The program is a path (Windows form or host), a name found on PATH, or one of the names
// the family uses for outside programs: "NOTEPAD" is the desktop's default editor of plain
// text, or this system's editor where the desktop names none; "CHROME" is Chromium or Chrome.
// A program that cannot be found fails at once.
int ShellRunProgram(const std::string& program, const std::string& parameters);

// The program a program name starts, as its user knows it (system text): the desktop's editor
// of plain text by its name, or this system's editor by its path, for "NOTEPAD"; the host path
// of any other program; the name as given when none is found.
std::string ProgramDisplayName(const std::string& program);

// The argument vector (host text) a program name and parameter text start, or empty when the
// program cannot be found; `failure` then holds the shell's failure value.
std::vector<std::string> ResolveProgram(const std::string& program, const std::string& parameters, int& failure);

// Tests see what would be started instead of starting it: the argument vector, answered with
// the shell's result.
void SetProgramStarter(std::function<int(const std::vector<std::string>& argv)> starter);
void ResetShell();

}  // namespace kr::platform
