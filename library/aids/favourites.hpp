#pragma once
// The favourites menu of the family's main windows: the user's own menu items, each a caption
// and keys to send, read from "suosikit.oma" (the company's own file first, else the common
// one in the data folder). The window provides the top-level menu mnuSuosikit and the menu-item
// array mnuSuosikki, whose element 0 is a template that stays hidden.
// library/ includes library/, services/, platform/ and text/; never a program (editor/,
// services_window/, startup/, cli/, capi/) or Qt.
#include <cstdint>
#include <string>

#include "platform/forms.hpp"

namespace kr {

// The most favourites the menu shows; the rest of a longer file is left out, and the menu's
// last item, disabled, says how many.
inline constexpr int kSuosikkejaValikossaEnintaan = 10000;

// By mode: 0 builds the window's menu from the file; -1 creates the file with its default
// content when missing and opens it in the family's notepad; -2 only creates it; n > 0 sends
// the keys of item n and returns once the program has handled them.
void se_suosikit(platform::Form& ikkuna, std::int32_t mode);
// The favourites file in use: the company's when it has one, else the data folder's.
std::string fe_SuosikkiTiedosto();
// The content a new favourites file gets for the running program (CR LF line ends).
std::string fe_SuosikkienOletussisalto();

}  // namespace kr
