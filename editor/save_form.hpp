#pragma once
// The form a document is saved in: after "Tallenna nimellä" has its name, this small window
// offers the document's encoding and line breaks, the present ones chosen (Enter keeps them).
#include <optional>

#include "editor/file_form.hpp"
#include "platform/forms.hpp"

namespace kr {

class FrmTallennusmuoto : public platform::Form {
public:
    FrmTallennusmuoto() : Form("frmTallennusmuoto") {}

    // The form chosen, or nothing when the user cancelled.
    std::optional<editor::Tiedostomuoto> valinta;
    editor::Tiedostomuoto nykyinen;

protected:
    void design() override;
    void onLoad() override;

private:
    void cmdOK_Click();
};

// Asks the form to save in, `nykyinen` offered; nothing when the user cancels.
std::optional<editor::Tiedostomuoto> kysyTallennusmuoto(const editor::Tiedostomuoto& nykyinen);

}  // namespace kr
