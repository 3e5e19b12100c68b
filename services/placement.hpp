#pragma once
// Window placement files: lines of window name, ".Property = " and a value, CR LF line ends.
#include <string>
#include <string_view>

#include "platform/forms.hpp"

namespace kr {

// Writes the window's state, height, left, top and width to path, replacing the file.
void se_TallennaIkkunanPaikka(platform::Form& window, std::string_view path);
// The same for a main window: after the state line the window is set to the normal state, so
// the size lines hold its normal size.
void se_TallennaMdiIkkunanPaikka(platform::Form& window, std::string_view path);
// Restore a window from its file: nothing changes when the file or its ".Height" line is
// missing; a value that is no number or no size a window takes is shown as a warning.
void se_LueIkkunanPaikka(platform::Form& window, std::string_view path);
void se_LueMdiIkkunanPaikka(platform::Form& window, std::string_view path);
// Every loaded child window of the main window, in the company folder gYrityksenHakemisto
// followed by the file name.
void se_TallennaIkkunoidenPaikat(std::string_view fileName);
void se_LueIkkunoidenPaikat(std::string_view fileName);
// The trimmed value of the first line that starts with key + " = " in any letter case.
std::string fe_LueIni(std::string_view path, std::string_view section, std::string_view key);
// The number of display monitors.
int fe_NaytotKpl();
// Centres the window on the screen, only when the computer has exactly one monitor.
void se_KeskitaIkkuna(platform::Form& window);

}  // namespace kr
