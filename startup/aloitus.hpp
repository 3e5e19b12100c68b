#pragma once
// Start-up: the program's shared state, the data folder, and the first editor window.
// startup/ brings the programs' windows together: it includes editor/, services_window/, library/,
// services/, platform/ and text/, never Qt (apps/ picks the backend) nor cli/ or capi/.
#include <string>

namespace kr {

// Runs start-up with the whole command line (empty for none) and shows the first window. A
// relative path is the current folder's at the call, whatever start-up makes current later.
void Main(const std::string& commandLine);
void se_AsetaVersio();
bool fe_DebugTila();

// The makers' build folder: a program run from it is in developer mode.
inline constexpr const char* kKehitysKansio = "c:\\kuvero\\kehitys\\ruzarir";

}  // namespace kr
