#pragma once
// Start-up of the services program: the family's shared state for the program code and
// company it was given, the start-up checks, and its main window.
#include <string>

namespace kr {

struct PalvelujenAloitus {
    std::string koodi = "MU";        // the program code, two letters
    std::string yritys;              // the company's name
    std::string yrityksenHakemisto;  // the company's working folder, without a trailing separator
};

// Runs start-up and shows the services window; the program ends at once (Runtime ended) when
// the start-up checks refuse its path.
void MainPalvelut(const PalvelujenAloitus& aloitus);

}  // namespace kr
