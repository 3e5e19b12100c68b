// The keyboard in the dialogs of the Qt backend (offscreen): Escape cancels and Enter takes the
// default in message boxes, input boxes and the program's dialog windows, every button has an
// access key of its own; and a menu longer than the screen scrolls and is reached to its end.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QKeySequence>
#include <QMenu>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <QWheelEvent>
#include <QWindow>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "platform/qt/qt_backend.hpp"
#include "qt_fixture.hpp"
#include "services/printer_choice.hpp"
#include "text/ansi.hpp"

Q_GUI_EXPORT void qt_handleKeyEvent(QWindow* window, QEvent::Type type, int key, Qt::KeyboardModifiers mods,
                                    const QString& text, bool autorep, ushort count);

namespace kr::platform {
namespace {

// A key as the window system hands it to the window that has the keyboard: shortcuts (a
// button's access key) answer as they do for the user.
void press(QWidget* window, int key, Qt::KeyboardModifiers mods = Qt::NoModifier, const QString& text = {}) {
    if (!QApplication::activePopupWidget() && QApplication::activeWindow() != window)
        QApplication::setActiveWindow(window);
    qt_handleKeyEvent(window->windowHandle(), QEvent::KeyPress, key, mods, text, false, 1);
    qt_handleKeyEvent(window->windowHandle(), QEvent::KeyRelease, key, mods, text, false, 1);
}

// A dialog window of the program: a frame of either kind, a cancel button or none, a close
// query that may refuse and a key preview that may take Escape for itself.
class Dialog : public Form {
public:
    explicit Dialog(BorderStyle border, bool withCancel) : Form("frmDialogi"), border_(border), withCancel_(withCancel) {}

    bool refuseClose = false, previewTakesEscape = false, closeButton = true;
    int queries = 0, okClicks = 0, cancelClicks = 0;

protected:
    void design() override {
        add(ControlDesign::of("txtNimi", Kind::TextBox, "", 150, 150, 3000, 300));
        add(ControlDesign::of("cmdOK", Kind::Button, "&OK", 150, 600, 1200, 375)).on().click = [this] { ++okClicks; };
        if (withCancel_)
            add(ControlDesign::of("cmdPeruuta", Kind::Button, "&Peruuta", 1500, 600, 1200, 375)).on().click = [this] {
                ++cancelClicks;
            };
        setDesign("Dialogi", 4500, 1500);
        setBorder(border_, false);
        setControlBox(closeButton);
        setDefaultButton("cmdOK");
        if (withCancel_) setCancelButton("cmdPeruuta");
        setKeyPreview(true);
        setInitialFocus("txtNimi");
    }
    void onKeyDown(int& keyCode, int) override {
        if (previewTakesEscape && keyCode == key::Escape) keyCode = 0;
    }
    void onQueryUnload(bool& cancel) override {
        ++queries;
        cancel = refuseClose;
    }

private:
    BorderStyle border_;
    bool withCancel_;
};

class QtDialogKeys : public kr::test::QtSystemTest {
protected:
    void TearDown() override {
        for (auto& f : Runtime::get().forms()) {
            if (auto* d = dynamic_cast<Dialog*>(f.get())) d->refuseClose = false;
            f->unload();
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QtSystemTest::TearDown();
    }
};

constexpr int kInputBox = -1;
constexpr int kAccepted = 1, kCancelled = 0;  // what an input box answers

// The message and input boxes. A box shows; one key goes to it; its answer is what the key
// chose. Every button of every box has an access key, none two alike.
TEST_F(QtDialogKeys, EachKeyOfAMessageOrInputBoxGivesItsAnswer) {
    const auto alt = Qt::AltModifier;
    struct Case {
        int buttons;  // the message box's, or kInputBox
        const char* prompt;
        int key;
        Qt::KeyboardModifiers mods;
        const char* text;
        int answer;
    } cases[] = {
        {mb::YesNoCancel, "Tallennetaanko?", Qt::Key_Escape, {}, "\x1b", mb::Cancel},
        {mb::YesNoCancel, "Tallennetaanko?", Qt::Key_Return, {}, "\r", mb::Yes},
        {mb::YesNoCancel | mb::DefaultButton2, "Tallennetaanko?", Qt::Key_Return, {}, "\r", mb::No},
        {mb::YesNoCancel, "Tallennetaanko?", Qt::Key_K, alt, "k", mb::Yes},
        {mb::YesNoCancel, "Tallennetaanko?", Qt::Key_E, alt, "e", mb::No},
        {mb::YesNoCancel, "Tallennetaanko?", Qt::Key_P, alt, "p", mb::Cancel},
        {mb::YesNoCancel, "Tallennetaanko?", Qt::Key_P, {}, "p", mb::Cancel},  // the letter alone
        {mb::YesNo, "Poistetaanko?", Qt::Key_Escape, {}, "\x1b", mb::No},
        {mb::YesNo | mb::DefaultButton2, "Poistetaanko?", Qt::Key_Return, {}, "\r", mb::No},
        {mb::YesNo, "Poistetaanko?", Qt::Key_K, alt, "k", mb::Yes},
        {mb::OKOnly, "Valmis.", Qt::Key_Escape, {}, "\x1b", mb::OK},
        {mb::OKOnly, "Valmis.", Qt::Key_Return, {}, "\r", mb::OK},
        {mb::OKOnly, "Valmis.", Qt::Key_O, alt, "o", mb::OK},
        {mb::OKCancel, "Jatketaanko?", Qt::Key_Escape, {}, "\x1b", mb::Cancel},
        {mb::OKCancel | mb::DefaultButton2, "Jatketaanko?", Qt::Key_Return, {}, "\r", mb::Cancel},
        {mb::OKCancel, "Jatketaanko?", Qt::Key_O, alt, "o", mb::OK},
        {mb::OKCancel, "Jatketaanko?", Qt::Key_P, alt, "p", mb::Cancel},
        {kInputBox, "Nimi?", Qt::Key_Escape, {}, "\x1b", kCancelled},
        {kInputBox, "Nimi?", Qt::Key_Return, {}, "\r", kAccepted},
        {kInputBox, "Nimi?", Qt::Key_O, alt, "o", kAccepted},
        {kInputBox, "Nimi?", Qt::Key_P, alt, "p", kCancelled},
        // An "&" of the prompt is text, not a second claim on the buttons' letters.
        {kInputBox, "Anna &osoite ja &puhelin", Qt::Key_O, alt, "o", kAccepted},
        {kInputBox, "Anna &osoite ja &puhelin", Qt::Key_P, alt, "p", kCancelled},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.buttons == kInputBox ? "input box" : "message box " + std::to_string(c.buttons)) +
                     ", key " + QKeySequence(c.key | c.mods).toString().toStdString());
        QStringList keys;
        bool shown = false, leftOpen = false;
        QTimer::singleShot(0, [&] {
            QWidget* box = QApplication::activeModalWidget();
            if (!box) return;
            shown = true;
            for (auto* b : box->findChildren<QAbstractButton*>())
                if (b->isVisible()) keys << b->shortcut().toString();
            press(box, c.key, c.mods, QString::fromLatin1(c.text));
            // A key that chose nothing leaves the box open: it is closed here, and the test
            // fails. (A letter presses its button after the button's short animation.)
            QTimer::singleShot(5000, box, [box, &leftOpen] {
                leftOpen = true;
                qobject_cast<QDialog*>(box)->done(-1);
            });
        });
        int answer;
        if (c.buttons == kInputBox) {
            const std::optional<std::string> typed = qt.inputBox(c.prompt, "Testi", "Matti");
            answer = typed ? kAccepted : kCancelled;
            if (typed) EXPECT_EQ(*typed, "Matti");
        } else {
            answer = qt.msgBox(c.prompt, c.buttons, "Testi");
        }
        ASSERT_TRUE(shown);
        EXPECT_FALSE(leftOpen) << "the key did not close the box";
        EXPECT_EQ(answer, c.answer);
        const std::set<QString> distinct(keys.begin(), keys.end());
        EXPECT_EQ(distinct.size(), static_cast<std::size_t>(keys.size())) << keys.join(' ').toStdString();
        EXPECT_FALSE(distinct.count(QString())) << "a button without an access key: " << keys.join(' ').toStdString();
    }
}

// Escape in a window of the program. A dialog without a cancel button closes as its close
// button would close it, through the close query; a cancel button is pressed instead; the
// key preview that takes Escape, and a window that is no dialog, keep the window open.
TEST_F(QtDialogKeys, EscapeClosesADialogWindowThroughItsCloseQuery) {
    struct Case {
        const char* what;
        BorderStyle border;
        bool modal, withCancel, refuseClose, previewTakesEscape;
        bool closed;
        int queries, cancelClicks;
        bool closeButton = true;
    } cases[] = {
        {"a fixed dialog", BorderStyle::FixedDialog, false, false, false, false, true, 1, 0},
        {"a sizable window shown modal", BorderStyle::Sizable, true, false, false, false, true, 1, 0},
        {"a modal fixed dialog", BorderStyle::FixedDialog, true, false, false, false, true, 1, 0},
        {"a dialog whose close query refuses", BorderStyle::FixedDialog, true, false, true, false, false, 1, 0},
        {"a dialog with a cancel button", BorderStyle::FixedDialog, true, true, false, false, false, 0, 1},
        {"a dialog whose key preview takes Escape", BorderStyle::FixedDialog, true, false, false, true, false, 0, 0},
        {"a main window", BorderStyle::Sizable, false, false, false, false, false, 0, 0},
        {"a dialog left only through its buttons", BorderStyle::FixedDialog, true, false, false, false, false, 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto d = std::make_shared<Dialog>(c.border, c.withCancel);
        d->refuseClose = c.refuseClose;
        d->previewTakesEscape = c.previewTakesEscape;
        d->closeButton = c.closeButton;
        bool stillOpen = false;
        const auto escape = [&] {
            QWidget* w = windowOf(*d);
            ASSERT_NE(w, nullptr);
            press(w, Qt::Key_Escape, Qt::NoModifier, QStringLiteral("\x1b"));
            stillOpen = d->loaded() && d->isVisible();
            // A modal window that stays open is let go, so that its show returns.
            if (stillOpen && c.modal) d->hide();
        };
        if (c.modal) {
            QTimer::singleShot(0, escape);
            d->show(true);
        } else {
            d->show();
            QApplication::processEvents();
            escape();
        }
        EXPECT_EQ(!stillOpen, c.closed);
        EXPECT_EQ(d->loaded(), !c.closed);
        EXPECT_EQ(d->queries, c.queries);
        EXPECT_EQ(d->cancelClicks, c.cancelClicks);
        EXPECT_EQ(d->okClicks, 0);
        d->refuseClose = false;
        d->unload();
    }
}

// Enter in a dialog window presses its default button, also from its text line.
TEST_F(QtDialogKeys, EnterInADialogWindowPressesTheDefaultButton) {
    auto d = std::make_shared<Dialog>(BorderStyle::FixedDialog, true);
    d->show();
    QApplication::processEvents();
    widgetOf(d->ctl("txtNimi"))->setFocus();
    press(windowOf(*d), Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    EXPECT_EQ(d->okClicks, 1);
    EXPECT_EQ(d->cancelClicks, 0);
    EXPECT_TRUE(d->loaded());
}

// The printer question's settings window has no cancel button: Escape closes it.
TEST_F(QtDialogKeys, EscapeClosesThePrinterQuestionSettings) {
    bool wasOpen = false;
    QTimer::singleShot(0, [&] {
        QWidget* w = windowOf(frmTulostimenKysyminen());
        wasOpen = w && w->isVisible();
        if (!w) return;
        press(w, Qt::Key_Escape, Qt::NoModifier, QStringLiteral("\x1b"));
        if (frmTulostimenKysyminen().isVisible()) frmTulostimenKysyminen().hide();
    });
    frmTulostimenKysyminen().show(true);
    EXPECT_TRUE(wasOpen);
    EXPECT_FALSE(frmTulostimenKysyminen().loaded());
}

// A window with a menu of items made at run time, as the favourites menu is: many more than
// one screen holds, the last a disabled note.
class LongMenu : public Form {
public:
    LongMenu() : Form("frmValikko") {}

protected:
    void design() override {
        auto menu = [&](const char* name, const char* caption, const char* parent, int index = -1) -> Control& {
            ControlDesign d = ControlDesign::of(name, Kind::Menu, caption, 0, 0, 0, 0, index);
            d.container = parent;
            return add(std::move(d));
        };
        menu("mnuSuosikit", "&Suosikit", "");
        menu("mnuSuosikki", "", "mnuSuosikit", 0).setVisible(false);
        setDesign("Valikko", 6000, 3000);
    }
};

// A menu taller than the screen keeps to the screen in one column and scrolls: End shows the
// last item, Home the first, Page Down and Page Up go a page on and back, and the wheel
// moves it.
TEST_F(QtDialogKeys, AMenuLongerThanTheScreenScrollsToItsEnd) {
    auto f = std::make_shared<LongMenu>();
    f->show();
    constexpr int kItems = 600;
    for (int i = 1; i <= kItems; ++i) {
        Control& item = f->loadElement("mnuSuosikki", i);
        item.setVisible(true);
        item.setCaption("Suosikki " + std::to_string(i));
    }
    Control& note = f->loadElement("mnuSuosikki", kItems + 1);
    note.setVisible(true);
    note.setCaption(text::ansi("… ja 5 muuta suosikkia"));
    note.setEnabled(false);

    auto* menu = qobject_cast<QMenu*>(widgetOf(f->ctl("mnuSuosikit")));
    ASSERT_NE(menu, nullptr);
    QAction* first = actionOf(f->ctl("mnuSuosikki", 1));
    QAction* last = actionOf(f->ctl("mnuSuosikki", kItems));
    QAction* noted = actionOf(note);
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    menu->popup(screen.topLeft());
    QApplication::processEvents();
    ASSERT_TRUE(menu->isVisible());
    EXPECT_TRUE(menu->style()->styleHint(QStyle::SH_Menu_Scrollable, nullptr, menu));
    EXPECT_LE(menu->height(), screen.height());
    EXPECT_EQ(menu->actionGeometry(last).left(), menu->actionGeometry(first).left()) << "the items went into columns";
    const auto shown = [&](QAction* a) { return menu->rect().contains(menu->actionGeometry(a)); };
    EXPECT_TRUE(shown(first));
    EXPECT_FALSE(shown(last));

    press(menu, Qt::Key_End);
    EXPECT_EQ(menu->activeAction(), noted);
    EXPECT_TRUE(shown(noted));
    EXPECT_TRUE(shown(last));
    EXPECT_FALSE(shown(first));

    press(menu, Qt::Key_Home);
    EXPECT_EQ(menu->activeAction(), first);
    EXPECT_TRUE(shown(first));

    // A page on, a page on, and back the same way.
    press(menu, Qt::Key_PageDown);
    QAction* onePageOn = menu->activeAction();
    EXPECT_GT(menu->actions().indexOf(onePageOn), menu->actions().indexOf(first) + 5);
    EXPECT_TRUE(shown(onePageOn));
    press(menu, Qt::Key_PageDown);
    EXPECT_GT(menu->actions().indexOf(menu->activeAction()), menu->actions().indexOf(onePageOn) + 5);
    press(menu, Qt::Key_PageUp);
    EXPECT_EQ(menu->activeAction(), onePageOn);
    EXPECT_TRUE(shown(onePageOn));
    press(menu, Qt::Key_PageUp);
    EXPECT_EQ(menu->activeAction(), first);
    EXPECT_TRUE(shown(first));

    press(menu, Qt::Key_Home);
    const int top = menu->actionGeometry(first).top();
    QWheelEvent wheel(QPointF(10, menu->height() / 2), menu->mapToGlobal(QPointF(10, menu->height() / 2)), QPoint(),
                      QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(menu, &wheel);
    EXPECT_LT(menu->actionGeometry(first).top(), top) << "the wheel did not scroll the menu";
    menu->hide();
}

}  // namespace
}  // namespace kr::platform
