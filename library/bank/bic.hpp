#pragma once
// The bank behind a Finnish account: its BIC (ISO 9362), name or short name, from the
// account's first digits. Register screens call this for every row, so it stays cheap.
#include <cstdint>
#include <string>
#include <string_view>

namespace kr {

// Takes an account in plain or machine form, or a Finnish IBAN, in any case and spacing.
// Mode 1: the bank's name; mode 2: its short name; any other mode (callers pass 0): its BIC.
// "" for an invalid account, a foreign IBAN or a bank group the table does not know.
// Bank group 4 depends on today's date.
std::string fe_BIC(std::string_view teksti, std::int16_t tila);

}  // namespace kr
