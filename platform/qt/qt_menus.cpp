// The menus of a window: menu controls in declaration order make the menu bar, a menu with
// items a QMenu and a leaf a QAction, elements of a menu array in their order; the model's
// caption, check mark, enabled and visible go to the action.
#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include "platform/qt/qt_backend.hpp"
#include "platform/qt/qt_backend_internal.hpp"

namespace kr::platform {
namespace qt_internal {
namespace {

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
