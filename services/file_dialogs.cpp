#include "services/file_dialogs.hpp"

#include "services/errors.hpp"
#include "text/vb.hpp"

namespace kr {

namespace pf = platform;

namespace {

std::size_t lastSeparator(std::string_view path) { return path.find_last_of("\\/"); }

// The dialog's own trap: a cancel signalled as error 32755 means an empty name; any other
// error restores the pointer, is reported, and gives empty text.
template <class F>
std::string dialogTrap(pf::CommonDialog& dialog, std::int32_t site, const char* routine, F&& body) {
    try {
        return body();
    } catch (...) {
        VbError e = toVbError(std::current_exception());
        if (e.number() == err::DialogCancelled) {
            dialog.FileName.clear();
            return std::string();
        }
        pf::SetPointer(pf::Pointer::Normal);
        setCurrentError(e.number(), e.description());
        se_Pulma(site, "RaroZedUduzored", routine);
        return std::string();
    }
}

std::string simpleFilter(std::string_view filterName, std::string_view extension) {
    std::string ext(extension);
    return std::string(filterName) + " (*." + ext + ")|*." + ext + "||";
}

}  // namespace

std::string fe_AvaaTiedosto(pf::CommonDialog& dialog, std::string_view location, std::string_view title,
                            std::string_view filterName, std::string_view extension) {
    return dialogTrap(dialog, 9099, "fe_AvaaTiedosto", [&] {
        if (!location.empty() && location[0] == '*') {
            dialog.InitDir.clear();
            dialog.FileName = fe_PaljasHakemisto(location.substr(1));
        } else if (!location.empty() && location[0] == '?') {
            dialog.InitDir = fe_PaljasHakemisto(location.substr(1));
            dialog.FileName = fe_PaljasTiedosto(location.substr(1));
        } else {
            dialog.InitDir = std::string(location);
            dialog.FileName.clear();
        }
        dialog.DialogTitle = std::string(title);
        if (extension.find('|') == std::string_view::npos) {
            dialog.Filter = simpleFilter(filterName, extension);
        } else {
            dialog.Filter = std::string(extension);
            dialog.FilterIndex = 1;
        }
        dialog.Flags = 4100;
        dialog.ShowOpen();
        return dialog.FileName;
    });
}

std::string fe_TallennaTiedosto(pf::CommonDialog& dialog, std::string_view fileName, std::string_view folder,
                                std::string_view title, std::string_view filterName, std::string_view extension) {
    return dialogTrap(dialog, 9100, "fe_TallennaTiedosto", [&] {
        dialog.InitDir = std::string(folder);
        dialog.FileName = std::string(fileName);
        dialog.DefaultExt = std::string(extension);
        dialog.DialogTitle = std::string(title);
        dialog.Filter = simpleFilter(filterName, extension);
        dialog.Flags = 6;
        dialog.ShowSave();
        return dialog.FileName;
    });
}

std::string fe_PaljasTiedosto(std::string_view path) {
    std::size_t p = lastSeparator(path);
    return std::string(p == std::string_view::npos ? path : path.substr(p + 1));
}

std::string fe_PaljasHakemisto(std::string_view path) {
    std::size_t p = lastSeparator(path);
    return p == std::string_view::npos ? std::string() : std::string(path.substr(0, p));
}

}  // namespace kr
