// The controls of a window: each control that is not a menu gets its widget, placed at its
// twip geometry inside its window or frame, and every property the model changes is pushed
// into it; the user's clicks, choices and edits come back through the model. Captions fit the
// design's sizes where the host's font is wider than the one the design was measured with.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPalette>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QStyle>
#include <algorithm>
#include <array>
#include <cmath>
#include <initializer_list>
#include <set>

#include "platform/qt/qt_accessible.hpp"
#include "platform/qt/qt_backend.hpp"
#include "platform/qt/qt_ansi_validator.hpp"
#include "platform/qt/qt_backend_internal.hpp"
#include "platform/qt/qt_text.hpp"

namespace kr::platform {
namespace qt_internal {
namespace {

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
        if (caption == caption_) return;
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
        // A font given in pixels keeps its size. A caption is measured once per size tried, and
        // one that fits is shown as it is (a status line changes at every key, and measuring a
        // text costs its shaping).
        bool fits = false;
        for (double size = designSize_; designSize_ > 0; size -= 0.5) {
            f.setPointSizeF(size);
            const QFontMetrics m(f);
            fits = oneLine ? fitsOnOneLine(f, m)
                           : m.boundingRect(QRect(0, 0, std::max(1, width()), 1 << 20), Qt::TextWordWrap, caption_)
                                     .height() <= height();
            if (fits || size - 0.5 < least) break;
        }
        if (font() != f) setFont(f);
        const QString shown =
            oneLine && !fits ? QFontMetrics(f).elidedText(caption_, Qt::ElideMiddle, width()) : caption_;
        if (wordWrap() == oneLine) setWordWrap(!oneLine);
        setToolTip(shown == caption_ ? QString() : caption_);
        if (text() != shown) setText(shown);
        // A shortened caption is read whole.
        const QString name = shown == caption_ ? QString() : buddy() ? withoutAccessKey(caption_) : caption_;
        if (accessibleName() != name) setAccessibleName(name);
        fitting_ = false;
    }
    // Whether the caption fits the label's width in font f. Shaping a text (a status line's,
    // at every key) costs more than the rest of a click; the sum of the characters' own advances
    // is the shaped width but for kerning, which draws a Latin text's letters together far more
    // than apart, so a sum that fits with a margin of 2 % and 2 pixels needs no shaping. The
    // advances of Latin-1 characters are kept per font.
    bool fitsOnOneLine(const QFont& f, const QFontMetrics& m) {
        if (f != advancesFont_) {
            advancesFont_ = f;
            advances_.fill(-1);
        }
        qreal sum = 0;
        for (const QChar ch : caption_) {
            const char16_t u = ch.unicode();
            if (u >= advances_.size() || ch.isSurrogate() || ch.category() == QChar::Mark_NonSpacing) {
                sum = -1;
                break;
            }
            qreal& a = advances_[u];
            if (a < 0) a = QFontMetricsF(f).horizontalAdvance(ch);
            sum += a;
        }
        if (sum >= 0 && sum * 1.02 + 2 <= width()) return true;
        return m.horizontalAdvance(caption_) <= width();
    }
    QString caption_;
    double designSize_;
    bool fitting_ = false;
    QFont advancesFont_;
    std::array<qreal, 256> advances_{};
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

// ---- Names and access keys ----

// Set on a box named by its design: no label renames it.
constexpr const char* kOwnName = "kuveroOwnName";
// Set on a window once it has been shown: its captions keep their access keys up to date.
constexpr const char* kDescribed = "kuveroDescribed";

QWidget* peerWidget(const Control& c) { return qobject_cast<QWidget*>(static_cast<QObject*>(c.peer)); }

// What a label or a choice says of the box beside it: its caption without the access key and
// without the colon that ends it.
QString nameFrom(const std::string& caption) {
    QString n = withoutAccessKey(lines(caption)).simplified();
    if (n.endsWith(QLatin1Char(':'))) n = n.chopped(1).trimmed();
    return n;
}

void setBoxName(QWidget* box, const QString& name) {
    if (box->accessibleName() != name) box->setAccessibleName(name);
    // The line typed on in a combo box is a text of its own to a reader.
    auto* combo = qobject_cast<QComboBox*>(box);
    if (QLineEdit* line = combo ? combo->lineEdit() : nullptr; line && line->accessibleName() != name)
        line->setAccessibleName(name);
}

// Where the design's controls touch, in twips: edges 4 pixels apart still touch; a label names
// a box up to 100 pixels to its right on the same row, or up to 40 pixels below it.
constexpr int kTouch = 60, kBesideGap = 1500, kAboveGap = 600, kAboveIndent = 300;

bool sameRow(const Control& a, const Control& b) {
    const int am = a.top() + a.height() / 2, bm = b.top() + b.height() / 2;
    return (am >= b.top() && am <= b.top() + b.height()) || (bm >= a.top() && bm <= a.top() + a.height());
}

// How far l lies left of the box on its row, or -1 where it does not.
int gapLeft(const Control& l, const Control& box) {
    const int gap = box.left() - (l.left() + l.width());
    return sameRow(l, box) && l.left() < box.left() && gap >= -kTouch && gap <= kBesideGap ? std::max(gap, 0) : -1;
}

// How far l lies above the box, over its left part, or -1 where it does not.
int gapAbove(const Control& l, const Control& box) {
    const int gap = box.top() - (l.top() + l.height());
    const bool over = l.left() >= box.left() - kAboveIndent && l.left() < box.left() + box.width();
    return over && gap >= -kTouch && gap <= kAboveGap ? std::max(gap, 0) : -1;
}

// The nearest control of the kinds that lies where `gap` looks, in the box's container, shown
// and saying something.
const Control* nearest(const Form& f, const Control& box, std::initializer_list<Kind> kinds,
                       int (*gap)(const Control&, const Control&)) {
    const Control* best = nullptr;
    int bestGap = 0;
    for (auto& x : f.controls()) {
        const Control& l = *x;
        if (&l == &box || !l.visible() || l.design().container != box.design().container) continue;
        if (std::find(kinds.begin(), kinds.end(), l.kind()) == kinds.end() || nameFrom(l.caption()).isEmpty()) continue;
        const int g = gap(l, box);
        if (g >= 0 && (!best || g < bestGap)) {
            best = &l;
            bestGap = g;
        }
    }
    return best;
}

// Every box takes the name its design gives it, else its label's caption: the label just left
// of it on its row, else the one just above it. A box with neither is named by the option
// button or check box just left of it, whose caption is what it is for ("levyasema [C:]").
void nameBoxes(Form& f) {
    for (auto& x : f.controls()) {
        const Control& c = *x;
        if (c.kind() != Kind::TextBox && c.kind() != Kind::ComboBox && c.kind() != Kind::ListBox) continue;
        QWidget* box = peerWidget(c);
        if (!box) continue;
        const bool own = !c.design().accessibleName.empty();
        QString name = own ? toQ(c.design().accessibleName) : QString();
        const Control* label = nearest(f, c, {Kind::Label}, gapLeft);
        if (!label) label = nearest(f, c, {Kind::Label}, gapAbove);
        if (label) {
            if (auto* l = qobject_cast<QLabel*>(peerWidget(*label)); l && l->buddy() != box) l->setBuddy(box);
            if (!own) name = nameFrom(label->caption());
        } else if (!own) {
            if (const Control* choice = nearest(f, c, {Kind::Option, Kind::CheckBox}, gapLeft))
                name = nameFrom(choice->caption());
        }
        box->setProperty(kOwnName, own);
        setBoxName(box, name);
    }
}

// A label's new caption renames the box it names.
void renameBuddy(QLabel* label, const Control& c) {
    QWidget* box = label->buddy();
    if (box && !box->property(kOwnName).toBool()) setBoxName(box, nameFrom(c.caption()));
}

bool isChoice(Kind k) { return k == Kind::Button || k == Kind::CheckBox || k == Kind::Option; }

// Every button, check box and option button whose caption has no access key shows one: the
// first of its letters that the window's menu bar and its other controls' own keys leave free.
// Shown controls choose first, hidden ones from what is left, so that a control that appears
// takes none from those in sight. Only the widget shows the key; the model's caption stays.
void assignAccessKeys(Form& f) {
    std::set<char16_t> taken;
    auto take = [&](QChar k) {
        if (!k.isNull()) taken.insert(k.toUpper().unicode());
    };
    for (auto& x : f.controls()) {
        const Control& c = *x;
        if (c.kind() == Kind::Menu) {
            if (c.design().container.empty()) take(accessKeyOf(toQ(c.caption())));
        } else if (isChoice(c.kind()) || c.kind() == Kind::Label || c.kind() == Kind::Frame) {
            take(accessKeyOf(lines(c.caption())));
        }
    }
    for (const bool shown : {true, false})
        for (auto& x : f.controls()) {
            Control& c = *x;
            if (!isChoice(c.kind()) || c.visible() != shown) continue;
            auto* b = qobject_cast<QAbstractButton*>(peerWidget(c));
            if (!b) continue;
            const QString caption = lines(c.caption());
            QString keyed = caption;
            if (accessKeyOf(caption).isNull())
                for (qsizetype i = 0; i < caption.size(); ++i) {
                    if (caption[i] == QLatin1Char('&')) {
                        ++i;  // "&&" shows an ampersand
                        continue;
                    }
                    const QChar ch = caption[i];
                    if (!ch.isLetter() || taken.count(ch.toUpper().unicode())) continue;
                    taken.insert(ch.toUpper().unicode());
                    keyed = caption.left(i) + QLatin1Char('&') + caption.mid(i);
                    break;
                }
            if (b->property("kuveroCaption").toString() == keyed) continue;
            b->setProperty("kuveroCaption", keyed);
            b->setText(keyed);
            if (auto* p = qobject_cast<QPushButton*>(b)) fitCaption(p, c.font());
        }
}

// Describes the window each time it is shown.
class ShowWatch : public QObject {
public:
    explicit ShowWatch(FormWindow* w) : QObject(w), window_(w) {}

protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        if (o == window_ && e->type() == QEvent::Show)
            if (auto f = window_->live()) describeWindow(window_, *f);
        return false;
    }

private:
    FormWindow* window_;
};

}  // namespace

void describeWindow(FormWindow* w, Form& f) {
    w->setProperty(kDescribed, true);
    nameBoxes(f);
    assignAccessKeys(f);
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
    case Prop::Caption: {
        // A status line's caption changes at every key: converted once.
        const QString caption = lines(c.caption());
        if (auto* l = dynamic_cast<CaptionLabel*>(w)) {
            l->setCaption(caption);
            renameBuddy(l, c);
        } else if (auto* q = qobject_cast<QLabel*>(w)) {
            q->setText(caption);
            renameBuddy(q, c);
        } else if (auto* b = qobject_cast<QAbstractButton*>(w)) {
            b->setProperty("kuveroCaption", caption);
            b->setText(caption);
        }
        if (auto* b = qobject_cast<QPushButton*>(w)) fitCaption(b, c.font());
        else if (auto* g = qobject_cast<QGroupBox*>(w)) g->setTitle(toQ(c.caption()));
        // A new caption may take or free an access key of a window already shown.
        if (isChoice(c.kind()) || accessKeyOf(caption) != QChar())
            if (FormWindow* fw = formWindow(c.form()); fw && fw->property(kDescribed).toBool())
                assignAccessKeys(c.form());
        break;
    }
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
    case Prop::Visible: {
        const bool was = w->parentWidget() && w->isVisibleTo(w->parentWidget());
        w->setVisible(c.visible());
        if (was != c.visible()) announceShown(w, c.visible());
        break;
    }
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

namespace {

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
        // Only a button a user can see and press clicks: one hidden or disabled (the developer's
        // End button) gives no way out to a reader's or a program's press of its widget.
        QObject::connect(b, &QPushButton::clicked, b, [wf, cp, b] {
            if (b->isVisible() && b->isEnabled())
                withControl(wf, cp, "button click", [](Control& x) { x.click(); });
        });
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
        if (box->isEditable()) box->lineEdit()->setValidator(new AnsiValidator(box->lineEdit()));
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
        line->setValidator(new AnsiValidator(line));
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

}  // namespace

void ensureWidget(FormWindow* w, Form& f, Control& c) {
    if (c.peer || c.kind() == Kind::Menu) return;
    // Before the first widget: a reader asks about each as it is made.
    adoptAccessibility(w);
    if (!w->property(kDescribed).isValid()) {
        w->setProperty(kDescribed, false);
        w->installEventFilter(new ShowWatch(w));
    }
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

}  // namespace qt_internal

QWidget* widgetOf(Control& c) { return qobject_cast<QWidget*>(static_cast<QObject*>(c.peer)); }

}  // namespace kr::platform
