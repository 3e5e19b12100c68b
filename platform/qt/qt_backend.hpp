#pragma once
// The backend with real windows: every loaded form is a top-level Qt window, its controls are
// widgets placed at their twip geometry (15 twips a device-independent pixel; Qt scales for
// the screen), its menu controls a menu bar. Property changes in the model are pushed into
// the widgets; the user's actions come back as the model's events. Text boxes keep their
// text in their widgets (see qt_text.hpp).
// platform/qt/ includes platform/, text/ and Qt: the only folder besides apps/ that includes Qt.
//
// A QApplication must exist before the backend is made and outlive it.
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <deque>
#include <memory>
#include <vector>
#include <optional>
#include <string>
#include <string_view>

#include "platform/forms.hpp"

class QAction;
class QEventLoop;
class QObject;
class QWidget;

namespace kr::platform {

class QtBackend : public Backend {
public:
    QtBackend();
    ~QtBackend() override;
    QtBackend(const QtBackend&) = delete;
    QtBackend& operator=(const QtBackend&) = delete;

    void formLoaded(Form& f) override;
    void formUnloaded(Form& f) override;
    void showForm(Form& f, bool modal) override;
    void hideForm(Form& f) override;
    void formChanged(Form& f, Prop p) override;
    void controlChanged(Control& c, Prop p) override;
    std::unique_ptr<TextStore> makeTextStore(Control& c) override;

    int msgBox(const std::string& prompt, int buttons, const std::string& title) override;
    std::optional<std::string> inputBox(const std::string& prompt, const std::string& title,
                                        const std::string& defaultText) override;
    std::optional<std::string> fileDialog(const FileDialogRequest& request) override;
    void setPointer(Pointer p) override;
    void clipboardClear() override;
    void clipboardSetText(const std::string& text) override;
    std::string clipboardText() override;
    void clipboardSetUtf8(const std::string& utf8) override;
    std::string clipboardUtf8() override;
    void postToMain(std::function<void()> f) override;
    void beep() override;
    void endProgram() override;
    int monitorCount() override;
    int screenWidth() override;
    int screenHeight() override;
    // Keys go through Qt's own entry for the window system's key events, one at a time from
    // the event loop, to whichever window takes the keyboard then (an open menu, a modal
    // window): as a keyboard buffer, so that a key opening a dialog leaves the rest to it.
    void sendKeys(const std::vector<KeyStroke>& keys, bool wait) override;
    Control* focusedControl(Form& f) override;

private:
    void pumpKeys();
    void deliverNextKey();
    void keysDone();

    QList<QPointer<QWidget>> windows_;  // every window made, for the end of the program
    bool waitCursor_ = false;
    std::deque<KeyStroke> pendingKeys_;
    std::vector<QEventLoop*> keyWaits_;
    std::unique_ptr<QObject> keyContext_;
    bool keyScheduled_ = false;
    int keyDepth_ = 0;
};

// The window of a loaded form, or null.
QWidget* windowOf(Form& f);
// The widget of a control (a menu with items is its QMenu), or null for menu items and
// controls without one.
QWidget* widgetOf(Control& c);
// The action of a menu control (the menu's own action for a menu with items), or null.
QAction* actionOf(Control& c);

// The file dialog's filter list from the Windows form "Name (*.txt)|*.txt|All|*.*||".
QStringList qtNameFilters(std::string_view windowsFilter);
// The platform's virtual-key code of a Qt key (0 when it has none).
int virtualKey(int qtKey, bool keypad);

}  // namespace kr::platform
