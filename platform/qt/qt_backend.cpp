// The backend ties the parts together: it makes and ends the window of each loaded form with
// its controls (qt_controls.cpp), menus (qt_menus.cpp) and key handling (qt_keys.cpp), hands
// the model's changes to them, and answers the platform's services that need the display:
// dialogs (qt_dialogs.cpp), the mouse pointer, the clipboard, the screens and the end of the
// program.
#include "platform/qt/qt_backend.hpp"

#include <QApplication>
#include <QClipboard>
#include <QEventLoop>
#include <QScreen>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include "platform/qt/qt_backend_internal.hpp"
#include "platform/qt/qt_text.hpp"

namespace kr::platform {

using namespace qt_internal;

QtBackend::QtBackend() : keyContext_(std::make_unique<QObject>()) {
    SetDoEvents([] { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); });
}

QtBackend::~QtBackend() {
    SetDoEvents(nullptr);
    for (auto& f : Runtime::get().forms())
        if (formWindow(*f)) {
            for (auto& c : f->controls()) c->peer = nullptr;
            f->peer = nullptr;
        }
    for (auto& w : windows_)
        if (w) delete w.data();
    if (waitCursor_) QApplication::restoreOverrideCursor();
}

void QtBackend::formLoaded(Form& f) {
    if (FormWindow* stale = formWindow(f)) {  // left over by a runtime reset
        stale->detached = true;
        stale->hide();
        stale->deleteLater();
    }
    windows_.removeAll(QPointer<QWidget>());
    auto* w = new FormWindow(f);
    f.peer = static_cast<QWidget*>(w);
    windows_.append(w);
    Qt::WindowFlags flags = f.showInTaskbar() ? Qt::Window : Qt::Dialog;
    if (f.borderStyle() == BorderStyle::FixedDialog) {
        flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint;
        if (f.controlBox()) flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    } else if (!f.controlBox()) {
        flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowMinMaxButtonsHint;
    }
    w->setWindowFlags(flags);
    w->setWindowTitle(toQ(f.caption()));
    applyFormColour(w, f);
    w->keys = makeFormKeys(w);
    w->installEventFilter(w->keys);
    for (auto& c : f.controls()) countMenuItem(w, *c);
    for (auto& c : f.controls()) {
        if (c->kind() == Kind::Menu) ensureMenu(w, f, *c);
        else ensureWidget(w, f, *c);
    }
    applyGeometry(w, f);
}

void QtBackend::formUnloaded(Form& f) {
    FormWindow* w = formWindow(f);
    if (!w) return;
    w->detached = true;
    w->quitModal();
    w->hide();
    for (auto& c : f.controls()) c->peer = nullptr;
    f.peer = nullptr;
    w->deleteLater();
    // With its last window gone the program is over, once the code running now returns
    // and no dialog is open.
    QTimer::singleShot(0, QCoreApplication::instance(), [] {
        if (Runtime::get().count() == 0 && !QApplication::activeModalWidget() &&
            QThread::currentThread()->loopLevel() > 0)
            QCoreApplication::exit(0);
    });
}

void QtBackend::showForm(Form& f, bool modal) {
    FormWindow* w = formWindow(f);
    if (!w) return;
    QPointer<FormWindow> alive(w);
    applyGeometry(w, f);
    const bool first = !w->isVisible();
    if (first) w->setWindowModality(modal ? Qt::ApplicationModal : Qt::NonModal);
    w->show();
    w->raise();
    w->activateWindow();
    if (first && !f.initialFocus().empty())
        if (Control* c = f.find(f.initialFocus()); c && widgetOf(*c)) widgetOf(*c)->setFocus();
    if (!modal) return;
    auto keep = f.shared_from_this();
    QEventLoop loop;
    w->modalLoop = &loop;
    if (f.loaded() && f.isVisible() && alive && alive->isVisible() && !Runtime::get().ended())
        loop.exec(QEventLoop::DialogExec);
    if (alive) {
        alive->modalLoop = nullptr;
        if (!alive->isVisible()) alive->setWindowModality(Qt::NonModal);
    }
}

void QtBackend::hideForm(Form& f) {
    if (FormWindow* w = formWindow(f)) {
        w->hide();
        w->quitModal();
    }
}

void QtBackend::formChanged(Form& f, Prop p) {
    FormWindow* w = formWindow(f);
    if (!w) return;
    if (p == Prop::Caption) w->setWindowTitle(toQ(f.caption()));
    else if (p == Prop::Geometry) applyGeometry(w, f);
    else if (p == Prop::BackColor) applyFormColour(w, f);
    else if (p == Prop::Focus && w->isVisible()) {
        w->raise();
        w->activateWindow();
    }
}

void QtBackend::controlChanged(Control& c, Prop p) {
    FormWindow* w = formWindow(c.form());
    if (!w) return;
    if (!c.peer) {  // an element loaded after the window was built
        if (c.kind() == Kind::Menu) {
            countMenuItem(w, c);
            ensureMenu(w, c.form(), c);
        } else {
            ensureWidget(w, c.form(), c);
        }
        return;
    }
    applyProp(c, p);
}

std::unique_ptr<TextStore> QtBackend::makeTextStore(Control& c) {
    if (c.kind() == Kind::TextBox) {
        if (c.design().multiLine) return std::make_unique<QtTextStore>(c);
        return std::make_unique<QtLineStore>(c);
    }
    return Backend::makeTextStore(c);
}

void QtBackend::setPointer(Pointer p) {
    if (p == Pointer::Hourglass && !waitCursor_) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        waitCursor_ = true;
    } else if (p == Pointer::Normal && waitCursor_) {
        QApplication::restoreOverrideCursor();
        waitCursor_ = false;
    }
}

void QtBackend::clipboardClear() { QGuiApplication::clipboard()->clear(); }

// The clipboard speaks the host's convention: every line break of the system's texts (CR LF,
// and the lone CR or LF that messages break lines with) goes as LF, as the text box's own copy
// puts its line breaks. Text taken back may break its lines any way; each becomes CR LF.
void QtBackend::clipboardSetText(const std::string& text) { QGuiApplication::clipboard()->setText(lines(text)); }

std::string QtBackend::clipboardText() { return fromHostText(QGuiApplication::clipboard()->text()); }

void QtBackend::clipboardSetUtf8(const std::string& utf8) {
    // The host's line break is LF, whatever form the text's own breaks have.
    QString t = QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QGuiApplication::clipboard()->setText(t);
}

std::string QtBackend::clipboardUtf8() { return QGuiApplication::clipboard()->text().toStdString(); }

void QtBackend::beep() { QApplication::beep(); }

void QtBackend::postToMain(std::function<void()> f) {
    QMetaObject::invokeMethod(
        qApp, [f = std::move(f)] { guarded("posted work", f); }, Qt::QueuedConnection);
}

void QtBackend::endProgram() {
    for (auto& w : windows_) {
        if (!w) continue;
        if (auto* fw = dynamic_cast<FormWindow*>(w.data())) fw->quitModal();
        w->hide();
    }
    setPointer(Pointer::Normal);
    QCoreApplication::exit(0);
    // Ended before the event loop started: leave it as soon as it does.
    if (QThread::currentThread()->loopLevel() == 0)
        QTimer::singleShot(0, QCoreApplication::instance(), [] { QCoreApplication::exit(0); });
}

// The focus may sit in a part of a control's widget (the line of an editable combo box).
Control* QtBackend::focusedControl(Form& f) {
    for (QWidget* w = QApplication::focusWidget(); w; w = w->parentWidget()) {
        if (w->isWindow()) break;
        for (auto& c : f.controls())
            if (c->peer == w) return c.get();
    }
    return nullptr;
}

int QtBackend::monitorCount() { return static_cast<int>(QGuiApplication::screens().size()); }

int QtBackend::screenWidth() {
    QScreen* s = QGuiApplication::primaryScreen();
    return s ? s->geometry().width() * kTwipsPerPixel : 0;
}

int QtBackend::screenHeight() {
    QScreen* s = QGuiApplication::primaryScreen();
    return s ? s->geometry().height() * kTwipsPerPixel : 0;
}

}  // namespace kr::platform
