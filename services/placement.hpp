#pragma once
// Window placement files: lines of window name, ".Property = " and a value.
#include <string>
#include <string_view>

#include "platform/forms.hpp"

namespace kr {

// Writes the window's state, height, left, top and width to path, replacing the file.
void se_TallennaIkkunanPaikka(platform::Form& window, std::string_view path);
// The trimmed value of the first line that starts with key + " = " in any letter case.
std::string fe_LueIni(std::string_view path, std::string_view section, std::string_view key);

}  // namespace kr
