#pragma once
// The data folder and the small file, folder and text routines the family shares.
#include <cstdint>
#include <string>
#include <string_view>

namespace kr {

// The data folder, resolved once per process from the redirection file "ainehake.oma" in
// the program folder; without a trailing backslash unless it is a drive root. "*" there is the
// documents folder of a profile that USERPROFILE names itself, else the desktop's documents
// folder, else the family's folder under the user's data home (made when missing); the family's
// files found where "*" led before are moved there, each move in the error log.
std::string fe_apppath();
void resetAppPathCache();  // tests

std::string fe_LueEnsimmainenRivi(std::string_view path);
bool fe_OnkoTiedosto(std::string_view path);
bool fe_OnkoHakemisto(std::string_view path);
std::string fe_Kentta(std::string_view text, std::int64_t n, char separator);
std::string fe_MuodostaHakemistopolkuEnv(std::string_view path);
std::string GetEnvVar(std::string_view name);
// A file or folder as the user finds it on this system: the host path (one separator style,
// drive letters mapped), without a closing separator. The family's routines and files keep the
// Windows form; every path shown to a user to act on goes through here.
std::string fe_NaytettavaPolku(std::string_view path);

}  // namespace kr
