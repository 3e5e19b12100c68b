#pragma once
// The kuvero command-line tool: one library routine per command, for one value or for a
// stream of lines. Texts cross the boundary as UTF-8.
#include <cstdio>
#include <optional>
#include <string_view>
#include <string>
#include <vector>

namespace kr::cli {

// Exit statuses.
inline constexpr int kOk = 0;          // every result valid or produced
inline constexpr int kInvalid = 1;     // some input was invalid or gave an empty result
inline constexpr int kUsage = 2;       // a usage error (one line on standard error)

// Runs the tool on its arguments (without the program name). Batch input is read from the
// input descriptor; results go to out, messages to err.
int run(const std::vector<std::string>& args, int inFd, std::FILE* out, std::FILE* err);

}  // namespace kr::cli
