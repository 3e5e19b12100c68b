#pragma once
// Around the time stamps of visits: the employee name each stamp carries (kept per machine in
// "ttnimi.oma"), the start-up question whether to change it, the two dialogs for the name and
// for that question, and the break, which ends the current stamp while the user is away and
// starts a new one on return.
#include <string>

#include "platform/forms.hpp"

namespace kr {

// At a program's start, before it stamps a visit: makes sure the name file exists ("xx" on a
// new machine) and, when the user asked for it, lets the user change the name.
void se_AikaleimaKysyTyontekijamaaritys();
// "ttkysymi.oma", the question's settings, in the family's folder on the user-specific drive.
std::string fe_AikaleimaTyontekijanKysymistiedosto();
// The family's folder on the user-specific drive, made when it is missing; ends in "\".
std::string fe_AikaleimaTyontekijakansio();
// The break: asks, ends the current stamp, waits in the break window, stamps a new start.
void se_AikaleimaTauko();

class FrmTyontekijanNimi : public platform::Form {
public:
    FrmTyontekijanNimi() : Form("frmTyontekijanNimi") {}

protected:
    void design() override;
    void onLoad() override;
};

class FrmTyontekijanNimenKysyminen : public platform::Form {
public:
    FrmTyontekijanNimenKysyminen() : Form("frmTyontekijanNimenKysyminen") {}

protected:
    void design() override;
    void onLoad() override;
};

class FrmTauko : public platform::Form {
public:
    FrmTauko() : Form("frmTauko") {}

protected:
    void design() override;
    void onLoad() override;
};

FrmTyontekijanNimi& frmTyontekijanNimi();
FrmTyontekijanNimenKysyminen& frmTyontekijanNimenKysyminen();
FrmTauko& frmTauko();

}  // namespace kr
