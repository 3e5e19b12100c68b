// The services window, the settings window and sent keys on real Qt widgets (offscreen).
#include <QApplication>
#include <QComboBox>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QWidget>

#include "platform/qt/qt_backend.hpp"
#include "platform/send_keys.hpp"
#include "qt_fixture.hpp"

namespace kr::test {

namespace pf = platform;

// A main window with a menu opened by Alt+U and one by Alt+A, and a box that counts the keys it
// is given.
class KeyForm : public pf::Form {
public:
    KeyForm() : Form("frmNappaimet") {}
    std::vector<std::string> chosen;
    std::string typed;

protected:
    void design() override {
        auto menu = [&](const char* name, const char* caption, const char* parent) -> pf::Control& {
            pf::ControlDesign d = pf::ControlDesign::of(name, pf::Kind::Menu, caption, 0, 0, 0, 0);
            d.container = parent;
            pf::Control& c = add(std::move(d));
            c.on().click = [this, n = std::string(name)] { chosen.push_back(n); };
            return c;
        };
        menu("mnuTulosta", "T&ulosta", "");
        menu("mnuPaivakirja", "&Päiväkirja", "mnuTulosta");
        menu("mnuPaakirja", "Pää&kirja", "mnuTulosta");
        menu("mnuAsetukset", "&Asetukset", "");
        menu("mnuYleiset", "&Yleiset", "mnuAsetukset");
        setDesign("Näppäimet", 6000, 3000);
        add(pf::ControlDesign::of("txtKentta", pf::Kind::TextBox, "", 150, 150, 3000, 300)).on().keyPress =
            [this](int& k) { typed += static_cast<char>(k); };
        setInitialFocus("txtKentta");
    }
};

class QtKeys : public QtSystemTest {};

TEST_F(QtKeys, SentKeysOpenTheMenuOfTheirAccessKeyAndChooseInIt) {
    auto f = std::make_shared<KeyForm>();
    f->show();
    QApplication::processEvents();
    pf::SendKeys("%U{DOWN}{ENTER}", true);
    EXPECT_EQ(f->chosen, (std::vector<std::string>{"mnuTulosta", "mnuPaakirja"}));
    f->chosen.clear();
    pf::SendKeys("%A~", true);
    EXPECT_EQ(f->chosen, (std::vector<std::string>{"mnuAsetukset", "mnuYleiset"}));
    f->unload();
}

}  // namespace kr::test
