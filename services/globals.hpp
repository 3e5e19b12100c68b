#pragma once
// The family's shared state: each program sets its own values at start-up.
#include <cstdint>
#include <string>

namespace kr {

struct Globals {
    std::string gQWProjekti;         // the running program's two-letter code ("MU" in the editor)
    std::string gVersio;             // version text, the build date
    std::string gOhjelmanNimi;       // program name
    std::string gJuurenPolku;        // data (root) folder, ending in a backslash
    bool gDebug = false;
    bool gKehitystila = false;
    std::string gYritys;             // current company (empty in the editor)
    std::string gYrityksenHakemisto; // current company's working folder
    bool gPeruttu = false;
    std::string gHiljennaPdf482;     // "", "ei", "kyllä"
    bool gTulostusPeruttu = false;
    bool gSuljeKaikkiPeruttu = false;
    std::string gSepaUtf8;
    std::int16_t gSepaAinaBIC = 0;
    bool UudetVuosisatamerkit = false;
};

Globals& g();

// The family's web site (KUVERO_WEB_SITE overrides it), without a trailing slash.
std::string webSite();
// Back to the start values (tests).
void resetGlobals();

}  // namespace kr
