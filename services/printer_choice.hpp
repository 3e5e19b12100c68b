#pragma once
// The printer choice: the begin-printing function every paper printout goes through, the
// printer dialog frmTulostin, the printer-question settings dialog frmTulostimenKysyminen,
// the system's printer enumeration and the family's number reader for the copies box.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/forms.hpp"
#include "platform/services.hpp"

namespace kr {

// Decides from "kysytulo.oma" whether to ask for a printer, asks with frmTulostin, prepares
// the current printer; true when printing goes on on the current printer.
bool fe_AloitaTulostus();

// The family's number reader, trapped: the last "." or "," is the decimal mark.
double fe_yleisval(std::string_view text);

struct TulostinTieto {
    std::uint32_t Flags = 0;
    std::string pName;
};
// The printers the system's enumeration reports (the list numbered from 1; element 0 unused);
// returns their number.
std::int32_t fe_HaeTulostimet(std::vector<TulostinTieto>& lista, std::uint32_t flags, bool jaetut,
                              std::string_view nimi);

// A printer whose name marks it as redirected from a remote desktop's client.
bool onUudelleenohjattu(std::string_view nimi);

class FrmTulostin : public platform::Form {
public:
    FrmTulostin() : Form("frmTulostin") {}
    platform::CommonDialog CommonDialog1;

protected:
    void design() override;
    void onLoad() override;

private:
    void lst_Click();
    void cmdOK_Click();
    void cmdPeruuta_Click();
    void chkPiilotaRedirectPrinters_Click();
    void cmdOminaisuudet_Click();
    void cmdTulostimienNimetLeikeP_Click();
    void lblRajattu_Click();
    void taytaKaikilla();
    void valitseNykyinen();
    void kopioVirhe();

    bool pika_ = false;
    bool ladataan_ = false;
};

FrmTulostin& frmTulostin();

class FrmTulostimenKysyminen : public platform::Form {
public:
    FrmTulostimenKysyminen() : Form("frmTulostimenKysyminen") {}

protected:
    void design() override;
    void onLoad() override;

private:
    void cmdRajaaTulostimet_Click(int index);
};

FrmTulostimenKysyminen& frmTulostimenKysyminen();

}  // namespace kr
