#pragma once
#include "platform/forms.hpp"

namespace kr {
// In debug mode a window's caption names the window and the version.
void se_DebugOtsikko(platform::Form& form);
}  // namespace kr
