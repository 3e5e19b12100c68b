#pragma once
// Synthetic keystrokes in the platform's send-keys notation: "%" holds Alt, "+" Shift and "^"
// Ctrl for the next key or the parenthesised group after it, "~" is Enter, braces name a key
// ({DOWN}, {F5}) or send a reserved character literally ({%}, {{}), and a count after the name
// repeats it ({DOWN 7}, {x 3}). Any other character types itself.
#include <string_view>
#include <vector>

#include "platform/forms.hpp"

namespace kr::platform {

// The most keys one text may send: a larger repeat count or a longer text is refused, so
// that no macro holds the window for long.
inline constexpr std::size_t kMaxSentKeys = 10000;

// The keys of a text. A text the notation does not allow (an unclosed brace, a key name the
// platform lacks, a bad or too large count, an unmatched parenthesis) raises error 5 before
// any key is produced.
std::vector<KeyStroke> ParseSendKeys(std::string_view keys);

// Sends the keys to the active window as the user's keys; with wait, returns once the program
// has handled them all. Raises error 5 as ParseSendKeys does, nothing sent.
void SendKeys(std::string_view keys, bool wait = false);

}  // namespace kr::platform
