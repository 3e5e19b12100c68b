#include "platform/qt/qt_backend.hpp"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QEventLoop>
#include <QFileDialog>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QGroupBox>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPalette>
#include <QScreen>
#include <QWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QStyle>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <map>
#include <unordered_set>
#include <vector>

#include "platform/files.hpp"
#include "platform/qt/qt_fonts.hpp"
#include "platform/qt/qt_text.hpp"
#include "platform/services.hpp"
#include "text/ansi.hpp"
#include "text/error.hpp"

// Qt's entry for a key event as the window system hands it over: shortcuts (the menu bar's
// access keys), an open menu and the focused widget see it as they see the user's keys. Qt
// exports it for typing keys in tests; the sent keys of the send-keys notation are the same
// thing.
Q_GUI_EXPORT void qt_handleKeyEvent(QWindow* window, QEvent::Type type, int key, Qt::KeyboardModifiers mods,
                                    const QString& text, bool autorep, ushort count);

namespace kr::platform {
namespace {

// ---- Conversions ----

QString toQ(std::string_view ansi) {
    std::u16string u = text::ansiToUtf16(ansi);
    return QString::fromUtf16(u.data(), static_cast<qsizetype>(u.size()));
}

std::string fromQ(const QString& s) {
    return text::utf16ToAnsi(std::u16string_view(reinterpret_cast<const char16_t*>(s.utf16()),
                                                 static_cast<std::size_t>(s.size())));
}

// Captions and messages: a CR LF pair or a lone CR or LF is a line break.
QString lines(std::string_view ansi) {
    QString s = toQ(ansi);
    s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    s.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return s;
}

QString hostToQ(const files::fs::path& p) { return QString::fromStdString(p.string()); }

// Twips to device-independent pixels; Qt scales those for the screen.
int px(int twips) {
    int q = twips / kTwipsPerPixel;
    return (twips % kTwipsPerPixel != 0 && twips < 0) ? q - 1 : q;
}

QFont qtFont(const Font& f) {
    QFont q = QApplication::font();
    setHostFamily(q, f.name);
    q.setPointSizeF(f.size > 0 ? f.size : 8.25);
    q.setBold(f.bold);
    q.setItalic(f.italic);
    q.setUnderline(f.underline);
    q.setStrikeOut(f.strikethrough);
    return q;
}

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

class FormKeys;

// A label shows its caption in the design's font where that fits. Where the host's font is
// wider than the one the design was measured with, the font shrinks by half points, to three
// quarters of the design's size and no less than 6 points, until the caption fits. A label one
// line of its font high keeps to that line: a caption still too long is shortened in the middle
// and shows whole as the tooltip (a wrapped second line would show only as a sliver under the
// label). A taller label, or a caption with line breaks, wraps at blanks.
class CaptionLabel : public QLabel {
public:
    explicit CaptionLabel(QWidget* parent) : QLabel(parent), designSize_(font().pointSizeF()) {
        setTextFormat(Qt::PlainText);
        setWordWrap(true);
    }
    void setCaption(const QString& caption) {
        caption_ = caption;
        refit();
    }
    const QString& caption() const { return caption_; }

protected:
    void resizeEvent(QResizeEvent* e) override {
        QLabel::resizeEvent(e);
        refit();
    }
    void changeEvent(QEvent* e) override {
        QLabel::changeEvent(e);
        if (e->type() != QEvent::FontChange || fitting_) return;
        designSize_ = font().pointSizeF();
        refit();
    }

private:
    void refit() {
        if (fitting_) return;
        fitting_ = true;
        QFont f = font();
        if (designSize_ > 0) f.setPointSizeF(designSize_);
        // One line or several by the design's font: a smaller font does not make room for more.
        const bool oneLine = height() < 2 * QFontMetrics(f).lineSpacing() && !caption_.contains(QLatin1Char('\n'));
        const double least = std::max(6.0, designSize_ * 0.75);
        // A font given in pixels keeps its size.
        for (double size = designSize_; designSize_ > 0; size -= 0.5) {
            f.setPointSizeF(size);
            const QFontMetrics m(f);
            const bool fits = oneLine ? m.horizontalAdvance(caption_) <= width()
                                  : m.boundingRect(QRect(0, 0, std::max(1, width()), 1 << 20), Qt::TextWordWrap,
                                                   caption_)
                                            .height() <= height();
            if (fits || size - 0.5 < least) break;
        }
        if (font() != f) setFont(f);
        const QFontMetrics metrics(f);
        const QString shown = oneLine ? metrics.elidedText(caption_, Qt::ElideMiddle, width()) : caption_;
        if (wordWrap() == oneLine) setWordWrap(!oneLine);
        setToolTip(shown == caption_ ? QString() : caption_);
        if (text() != shown) setText(shown);
        fitting_ = false;
    }
    QString caption_;
    double designSize_;
    bool fitting_ = false;
};

// A button keeps its design size; where the host's font is wider than the one the design was
// measured with, the caption's font shrinks until the caption fits, by half points and to no
// less than 6 points.
void fitCaption(QPushButton* b, const Font& designFont) {
    QFont f = b->font();
    const double wanted = designFont.size > 0 ? designFont.size : 8.25;
    // The caption as the model has it; the button may show it broken into lines.
    const QVariant given = b->property("kuveroCaption");
    const QString caption = given.isValid() ? given.toString() : b->text();
    // Inside the frame, with two pixels of air on either side.
    const int frame = b->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, b) + 2;
    const int room = b->width() - 2 * frame;
    // A button tall enough for more than one line wraps its caption at blanks, as the
    // platform's buttons do; the font shrinks only when the lines still do not fit.
    auto wrap = [&](const QFontMetrics& m, int& lines) {
        QString out;
        lines = 0;
        for (const QString& paragraph : caption.split(QLatin1Char('\n'))) {
            QString line;
            for (const QString& w : paragraph.split(QLatin1Char(' '))) {
                QString trial = line.isEmpty() ? w : line + QLatin1Char(' ') + w;
                QString plain = trial;
                plain.remove(QLatin1Char('&'));
                if (!line.isEmpty() && m.horizontalAdvance(plain) > room) {
                    out += line + QLatin1Char('\n');
                    ++lines;
                    line = w;
                } else {
                    line = trial;
                }
            }
            out += line + QLatin1Char('\n');
            ++lines;
        }
        out.chop(1);
        return out;
    };
    auto widest = [&](const QFontMetrics& m, const QString& text) {
        int wide = 0;
        for (QString l : text.split(QLatin1Char('\n'))) {
            l.remove(QLatin1Char('&'));
            wide = std::max(wide, m.horizontalAdvance(l));
        }
        return wide;
    };
    double size = wanted;
    QString shown = caption;
    for (;;) {
        f.setPointSizeF(size);
        const QFontMetrics m(f);
        const int fits = std::max(1, (b->height() - 2 * frame) / std::max(1, m.lineSpacing()));
        int lines = 1;
        shown = fits > 1 ? wrap(m, lines) : caption;
        if ((lines <= fits && widest(m, shown) <= room) || size <= 6) break;
        size -= 0.5;
    }
    if (b->font().pointSizeF() != size) b->setFont(f);
    if (b->text() != shown) b->setText(shown);
}

// The width of a check box or option button whose caption is wider in the host's font than
// in the design's: it grows to show the whole caption where that covers no other control of its
// container and stays inside it, and otherwise keeps its width with the font shrunk, by half points and to no less
// than 6 points, until the caption fits.
int fitChoice(QWidget* w, const Control& c) {
    const int designWidth = px(c.width());
    QFont f = qtFont(c.font());
    w->setFont(f);
    const int wanted = w->sizeHint().width();
    if (wanted <= designWidth) return designWidth;
    const QRect grown(px(c.left()), px(c.top()), wanted, px(c.height()));
    // Growing past the edge of its frame or window covers what lies there too.
    int room = px(c.form().scaleWidth());
    for (auto& x : c.form().controls())
        if (x->kind() == Kind::Frame && x->name() == c.design().container) room = px(x->width());
    bool covers = grown.right() >= room;
    for (auto& x : c.form().controls()) {
        const Control& o = *x;
        if (&o == &c || o.kind() == Kind::Menu || o.kind() == Kind::CommonDialog || !o.visible() ||
            o.design().container != c.design().container)
            continue;
        const QRect r(px(o.left()), px(o.top()), px(o.width()), px(o.height()));
        if (r.intersects(grown) && !r.contains(grown)) covers = true;
    }
    if (!covers) return wanted;
    double size = f.pointSizeF();
    while (size > 6 && w->sizeHint().width() > designWidth) {
        size -= 0.5;
        f.setPointSizeF(size);
        w->setFont(f);
    }
    return designWidth;
}

// ---- The window of a form ----

// The windows alive now. A form's peer is trusted only when it is one of them: a form that
// outlived a runtime reset or a backend may still point at a window long deleted.
std::unordered_set<const QWidget*>& liveWindows() {
    static std::unordered_set<const QWidget*> set;
    return set;
}

// Non-client parts are Qt's: the window's own size is the menu bar plus the client area,
// which holds the controls at their twip positions.
class FormWindow : public QWidget {
public:
    explicit FormWindow(Form& f) : owner(&f), form(f.weak_from_this()), client(new QWidget(this)) {
        liveWindows().insert(this);
    }
    ~FormWindow() override { liveWindows().erase(this); }
    FormWindow(const FormWindow&) = delete;
    FormWindow& operator=(const FormWindow&) = delete;

    const Form* owner;  // identity only: the form may be gone
    std::weak_ptr<Form> form;
    QWidget* client;
    QMenuBar* menuBar = nullptr;
    // How many menu controls name each menu as theirs: whether a menu has items, without a
    // walk over every control for each menu item made.
    std::map<std::string, int, std::less<>> menuItemCount;
    FormKeys* keys = nullptr;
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
    void layoutChildren() {
        int mh = menuHeight(width());
        if (menuBar) menuBar->setGeometry(0, 0, width(), mh);
        client->setGeometry(0, mh, width(), height() - mh);
    }
    void quitModal() {
        if (modalLoop) modalLoop->quit();
    }

protected:
    void resizeEvent(QResizeEvent* e) override {
        QWidget::resizeEvent(e);
        layoutChildren();
        if (!applying) syncSize();
    }
    void moveEvent(QMoveEvent* e) override {
        QWidget::moveEvent(e);
        if (!applying) syncPosition();
    }
    void closeEvent(QCloseEvent* e) override {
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
    void changeEvent(QEvent* e) override {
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

private:
    // The user's size and position flow into the model only where they differ from it, so
    // the model's echo back into the window changes nothing.
    void syncSize() {
        if (!isVisible() || (windowState() & Qt::WindowMinimized)) return;
        auto f = live();
        if (!f) return;
        QSize c = clientSize();
        if (px(f->scaleWidth()) == c.width() && px(f->scaleHeight()) == c.height()) return;
        guarded("window resize", [&] { f->setClientSize(c.width() * kTwipsPerPixel, c.height() * kTwipsPerPixel); });
    }
    void syncPosition() {
        if (!isVisible() || (windowState() & (Qt::WindowMinimized | Qt::WindowMaximized))) return;
        auto f = live();
        if (!f) return;
        QPoint p = pos();
        if (px(f->left()) == p.x() && px(f->top()) == p.y()) return;
        guarded("window move", [&] { f->move(p.x() * kTwipsPerPixel, p.y() * kTwipsPerPixel, f->width(), f->height()); });
    }
};

FormWindow* formWindow(const Form& f) {
    auto* w = static_cast<QWidget*>(f.peer);
    if (!w || !liveWindows().count(w)) return nullptr;
    auto* fw = static_cast<FormWindow*>(w);
    return fw->owner == &f ? fw : nullptr;
}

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

// ---- Keys and mouse ----

// Sits on the window and on every control widget. A key goes to the form first when it
// previews keys (and Escape always, for the cancel button), then Return to the default
// button, then to the focused control's KeyDown and KeyPress; a zero key code swallows it.
class FormKeys : public QObject {
public:
    explicit FormKeys(FormWindow* w) : QObject(w), window_(w) {}

protected:
    bool eventFilter(QObject* obj, QEvent* e) override {
        if (redispatching_) return false;
        switch (e->type()) {
        case QEvent::KeyPress: return keyPress(obj, static_cast<QKeyEvent*>(e));
        case QEvent::KeyRelease: keyRelease(obj, static_cast<QKeyEvent*>(e)); return false;
        case QEvent::MouseButtonPress:
            if (!dynamic_cast<TextView*>(obj)) mousePress(obj, static_cast<QMouseEvent*>(e));
            return false;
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
            if (!c) return;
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
            int ascii = keyAscii(e);
            if (ascii < 0) return;
            int a = ascii;
            c->keyPress(a);
            if (a == ascii) return;
            swallow = true;
            if (a != 0 && f->loaded()) retype(target, e, a);
        });
        if (swallow) e->accept();
        return swallow;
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

    void keyRelease(QObject* obj, QKeyEvent* e) {
        if (e->isAutoRepeat()) return;
        auto f = window_->live();
        if (!f) return;
        QWidget* target = origin(*f);
        int code = virtualKey(e->key(), e->modifiers() & Qt::KeypadModifier);
        if (obj != target || code == 0) return;
        if (Control* c = controlWithPeer(*f, target)) {
            int k = code;
            guarded("key release", [&] { c->keyUp(k, shiftBits(e->modifiers())); });
        }
    }

    void mousePress(QObject* obj, QMouseEvent* e) {
        auto f = window_->live();
        if (!f) return;
        if (Control* c = controlWithPeer(*f, obj))
            guarded("mouse press", [&] { c->mouseDown(mouseButton(e->button()), shiftBits(e->modifiers())); });
    }

    FormWindow* window_;
    bool redispatching_ = false;
};

// ---- Controls ----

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

void setItems(QComboBox* box, const Control& c) {
    QSignalBlocker block(box);
    bool same = box->count() == c.listCount();
    for (int i = 0; same && i < c.listCount(); ++i) same = box->itemText(i) == toQ(c.list(i));
    if (!same) {
        box->clear();
        for (int i = 0; i < c.listCount(); ++i) box->addItem(toQ(c.list(i)));
    }
    box->setCurrentIndex(c.listIndex());
    // An editable box shows its own text, in the list or not.
    if (box->isEditable() && box->currentText() != toQ(c.text())) box->setEditText(toQ(c.text()));
}

void setItems(QListWidget* list, const Control& c) {
    QSignalBlocker block(list);
    bool same = list->count() == c.listCount();
    for (int i = 0; same && i < c.listCount(); ++i) same = list->item(i)->text() == toQ(c.list(i));
    if (!same) {
        list->clear();
        for (int i = 0; i < c.listCount(); ++i) list->addItem(toQ(c.list(i)));
    }
    list->setCurrentRow(c.listIndex());
}

void applyMenu(Control& c, Prop p) {
    auto* o = static_cast<QObject*>(c.peer);
    QAction* a = nullptr;
    if (auto* m = qobject_cast<QMenu*>(o)) a = m->menuAction();
    else a = qobject_cast<QAction*>(o);
    if (!a) return;
    switch (p) {
    case Prop::Caption: {
        // A separator is a line and nothing else: its "-" is no text to show.
        const bool line = c.caption() == "-";
        a->setSeparator(line);
        a->setText(line ? QString() : toQ(c.caption()));
        break;
    }
    case Prop::Visible: a->setVisible(c.visible()); break;
    case Prop::Enabled: a->setEnabled(c.enabled()); break;
    case Prop::Value:
        if (c.value() != 0 || a->isCheckable()) {
            a->setCheckable(true);
            a->setChecked(c.value() != 0);
        }
        break;
    default: break;
    }
}

void applyProp(Control& c, Prop p) {
    if (!c.peer) return;
    if (c.kind() == Kind::Menu) {
        applyMenu(c, p);
        return;
    }
    auto* w = qobject_cast<QWidget*>(static_cast<QObject*>(c.peer));
    if (!w) return;
    switch (p) {
    case Prop::Caption:
        if (auto* l = dynamic_cast<CaptionLabel*>(w)) l->setCaption(lines(c.caption()));
        else if (auto* q = qobject_cast<QLabel*>(w)) q->setText(lines(c.caption()));
        else if (auto* b = qobject_cast<QAbstractButton*>(w)) {
            b->setProperty("kuveroCaption", lines(c.caption()));
            b->setText(lines(c.caption()));
        }
        if (auto* b = qobject_cast<QPushButton*>(w)) fitCaption(b, c.font());
        else if (auto* g = qobject_cast<QGroupBox*>(w)) g->setTitle(toQ(c.caption()));
        break;
    case Prop::Text:
        // Widget-backed stores already hold the text; the rest mirror the model.
        if (auto* box = qobject_cast<QComboBox*>(w)) {
            QSignalBlocker block(box);
            box->setCurrentIndex(box->findText(toQ(c.text()), Qt::MatchExactly));
            if (box->isEditable() && box->currentText() != toQ(c.text())) box->setEditText(toQ(c.text()));
        } else if (auto* line = qobject_cast<QLineEdit*>(w); line && !dynamic_cast<QtLineStore*>(&c.store())) {
            if (QString t = toWidgetText(c.text(), false); line->text() != t) line->setText(t);
        } else if (auto* edit = qobject_cast<QPlainTextEdit*>(w); edit && !dynamic_cast<QtTextStore*>(&c.store())) {
            QSignalBlocker block(edit);
            edit->setPlainText(toWidgetText(c.text(), true));
        }
        break;
    case Prop::Visible: w->setVisible(c.visible()); break;
    case Prop::Enabled: w->setEnabled(c.enabled()); break;
    case Prop::Geometry: {
        // A check box or option button keeps its whole caption even where the host's font is
        // wider than the one the design was measured with.
        int width = px(c.width());
        if (c.kind() == Kind::CheckBox || c.kind() == Kind::Option) width = fitChoice(w, c);
        w->setGeometry(px(c.left()), px(c.top()), width, px(c.height()));
        if (auto* b = qobject_cast<QPushButton*>(w)) fitCaption(b, c.font());
        break;
    }
    case Prop::Font:
        w->setFont(qtFont(c.font()));
        if (auto* b = qobject_cast<QPushButton*>(w)) fitCaption(b, c.font());
        if (c.kind() == Kind::CheckBox || c.kind() == Kind::Option) w->resize(fitChoice(w, c), w->height());
        // Tab stops every eight characters, as in the system's other text boxes.
        if (auto* edit = qobject_cast<QPlainTextEdit*>(w))
            edit->setTabStopDistance(8 * QFontMetricsF(edit->font()).horizontalAdvance(QLatin1Char(' ')));
        break;
    case Prop::Value:
        if (auto* box = qobject_cast<QCheckBox*>(w)) {
            QSignalBlocker block(box);
            box->setTristate(c.value() == 2);
            box->setCheckState(c.value() == 2 ? Qt::PartiallyChecked : c.value() ? Qt::Checked : Qt::Unchecked);
        } else if (auto* r = qobject_cast<QRadioButton*>(w)) {
            QSignalBlocker block(r);
            r->setChecked(c.value() != 0);
        }
        break;
    case Prop::List:
        if (auto* box = qobject_cast<QComboBox*>(w)) setItems(box, c);
        else if (auto* list = qobject_cast<QListWidget*>(w)) setItems(list, c);
        break;
    case Prop::Focus: w->setFocus(Qt::OtherFocusReason); break;
    case Prop::BackColor: {
        // A system colour (the high bit set) is the style's own; others are &HBBGGRR.
        const std::int32_t colour = c.backColor();
        if (colour < 0) {
            if (w->autoFillBackground()) {
                w->setPalette(QPalette());
                w->setAutoFillBackground(false);
            }
            break;
        }
        const QColor q(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
        QPalette pal = w->palette();
        pal.setColor(w->backgroundRole(), q);
        pal.setColor(QPalette::Base, q);
        w->setPalette(pal);
        w->setAutoFillBackground(true);
        break;
    }
    }
}

void applyAll(Control& c) {
    for (Prop p : {Prop::Caption, Prop::Text, Prop::Font, Prop::Geometry, Prop::List, Prop::Value, Prop::Enabled,
                   Prop::Visible, Prop::BackColor})
        applyProp(c, p);
}

// The widget of a control that is not a menu. Text boxes bring their store's widget.
QObject* createWidget(FormWindow* w, Form& f, Control& c) {
    auto wf = f.weak_from_this();
    Control* cp = &c;
    switch (c.kind()) {
    case Kind::Label: {
        auto* l = new CaptionLabel(w->client);
        l->setAlignment((c.design().rightAlign ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignTop);
        return l;
    }
    case Kind::Button: {
        auto* b = new QPushButton(w->client);
        b->setAutoDefault(false);
        QObject::connect(b, &QPushButton::clicked, b,
                         [wf, cp] { withControl(wf, cp, "button click", [](Control& x) { x.click(); }); });
        return b;
    }
    case Kind::CheckBox: {
        auto* b = new QCheckBox(w->client);
        QObject::connect(b, &QCheckBox::clicked, b, [wf, cp](bool on) {
            withControl(wf, cp, "check box click", [on](Control& x) { x.setValue(on ? 1 : 0); });
        });
        return b;
    }
    case Kind::Option: {
        // The model keeps one option on per container and pushes the others off.
        auto* r = new QRadioButton(w->client);
        r->setAutoExclusive(false);
        QObject::connect(r, &QRadioButton::clicked, r, [wf, cp, r](bool on) {
            if (!on) {
                QSignalBlocker block(r);
                r->setChecked(true);  // a click never turns an option off
                return;
            }
            withControl(wf, cp, "option click", [](Control& x) {
                if (x.value() == 0) x.setValue(1);
            });
        });
        return r;
    }
    case Kind::ComboBox: {
        // Style 2 is a drop-down list; the others take typed text as well.
        auto* box = new QComboBox(w->client);
        box->setEditable(c.style() != 2);
        box->setInsertPolicy(QComboBox::NoInsert);
        QObject::connect(box, &QComboBox::activated, box, [wf, cp](int i) {
            withControl(wf, cp, "combo box choice", [i](Control& x) { x.setListIndex(i); });
        });
        if (box->isEditable())
            QObject::connect(box, &QComboBox::editTextChanged, box, [wf, cp, box](const QString& t) {
                if (box->signalsBlocked()) return;
                withControl(wf, cp, "combo box text", [&t](Control& x) {
                    if (!x.textEquals(fromQ(t))) x.userEditedText(fromQ(t));
                });
            });
        return box;
    }
    case Kind::ListBox: {
        auto* list = new QListWidget(w->client);
        QObject::connect(list, &QListWidget::currentRowChanged, list, [wf, cp](int row) {
            withControl(wf, cp, "list box choice", [row](Control& x) {
                if (row != x.listIndex() && row < x.listCount()) x.setListIndex(row);
            });
        });
        return list;
    }
    case Kind::Frame: return new QGroupBox(w->client);
    case Kind::TextBox: {
        if (auto* s = dynamic_cast<QtTextStore*>(&c.store())) {
            TextView* t = s->widget();
            if (!t) return nullptr;
            // Lines never wrap: a box without scroll bars scrolls with the caret alone.
            bool bars = c.design().scrollBars;
            t->setHorizontalScrollBarPolicy(bars ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
            t->setVerticalScrollBarPolicy(bars ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
            t->afterMousePress = [wf, cp](QMouseEvent* e) {
                int button = mouseButton(e->button()), sh = shiftBits(e->modifiers());
                withControl(wf, cp, "mouse press", [&](Control& x) { x.mouseDown(button, sh); });
            };
            return t;
        }
        if (auto* s = dynamic_cast<QtLineStore*>(&c.store())) {
            QLineEdit* line = s->widget();
            if (line && c.design().rightAlign) line->setAlignment(Qt::AlignRight);
            return line;
        }
        // A store kept elsewhere: the widget mirrors it and hands the user's edits over.
        if (c.design().multiLine) {
            auto* edit = new QPlainTextEdit(w->client);
            QObject::connect(edit, &QPlainTextEdit::textChanged, edit, [wf, cp, edit] {
                withControl(wf, cp, "text edit", [edit](Control& x) { x.userEditedText(fromWidgetText(edit->toPlainText())); });
            });
            return edit;
        }
        auto* line = new QLineEdit(w->client);
        QObject::connect(line, &QLineEdit::textEdited, line, [wf, cp](const QString& t) {
            withControl(wf, cp, "text edit", [&t](Control& x) { x.userEditedText(fromWidgetText(t)); });
        });
        return line;
    }
    case Kind::Menu:
    case Kind::CommonDialog: return nullptr;
    }
    return nullptr;
}

void ensureWidget(FormWindow* w, Form& f, Control& c) {
    if (c.peer || c.kind() == Kind::Menu) return;
    QObject* o = createWidget(w, f, c);
    if (!o) return;
    c.peer = o;
    auto* wd = qobject_cast<QWidget*>(o);
    if (!wd) return;
    // Inside a frame the control's position is relative to the frame.
    QWidget* parent = w->client;
    if (!c.design().container.empty())
        for (auto& x : f.controls())
            if (x.get() != &c && x->kind() == Kind::Frame && x->name() == c.design().container) {
                ensureWidget(w, f, *x);
                if (QWidget* g = widgetOf(*x)) parent = g;
                break;
            }
    if (wd->parentWidget() != parent) wd->setParent(parent);
    wd->installEventFilter(w->keys);
    applyAll(c);
}

// ---- Menus ----

bool hasItems(const FormWindow* w, const Control& menu) {
    auto it = w->menuItemCount.find(menu.name());
    if (it == w->menuItemCount.end()) return false;
    // A menu that names itself as its own is no item of its own.
    return it->second - (menu.design().container == menu.name() ? 1 : 0) > 0;
}

void countMenuItem(FormWindow* w, const Control& c) {
    if (c.kind() == Kind::Menu && !c.design().container.empty()) ++w->menuItemCount[c.design().container];
}

void ensureMenu(FormWindow* w, Form& f, Control& c, int depth = 0);

QMenu* parentMenu(FormWindow* w, Form& f, Control& c, int depth) {
    const std::string& name = c.design().container;
    if (name.empty() || name == c.name() || depth > 16) return nullptr;
    Control* parent = f.find(name);
    if (!parent || parent->kind() != Kind::Menu) {
        // A menu that is an element of an array: the first of the name.
        parent = nullptr;
        for (auto& x : f.controls())
            if (x->kind() == Kind::Menu && x->name() == name) {
                parent = x.get();
                break;
            }
    }
    if (!parent) return nullptr;
    ensureMenu(w, f, *parent, depth + 1);
    return qobject_cast<QMenu*>(static_cast<QObject*>(parent->peer));
}

// Menu controls in declaration order make the menu bar: one without a container is a
// top-level menu, one naming another menu an item of it; a menu with items is a QMenu (its
// Click runs as it opens), a leaf a QAction. An array element loaded later goes after the
// elements before it.
void ensureMenu(FormWindow* w, Form& f, Control& c, int depth) {
    if (c.peer) return;
    if (!w->menuBar) {
        w->menuBar = new QMenuBar(w);
        w->menuBar->show();
        w->layoutChildren();
    }
    QMenu* parent = parentMenu(w, f, c, depth);
    QWidget* holder = parent ? static_cast<QWidget*>(parent) : w->menuBar;
    auto wf = f.weak_from_this();
    Control* cp = &c;
    QAction* action;
    if (hasItems(w, c)) {
        auto* m = new QMenu(holder);
        QObject::connect(m, &QMenu::aboutToShow, m,
                         [wf, cp] { withControl(wf, cp, "menu click", [](Control& x) { x.click(); }); });
        c.peer = static_cast<QObject*>(m);
        action = m->menuAction();
    } else {
        action = new QAction(holder);
        QObject::connect(action, &QAction::triggered, action,
                         [wf, cp] { withControl(wf, cp, "menu click", [](Control& x) { x.click(); }); });
        c.peer = static_cast<QObject*>(action);
    }
    QAction* before = nullptr;
    if (c.index() >= 0) {
        // After the nearest element below this one that has its item. A new element usually
        // goes at the end of its menu, so its place is looked for from the end: a menu of
        // thousands of elements is built in time proportional to their number.
        Control* prev = f.elementBefore(c.name(), c.index());
        while (prev && (!prev->peer || prev->kind() != Kind::Menu)) prev = f.elementBefore(c.name(), prev->index());
        if (QAction* after = prev ? actionOf(*prev) : nullptr) {
            const QList<QAction*> list = holder->actions();  // shared, released before the insertion
            const qsizetype i = list.lastIndexOf(after);
            if (i >= 0 && i + 1 < list.size()) before = list[i + 1];
        }
    }
    holder->insertAction(before, action);
    for (Prop p : {Prop::Caption, Prop::Value, Prop::Enabled, Prop::Visible}) applyMenu(c, p);
}

// A dialog sits over the active window, unless that one is on its way out.
QWidget* dialogParent() {
    QWidget* w = QApplication::activeModalWidget();
    if (!w) w = QApplication::activeWindow();
    if (auto* fw = dynamic_cast<FormWindow*>(w); fw && fw->detached) return nullptr;
    return w;
}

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

// ---- Helpers ----

QWidget* windowOf(Form& f) { return formWindow(f); }

QWidget* widgetOf(Control& c) { return qobject_cast<QWidget*>(static_cast<QObject*>(c.peer)); }

QAction* actionOf(Control& c) {
    auto* o = static_cast<QObject*>(c.peer);
    if (auto* m = qobject_cast<QMenu*>(o)) return m->menuAction();
    return qobject_cast<QAction*>(o);
}

QStringList qtNameFilters(std::string_view filter) {
    std::vector<std::string> parts;
    std::string cur;
    for (char ch : filter) {
        if (ch == '|') {
            parts.push_back(cur);
            cur.clear();
        } else {
            cur += ch;
        }
    }
    parts.push_back(cur);
    QStringList out;
    for (std::size_t i = 0; i + 1 < parts.size(); i += 2) {
        QString name = toQ(parts[i]).trimmed();
        if (name.isEmpty()) break;  // the closing "||"
        QStringList patterns;
        for (const QString& p : toQ(parts[i + 1]).split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            QString t = p.trimmed();
            if (t.isEmpty()) continue;
            patterns << (t == QLatin1String("*.*") ? QStringLiteral("*") : t);  // any file, dot or not
        }
        if (patterns.isEmpty()) patterns << QStringLiteral("*");
        // A name that already shows its patterns in parentheses has them replaced by the host's.
        if (name.endsWith(QLatin1Char(')'))) {
            qsizetype open = name.lastIndexOf(QLatin1Char('('));
            QString shown = name.mid(open + 1, name.size() - open - 2);
            shown.replace(QLatin1Char(';'), QLatin1Char(' '));
            QString given = toQ(parts[i + 1]);
            given.replace(QLatin1Char(';'), QLatin1Char(' '));
            if (open >= 0 && shown.simplified() == given.simplified()) name = name.left(open).trimmed();
        }
        out << name + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
    }
    return out;
}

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

// ---- QtBackend ----

QtBackend::QtBackend() : keyContext_(std::make_unique<QObject>()) {}

QtBackend::~QtBackend() {
    for (auto& f : Runtime::get().forms())
        if (formWindow(*f)) {
            for (auto& c : f->controls()) c->peer = nullptr;
            f->peer = nullptr;
        }
    for (auto& w : windows_)
        if (w) delete w.data();
    if (waitCursor_) QApplication::restoreOverrideCursor();
}

// A window's colour: a system colour is the style's own; others are &HBBGGRR.
static void applyFormColour(QWidget* w, const Form& f) {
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
    if (f.borderStyle() == BorderStyle::FixedDialog)
        flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    w->setWindowFlags(flags);
    w->setWindowTitle(toQ(f.caption()));
    applyFormColour(w, f);
    w->keys = new FormKeys(w);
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

int QtBackend::msgBox(const std::string& prompt, int buttons, const std::string& title) {
    struct Choice {
        int answer;
        QString text;
        QMessageBox::ButtonRole role;
    };
    const Choice ok{mb::OK, QStringLiteral("OK"), QMessageBox::AcceptRole};
    const Choice cancel{mb::Cancel, QStringLiteral("Peruuta"), QMessageBox::RejectRole};
    // Yes and No answer to their letters, Alt+K and Alt+E.
    const Choice yes{mb::Yes, QString::fromUtf8("&Kyll\u00e4"), QMessageBox::YesRole};
    const Choice no{mb::No, QStringLiteral("&Ei"), QMessageBox::NoRole};
    std::vector<Choice> choices;
    int escape;
    switch (buttons & 7) {
    case mb::OKCancel: choices = {ok, cancel}; escape = mb::Cancel; break;
    case mb::YesNoCancel: choices = {yes, no, cancel}; escape = mb::Cancel; break;
    case mb::YesNo: choices = {yes, no}; escape = mb::No; break;
    default: choices = {ok}; escape = mb::OK; break;
    }

    QMessageBox box(dialogParent());
    box.setWindowTitle(toQ(title.empty() ? AppTitle() : title));
    box.setTextFormat(Qt::PlainText);
    box.setText(lines(prompt));
    switch (buttons & 0x70) {
    case mb::Critical: box.setIcon(QMessageBox::Critical); break;
    case mb::Question: box.setIcon(QMessageBox::Question); break;
    case mb::Exclamation: box.setIcon(QMessageBox::Warning); break;
    case mb::Information: box.setIcon(QMessageBox::Information); break;
    default: break;
    }
    std::vector<QPushButton*> pushed;
    for (const Choice& c : choices) {
        pushed.push_back(box.addButton(c.text, c.role));
        if (c.answer == escape) box.setEscapeButton(pushed.back());
    }
    box.setDefaultButton(pushed[(buttons & mb::DefaultButton2) && pushed.size() > 1 ? 1 : 0]);
    box.exec();
    for (std::size_t i = 0; i < pushed.size(); ++i)
        if (box.clickedButton() == pushed[i]) return choices[i].answer;
    return escape;
}

std::optional<std::string> QtBackend::inputBox(const std::string& prompt, const std::string& title,
                                               const std::string& defaultText) {
    QInputDialog d(dialogParent());
    d.setInputMode(QInputDialog::TextInput);
    d.setWindowTitle(toQ(title.empty() ? AppTitle() : title));
    d.setLabelText(lines(prompt));
    d.setTextValue(toQ(defaultText));
    d.setOkButtonText(QStringLiteral("OK"));
    d.setCancelButtonText(QStringLiteral("Peruuta"));
    if (d.exec() != QDialog::Accepted) return std::nullopt;
    return fromQ(d.textValue());
}

std::optional<std::string> QtBackend::fileDialog(const FileDialogRequest& r) {
    QFileDialog d(dialogParent(), toQ(r.title));
    d.setOption(QFileDialog::DontUseNativeDialog, true);
    d.setAcceptMode(r.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    d.setFileMode(!r.save && (r.flags & 4096) ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    if (r.save && !(r.flags & 2)) d.setOption(QFileDialog::DontConfirmOverwrite, true);
    QStringList filters = qtNameFilters(r.filter);
    if (!filters.isEmpty()) {
        d.setNameFilters(filters);
        int i = r.filterIndex >= 1 && r.filterIndex <= filters.size() ? r.filterIndex - 1 : 0;
        d.selectNameFilter(filters[i]);
    }
    std::string ext = r.defaultExt;
    while (!ext.empty() && ext.front() == '.') ext.erase(0, 1);
    if (!ext.empty() && ext.find_first_of("*?") == std::string::npos) d.setDefaultSuffix(toQ(ext));
    if (!r.initDir.empty()) d.setDirectory(hostToQ(files::HostPath(r.initDir)));
    if (!r.fileName.empty()) {
        // A name with a folder opens in that folder.
        bool hasFolder = r.fileName.find_first_of("\\/:") != std::string::npos;
        d.selectFile(hasFolder ? hostToQ(files::HostPath(r.fileName)) : toQ(r.fileName));
    }
    if (d.exec() != QDialog::Accepted) return std::nullopt;
    QStringList chosen = d.selectedFiles();
    if (chosen.isEmpty()) return std::nullopt;
    return files::FromHost(files::fs::path(chosen.first().toStdString()));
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

int QtBackend::monitorCount() { return static_cast<int>(QGuiApplication::screens().size()); }

int QtBackend::screenWidth() {
    QScreen* s = QGuiApplication::primaryScreen();
    return s ? s->geometry().width() * kTwipsPerPixel : 0;
}

int QtBackend::screenHeight() {
    QScreen* s = QGuiApplication::primaryScreen();
    return s ? s->geometry().height() * kTwipsPerPixel : 0;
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
