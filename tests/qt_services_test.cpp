// The services window, the settings window and sent keys on real Qt widgets (offscreen).
#include <QApplication>
#include <QAction>
#include <QComboBox>
#include <QEventLoop>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QWidget>

#include <csignal>

#include "library/aids/work_time.hpp"
#include "platform/database.hpp"
#include "platform/qt/qt_backend.hpp"
#include "platform/qt/qt_program.hpp"
#include "platform/send_keys.hpp"
#include "qt_fixture.hpp"
#include "services/frm_pulma.hpp"
#include "services/printer_choice.hpp"
#include "services/time_stamp.hpp"
#include "services/user_drive.hpp"
#include "services_window/palvelut_form.hpp"
#include "startup/palvelut.hpp"
#include "text/ansi.hpp"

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
}

// The services program on real windows: its settings window and its favourites.
class QtServices : public QtSystemTest {
protected:
    void SetUp() override {
        QtSystemTest::SetUp();
        // The editor program beside it, as installed.
        writeFile(root / "app" / "kuvero-muistio", "#!/bin/sh\n");
        fs::permissions(root / "app" / "kuvero-muistio", fs::perms::owner_all);
    }
    static QWidget* window(pf::Form& f) { return pf::windowOf(f); }
    template <class W> static W* widget(pf::Form& f, const char* name, int index = -1) {
        return qobject_cast<W*>(pf::widgetOf(f.ctl(name, index)));
    }
};

TEST_F(QtServices, AChoiceSavedWithOkComesBackOnTheNextLoad) {
    MainPalvelut({"MU", "", ""});
    FrmKuveroPalvelut& w = frmKuveroPalvelut();
    ASSERT_NE(window(w), nullptr);
    ASSERT_TRUE(window(w)->isVisible());

    bool shownModal = false;
    QString comboText;
    QTimer::singleShot(0, [&] {
        auto& d = frmKayttajakohtainenLevyasema();
        QWidget* dw = window(d);
        if (!dw || !dw->isVisible()) {
            ADD_FAILURE() << "the settings window is not up";
            return;
        }
        shownModal = dw->windowModality() == Qt::ApplicationModal;
        widget<QRadioButton>(d, "optMuu")->click();
        auto* letters = widget<QComboBox>(d, "lstLevyasema");
        letters->setCurrentIndex('M' - 'A');
        emit letters->activated('M' - 'A');
        // The folder box takes typed text.
        auto* folder = widget<QComboBox>(d, "cboHakemistopolku");
        folder->setEditText("%TEMP%\\oma");
        comboText = folder->currentText();
        widget<QPushButton>(d, "cmdOK")->click();
    });
    w.ctl("mnuLevyasema").click();
    EXPECT_TRUE(shownModal);
    EXPECT_EQ(comboText, "%TEMP%\\oma");
    EXPECT_FALSE(frmKayttajakohtainenLevyasema().isVisible());
    EXPECT_EQ(readFile(root / "app" / "kuverohk.oma"),
              "optC = False\r\noptMuu = True\r\nlstLevyasema = M\r\noptHakemistopolku = False\r\n"
              "cboHakemistopolku = %TEMP%\\oma\r\nchkTutkiVarattu = 0\r\nchkKaytaChromea = 0\r\n"
              "optNotepad = False\r\noptKuveroVirevadiziz = False\r\noptKuveroMuistio = True\r\n"
              "optMuistionSijaanOhjelma = False\r\ntxtMuistionSijaanOhjelma = C:\\Program Files\\Notepad++\\notepad++.exe\r\n"
              "chkAlaMuistaSeurJaksIkkPaikkaa = 0\r\n");
    EXPECT_EQ(w.ctl("lblLevyasema").caption().rfind(kr::text::ansi("Käyttäjäkohtainen levyasema: M: ("), 0), 0u);

    // Opened again, the window shows the saved choice in its widgets.
    QString letter, folderText;
    bool muuOn = false;
    QTimer::singleShot(0, [&] {
        auto& d = frmKayttajakohtainenLevyasema();
        letter = widget<QComboBox>(d, "lstLevyasema")->currentText();
        folderText = widget<QComboBox>(d, "cboHakemistopolku")->currentText();
        muuOn = widget<QRadioButton>(d, "optMuu")->isChecked();
        widget<QPushButton>(d, "cmdPeruuta")->click();
    });
    w.ctl("mnuLevyasema").click();
    EXPECT_EQ(letter, "M");
    EXPECT_EQ(folderText, "%TEMP%\\oma");
    EXPECT_TRUE(muuOn);
}

TEST_F(QtServices, AFavouriteSendsItsKeysAndTheMenuItNamesOpens) {
    writeFile(root / "app" / "suosikit.oma", "&Asetukset=%A{ENTER}\r\n-\r\nOtsikko\r\n");
    MainPalvelut({"MU", "", ""});
    FrmKuveroPalvelut& w = frmKuveroPalvelut();
    QApplication::processEvents();
    QAction* item = pf::actionOf(w.ctl("mnuSuosikki", 1));
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->text(), "&Asetukset");
    EXPECT_TRUE(pf::actionOf(w.ctl("mnuSuosikki", 2))->isSeparator());
    EXPECT_FALSE(pf::actionOf(w.ctl("mnuSuosikki", 3))->isEnabled());
    EXPECT_FALSE(pf::actionOf(w.ctl("mnuSuosikki", 0))->isVisible());
    EXPECT_TRUE(pf::actionOf(w.ctl("mnuSuosikit"))->isVisible());

    bool opened = false;
    QTimer::singleShot(50, [&] {
        auto& d = frmKayttajakohtainenLevyasema();
        opened = d.isVisible() && window(d) && window(d)->isVisible();
        if (window(d)) widget<QPushButton>(d, "cmdPeruuta")->click();
    });
    // The item's handler returns once its keys are handled, the dialog they opened included.
    item->trigger();
    EXPECT_TRUE(opened);
    EXPECT_FALSE(frmKayttajakohtainenLevyasema().isVisible());
}

// A signal during the break: the break's window closes as its user would close it, the break ends
// with a new start, and only then does the program close, ending that new visit.
TEST_F(QtServices, ASignalDuringABreakEndsTheBreakAndThenTheVisit) {
    using namespace text::literals;
    fs::create_directories(root / "yritys");
    MainPalvelut({"QL", "Yritys Oy", (root / "yritys").string()});
    pf::CloseOnSignals closing;
    FrmKuveroPalvelut& w = frmKuveroPalvelut();

    bool signalled = false;
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        // "Leimaanko tauon alkaneeksi?": Yes.
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            for (QAbstractButton* b : box->buttons())
                if (box->buttonRole(b) == QMessageBox::YesRole) b->click();
            return;
        }
        QWidget* tauko = frmTauko().loaded() ? window(frmTauko()) : nullptr;
        if (!signalled && tauko && tauko->isVisible() && QApplication::activeModalWidget() == tauko) {
            signalled = true;
            pf::SetClock(vb::DateTime{vb::DateSerial(2024, 8, 27), 15, 0, 0});
            std::raise(SIGTERM);
        }
    });
    poll.start();
    pf::SetClock(vb::DateTime{vb::DateSerial(2024, 8, 27), 14, 30, 0});
    w.ctl("mnuTauko").click();  // returns when the break is over
    poll.stop();
    ASSERT_TRUE(signalled);
    EXPECT_FALSE(frmTauko().loaded());
    EXPECT_FALSE(pf::Runtime::get().ended()) << "the program closes from its main loop";

    QEventLoop main;
    QTimer::singleShot(10000, &main, &QEventLoop::quit);  // a fault fails rather than hangs
    if (!pf::Runtime::get().ended()) main.exec();
    EXPECT_TRUE(pf::Runtime::get().ended());
    EXPECT_FALSE(w.loaded());

    se_AikaleimaOdota();
    auto d = pf::db::Database::open((root / "yritys" / "aikleima.oma").string());
    auto rs = d->openQuery("SELECT Alkoi, [Päättyi] FROM Aikaleima ORDER BY rowid"_a);
    ASSERT_EQ(rs->recordCount(), 2u);
    EXPECT_EQ(rs->field("Päättyi"_a), "2024-08-27 14:30:00") << "the visit before the break ended at the break";
    rs->moveNext();
    EXPECT_EQ(rs->field("Alkoi"), "2024-08-27 15:00:00");
    EXPECT_EQ(rs->field("Päättyi"_a), "2024-08-27 15:00:00") << "the visit after the break ended with the program";
}

// Nobody may be at the screen when the session ends: a question open at the signal is answered
// as Esc answers it (the safe answer), and the program then closes.
TEST_F(QtServices, AQuestionOpenAtTheSignalIsAnsweredAsEscAndTheProgramCloses) {
    MainPalvelut({"QL", "", ""});
    pf::CloseOnSignals closing;
    // As in the program: the question is asked from the main loop, which ends with the program.
    int answer = 0;
    bool signalled = false;
    QTimer::singleShot(0, [&] {
        QTimer::singleShot(50, [&] {
            signalled = QApplication::activeModalWidget() != nullptr;
            if (signalled) std::raise(SIGTERM);
        });
        answer = pf::MsgBox("Jatketaanko?", pf::mb::YesNo | pf::mb::DefaultButton2, "Kysymys");
    });
    bool timedOut = false;
    QTimer::singleShot(10000, [&] {  // a fault fails rather than hangs
        timedOut = true;
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) box->done(-1);
        QCoreApplication::exit(1);
    });
    QApplication::exec();
    EXPECT_FALSE(timedOut);
    EXPECT_TRUE(signalled);
    EXPECT_EQ(answer, pf::mb::No);
    EXPECT_TRUE(pf::Runtime::get().ended());
    EXPECT_FALSE(frmKuveroPalvelut().loaded());
}

}  // namespace kr::test

namespace kr::test {

// With the host's fonts, every label of the family's dialogs shows its whole caption (none
// shortened with "…") in a font no smaller than readable.
TEST_F(QtServices, EveryLabelOfTheDialogsShowsItsWholeCaption) {
    pf::Form* forms[] = {&frmTauko(), &frmTyontekijanNimi(), &frmTyontekijanNimenKysyminen(), &frmPulma(),
                         &frmTulostin(), &frmTulostimenKysyminen(), &frmKayttajakohtainenLevyasema()};
    fe_AikaleimaTyontekijakansio();  // the settings files' folder, as at a program's start
    // A window that says something as it loads (no printers here) is answered.
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) box->done(QMessageBox::Ok);
    });
    answer.start(20);
    int labels = 0;
    for (pf::Form* f : forms) {
        f->show();
        QApplication::processEvents();
        for (const auto& c : f->controls()) {
            if (c->kind() != pf::Kind::Label || c->caption().empty() || !c->visible()) continue;
            auto* label = qobject_cast<QLabel*>(pf::widgetOf(*c));
            ASSERT_NE(label, nullptr) << c->name();
            ++labels;
            EXPECT_TRUE(label->toolTip().isEmpty()) << f->name() << "." << c->name() << " shows " << label->text().toStdString();
            EXPECT_GE(label->font().pointSizeF(), 7.0) << f->name() << "." << c->name();
        }
        f->unload();
    }
    EXPECT_GE(labels, 15);
}

}  // namespace kr::test
