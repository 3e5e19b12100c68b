#pragma once
// Small text functions of the shared module (positions 1-based).
#include <cstdint>
#include <string>
#include <string_view>

namespace kr {

// The position of the last occurrence (case-sensitive), 0 when there is none.
std::int64_t fe_cposr(std::string_view text, std::string_view sought);
// The number of occurrences, overlapping ones included.
std::int64_t fe_EsiintymiaKpl(std::string_view text, std::string_view sought);
// The text cut to width characters or padded with spaces; width 0 or less gives "".
std::string va(std::string_view text, std::int64_t width);

}  // namespace kr
