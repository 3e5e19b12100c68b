// Access keys: within a menu, and among a window's menu bar and its controls, no two captions
// answer to the same Alt+letter, so every access key reaches the one item it names.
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

}  // namespace

class AccessKeys : public SystemTest {};

TEST_F(AccessKeys, AreUniqueInEveryMenuAndWindow) {
    ui.useDefaults = true;  // windows that ask something as they load take the default answer
    const std::vector<std::pair<const char*, std::function<platform::Form&()>>> forms = {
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
    int keys = 0;
    for (const auto& [name, form] : forms) {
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
