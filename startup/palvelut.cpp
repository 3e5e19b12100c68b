#include "startup/palvelut.hpp"

#include "editor/muistio_form.hpp"
#include "library/aids/work_time.hpp"
#include "platform/services.hpp"
#include "services/globals.hpp"
#include "services/paths.hpp"
#include "services/startup_checks.hpp"
#include "services/time_stamp.hpp"
#include "services/user_drive.hpp"
#include "services/errors.hpp"
#include "services_window/palvelut_form.hpp"
#include "startup/aloitus.hpp"

namespace kr {

void MainPalvelut(const PalvelujenAloitus& aloitus) {
    g().gQWProjekti = aloitus.koodi;
    se_KirjaaTiedostojenKorvaukset();
    // The root folder first: the version's debug check loads the settings window, which reads
    // its file from there.
    std::string juuri = fe_apppath();
    if (juuri.empty() || juuri.back() != '\\') juuri += "\\";
    g().gJuurenPolku = juuri;
    g().gYritys = aloitus.yritys;
    g().gYrityksenHakemisto = aloitus.yrityksenHakemisto;
    g().gOhjelmanNimi = "KUVERO PALVELUT";
    platform::SetAppTitle("Kuvero palvelut");
    // The in-program notepad of this program is an editor window of its own.
    asetaOmaMuistio([] { return std::static_pointer_cast<platform::Form>(uusiMuistio()); });
    se_AsetaVersio();
    if (OnkoVirheitaKaynnistyksessa()) {
        platform::Runtime::get().end();
        return;
    }
    se_TarkistaPaivamaaramuoto();
    // With a company the visit is stamped, under the name the user may first change.
    if (!g().gYrityksenHakemisto.empty()) {
        se_AikaleimaKysyTyontekijamaaritys();
        se_Aikaleima(g().gYritys, g().gYrityksenHakemisto, "alkoi");
    }
    frmKuveroPalvelut().show();
}

}  // namespace kr
