#pragma once
// The user-specific drive: the settings window that holds the family's per-user settings,
// loaded hidden by the first routine that reads one of them.
#include <optional>
#include <string>

#include "platform/forms.hpp"

namespace kr {

class FrmKayttajakohtainenLevyasema : public platform::Form {
public:
    FrmKayttajakohtainenLevyasema() : Form("frmKayttajakohtainenLevyasema") {}

protected:
    void design() override;
    void onLoad() override;
};

FrmKayttajakohtainenLevyasema& frmKayttajakohtainenLevyasema();

// The user-specific drive ("c:", "Z:") or folder without a trailing backslash. With
// showWindowsFolder, the default-drive case first shows the Windows folder.
std::string fe_LokaaliLevyasema(bool showWindowsFolder = false);

}  // namespace kr
