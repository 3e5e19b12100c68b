#pragma once
// Arithmetic in numeric fields: a number typed as a small calculation ("=12,50*3+4",
// "100-15") is worked out and written back as an amount.
#include <string>

namespace kr {

// Works out the expression in the field's text and returns the result formatted as an
// amount: with the program code "QK" "0.00", otherwise "### ### ##0.00" with up to 24
// decimals. A leading "=" is removed from the caller's text. The operators are "*" (also x
// and X), "/", "+" and "-"; multiplication and division go first, then subtraction, then
// addition, each left to right on its neighbouring operands; parentheses group. Numbers are
// read by the family's number reader (spaces ignored, "." and "," both decimal marks); an
// operand that does not read as a number counts as 0. A division by zero or an overflow
// gives "0"; any other failure is reported (site 20211216) and gives "".
std::string MatemaattisestiLaskettuQk(std::string& lauseke);

}  // namespace kr
