#pragma once
// Form-defaults files: a settings dialog keeps its control values in a small text file, one
// line per value-bearing control in design order, "key = value", CR LF line ends. The writer
// replaces the file; the reader sets the controls of the same names, running their click
// handling as a user's click would.
#include <functional>
#include <string>
#include <string_view>

#include "platform/forms.hpp"

namespace kr {

// Writes every value-bearing control of the form to path, replacing the file whole: a write
// that fails leaves the old file as it was.
void se_TallennaLomakkeenOletusarvot(std::string_view path, platform::Form& form);
// Reads the file into the form's controls (from the form's load step, before it shows).
void se_LueLomakkeenOletusarvot(std::string_view path, platform::Form& form);
// The value of one key, without loading any form; empty when missing or on any error.
std::string fe_LueOletusarvo(std::string_view path, std::string_view ignored, std::string_view key);
// The control's index in its array as text, empty for a control that is not an array member.
std::string fe_KontrolliIndeksi(const platform::Control& control);
// The text without CR, LF, vertical tab and TAB, trimmed of spaces at both ends.
std::string fe_SiistiRivi(std::string_view text);

// The variants the family's library keeps beside the main pair.
//
// Lines through the start-up module's line coding: each program supplies its own; a program
// that supplies none codes every line to empty text (so writes empty lines and loads nothing).
struct RivinKoodaus {
    std::function<std::string(std::string_view)> koodaa;
    std::function<std::string(std::string_view)> pura;
};
RivinKoodaus& rivinKoodaus();
void se_TallennaLomakkeenOletusarvotKoodattuna(std::string_view path, platform::Form& form);
void se_LueLomakkeenOletusarvotKoodattuna(std::string_view path, platform::Form& form);
// Standard check boxes only.
void se_TallennaLomakkeenValintaruudut(std::string_view path, platform::Form& form);
// Keys are the controls' tags; all values as value lines, unchanged.
void se_TallennaLomakkeenTagit(std::string_view path, platform::Form& form);
// Only the month lists "listKuusta" and "listKuuhun".
void se_TallennaKuukausilistat(std::string_view path, platform::Form& form);
void se_LueKuukausilistat(std::string_view path, platform::Form& form);
// Back colours instead of values.
void se_TallennaLomakkeenVarit(std::string_view path, platform::Form& form);
void se_LueLomakkeenVarit(std::string_view path, platform::Form& form);

}  // namespace kr
