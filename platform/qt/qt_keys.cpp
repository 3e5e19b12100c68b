// Keys and the mouse: the user's key presses and releases, mouse presses and clicks on labels on a window and
// its controls become the model's events, Qt's keys the platform's virtual-key codes; and the
// keys a program sends go to whichever window takes the keyboard, one at a time.
#include <QApplication>
#include <QEventLoop>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <QWindow>
#include <algorithm>

#include "platform/qt/qt_backend.hpp"
#include "platform/qt/qt_backend_internal.hpp"
#include "platform/qt/qt_text.hpp"
#include "text/ansi.hpp"
#include "text/error.hpp"

// Qt's entry for a key event as the window system hands it over: shortcuts (the menu bar's
// access keys), an open menu and the focused widget see it as they see the user's keys. Qt
// exports it for typing keys in tests; the sent keys of the send-keys notation are the same
// thing.
Q_GUI_EXPORT void qt_handleKeyEvent(QWindow* window, QEvent::Type type, int key, Qt::KeyboardModifiers mods,
                                    const QString& text, bool autorep, ushort count);

namespace kr::platform {
namespace qt_internal {

int shiftBits(Qt::KeyboardModifiers m) {
    return (m & Qt::ShiftModifier ? shift::Shift : 0) | (m & Qt::ControlModifier ? shift::Ctrl : 0) |
           (m & Qt::AltModifier ? shift::Alt : 0);
}

int mouseButton(Qt::MouseButton b) {
    switch (b) {
    case Qt::LeftButton: return 1;
    case Qt::RightButton: return 2;
    case Qt::MiddleButton: return 4;
    default: return 0;
    }
}

namespace {

// The character code a key press hands to KeyPress, or -1 when it types none.
int keyAscii(const QKeyEvent* e) {
    QString t = e->text();
    if (t.size() != 1 || t[0].unicode() == 0x7F) return -1;
    return text::unicodeToAnsi(t[0].unicode());
}

Control* controlWithPeer(Form& f, const QObject* o) {
    if (!o) return nullptr;
    for (auto& c : f.controls())
        if (c->peer == o) return c.get();
    return nullptr;
}

bool isMultiLine(const Control* c) { return c && c->kind() == Kind::TextBox && c->design().multiLine; }

// Sits on the window and on every control widget. A key goes to the form first when it
// previews keys (and Escape always, for the cancel button), then Return to the default
// button, then to the focused control's KeyDown and KeyPress; a zero key code swallows it.
// Escape that none of them took closes a dialog.
class FormKeys : public QObject {
public:
    explicit FormKeys(FormWindow* w) : QObject(w), window_(w) {}

protected:
    bool eventFilter(QObject* obj, QEvent* e) override {
        if (redispatching_) return false;
        switch (e->type()) {
        case QEvent::KeyPress:
            altAlone_ = static_cast<QKeyEvent*>(e)->key() == Qt::Key_Alt;
            return keyPress(obj, static_cast<QKeyEvent*>(e));
        case QEvent::KeyRelease: return keyRelease(obj, static_cast<QKeyEvent*>(e));
        case QEvent::MouseButtonPress:
            altAlone_ = false;
            if (!dynamic_cast<TextView*>(obj)) mousePress(obj, static_cast<QMouseEvent*>(e));
            return false;
        case QEvent::MouseButtonRelease: mouseRelease(obj, static_cast<QMouseEvent*>(e)); return false;
        default: return false;
        }
    }

private:
    // A key the focused widget ignores travels on to its parents; only its first stop counts.
    QWidget* origin(Form& f) const {
        QWidget* focus = QApplication::focusWidget();
        if (focus && focus->window() == window_ && controlWithPeer(f, focus)) return focus;
        return window_;
    }

    bool keyPress(QObject* obj, QKeyEvent* e) {
        auto f = window_->live();
        if (!f) return false;
        QWidget* target = origin(*f);
        if (obj != target) return false;
        int code = virtualKey(e->key(), e->modifiers() & Qt::KeypadModifier);
        int sh = shiftBits(e->modifiers());
        bool swallow = false;
        guarded("key press", [&] {
            if (code != 0 && (f->keyPreview() || code == key::Escape)) {
                int k = code;
                f->keyDown(k, sh);
                if (k == 0 || !f->loaded()) {
                    swallow = true;
                    return;
                }
            }
            Control* c = controlWithPeer(*f, target);
            if (code == key::Return && !isMultiLine(c)) {
                if (auto* b = qobject_cast<QPushButton*>(target)) {
                    b->click();
                    swallow = true;
                    return;
                }
                if (!f->defaultButton().empty()) {
                    Control* d = nullptr;
                    for (auto& x : f->controls())
                        if (x->name() == f->defaultButton()) d = x.get();
                    if (d && d->visible() && d->enabled()) {
                        d->click();
                        swallow = true;
                        return;
                    }
                }
            }
            if (!c) {
                swallow = isF10(e) && openMenuBar();
                return;
            }
            if (code != 0) {
                int k = code;
                c->keyDown(k, sh);
                if (k == 0) {
                    swallow = true;
                    return;
                }
                c = controlWithPeer(*f, target);
                if (!c || !f->loaded()) return;
            }
            if (isF10(e) && openMenuBar()) {
                swallow = true;
                return;
            }
            int ascii = keyAscii(e);
            if (ascii < 0) return;
            // Alt with a character is an access key; one that none answers (those that do never
            // get here) types nothing and beeps.
            if ((e->modifiers() & Qt::AltModifier) && !(e->modifiers() & Qt::ControlModifier) && ascii >= 32) {
                QApplication::beep();
                swallow = true;
                return;
            }
            int a = ascii;
            c->keyPress(a);
            if (a == ascii) return;
            swallow = true;
            if (a != 0 && f->loaded()) retype(target, e, a);
        });
        // Escape that the model let through closes a dialog without a cancel button, as its
        // close button would: the close query may still keep it open.
        if (!swallow && code == key::Escape && closesOnEscape(*f)) {
            swallow = true;
            window_->close();
        }
        if (swallow) e->accept();
        return swallow;
    }

    // A dialog: shown modal, or a fixed dialog frame. A window with a cancel button has
    // Escape press it (Form::keyDown), the program's main windows keep Escape for their own
    // handlers, and a window without a close button is left only through its buttons.
    bool closesOnEscape(const Form& f) const {
        if (!f.loaded() || !f.isVisible() || !window_->isVisible() || !f.cancelButton().empty() || !f.controlBox())
            return false;
        return f.isModal() || f.borderStyle() == BorderStyle::FixedDialog;
    }

    // KeyPress changed the character: the widget gets the new one instead.
    void retype(QWidget* target, QKeyEvent* e, int ascii) {
        int k = ascii == 13 ? Qt::Key_Return : ascii == 8 ? Qt::Key_Backspace : ascii == 9 ? Qt::Key_Tab : Qt::Key_unknown;
        QKeyEvent typed(QEvent::KeyPress, k, Qt::NoModifier, toQ(std::string(1, static_cast<char>(ascii))),
                        e->isAutoRepeat());
        redispatching_ = true;
        QCoreApplication::sendEvent(target, &typed);
        redispatching_ = false;
    }

    bool keyRelease(QObject* obj, QKeyEvent* e) {
        if (e->isAutoRepeat()) return false;
        auto f = window_->live();
        if (!f) return false;
        QWidget* target = origin(*f);
        int code = virtualKey(e->key(), e->modifiers() & Qt::KeypadModifier);
        if (obj != target || code == 0) return false;
        if (Control* c = controlWithPeer(*f, target)) {
            int k = code;
            guarded("key release", [&] { c->keyUp(k, shiftBits(e->modifiers())); });
        }
        // Alt pressed and let go with nothing in between moves to the menu bar, as F10 does.
        if (e->key() == Qt::Key_Alt && altAlone_) {
            altAlone_ = false;
            if (window_->menuBar &&
                !window_->menuBar->style()->styleHint(QStyle::SH_MenuBar_AltKeyNavigation, nullptr, window_->menuBar))
                return openMenuBar();
        }
        return false;
    }

    static bool isF10(const QKeyEvent* e) {
        return e->key() == Qt::Key_F10 && !(e->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier));
    }

    // The first menu of the bar is highlighted and opened; arrows and Enter go on from there.
    bool openMenuBar() {
        QMenuBar* bar = window_->menuBar;
        if (!bar || !bar->isVisible()) return false;
        for (QAction* a : bar->actions())
            if (a->isVisible() && a->isEnabled() && !a->isSeparator()) {
                bar->setActiveAction(a);
                return true;
            }
        return false;
    }

    void mousePress(QObject* obj, QMouseEvent* e) {
        auto f = window_->live();
        if (!f) return;
        Control* c = controlWithPeer(*f, obj);
        if (!c) return;
        if (c->kind() == Kind::Label && e->button() == Qt::LeftButton) pressedLabel_ = obj;
        guarded("mouse press", [&] { c->mouseDown(mouseButton(e->button()), shiftBits(e->modifiers())); });
    }

    // A label has no widget signal for a click: pressing the left button on it and releasing
    // it there again is one. Released elsewhere, it is none.
    void mouseRelease(QObject* obj, QMouseEvent* e) {
        if (e->button() != Qt::LeftButton || !pressedLabel_) return;
        QObject* pressed = pressedLabel_;
        pressedLabel_ = nullptr;
        auto* w = qobject_cast<QWidget*>(obj);
        if (obj != pressed || !w || !w->rect().contains(e->position().toPoint())) return;
        auto f = window_->live();
        if (!f) return;
        if (Control* c = controlWithPeer(*f, obj); c && c->kind() == Kind::Label && c->enabled())
            guarded("label click", [&] { c->click(); });
    }

    FormWindow* window_;
    bool redispatching_ = false;
    QPointer<QObject> pressedLabel_;
    bool altAlone_ = false;
};

// The window that takes the keyboard now: an open menu, a modal window, the focused window,
// or the window the program activated last.
QWidget* keyTarget() {
    if (QWidget* p = QApplication::activePopupWidget()) return p;
    if (QWidget* m = QApplication::activeModalWidget()) return m;
    if (QWindow* f = QGuiApplication::focusWindow(); f && f->isVisible())
        for (QWidget* t : QApplication::topLevelWidgets())
            if (t->windowHandle() == f) return t;
    if (QWidget* a = QApplication::activeWindow(); a && a->isVisible()) return a;
    if (Form* f = Runtime::get().activeForm())
        if (FormWindow* w = formWindow(*f); w && w->isVisible()) return w;
    return nullptr;
}

// Hands one key event to the window that takes the keyboard, made the active window first as
// the user's keyboard would find it: shortcuts such as a menu's access key answer only there.
void deliverKey(QEvent::Type type, int qtKey, Qt::KeyboardModifiers mods, const QString& text) {
    QWidget* target = keyTarget();
    if (!target || !target->windowHandle()) return;
    if (!QApplication::activePopupWidget() && QApplication::activeWindow() != target)
        QApplication::setActiveWindow(target);
    qt_handleKeyEvent(target->windowHandle(), type, qtKey, mods, text, false, 1);
}

// The Qt key, text and modifiers of a sent key.
int qtKeyOf(const KeyStroke& k, QString& text, Qt::KeyboardModifiers& mods) {
    mods = Qt::NoModifier;
    if (k.shift & shift::Shift) mods |= Qt::ShiftModifier;
    if (k.shift & shift::Ctrl) mods |= Qt::ControlModifier;
    if (k.shift & shift::Alt) mods |= Qt::AltModifier;
    text = k.ch ? QString(QChar(static_cast<char16_t>(text::ansiToUnicode(k.ch)))) : QString();
    if (k.keyCode >= 112 && k.keyCode <= 127) return Qt::Key_F1 + (k.keyCode - 112);
    switch (k.keyCode) {
    case 3:
    case 19: return Qt::Key_Pause;
    case key::Back: return Qt::Key_Backspace;
    case key::Tab: return Qt::Key_Tab;
    case key::Return: return Qt::Key_Return;
    case key::Escape: return Qt::Key_Escape;
    case 20: return Qt::Key_CapsLock;
    case 33: return Qt::Key_PageUp;
    case 34: return Qt::Key_PageDown;
    case key::End: return Qt::Key_End;
    case key::Home: return Qt::Key_Home;
    case key::Left: return Qt::Key_Left;
    case key::Up: return Qt::Key_Up;
    case key::Right: return Qt::Key_Right;
    case key::Down: return Qt::Key_Down;
    case 44: return Qt::Key_Print;
    case 45: return Qt::Key_Insert;
    case key::Delete: return Qt::Key_Delete;
    case 47: return Qt::Key_Help;
    case 144: return Qt::Key_NumLock;
    case 145: return Qt::Key_ScrollLock;
    case 106: mods |= Qt::KeypadModifier; return Qt::Key_Asterisk;
    case 107: mods |= Qt::KeypadModifier; return Qt::Key_Plus;
    case 109: mods |= Qt::KeypadModifier; return Qt::Key_Minus;
    case 111: mods |= Qt::KeypadModifier; return Qt::Key_Slash;
    default: break;
    }
    // Ctrl with a letter types a control character; the key is the letter's.
    if ((k.shift & shift::Ctrl) && k.keyCode >= 'A' && k.keyCode <= 'Z') return Qt::Key_A + (k.keyCode - 'A');
    // Alt with a letter is an access key, the same with Shift or without ("%U" and "%u" both
    // open the menu of U), as on the platform the notation comes from.
    if ((k.shift & (shift::Alt | shift::Ctrl)) == shift::Alt && text::lowerAnsi(k.ch) != text::upperAnsi(k.ch))
        mods &= ~Qt::ShiftModifier;
    if (k.ch) return QChar(static_cast<char16_t>(text::ansiToUnicode(k.ch))).toUpper().unicode();
    return k.keyCode;
}

}  // namespace

QObject* makeFormKeys(FormWindow* w) { return new FormKeys(w); }

}  // namespace qt_internal

using namespace qt_internal;

int virtualKey(int k, bool keypad) {
    if (keypad) {
        if (k >= Qt::Key_0 && k <= Qt::Key_9) return 96 + (k - Qt::Key_0);
        switch (k) {
        case Qt::Key_Asterisk: return 106;
        case Qt::Key_Plus: return 107;
        case Qt::Key_Minus: return 109;
        case Qt::Key_Period:
        case Qt::Key_Comma: return 110;
        case Qt::Key_Slash: return 111;
        default: break;
        }
    }
    if ((k >= Qt::Key_A && k <= Qt::Key_Z) || (k >= Qt::Key_0 && k <= Qt::Key_9)) return k;
    if (k >= Qt::Key_F1 && k <= Qt::Key_F24) return 112 + (k - Qt::Key_F1);
    switch (k) {
    case Qt::Key_Backspace: return key::Back;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return key::Tab;
    case Qt::Key_Clear: return 12;
    case Qt::Key_Return:
    case Qt::Key_Enter: return key::Return;
    case Qt::Key_Shift: return 16;
    case Qt::Key_Control: return 17;
    case Qt::Key_Alt: return 18;
    case Qt::Key_Pause: return 19;
    case Qt::Key_CapsLock: return 20;
    case Qt::Key_Escape: return key::Escape;
    case Qt::Key_Space: return key::Space;
    case Qt::Key_PageUp: return 33;
    case Qt::Key_PageDown: return 34;
    case Qt::Key_End: return key::End;
    case Qt::Key_Home: return key::Home;
    case Qt::Key_Left: return key::Left;
    case Qt::Key_Up: return key::Up;
    case Qt::Key_Right: return key::Right;
    case Qt::Key_Down: return key::Down;
    case Qt::Key_Print: return 44;
    case Qt::Key_Insert: return 45;
    case Qt::Key_Delete: return key::Delete;
    case Qt::Key_Menu: return 93;
    case Qt::Key_NumLock: return 144;
    case Qt::Key_ScrollLock: return 145;
    // The punctuation keys of the Finnish layout, shifted or not, as their keys' codes.
    case Qt::Key_Exclam: return '1';
    case Qt::Key_QuoteDbl: return '2';
    case Qt::Key_NumberSign: return '3';
    case Qt::Key_currency: return '4';
    case Qt::Key_Percent: return '5';
    case Qt::Key_Ampersand: return '6';
    case Qt::Key_Slash: return '7';
    case Qt::Key_ParenLeft: return '8';
    case Qt::Key_ParenRight: return '9';
    case Qt::Key_Equal: return '0';
    case Qt::Key_Plus:
    case Qt::Key_Question: return 187;
    case Qt::Key_Comma:
    case Qt::Key_Semicolon: return 188;
    case Qt::Key_Minus:
    case Qt::Key_Underscore: return 189;
    case Qt::Key_Period:
    case Qt::Key_Colon: return 190;
    case Qt::Key_Apostrophe:
    case Qt::Key_Asterisk: return 191;
    case Qt::Key_Odiaeresis: return 192;
    case Qt::Key_Aring: return 221;
    case Qt::Key_Adiaeresis: return 222;
    case Qt::Key_section:
    case Qt::Key_onehalf: return 220;
    case Qt::Key_Less:
    case Qt::Key_Greater: return 226;
    default: return 0;
    }
}

void QtBackend::sendKeys(const std::vector<KeyStroke>& keys, bool wait) {
    // A key whose handler sends keys that run the same handler again would nest without end.
    if (keyDepth_ >= 8) raise(28, "Out of stack space");
    if (!keyTarget()) raise(err::InvalidArgument, "No window takes the keys");
    pendingKeys_.insert(pendingKeys_.end(), keys.begin(), keys.end());
    pumpKeys();
    if (!wait) return;
    ++keyDepth_;
    QEventLoop loop;
    keyWaits_.push_back(&loop);
    if (!pendingKeys_.empty() || keyScheduled_) loop.exec();
    keyWaits_.erase(std::remove(keyWaits_.begin(), keyWaits_.end(), &loop), keyWaits_.end());
    --keyDepth_;
}

void QtBackend::pumpKeys() {
    if (keyScheduled_) return;
    keyScheduled_ = true;
    QTimer::singleShot(0, keyContext_.get(), [this] { deliverNextKey(); });
}

void QtBackend::deliverNextKey() {
    keyScheduled_ = false;
    if (pendingKeys_.empty()) {
        keysDone();
        return;
    }
    const KeyStroke k = pendingKeys_.front();
    pendingKeys_.pop_front();
    // The next key is due before this one is handled: a key that opens a modal window hands
    // the rest to that window's event loop.
    pumpKeys();
    QString text;
    Qt::KeyboardModifiers mods;
    const int qtKey = qtKeyOf(k, text, mods);
    if (qtKey == 0) return;
    guarded("sent key", [&] {
        deliverKey(QEvent::KeyPress, qtKey, mods, text);
        deliverKey(QEvent::KeyRelease, qtKey, mods, text);
    });
}

void QtBackend::keysDone() {
    for (QEventLoop* l : keyWaits_) l->quit();
}

}  // namespace kr::platform
