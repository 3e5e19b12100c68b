// The window of a form: a top-level widget holding the menu bar and the client area, whose
// size, position, state, activation and close flow back into the form, and the geometry and
// colour the form pushes into it.
#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QPalette>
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

}  // namespace

FormWindow::FormWindow(Form& f) : owner(&f), form(f.weak_from_this()), client(new QWidget(this)) {
    liveWindows().insert(this);
}

FormWindow::~FormWindow() { liveWindows().erase(this); }

void FormWindow::quitModal() {
    if (modalLoop) modalLoop->quit();
}

void FormWindow::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    layoutChildren();
    if (!applying) syncSize();
}

void FormWindow::moveEvent(QMoveEvent* e) {
    QWidget::moveEvent(e);
    if (!applying) syncPosition();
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
    if (!f) return;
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
    QSize client(px(f.scaleWidth()), px(f.scaleHeight()));
    QSize outer(client.width(), client.height() + w->menuHeight(client.width()));
    if (f.borderStyle() == BorderStyle::FixedDialog) w->setFixedSize(outer);
    else if (w->size() != outer) w->resize(outer);
    w->layoutChildren();
    // A window the model never placed is left to the window system.
    QPoint at(px(f.left()), px(f.top()));
    if ((f.left() != 0 || f.top() != 0) && w->pos() != at) w->move(at);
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
