// The accessible interfaces of the forms' windows. Qt's own would show a window as a plain
// filler, list every hidden control (the message labels, the developer's End button) and let a
// screen reader press a button no user could see; the window, its client area, its frames,
// buttons and combo boxes answer here instead. Every other widget keeps Qt's interface, and the
// document's own box (TextView) the one made for it.
#include "platform/qt/qt_accessible.hpp"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QFocusFrame>
#include <QGroupBox>
#include <QKeySequence>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>

#include "platform/qt/qt_backend_internal.hpp"
#include "platform/qt/text_view.hpp"

namespace kr::platform::qt_internal {

QString withoutAccessKey(const QString& caption) {
    QString out;
    out.reserve(caption.size());
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption[i] == QLatin1Char('&')) {
            if (i + 1 < caption.size() && caption[i + 1] == QLatin1Char('&')) out += caption[++i];
            continue;
        }
        out += caption[i];
    }
    return out;
}

QChar accessKeyOf(const QString& caption) {
    for (qsizetype i = 0; i + 1 < caption.size(); ++i) {
        if (caption[i] != QLatin1Char('&')) continue;
        if (caption[i + 1] != QLatin1Char('&')) return caption[i + 1];
        ++i;
    }
    return {};
}

namespace {

// A widget of a form's window: the window's client area and the controls in it.
FormWindow* formWindowOf(const QWidget* w) { return dynamic_cast<FormWindow*>(w->window()); }

// The children a reader is shown: those that would be on screen with their parent. A hidden
// control is not there at all, so a reader neither reads it nor finds it to press; the message
// labels a window keeps for itself stay its own.
QWidgetList shownChildren(const QWidget* parent) {
    QWidgetList out;
    for (QObject* o : parent->children()) {
        auto* c = qobject_cast<QWidget*>(o);
        if (!c || c->isWindow() || qobject_cast<QMenu*>(c) || qobject_cast<QFocusFrame*>(c)) continue;
        if (c->isVisibleTo(parent)) out.append(c);
    }
    return out;
}

class ShownChildren : public QAccessibleWidget {
public:
    using QAccessibleWidget::QAccessibleWidget;
    int childCount() const override { return static_cast<int>(shownChildren(widget()).size()); }
    QAccessibleInterface* child(int index) const override {
        const QWidgetList list = shownChildren(widget());
        return index >= 0 && index < list.size() ? QAccessible::queryAccessibleInterface(list[index]) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        if (!child) return -1;
        return static_cast<int>(shownChildren(widget()).indexOf(qobject_cast<QWidget*>(child->object())));
    }
};

// A form's window: a frame named by its title, or a dialog where the form is one (a fixed
// dialog's border, or shown modal).
class WindowAccessible : public ShownChildren {
public:
    explicit WindowAccessible(FormWindow* w) : ShownChildren(w, QAccessible::Window) {}
    QAccessible::Role role() const override { return isDialog() ? QAccessible::Dialog : QAccessible::Window; }
    QAccessible::State state() const override {
        QAccessible::State s = ShownChildren::state();
        if (widget()->isModal()) s.modal = true;
        return s;
    }

private:
    bool isDialog() const {
        if (widget()->isModal()) return true;
        // Nothing of the window is read once it is being destroyed.
        auto* w = dynamic_cast<FormWindow*>(widget());
        auto f = w ? w->form.lock() : nullptr;
        return f && (f->borderStyle() == BorderStyle::FixedDialog || f->isModal());
    }
};

// A frame: a group named by its title.
class FrameAccessible : public ShownChildren {
public:
    explicit FrameAccessible(QGroupBox* g) : ShownChildren(g, QAccessible::Grouping) {}
    QString text(QAccessible::Text t) const override {
        auto* g = qobject_cast<QGroupBox*>(widget());
        if (t == QAccessible::Name && g && widget()->accessibleName().isEmpty()) return withoutAccessKey(g->title());
        return ShownChildren::text(t);
    }
};

// A button, check box or option button. It is named by its caption as the model has it (the
// widget may show it broken into lines); its press or toggle is there only while a user could
// press it, and comes from the event loop, as a click does, so that a reader's call returns
// before any question the click asks.
class ButtonAccessible : public QAccessibleWidget {
public:
    explicit ButtonAccessible(QAbstractButton* b) : QAccessibleWidget(b, roleOf(b)) {}

    QString text(QAccessible::Text t) const override {
        switch (t) {
        case QAccessible::Name: {
            if (!widget()->accessibleName().isEmpty()) return widget()->accessibleName();
            const QVariant given = button()->property("kuveroCaption");
            QString caption = withoutAccessKey(given.isValid() ? given.toString() : button()->text());
            caption.replace(QLatin1Char('\n'), QLatin1Char(' '));
            return caption;
        }
        case QAccessible::Accelerator: {
            const QChar k = accessKeyOf(button()->text());
            if (k.isNull()) return QString();
            const QKeyCombination alt(Qt::AltModifier, Qt::Key(k.toUpper().unicode()));
            return QKeySequence(alt).toString(QKeySequence::NativeText);
        }
        default: return QAccessibleWidget::text(t);
        }
    }

    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        QAbstractButton* b = button();
        if (b->isDown()) s.pressed = true;
        if (b->isCheckable()) {
            s.checkable = true;
            auto* check = qobject_cast<QCheckBox*>(b);
            if (check && check->checkState() == Qt::PartiallyChecked) s.checkStateMixed = true;
            else if (b->isChecked()) s.checked = true;
        }
        if (auto* p = qobject_cast<QPushButton*>(b); p && p->isDefault()) s.defaultButton = true;
        return s;
    }

    QStringList actionNames() const override {
        QStringList names;
        if (pressable()) names << ownAction();
        names << QAccessibleWidget::actionNames();
        return names;
    }
    void doAction(const QString& name) override {
        if (name == ownAction()) {
            if (pressable()) button()->animateClick();
            return;
        }
        QAccessibleWidget::doAction(name);
    }
    QStringList keyBindingsForAction(const QString& name) const override {
        if (name != ownAction()) return QAccessibleWidget::keyBindingsForAction(name);
        const QString key = text(QAccessible::Accelerator);
        return key.isEmpty() ? QStringList() : QStringList(key);
    }

private:
    static QAccessible::Role roleOf(const QAbstractButton* b) {
        if (qobject_cast<const QCheckBox*>(b)) return QAccessible::CheckBox;
        if (qobject_cast<const QRadioButton*>(b)) return QAccessible::RadioButton;
        return QAccessible::PushButton;
    }
    QAbstractButton* button() const { return static_cast<QAbstractButton*>(widget()); }
    const QString& ownAction() const {
        return role() == QAccessible::PushButton ? pressAction() : toggleAction();
    }
    bool pressable() const { return button()->isVisible() && button()->isEnabled(); }
};

// A combo box, named by its label (or its design's name) rather than by the item it shows;
// its value is that item. Its children are the list that drops down and, where text can be
// typed, the line it is typed on.
class ComboAccessible : public QAccessibleWidget {
public:
    explicit ComboAccessible(QComboBox* c) : QAccessibleWidget(c, QAccessible::ComboBox) {}

    int childCount() const override { return combo()->isEditable() ? 2 : 1; }
    QAccessibleInterface* child(int index) const override {
        if (index == 0) return QAccessible::queryAccessibleInterface(combo()->view());
        if (index == 1 && combo()->isEditable()) return QAccessible::queryAccessibleInterface(combo()->lineEdit());
        return nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        if (!child) return -1;
        if (child->object() == combo()->view()) return 0;
        if (combo()->isEditable() && child->object() == combo()->lineEdit()) return 1;
        return -1;
    }
    QAccessibleInterface* focusChild() const override {
        return combo()->isEditable() ? child(1) : QAccessibleWidget::focusChild();
    }
    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Value)
            return combo()->isEditable() ? combo()->lineEdit()->text() : combo()->currentText();
        return QAccessibleWidget::text(t);
    }
    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        s.expandable = true;
        s.expanded = combo()->view()->isVisible();
        s.editable = combo()->isEditable();
        return s;
    }
    QStringList actionNames() const override {
        QStringList names;
        if (combo()->isVisible() && combo()->isEnabled()) names << showMenuAction();
        return names << QAccessibleWidget::actionNames();
    }
    void doAction(const QString& name) override {
        if (name != showMenuAction()) {
            QAccessibleWidget::doAction(name);
            return;
        }
        if (!combo()->isVisible() || !combo()->isEnabled()) return;
        if (combo()->view()->isVisible()) combo()->hidePopup();
        else combo()->showPopup();
    }

private:
    QComboBox* combo() const { return static_cast<QComboBox*>(widget()); }
};

QAccessibleInterface* formInterface(const QString&, QObject* o) {
    if (!o || !o->isWidgetType()) return nullptr;
    auto* w = static_cast<QWidget*>(o);
    // The document's box answers with its own interface.
    if (dynamic_cast<TextView*>(w)) return nullptr;
    if (auto* fw = dynamic_cast<FormWindow*>(w)) return new WindowAccessible(fw);
    FormWindow* fw = w->isWindow() ? nullptr : formWindowOf(w);
    if (!fw) return nullptr;
    if (w == fw->client) return new ShownChildren(w, QAccessible::Client);
    // Only the controls: the parts of Qt's own widgets (the menu bar's overflow button) keep Qt's.
    QWidget* holder = w->parentWidget();
    if (holder != fw->client && !qobject_cast<QGroupBox*>(holder)) return nullptr;
    if (auto* b = qobject_cast<QAbstractButton*>(w)) return new ButtonAccessible(b);
    if (auto* g = qobject_cast<QGroupBox*>(w)) return new FrameAccessible(g);
    if (auto* c = qobject_cast<QComboBox*>(w)) return new ComboAccessible(c);
    return nullptr;
}

template <class Ours> void replaceForeign(QWidget* w) {
    QAccessibleInterface* i = QAccessible::queryAccessibleInterface(w);
    if (i && !dynamic_cast<Ours*>(i)) QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(i));
}

}  // namespace

void adoptAccessibility(FormWindow* w) {
    static const char* const kAdopted = "kuveroAccessible";
    if (w->property(kAdopted).toBool()) return;
    w->setProperty(kAdopted, true);
    // Installed after the application's own factory, this one is asked first. A reader may
    // already have asked about the window as its title was set, before any control was made;
    // what Qt answered then is dropped, and the next question finds the window's own.
    static const bool installed = [] {
        QAccessible::installFactory(formInterface);
        return true;
    }();
    (void)installed;
    if (!QAccessible::isActive()) return;
    replaceForeign<WindowAccessible>(w);
    replaceForeign<ShownChildren>(w->client);
}

void announceShown(QWidget* control, bool shown) {
    if (!QAccessible::isActive() || !control->window()->isVisible()) return;
    QAccessibleEvent e(control, shown ? QAccessible::ObjectCreated : QAccessible::ObjectDestroyed);
    QAccessible::updateAccessibility(&e);
}

}  // namespace kr::platform::qt_internal
