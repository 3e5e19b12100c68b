#pragma once
// The tool's one amount reader. An amount is what a person types into a payment: digits,
// at most one decimal mark ("," or ".") with at most two decimals, thousands grouped by
// spaces. When both marks occur, the last one is the decimal mark and the others group
// thousands, as the family's number reader takes them: "1.234,56" and "1,234.56" are both
// 1234.56. Exponents, hexadecimal, signs and anything that rounds away are refused.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kr::cli {

// The amount in cents; nothing, with the reason in English, for a text that is not one.
std::optional<std::int64_t> lueSentit(std::string_view text, std::string* reason = nullptr);

}  // namespace kr::cli
