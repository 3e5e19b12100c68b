#include "editor/save_form.hpp"

#include <memory>

#include "services/errors.hpp"
#include "text/ansi.hpp"

namespace kr {

using namespace text::literals;
namespace pf = platform;
using pf::ControlDesign;
using pf::Kind;

namespace {
constexpr editor::Merkisto kMerkistot[] = {editor::Merkisto::Ansi, editor::Merkisto::Utf8, editor::Merkisto::Utf8Bom,
                                           editor::Merkisto::Utf16Le, editor::Merkisto::Utf16Be};
constexpr const char* kRivinvaihdot[] = {"\r\n", "\n", "\r"};
}  // namespace

void FrmTallennusmuoto::design() {
    setDesign("Tallennusmuoto", 4800, 1950);
    setBorder(pf::BorderStyle::FixedDialog, false);
    struct Rivi {
        const char* name;
        Kind kind;
        std::string caption;
        int l, t, w, h;
    };
    const Rivi rivit[] = {
        {"lblMerkisto", Kind::Label, "&Merkistö:"_a, 120, 180, 1500, 255},
        {"cboMerkisto", Kind::ComboBox, "", 1680, 120, 2940, 315},
        {"lblRivinvaihdot", Kind::Label, "&Rivinvaihdot:", 120, 660, 1500, 255},
        {"cboRivinvaihdot", Kind::ComboBox, "", 1680, 600, 2940, 315},
        {"cmdOK", Kind::Button, "OK", 2040, 1320, 1215, 420},
        {"cmdPeruuta", Kind::Button, "Peruuta", 3405, 1320, 1215, 420},
    };
    for (const Rivi& r : rivit) {
        ControlDesign d = ControlDesign::of(r.name, r.kind, r.caption, r.l, r.t, r.w, r.h);
        d.style = r.kind == Kind::ComboBox ? 2 : 0;
        add(std::move(d));
    }
    setDefaultButton("cmdOK");
    setCancelButton("cmdPeruuta");
    ctl("cmdOK").on().click = [this] { cmdOK_Click(); };
    ctl("cmdPeruuta").on().click = [this] { unload(); };
}

void FrmTallennusmuoto::onLoad() {
    trapped(2026121332, "frmTallennusmuoto", "Form_Load", [&] {
        auto& merkisto = ctl("cboMerkisto");
        for (editor::Merkisto m : kMerkistot) {
            merkisto.addItem(m == editor::Merkisto::Ansi ? "ANSI (Windows-1252)" : editor::merkistonNimi(m));
            if (m == nykyinen.merkisto) merkisto.setListIndex(merkisto.listCount() - 1);
        }
        auto& rivit = ctl("cboRivinvaihdot");
        for (const char* r : kRivinvaihdot) {
            editor::Tiedostomuoto t;
            t.rivinvaihto = r;
            rivit.addItem(editor::rivinvaihdonNimi(t));
            if (!nykyinen.sekalaiset && nykyinen.rivinvaihto == r) rivit.setListIndex(rivit.listCount() - 1);
        }
        // Mixed breaks stay as they are unless the user makes them one form.
        if (nykyinen.sekalaiset) {
            rivit.addItem("ennallaan (sekalaiset)");
            rivit.setListIndex(rivit.listCount() - 1);
        }
    });
}

void FrmTallennusmuoto::cmdOK_Click() {
    trapped(2026121333, "frmTallennusmuoto", "cmdOK_Click", [&] {
        editor::Tiedostomuoto t = nykyinen;
        const int m = ctl("cboMerkisto").listIndex();
        if (m >= 0 && m < static_cast<int>(std::size(kMerkistot))) t.merkisto = kMerkistot[m];
        const int r = ctl("cboRivinvaihdot").listIndex();
        if (r >= 0 && r < static_cast<int>(std::size(kRivinvaihdot))) {
            t.rivinvaihto = kRivinvaihdot[r];
            t.sekalaiset = false;
        }
        valinta = t;
        unload();
    });
}

std::optional<editor::Tiedostomuoto> kysyTallennusmuoto(const editor::Tiedostomuoto& nykyinen) {
    auto ikkuna = std::make_shared<FrmTallennusmuoto>();
    ikkuna->nykyinen = nykyinen;
    ikkuna->show(true);
    auto valinta = ikkuna->valinta;
    if (ikkuna->loaded()) ikkuna->unload();
    return valinta;
}

}  // namespace kr
