#pragma once
// The user-specific drive and the notepad choice: the settings window that holds the family's
// per-user settings (stored only in its form-defaults file "kuverohk.oma"), loaded hidden by the
// first routine that reads one of them, and the routines that read them.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/forms.hpp"
#include "platform/services.hpp"

namespace kr {

class FrmKayttajakohtainenLevyasema : public platform::Form {
public:
    FrmKayttajakohtainenLevyasema() : Form("frmKayttajakohtainenLevyasema") {}

    platform::CommonDialog CommonDialog1;

protected:
    void design() override;
    void onLoad() override;

private:
    void cmdOK_Click();
    void optKuveroMuistio_Click();
    void cmdKaynnistaKuveroMuistio_Click();
    void cmdAvaaKuveroVirevadiziz_Click();
    void cmdSelaaSijaanOhjelma_Click();
    void cmdKaynnistaSijaanOhjelma_Click();
    void cmdTestaaHakemistoPolku_Click();
    void cmdAsetaVXPilvi_Click();
    void pilviAsetettu();
};

FrmKayttajakohtainenLevyasema& frmKayttajakohtainenLevyasema();

// The folder of the family's common settings files: gJuurenPolku, or the data folder with a
// backslash while a program's start-up has not set it yet.
std::string fe_JuurenPolku();

// The user-specific drive ("c:", "Z:") or folder without a trailing backslash. z: without a
// mapping of its own is the host's root, so as this drive it is its per-user folder, given by
// host path. With showWindowsFolder, the default-drive case first shows the Windows folder.
std::string fe_LokaaliLevyasema(bool showWindowsFolder = false);
// The program that opens text files: a full path, or "NOTEPAD".
std::string notepad();
// Where text files open, as the user knows it: the program that will actually start (the
// desktop's editor by its name, a program by its host path), or the in-program window choice.
std::string fe_MuistionNimi();
// The full path of the separate editor program, or empty text when it is not found.
std::string fe_KuveroMuistio();
// Opens a text file in the chosen notepad.
void se_AvaaMuistiossa(const std::string& path);
// The hosted-desktop marker ("vx") and related answers by mode: 4 "ehkävx" when one could be
// set up, 5 sets one up, 3 the hosted desktop's drive.
std::string fe_pilvi(std::int16_t mode);
// Creates a folder (one trailing backslash of path is removed, in the caller's text too) and
// tells whether it then exists.
bool fe_LuoKansio(std::string& path);
// The editor program was not found: says so, and offers its download.
void eiloytynytKuveroMuistiota();

// The program's own editor window for the in-program notepad choice; each program that offers
// that choice registers how its editor windows are made.
void asetaOmaMuistio(std::function<std::shared_ptr<platform::Form>()> maker);

}  // namespace kr
