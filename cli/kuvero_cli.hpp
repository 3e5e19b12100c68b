#pragma once
// The kuvero command-line tool: one library routine per command, for one value or for a
// stream of lines. Texts cross the boundary as UTF-8.
// cli/ is a program: it includes cli/, library/, services/, platform/ (the headless backend) and
// text/, never Qt nor the other programs.
#include <cstdio>
#include <optional>
#include <string_view>
#include <string>
#include <vector>

namespace kr::cli {

// Exit statuses.
inline constexpr int kOk = 0;       // every input gave its command's good answer
inline constexpr int kInvalid = 1;  // some input did not (false, no result, a complaint, refused)
inline constexpr int kUsage = 2;    // a usage error (one line on standard error), input not read or output not written

// Runs the tool on its arguments (without the program name). Batch input is read from the
// input descriptor; results go to out, messages to err. Everything meant for out has been
// written when it returns: output that could not be written is an error of its own (exit 2).
int run(const std::vector<std::string>& args, int inFd, std::FILE* out, std::FILE* err);

// Writes text to the tool's output. A failure is kept, and reported with its reason when the
// tool ends.
void tulosta(std::FILE* out, std::string_view text);

// The text broken into lines of at most width columns (a longer word stands on a line of its
// own). The first line goes on after a prefix of indent columns that the caller writes; the
// others begin with indent spaces.
std::string rivita(std::string_view text, std::size_t width, std::size_t indent = 0);

}  // namespace kr::cli
