#pragma once
// The shell calls of the family: web pages, files and programs, and the environment report
// that support staff ask the user to copy.
#include <cstdint>
#include <string>

namespace kr {

// Opens a file or address with its associated program. Above 32 is success.
std::int32_t fe_ShellOpen(const std::string& kohde);
// Starts a program with the parameter text as one argument, unchanged. Above 32 is success.
std::int32_t fe_ShellRun(const std::string& ohjelma, const std::string& parametrit);
// Opens a web page: in Chrome when the settings say so, otherwise in the default browser.
void se_AvaaNettisivu(const std::string& osoite);
// Shows how this machine writes dates and numbers, the program's folders and the environment
// variables that matter to the family, and offers to copy it all.
void se_NaytaMaaAsetukset();

}  // namespace kr
