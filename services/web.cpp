#include "services/web.hpp"

#include "platform/services.hpp"
#include "platform/shell.hpp"
#include "services/errors.hpp"
#include "services/globals.hpp"
#include "services/paths.hpp"
#include "services/user_drive.hpp"
#include "text/ansi.hpp"
#include "text/vb.hpp"

namespace kr {

using namespace text::literals;
namespace pf = platform;

std::int32_t fe_ShellOpen(const std::string& kohde) { return pf::ShellOpenItem(kohde); }

std::int32_t fe_ShellRun(const std::string& ohjelma, const std::string& parametrit) {
    return pf::ShellRunProgram(ohjelma, parametrit);
}

void se_AvaaNettisivu(const std::string& osoite) {
    if (frmKayttajakohtainenLevyasema().ctl("chkKaytaChromea").value()) fe_ShellRun("CHROME", osoite);
    else fe_ShellOpen(osoite);
}

void se_NaytaMaaAsetukset() {
    trapped(2024032080, "EuroBasVamu", "se_NaytaMaaAsetukset", [] {
        const std::string CRLF = "\r\n";
        const vb::DateTime nyt = pf::Now();
        auto muoto = [](double arvo) { return vb::Format(arvo, "### ### ##0.00"); };
        auto env = [](const char* nimi) { return GetEnvVar(nimi); };
        std::string pilvi = fe_pilvi(1) == "vx" ? std::string("vx") : fe_pilvi(4);
        if (pilvi.empty()) pilvi = "?";

        std::string t;
        t += "Pvm ja klo: " + pf::ShortDateText(nyt.date) + " " + vb::TimeText(nyt.hour, nyt.minute, nyt.second) + CRLF;
        t += CRLF;
        t += "Numeromuoto: " + muoto(12345.67) + CRLF;
        t += "Neg. nromuoto: " + muoto(-12345.67) + CRLF;
        t += CRLF;
        t += "Numeromuoto: " + muoto(123456789.12) + CRLF;
        t += "Neg. nromuoto: " + muoto(-123456789.12) + CRLF;
        t += CRLF;
        t += "fe_LokaaliLevyasema = " + fe_LokaaliLevyasema() + CRLF;
        t += "fe_apppath = " + fe_apppath() + CRLF;
        t += "app.path = " + pf::AppPath() + CRLF;
        t += "app.exename = " + pf::AppExeName() + CRLF;
        t += "gJuurenPolku = " + g().gJuurenPolku + CRLF;
        t += "gQWProjekti = " + g().gQWProjekti + CRLF;
        t += "Pilvi = " + pilvi + CRLF;
        t += CRLF;
        t += "%USERPROFILE%: " + env("USERPROFILE") + CRLF;
        for (const char* nimi : {"COMPUTERNAME", "HOMEDRIVE", "HOMEPATH", "LOCALAPPDATA", "SESSIONNAME", "TEMP", "USERNAME", "OS"})
            t += std::string("%") + nimi + "% = " + env(nimi) + CRLF;
        t += "\nVersio:" + g().gVersio;

        const int vastaus = pf::MsgBox(t + "\n\nKopioidaanko leikepöydälle?"_a, pf::mb::YesNo + pf::mb::Question,
                                       "MAA -ASETUKSIA JA YMPÄRISTÖMUUTTUJIA"_a);
        if (vastaus != pf::mb::Yes) return;
        try {
            pf::ClipboardClear();
            pf::ClipboardSetText(t);
        } catch (...) {
            // The clipboard may be held by another program: the report was seen all the same.
        }
    });
}

}  // namespace kr
