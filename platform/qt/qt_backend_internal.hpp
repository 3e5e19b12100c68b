#pragma once
// What the parts of the Qt backend share and nothing outside platform/qt/ sees: the
// conversions between the model's ANSI texts and twips and Qt's strings and pixels, the
// window of a form, and the entries by which the backend builds a window's controls, menus
// and key handling (qt_form_window.cpp, qt_controls.cpp, qt_menus.cpp, qt_keys.cpp).
#include <QEvent>
#include <QFont>
#include <QMargins>
#include <QMenuBar>
#include <QSize>
#include <QString>
#include <QWidget>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "platform/files.hpp"
#include "platform/forms.hpp"
#include "platform/qt/qt_text.hpp"
#include "platform/services.hpp"

class QEventLoop;
class QObject;
class QScrollArea;

namespace kr::platform::qt_internal {

// ---- Conversions (qt_conversions.cpp) ----

QString toQ(std::string_view ansi);
std::string fromQ(const QString& s);
// Captions and messages: a CR LF pair or a lone CR or LF is a line break.
QString lines(std::string_view ansi);
QString hostToQ(const files::fs::path& p);

// Twips to device-independent pixels; Qt scales those for the screen.
inline int px(int twips) {
    int q = twips / kTwipsPerPixel;
    return (twips % kTwipsPerPixel != 0 && twips < 0) ? q - 1 : q;
}

QFont qtFont(const Font& f);

// Runs a call into the model with a control when its form is still loaded and still has it
// (a handler may have unloaded the window in between).
template <class Fn> void withControl(const std::weak_ptr<Form>& wf, Control* c, const char* where, Fn&& fn) {
    guarded(where, [&] {
        auto f = wf.lock();
        if (!f || !f->loaded()) return;
        for (auto& p : f->controls())
            if (p.get() == c) {
                fn(*c);
                return;
            }
    });
}

// ---- The window of a form (qt_form_window.cpp) ----

// Non-client parts are Qt's: the window's own size is the menu bar plus the client area,
// which holds the controls at their twip positions. A window never opens larger than its
// screen's free area; when its controls then do not fit, the client area scrolls.
class FormWindow : public QWidget {
public:
    explicit FormWindow(Form& f);
    ~FormWindow() override;
    FormWindow(const FormWindow&) = delete;
    FormWindow& operator=(const FormWindow&) = delete;

    const Form* owner;  // identity only: the form may be gone
    std::weak_ptr<Form> form;
    QWidget* client;  // the controls' parent, whether or not it scrolls
    QMenuBar* menuBar = nullptr;
    // Holds the client while the controls need more room than the window has (a small screen,
    // a large scale); none, or hidden, while they fit.
    QScrollArea* scroller = nullptr;
    // How many menu controls name each menu as theirs: whether a menu has items, without a
    // walk over every control for each menu item made.
    std::map<std::string, int, std::less<>> menuItemCount;
    QObject* keys = nullptr;  // the window's key and mouse filter (qt_keys.cpp)
    QEventLoop* modalLoop = nullptr;
    WindowState lastState = WindowState::Normal;  // the state the window and the model agreed on
    bool applying = false;  // the model's geometry is being pushed: nothing flows back
    bool detached = false;  // the form is unloaded; the window waits for deletion

    std::shared_ptr<Form> live() const {
        auto f = form.lock();
        return f && f->loaded() && !detached ? f : nullptr;
    }
    int menuHeight(int width) const {
        if (!menuBar) return 0;
        int h = menuBar->heightForWidth(width);
        return h > 0 ? h : menuBar->sizeHint().height();
    }
    QSize clientSize() const { return {width(), height() - menuHeight(width())}; }
    // Places the menu bar and the client, inside the scroller when the controls need more room.
    void layoutChildren();
    // The window system's frame around the window: as seen, else as seen on another window,
    // else the model's own non-client sizes.
    QMargins frameMargins() const;
    void quitModal();
    // Fits the window to its screen again once the event loop turns.
    void refitSoon();

protected:
    void resizeEvent(QResizeEvent* e) override;
    void moveEvent(QMoveEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void changeEvent(QEvent* e) override;

private:
    void syncSize();
    void syncPosition();
    // The frame is known once the window system has put it around the shown window; a window
    // sized by a guess is fitted again then.
    void noteFrame();
    void relayoutSoon();
    void syncPositionSoon();
    friend void applyGeometry(FormWindow* w, Form& f);
    QMargins frame_;
    bool frameKnown_ = false;
    bool relayoutQueued_ = false;
    bool built_ = false;    // the window has had its first geometry, the one it is built with
    bool telling_ = false;  // the model is being told the size the screen left the window
};

// The window of a form, when it is one alive now and still the form's.
FormWindow* formWindow(const Form& f);

// Pushes the model's size, position and state into the window, cut to the screen's free area;
// a sizable window that was cut tells the model the size it has.
void applyGeometry(FormWindow* w, Form& f);
// A window's colour: a system colour is the style's own; others are &HBBGGRR.
void applyFormColour(QWidget* w, const Form& f);
// A dialog sits over the active window, unless that one is on its way out.
QWidget* dialogParent();

// ---- Keys and mouse (qt_keys.cpp) ----

int shiftBits(Qt::KeyboardModifiers m);
int mouseButton(Qt::MouseButton b);
// The filter that turns the user's keys and mouse presses on a window and its controls into
// the model's events; it belongs to the window.
QObject* makeFormKeys(FormWindow* w);

// ---- Controls (qt_controls.cpp) ----

void applyProp(Control& c, Prop p);
// Makes the widget of a control that is not a menu, once, and gives it the model's state.
void ensureWidget(FormWindow* w, Form& f, Control& c);

// ---- Menus (qt_menus.cpp) ----

void countMenuItem(FormWindow* w, const Control& c);
void ensureMenu(FormWindow* w, Form& f, Control& c, int depth = 0);
void applyMenu(Control& c, Prop p);

}  // namespace kr::platform::qt_internal
