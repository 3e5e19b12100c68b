#pragma once
// The family's open and save dialogs, and splitting a path into folder and file name.
#include <string>
#include <string_view>

#include "platform/services.hpp"

namespace kr {

// location: "*" + path (name from the folder part), "?" + path (start in the path's folder
// with its name filled in), or a folder. extension: an extension, or a complete filter list
// when it contains "|". Empty text when the user cancels.
std::string fe_AvaaTiedosto(platform::CommonDialog& dialog, std::string_view location, std::string_view title,
                            std::string_view filterName, std::string_view extension);
std::string fe_TallennaTiedosto(platform::CommonDialog& dialog, std::string_view fileName, std::string_view folder,
                                std::string_view title, std::string_view filterName, std::string_view extension);

// The part after the last separator (a backslash, or the host's "/"), the whole path
// without one.
std::string fe_PaljasTiedosto(std::string_view path);
// The part before the last separator; empty without one.
std::string fe_PaljasHakemisto(std::string_view path);

}  // namespace kr
