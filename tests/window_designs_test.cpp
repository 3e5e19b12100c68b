// Every window's design: its size, its controls inside it, and its access keys — within a menu,
// and among a window's menu bar and its controls, no two captions answer to the same Alt+letter,
// so every access key reaches the one item it names.
#include <cctype>
#include <functional>
#include <map>
#include <vector>

#include "editor/muistio_form.hpp"
#include "fixture.hpp"
#include "library/aids/work_time.hpp"
#include "library/bank/countries.hpp"
#include "services/error_log_viewer.hpp"
#include "services/frm_pulma.hpp"
#include "services/printer_choice.hpp"
#include "services/user_drive.hpp"
#include "services_window/palvelut_form.hpp"

namespace kr::test {

namespace {

// The letter after a single "&", lower case; 0 for none ("&&" is a plain ampersand).
char accessKey(const std::string& caption) {
    for (std::size_t i = 0; i + 1 < caption.size(); ++i) {
        if (caption[i] != '&') continue;
        if (caption[i + 1] == '&') {
            ++i;
            continue;
        }
        return static_cast<char>(text::lowerAnsi(static_cast<unsigned char>(caption[i + 1])));
    }
    return 0;
}

using Forms = std::vector<std::pair<const char*, std::function<platform::Form&()>>>;

Forms everyForm() {
    return {
        {"frmKuveroPalvelut", [] () -> platform::Form& { return frmKuveroPalvelut(); }},
        {"frmKuveroMuistio", [] () -> platform::Form& { return frmKuveroMuistio(); }},
        {"frmPulma", [] () -> platform::Form& { return frmPulma(); }},
        {"frmKayttajakohtainenLevyasema", [] () -> platform::Form& { return frmKayttajakohtainenLevyasema(); }},
        {"frmTulostin", [] () -> platform::Form& { return frmTulostin(); }},
        {"frmTulostimenKysyminen", [] () -> platform::Form& { return frmTulostimenKysyminen(); }},
        {"frmVirheLokinTarkastelu", [] () -> platform::Form& { return frmVirheLokinTarkastelu(); }},
        {"frmMaakoodi", [] () -> platform::Form& { return frmMaakoodi(); }},
        {"frmTyontekijanNimi", [] () -> platform::Form& { return frmTyontekijanNimi(); }},
        {"frmTyontekijanNimenKysyminen", [] () -> platform::Form& { return frmTyontekijanNimenKysyminen(); }},
        {"frmTauko", [] () -> platform::Form& { return frmTauko(); }},
    };
}

}  // namespace

class WindowDesigns : public SystemTest {
protected:
    void SetUp() override {
        SystemTest::SetUp();
        ui.useDefaults = true;  // windows that ask something as they load take the default answer
    }
};

// A window's outer size is its design's, frame and title bar included, where the design gives
// the outer size; where it gives the client area, that is the client area. Every visible control
// lies inside the client area, so nothing is cut off.
TEST_F(WindowDesigns, SizesAreTheDesignsAndHoldEveryControl) {
    struct Size {
        bool outer;  // the outer size, else the client area
        int width, height;
    };
    const std::map<std::string, Size> sizes = {
        {"frmPulma", {true, 12180, 9855}},
        {"frmTulostin", {true, 10140, 5625}},
        {"frmTulostimenKysyminen", {true, 13275, 8880}},
        {"frmKayttajakohtainenLevyasema", {true, 17910, 10035}},
        {"frmKuveroMuistio", {false, 19170, 10620}},
        {"frmVirheLokinTarkastelu", {false, 11370, 8610}},
        {"frmMaakoodi", {false, 5595, 5865}},
        {"frmTyontekijanNimi", {false, 8460, 2280}},
        {"frmTyontekijanNimenKysyminen", {false, 8895, 2385}},
        {"frmTauko", {false, 5190, 1470}},
    };
    int checked = 0;
    for (const auto& [name, form] : everyForm()) {
        platform::Form& f = form();
        f.load();
        if (auto it = sizes.find(name); it != sizes.end()) {
            ++checked;
            const Size& s = it->second;
            EXPECT_EQ(s.outer ? f.width() : f.scaleWidth(), s.width) << name;
            EXPECT_EQ(s.outer ? f.height() : f.scaleHeight(), s.height) << name;
        }
        for (const auto& c : f.controls()) {
            if (c->kind() == platform::Kind::Menu || !c->design().container.empty() || !c->visible()) continue;
            EXPECT_LE(c->left() + c->width(), f.scaleWidth()) << name << ": " << c->name();
            EXPECT_LE(c->top() + c->height(), f.scaleHeight()) << name << ": " << c->name();
        }
        f.unload();
    }
    EXPECT_EQ(checked, static_cast<int>(sizes.size()));
}

TEST_F(WindowDesigns, AccessKeysAreUniqueInEveryMenuAndWindow) {
    int keys = 0;
    for (const auto& [name, form] : everyForm()) {
        platform::Form& f = form();
        f.load();
        // A menu's items answer among themselves; the menu bar's titles and the window's
        // controls share the window's Alt+letters.
        std::map<std::string, std::map<char, std::string>> groups;
        for (const auto& c : f.controls()) {
            const char key = accessKey(c->caption());
            if (!key) continue;
            ++keys;
            const std::string group = c->kind() == platform::Kind::Menu ? c->design().container : std::string();
            auto [it, fresh] = groups[group].emplace(key, c->name());
            EXPECT_TRUE(fresh) << name << ": " << c->name() << " and " << it->second << " both answer to Alt+" << key
                               << (group.empty() ? std::string() : " in " + group);
        }
        f.unload();
    }
    EXPECT_GT(keys, 40) << "the windows' captions were looked at";
}

}  // namespace kr::test
