#pragma once
// Opening the family's web pages.
#include <string>

namespace kr {
// Opens a web page in the browser.
void se_AvaaNettisivu(const std::string& osoite);
}  // namespace kr
