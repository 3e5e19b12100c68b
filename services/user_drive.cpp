#include "services/user_drive.hpp"

#include "platform/services.hpp"
#include "services/debug_title.hpp"
#include "services/errors.hpp"
#include "services/paths.hpp"
#include "text/ansi.hpp"
#include "text/vb.hpp"

namespace kr {

using namespace text::literals;
using platform::ControlDesign;
using platform::Kind;

FrmKayttajakohtainenLevyasema& frmKayttajakohtainenLevyasema() {
    return platform::defaultForm<FrmKayttajakohtainenLevyasema>();
}

void FrmKayttajakohtainenLevyasema::design() {
    setDesign("Määritä käyttäjäkohtainen levyasema"_a, 17910 - platform::kFrameWidth, 10035 - platform::kTitleHeight);
    setBorder(platform::BorderStyle::FixedDialog, false);
    setDefaultButton("cmdOK");
    setCancelButton("cmdPeruuta");
    auto c = [&](const char* name, Kind kind, std::string caption, int l, int t, int w, int h,
                 std::string container = {}) -> platform::Control& {
        ControlDesign d = ControlDesign::of(name, kind, std::move(caption), l, t, w, h);
        d.container = std::move(container);
        return add(std::move(d));
    };
    c("Frame1", Kind::Frame, "Käyttäjäkohtainen levyasema on"_a, 210, 1020, 15330, 2595);
    c("optC", Kind::Option, "oletuslevyasema eli yleensä c"_a, 300, 360, 3855, 375, "Frame1");
    c("optMuu", Kind::Option, "levyasema", 300, 765, 1200, 375, "Frame1");
    c("lstLevyasema", Kind::ComboBox, "", 1620, 810, 1560, 315, "Frame1");
    c("optHakemistopolku", Kind::Option, "hakemistopolku, esim. %USERPROFILE%\\Documents", 375, 1410, 4305, 225, "Frame1");
    c("cboHakemistopolku", Kind::ComboBox, "", 4770, 1365, 9165, 315, "Frame1");
    c("cmdOK", Kind::Button, "&OK", 315, 9135, 930, 435).on().click = [this] { unload(); };
    c("cmdPeruuta", Kind::Button, "&Peruuta", 1305, 9135, 930, 435).on().click = [this] { unload(); };
}

void FrmKayttajakohtainenLevyasema::onLoad() {
    se_DebugOtsikko(*this);
    ctl("optC").setValue(1);
    platform::Control& templates = ctl("cboHakemistopolku");
    for (const char* t : {"%USERPROFILE%\\Documents", "%HOMEDRIVE%", "%HOMEDRIVE%%HOMEPATH%", "%LOCALAPPDATA%",
                          "%ProgramData%", "%PUBLIC%", "%TEMP%"})
        templates.addItem(t);
    templates.setListIndex(0);
    platform::Control& letters = ctl("lstLevyasema");
    for (char l = 'A'; l <= 'Z'; ++l) letters.addItem(std::string(1, l));
    letters.setListIndex('O' - 'A');
}

std::string fe_LokaaliLevyasema(bool showWindowsFolder) {
    return trapped(3662, "RudeRedAzu2", "fe_LokaaliLevyasema", std::string(), [&] {
        auto& dlg = frmKayttajakohtainenLevyasema();
        std::string result;
        if (dlg.ctl("optMuu").value()) {
            result = dlg.ctl("lstLevyasema").text();
        } else if (dlg.ctl("optHakemistopolku").value()) {
            result = fe_MuodostaHakemistopolkuEnv(dlg.ctl("cboHakemistopolku").text());
        } else {
            std::string windows = platform::WindowsDirectory();
            if (showWindowsFolder) platform::MsgBox("Windows-hakemisto = " + windows);
            result = vb::Trim(windows).empty() ? "c" : vb::LCase(windows.substr(0, 1));
        }
        if (result.size() == 1) result += ":";
        else if (result.size() > 1 && result.back() == '\\') result.pop_back();
        return result;
    });
}

}  // namespace kr
