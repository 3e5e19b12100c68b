// The window of a form: a top-level widget holding the menu bar and the client area, whose
// size, position, state, activation and close flow back into the form, and the geometry and
// colour the form pushes into it.
#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QPalette>
#include <QPointer>
#include <QScreen>
#include <QScrollArea>
#include <QTimer>
#include <algorithm>
#include <unordered_set>

#include "platform/qt/qt_backend.hpp"
#include "platform/qt/qt_backend_internal.hpp"

namespace kr::platform {
namespace qt_internal {
namespace {

// The windows alive now. A form's peer is trusted only when it is one of them: a form that
// outlived a runtime reset or a backend may still point at a window long deleted.
std::unordered_set<const QWidget*>& liveWindows() {
    static std::unordered_set<const QWidget*> set;
    return set;
}

// While the model's geometry is pushed into a window, nothing of it flows back.
class Applying {
public:
    explicit Applying(FormWindow* w) : w_(w), was_(w->applying) { w_->applying = true; }
    ~Applying() { w_->applying = was_; }
    Applying(const Applying&) = delete;
    Applying& operator=(const Applying&) = delete;

private:
    FormWindow* w_;
    bool was_;
};

// The frame the window system last put around a window: the guess for a window it has not
// framed yet. Before any, the model's own non-client sizes: its frame width split between two
// borders, its title height a title bar over a border.
QMargins& framesSeen() {
    static QMargins m(px(kFrameWidth) / 2, px(kTitleHeight) - px(kFrameWidth) / 2, px(kFrameWidth) / 2,
                      px(kFrameWidth) / 2);
    return m;
}

// The screen a window is on: the one under the middle of where it goes, else the one Qt has
// it on, else the primary.
QScreen* screenFor(const QWidget* w, const QRect& frame) {
    if (QScreen* s = QGuiApplication::screenAt(frame.center())) return s;
    if (QScreen* s = w->screen()) return s;
    return QGuiApplication::primaryScreen();
}

// Widget moves inside one window may take the keyboard focus away (a hidden parent gives
// it up); the focused control keeps it.
class KeepFocus {
public:
    explicit KeepFocus(QWidget* window) {
        QWidget* f = QApplication::focusWidget();
        if (f && f->window() == window) focus_ = f;
    }
    ~KeepFocus() {
        if (focus_ && QApplication::focusWidget() != focus_ && focus_->isVisible())
            focus_->setFocus(Qt::OtherFocusReason);
    }
    KeepFocus(const KeepFocus&) = delete;
    KeepFocus& operator=(const KeepFocus&) = delete;

private:
    QPointer<QWidget> focus_;
};

}  // namespace

FormWindow::FormWindow(Form& f) : owner(&f), form(f.weak_from_this()), client(new QWidget(this)) {
    liveWindows().insert(this);
    // Keyboard moves bring the focused control into sight when the client scrolls.
    QObject::connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        if (scroller && now && scroller->widget() == client && client->isAncestorOf(now))
            scroller->ensureWidgetVisible(now, 8, 8);
    });
    // A screen that changes its free area (a panel added, a resolution changed, a monitor
    // unplugged) fits the shown windows to it again.
    auto watch = [this](QScreen* s) {
        QObject::connect(s, &QScreen::availableGeometryChanged, this, [this] { refitSoon(); });
    };
    for (QScreen* s : QGuiApplication::screens()) watch(s);
    QObject::connect(qApp, &QGuiApplication::screenAdded, this, watch);
    QObject::connect(qApp, &QGuiApplication::screenRemoved, this, [this] { refitSoon(); });
}

void FormWindow::refitSoon() {
    QPointer<FormWindow> self(this);
    QTimer::singleShot(0, this, [self] {
        if (!self || !self->isVisible() || self->applying) return;
        if (auto f = self->live()) applyGeometry(self, *f);
    });
}

FormWindow::~FormWindow() { liveWindows().erase(this); }

void FormWindow::quitModal() {
    if (modalLoop) modalLoop->quit();
}

// The model lays its controls out for the user's size first: whether they need the scroller
// depends on where it puts them.
void FormWindow::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    if (!applying) syncSize();
    layoutChildren();
    noteFrame();
}

void FormWindow::moveEvent(QMoveEvent* e) {
    QWidget::moveEvent(e);
    if (!applying) syncPosition();
    noteFrame();
}

void FormWindow::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    noteFrame();
    // Some window systems frame a window only after it shows; one they framed at once was
    // fitted above.
    QPointer<FormWindow> self(this);
    QTimer::singleShot(0, this, [self] {
        if (self && self->isVisible()) self->noteFrame();
    });
    // A place the screen changed while the window was hidden reaches the model now.
    syncPositionSoon();
}

void FormWindow::noteFrame() {
    if (!isVisible() || frameKnown_) return;
    const QRect outer = frameGeometry(), inner = geometry();
    if (outer == inner) return;  // not framed yet, or never (no window manager): the guess stays
    frame_ = QMargins(inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
                      outer.bottom() - inner.bottom());
    frameKnown_ = true;
    framesSeen() = frame_;
    if (applying) return;
    QPointer<FormWindow> self(this);
    QTimer::singleShot(0, this, [self] {
        if (!self) return;
        if (auto f = self->live()) applyGeometry(self, *f);
    });
}

QMargins FormWindow::frameMargins() const { return frameKnown_ ? frame_ : framesSeen(); }

// The controls need the model's client area, and more where they reach beyond it (a fixed
// dialog cut by the screen, a window whose controls cannot shrink).
void FormWindow::layoutChildren() {
    const int mh = menuHeight(width());
    if (menuBar) menuBar->setGeometry(0, 0, width(), mh);
    const QRect area(0, mh, width(), std::max(0, height() - mh));
    const QRect children = client->childrenRect();
    QSize need = children.isEmpty() ? QSize(0, 0) : QSize(children.right() + 1, children.bottom() + 1);
    if (auto f = live()) need = need.expandedTo(QSize(px(f->scaleWidth()), px(f->scaleHeight())));
    const bool scroll = need.width() > area.width() || need.height() > area.height();
    const bool scrolling = scroller && scroller->widget() == client;
    if (scroll) {
        if (!scroller) {
            scroller = new QScrollArea(this);
            scroller->setFrameShape(QFrame::NoFrame);
            scroller->setFocusPolicy(Qt::NoFocus);  // the controls take the focus, not their holder
            scroller->setBackgroundRole(QPalette::Window);
            scroller->viewport()->setBackgroundRole(QPalette::Window);
        }
        scroller->setGeometry(area);
        client->resize(need);
        if (!scrolling) {
            KeepFocus keep(this);
            scroller->setWidget(client);
            scroller->show();
            if (QWidget* f = QApplication::focusWidget(); f && client->isAncestorOf(f))
                scroller->ensureWidgetVisible(f, 8, 8);
        }
        return;
    }
    if (scrolling) {
        KeepFocus keep(this);
        scroller->takeWidget();
        client->removeEventFilter(scroller);
        client->setParent(this);
        client->setAutoFillBackground(false);
        client->setGeometry(area);
        client->show();
        scroller->hide();
        return;
    }
    client->setGeometry(area);
}

void FormWindow::syncPositionSoon() {
    QPointer<FormWindow> self(this);
    QTimer::singleShot(0, this, [self] {
        if (self && !self->applying) self->syncPosition();
    });
}

// Controls the model places after a geometry change (its Resize) may need the scroller, or no
// longer need it.
void FormWindow::relayoutSoon() {
    if (relayoutQueued_) return;
    relayoutQueued_ = true;
    QPointer<FormWindow> self(this);
    QTimer::singleShot(0, this, [self] {
        if (!self) return;
        self->relayoutQueued_ = false;
        if (!self->detached) self->layoutChildren();
    });
}

void FormWindow::closeEvent(QCloseEvent* e) {
    auto f = live();
    if (!f) {
        e->accept();
        return;
    }
    guarded("window close", [&] { f->requestClose(); });
    // The close query may have cancelled.
    if (f->loaded()) e->ignore();
    else e->accept();
}

void FormWindow::changeEvent(QEvent* e) {
    QWidget::changeEvent(e);
    if (e->type() == QEvent::WindowStateChange) {
        auto f = live();
        if (!f || applying) return;
        Qt::WindowStates s = windowState();
        lastState = s & Qt::WindowMinimized   ? WindowState::Minimized
                    : s & Qt::WindowMaximized ? WindowState::Maximized
                                              : WindowState::Normal;
        if (lastState != f->windowState()) guarded("window state", [&] { f->setWindowState(lastState); });
    } else if (e->type() == QEvent::ActivationChange && isActiveWindow()) {
        if (auto f = live()) guarded("window activation", [&] { f->activate(); });
    }
}

// The user's size and position flow into the model only where they differ from it, so
// the model's echo back into the window changes nothing.
void FormWindow::syncSize() {
    if (!isVisible() || (windowState() & Qt::WindowMinimized)) return;
    auto f = live();
    // A fixed dialog keeps its design: a size the screen cut is shown by scrolling.
    if (!f || f->borderStyle() == BorderStyle::FixedDialog) return;
    QSize c = clientSize();
    if (px(f->scaleWidth()) == c.width() && px(f->scaleHeight()) == c.height()) return;
    guarded("window resize", [&] { f->setClientSize(c.width() * kTwipsPerPixel, c.height() * kTwipsPerPixel); });
}

void FormWindow::syncPosition() {
    if (!isVisible() || (windowState() & (Qt::WindowMinimized | Qt::WindowMaximized))) return;
    auto f = live();
    if (!f) return;
    QPoint p = pos();
    if (px(f->left()) == p.x() && px(f->top()) == p.y()) return;
    guarded("window move", [&] { f->move(p.x() * kTwipsPerPixel, p.y() * kTwipsPerPixel, f->width(), f->height()); });
}

FormWindow* formWindow(const Form& f) {
    auto* w = static_cast<QWidget*>(f.peer);
    if (!w || !liveWindows().count(w)) return nullptr;
    auto* fw = static_cast<FormWindow*>(w);
    return fw->owner == &f ? fw : nullptr;
}

void applyGeometry(FormWindow* w, Form& f) {
    Applying a(w);
    // Only a state the model changed goes to the window: the model may not have heard yet of
    // the one the user just chose.
    if (f.windowState() != w->lastState) {
        w->lastState = f.windowState();
        w->setWindowState(f.windowState() == WindowState::Minimized   ? Qt::WindowMinimized
                          : f.windowState() == WindowState::Maximized ? Qt::WindowMaximized
                                                                      : Qt::WindowNoState);
    }
    // A minimized or maximized window has the window system's size; the model follows it.
    if (w->windowState() & (Qt::WindowMinimized | Qt::WindowMaximized)) return;
    const bool building = !w->built_;
    w->built_ = true;
    const bool fixed = f.borderStyle() == BorderStyle::FixedDialog;
    // Twice at most: once more after telling the model the size the screen left the window.
    for (bool told = false;; told = true) {
        const QSize wanted(px(f.scaleWidth()), px(f.scaleHeight()));
        // A window the model never placed is left to the window system, until it has shown it.
        const bool placed = f.left() != 0 || f.top() != 0;
        const bool positioned = placed || w->isVisible();
        const QPoint asked = placed ? QPoint(px(f.left()), px(f.top())) : w->pos();
        QPoint at = asked;
        QSize client = wanted;
        // The whole window, its frame included, stays inside its screen's free area.
        const QMargins m = w->frameMargins();
        const QSize frameExtra(m.left() + m.right(), m.top() + m.bottom());
        const QRect whole(at, wanted + frameExtra + QSize(0, w->menuHeight(wanted.width())));
        if (QScreen* s = screenFor(w, whole)) {
            const QRect area = s->availableGeometry();
            client.setWidth(std::min(wanted.width(), std::max(0, area.width() - frameExtra.width())));
            const int menu = w->menuHeight(client.width());
            client.setHeight(std::min(wanted.height(), std::max(0, area.height() - frameExtra.height() - menu)));
            const QSize frame = client + frameExtra + QSize(0, menu);
            if (positioned) {
                at.setX(std::clamp(at.x(), area.left(), area.left() + area.width() - frame.width()));
                at.setY(std::clamp(at.y(), area.top(), area.top() + area.height() - frame.height()));
            }
        }
        // A sizable window's model hears of the size the screen left it and lays its controls
        // out for it (not while the window is built: its Load comes first); the model's echo
        // finds the window as it is. A fixed dialog keeps its design size and scrolls.
        const QSize cut = fixed ? QSize(0, 0) : wanted - client;
        if (cut != QSize(0, 0) && !told && !building && !w->telling_ && w->live()) {
            w->telling_ = true;
            guarded("window fit", [&] {
                f.move(f.left(), f.top(), f.width() - cut.width() * kTwipsPerPixel,
                       f.height() - cut.height() * kTwipsPerPixel);
            });
            w->telling_ = false;
            if (formWindow(f) != w || !f.loaded()) return;  // the model's Resize closed the window
            continue;
        }
        const QSize outer(client.width(), client.height() + w->menuHeight(client.width()));
        if (fixed) w->setFixedSize(outer);
        else if (w->size() != outer) w->resize(outer);
        w->layoutChildren();
        if (positioned && w->pos() != at) w->move(at);
        // The place the screen left the window reaches the model once the model's own steps
        // are over: a place restored a property at a time passes through places the window
        // cannot take, and the later steps still need the earlier ones as asked.
        if (at != asked) w->syncPositionSoon();
        break;
    }
    w->relayoutSoon();
}

void applyFormColour(QWidget* w, const Form& f) {
    const std::int32_t colour = f.backColor();
    if (colour < 0) {
        w->setPalette(QPalette());
        w->setAutoFillBackground(false);
        return;
    }
    QPalette pal = w->palette();
    pal.setColor(QPalette::Window, QColor(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF));
    w->setPalette(pal);
    w->setAutoFillBackground(true);
}

QWidget* dialogParent() {
    QWidget* w = QApplication::activeModalWidget();
    if (!w) w = QApplication::activeWindow();
    if (auto* fw = dynamic_cast<FormWindow*>(w); fw && fw->detached) return nullptr;
    return w;
}

}  // namespace qt_internal

QWidget* windowOf(Form& f) { return qt_internal::formWindow(f); }

}  // namespace kr::platform
