#include "services/frm_pulma.hpp"

#include "services/debug_title.hpp"
#include "services/globals.hpp"
#include "services/paths.hpp"
#include "text/ansi.hpp"

namespace kr {

using namespace text::literals;
using platform::ControlDesign;
using platform::Kind;

FrmPulma& frmPulma() { return platform::defaultForm<FrmPulma>(); }

void FrmPulma::design() {
    // The outer size is 12180 x 9855 twips; a fixed dialog has no menu.
    setDesign("Pulma", 12180 - platform::kFrameWidth, 9855 - platform::kTitleHeight);
    setPosition(1695, 1650);
    setBorder(platform::BorderStyle::FixedDialog, false);
    setDefaultButton("cmdOK");

    auto label = [&](const char* name, int l, int t, int w, int h, bool visible = true) {
        ControlDesign d = ControlDesign::of(name, Kind::Label, "", l, t, w, h);
        d.visible = visible;
        return d;
    };
    auto button = [&](const char* name, std::string caption, int l, int t, int w, int h, bool visible = true) {
        ControlDesign d = ControlDesign::of(name, Kind::Button, std::move(caption), l, t, w, h);
        d.visible = visible;
        return d;
    };
    add(label("lblAppPath", 495, 225, 9735, 285));
    add(label("lblgFirmanPolku", 525, 555, 9825, 255));
    add(label("lblgJuurenPolku", 525, 930, 9825, 255));
    add(label("lblVaihe", 585, 1725, 11160, 3960));
    add(label("lblPulma", 735, 6345, 6780, 2715));
    add(label("lblUrl", 7950, 6795, 480, 195, false));
    add(button("cmdAsenna6", "Asenna 6-version paketti", 7965, 6045, 2190, 540, false));
    add(button("cmdLeikepoydalle", "Lei&kepöydälle"_a, 8850, 6675, 1320, 480));
    add(button("cmdVinkki", "&Vinkki", 7965, 7260, 900, 510, false));
    add(button("cmdNettiNeuvot", "&Nettineuvot", 9000, 7245, 1155, 510));
    add(button("cmdLopeta", "&Lopeta", 7980, 7845, 885, 510));
    add(button("cmdEtatuki", "&etäKuvero"_a, 9000, 7845, 1155, 510));
    add(button("cmdOK", "&OK", 7965, 8520, 915, 510)).on().click = [this] { hide(); };
    add(button("cmdTulosta", "&Tulosta", 9000, 8520, 1155, 495));
}

void FrmPulma::onLoad() {
    setCaption(caption() + " - " + g().gVersio);
    se_DebugOtsikko(*this);
    ctl("lblAppPath").setCaption("Ohjelman kansio " + fe_apppath());
    ctl("lblgFirmanPolku").setCaption("Yrityksen kansio " + g().gYrityksenHakemisto);
    ctl("lblgJuurenPolku").setCaption("Juuren polku :" + g().gJuurenPolku);
}

}  // namespace kr
