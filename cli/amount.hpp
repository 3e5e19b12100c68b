#pragma once
// The tool's one amount reader is the library's (library/bank/sepa_validation.hpp): the tool
// reads amounts as the payment checks read them.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kr::cli {

// The amount in cents; nothing, with the reason in English, for a text that is not one.
std::optional<std::int64_t> lueSentit(std::string_view text, std::string* reason = nullptr);

}  // namespace kr::cli
