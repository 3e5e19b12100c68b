#include "startup/aloitus.hpp"

#include <filesystem>

#include "editor/muistio_form.hpp"
#include "platform/files.hpp"
#include "platform/services.hpp"
#include "services/errors.hpp"
#include "services/globals.hpp"
#include "services/paths.hpp"
#include "services/user_drive.hpp"
#include "text/error.hpp"
#include "text/vb.hpp"

namespace kr {

void se_AsetaVersio() {
    // The makers' build folder, by its Windows name or as the folder that name maps to here.
    std::error_code ec;
    const bool kehitys = vb::LCase(platform::AppPath()) == kKehitysKansio ||
                         std::filesystem::equivalent(platform::files::HostPath(platform::AppPath()),
                                                     platform::files::HostPath(kKehitysKansio), ec);
    if (kehitys) {
        g().gDebug = true;
        g().gKehitystila = true;
    } else {
        g().gDebug = fe_DebugTila();
        g().gKehitystila = false;
    }
    g().gVersio = "27.8.2024";
}

bool fe_DebugTila() { return fe_OnkoTiedosto(fe_LokaaliLevyasema() + "\\kuverohk\\debug.oma"); }

void Main(const std::string& commandLine) {
    // The path is the user's, relative to where they stood: resolved before the data folder
    // becomes the current one, or a same-named file there would be opened and saved over.
    std::string polku;
    try {
        polku = platform::files::AbsolutePath(commandLine);
    } catch (const VbError&) {
        // A folder gone from under the user holds no file: the window opens empty, as it does
        // for any missing file.
    }
    g().gQWProjekti = "MU";
    se_KirjaaTiedostojenKorvaukset();
    // The in-program notepad of the editor is another window of its own, before the version's
    // debug check loads the settings window that offers it.
    asetaOmaMuistio([] { return std::static_pointer_cast<platform::Form>(uusiMuistio()); });
    se_AsetaVersio();
    std::string juuri = fe_apppath();
    if (juuri.empty() || juuri.back() != '\\') juuri += "\\";
    g().gJuurenPolku = juuri;
    g().gOhjelmanNimi = "KUVERO MUISTIO";
    auto& ikkuna = frmKuveroMuistio();
    if (!polku.empty()) {
        ikkuna.ctl("lblTd").setCaption(polku);
        ikkuna.ctl("lblExecute").setCaption(platform::NowText());
        // What the command line named and the window could not load is not passed over.
        if (ikkuna.mPolku.empty()) ikkuna.komentorivinTiedosto(polku);
    }
    ikkuna.show();
    // What an editor that ended without warning left unsaved is offered back.
    ikkuna.palautaKeskeneraiset();
}

}  // namespace kr
