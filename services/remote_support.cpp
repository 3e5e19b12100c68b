/*
 * Starts the remote-support client through a generated batch file. sremo_Asiakas picks the client
 * executable from a fixed set of folders, and sremo_KaynnistaAsenna writes a batch file that first
 * kills running remote-control processes and then starts that client, or opens the download page
 * when none was found. When the batch file cannot be run, the user is shown what it would have
 * done.
 */
#include "services/remote_support.hpp"

#include "platform/files.hpp"
#include "platform/services.hpp"
#include "services/errors.hpp"
#include "services/file_dialogs.hpp"
#include "services/globals.hpp"
#include "services/paths.hpp"
#include "services/user_drive.hpp"
#include "services/web.hpp"
#include "text/ansi.hpp"
#include "text/vb.hpp"

namespace kr {

using namespace text::literals;
namespace pf = platform;

namespace {

const std::string CRLF = "\r\n";

// The folder always ends in a backslash, also when fe_apppath is empty.
std::string ohjelmakansio() {
    std::string p = fe_apppath();
    if (p.empty() || p.back() != '\\') p += "\\";
    return p;
}

std::string latausSivu() { return webSite() + "/lataa/etatuki/"; }

}  // namespace

// Starts from the program folder's copy, and a copy found in a later place replaces it: for the
// "vx" cloud setting the local drive's subfolder, then the same subfolder on drive z: when the
// program runs from there, and, only if neither found a file, the one under fe_PaljasHakemisto of
// the program path. Returns "" when the chosen file does not exist.
std::string sremo_Asiakas() {
    std::string asiakas = ohjelmakansio() + "etatuki.exe";
    std::string ehdokas;
    if (fe_pilvi(1) == "vx") {
        ehdokas = fe_LokaaliLevyasema() + "\\kuverohk\\etatuki.exe";
        if (fe_OnkoTiedosto(ehdokas)) asiakas = ehdokas;
        else ehdokas.clear();
    }
    const std::string polku = fe_apppath();
    if (vb::LCase(polku.substr(0, 2)) == "z:") {
        ehdokas = polku.substr(0, 2) + "\\kuverohk\\etatuki.exe";
        if (fe_OnkoTiedosto(ehdokas)) asiakas = ehdokas;
        else ehdokas.clear();
    }
    if (ehdokas.empty()) {
        ehdokas = fe_PaljasHakemisto(polku) + "\\kuverohk\\etatuki.exe";
        if (fe_OnkoTiedosto(ehdokas)) asiakas = ehdokas;
    }
    return fe_OnkoTiedosto(asiakas) ? asiakas : std::string();
}

void sremo_KaynnistaAsenna() {
    trappedNormalPointer(9201, "remoteus", "sremo_KaynnistaAsenna", [] {
        const std::string asiakas = sremo_Asiakas();
        const std::string tappo = "@taskkill.exe /f /t /im TeamViewer_Service.exe";
        const std::string huom = "@echo (tulee muutama turha ERROR)";
        // The service process is killed three times with a notice between, and the batch warns
        // that errors are expected when nothing is running.
        std::string bat = "@echo off" + CRLF + "@echo Hetki, suljetaan mahdolliset toiset TeamViewerit ..." + CRLF +
                          "@echo (siksi tulee muutama turha ERROR)" + CRLF + "@title Avataan Kuvero etatuki ..." + CRLF +
                          "@taskkill.exe /f /t /im TeamViewer.exe" + CRLF +
                          "wmic process where \"name='TeamViewer.exe'\" delete" + CRLF + tappo + CRLF + huom + CRLF +
                          tappo + CRLF + huom + CRLF + tappo + CRLF;
        // With a client, choice waits about one second, defaulting to k, before starting it.
        if (!asiakas.empty())
            bat += "@choice /C ke /N /D k /T 1 /M hetki" + CRLF + "@echo Hetki, kaynnistetaan Kuvero etatuki ..." +
                   CRLF + asiakas + CRLF;
        else
            bat += "start " + latausSivu() + CRLF;
        const std::string polku = ohjelmakansio() + "kuvero-etatuki.bat";
        pf::files::WriteAll(polku, bat);
        const std::int32_t tulos = fe_ShellRun(polku, "");
        // A shell result above 32 counts as started; anything else falls through to the
        // explanation.
        if (tulos > 32) return;
        // A batch file of the original platform does not run here: say so rather than nothing.
        pf::MsgBox("Etätuen käynnistystiedosto on kirjoitettu:\n"_a + fe_NaytettavaPolku(polku) + "\n\n" +
                       "Se sulkee muut etäohjausohjelmat ja "_a +
                       (asiakas.empty() ? "avaa etätukiohjelman lataussivun "_a + latausSivu()
                                        : "käynnistää etätukiohjelman "_a + asiakas) +
                       ".\n\nTämä järjestelmä ei osaa ajaa Windowsin komentotiedostoja (.bat), joten etätukea ei "
                       "voitu käynnistää täältä (tulos "_a +
                       std::to_string(tulos) + ").",
                   pf::mb::OKOnly | pf::mb::Exclamation, "ETÄTUKI"_a);
    });
}

}  // namespace kr
