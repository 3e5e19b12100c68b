#pragma once
// The family's services window: a small main window of the family (its program code and
// company given at start) whose menus open the family's service dialogs and run their
// routines, with the favourites menu of a main window.
// services_window/ is a program: it includes services_window/, library/, services/, platform/
// and text/, never Qt nor the other programs (startup/ brings it and the editor together).
#include "platform/forms.hpp"
#include "platform/services.hpp"

namespace kr {

class FrmKuveroPalvelut : public platform::Form {
public:
    FrmKuveroPalvelut() : Form("frmKuveroPalvelut") {}

    platform::CommonDialog CommonDialog1;

    // The placement file of the window, in the data folder.
    static std::string paikkatiedosto();
    // Refreshes the labels that show the settings in use.
    void naytaAsetukset();

protected:
    void design() override;
    void onLoad() override;
    void onActivate() override;
    void onQueryUnload(bool& cancel) override;

private:
    void mnuAvaaMuistiossa_Click();
};

FrmKuveroPalvelut& frmKuveroPalvelut();

}  // namespace kr
