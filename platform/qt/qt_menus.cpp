// The menus of a window: menu controls in declaration order make the menu bar, a menu with
// items a QMenu and a leaf a QAction, elements of a menu array in their order; the model's
// caption, check mark, enabled and visible go to the action. A menu longer than the screen
// scrolls.
#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QProxyStyle>

#include "platform/qt/qt_backend.hpp"
#include "platform/qt/qt_backend_internal.hpp"

namespace kr::platform {
namespace qt_internal {
namespace {

// The application's style, except that a menu taller than the screen scrolls: left to
// itself it grows into columns across the screen and beyond, where no mouse reaches the last
// items and End reaches nothing. Scrolling, it keeps to the screen's height with arrows at
// its ends; the wheel, Home, End, Page Up and Page Down move through it. The keys stop on a
// disabled item too, as the family's menus always have: End shows the note that closes a
// long menu, not only the last item that can be chosen.
class ScrollingMenuStyle : public QProxyStyle {
public:
    ScrollingMenuStyle() : QProxyStyle(QApplication::style()->name()) {}
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* data) const override {
        if (hint == SH_Menu_Scrollable || hint == SH_Menu_AllowActiveAndDisabled) return 1;
        return QProxyStyle::styleHint(hint, option, widget, data);
    }
};

// One style for every menu, made once there is an application; it lives as long as the
// process does, as the menus that use it may.
QStyle* menuStyle() {
    static ScrollingMenuStyle* style = new ScrollingMenuStyle;
    return style;
}

// Page Up goes back a page as Page Down goes on: the item a page above the current one
// becomes current, at the top of the menu. The menu's own Page Up scrolls without moving the
// current item, which is left out of sight, and the next arrow jumps back down to it.
class MenuPageUp : public QObject {
protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() != QEvent::KeyPress) return false;
        auto* key = static_cast<QKeyEvent*>(e);
        auto* menu = qobject_cast<QMenu*>(o);
        if (key->key() != Qt::Key_PageUp || key->modifiers() != Qt::NoModifier || !menu || !menu->activeAction())
            return false;
        int onScreen = 0;
        QAction* firstItem = nullptr;
        for (QAction* a : menu->actions()) {
            if (!a->isVisible()) continue;
            if (!firstItem && !a->isSeparator()) firstItem = a;
            if (menu->rect().contains(menu->actionGeometry(a))) ++onScreen;
        }
        for (int i = 0; i < onScreen && menu->activeAction() && menu->activeAction() != firstItem; ++i) {
            QKeyEvent up(QEvent::KeyPress, Qt::Key_Up, Qt::NoModifier);
            QCoreApplication::sendEvent(menu, &up);
        }
        return true;
    }
};

QObject* menuPageUp() {
    static MenuPageUp* filter = new MenuPageUp;
    return filter;
}

bool hasItems(const FormWindow* w, const Control& menu) {
    auto it = w->menuItemCount.find(menu.name());
    if (it == w->menuItemCount.end()) return false;
    // A menu that names itself as its own is no item of its own.
    return it->second - (menu.design().container == menu.name() ? 1 : 0) > 0;
}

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

}  // namespace

void countMenuItem(FormWindow* w, const Control& c) {
    if (c.kind() == Kind::Menu && !c.design().container.empty()) ++w->menuItemCount[c.design().container];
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
        m->setStyle(menuStyle());
        m->installEventFilter(menuPageUp());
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

}  // namespace qt_internal

QAction* actionOf(Control& c) {
    auto* o = static_cast<QObject*>(c.peer);
    if (auto* m = qobject_cast<QMenu*>(o)) return m->menuAction();
    return qobject_cast<QAction*>(o);
}

}  // namespace kr::platform
