#include "cli/amount.hpp"

#include "library/bank/sepa_validation.hpp"

namespace kr::cli {

std::optional<std::int64_t> lueSentit(std::string_view text, std::string* reason) { return kr::lueSentit(text, reason); }

}  // namespace kr::cli
