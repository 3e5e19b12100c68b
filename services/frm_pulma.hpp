#pragma once
// The problem dialog: the error reporter fills its labels and shows it modally.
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

}  // namespace kr
