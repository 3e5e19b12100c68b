#pragma once
// The problem dialog: the error reporter fills its labels and shows it modally. From it the
// user copies or prints the problem, searches the support site, or quits the program.
#include <cstdint>

#include "platform/forms.hpp"

namespace kr {

class FrmPulma : public platform::Form {
public:
    FrmPulma() : Form("frmPulma") {}

protected:
    void design() override;
    void onLoad() override;
};

// The program's one problem dialog (loaded on first touch, then only hidden and shown).
FrmPulma& frmPulma();

// Opens one of the family's support pages: 1 the update (asks first, then ends the program),
// 2 the support-site search for the problem in the problem dialog, 3 the program's manual,
// anything else the program's page on the web site.
void se_AvaaTukisivu(std::int16_t tila);

}  // namespace kr
