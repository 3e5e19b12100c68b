#include "services/debug_title.hpp"

#include "services/globals.hpp"

namespace kr {
void se_DebugOtsikko(platform::Form& form) {
    if (!g().gDebug) return;
    form.setCaption(form.caption() + " - " + form.name() + " (ver:" + g().gVersio + ")");
}
}  // namespace kr
