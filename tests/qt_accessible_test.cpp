// What a screen reader finds of the windows on real Qt widgets (offscreen): the windows' roles
// and names, no hidden control, no press of a button a user could not press, boxes named by
// their labels, and an access key of its own for every button of a window.
#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QDeadlineTimer>
#include <QLabel>
#include <QWidget>
#include <functional>
#include <ostream>
#include <set>

#include "editor/muistio_form.hpp"
#include "library/aids/work_time.hpp"
#include "platform/qt/qt_accessible.hpp"
#include "platform/qt/qt_backend.hpp"
#include "platform/send_keys.hpp"
#include "qt_fixture.hpp"
#include "services/user_drive.hpp"
#include "startup/aloitus.hpp"
#include "text/ansi.hpp"

// Failures show Qt's texts as text.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace kr::test {

using namespace text::literals;
namespace pf = platform;
using pf::ControlDesign;
using pf::Kind;

namespace {

// A window with a button of each state, boxes named in each way and captions with and without
// their own access keys.
class ReaderForm : public pf::Form {
public:
    ReaderForm() : Form("frmLukija") {}
    std::map<std::string, int> clicks;

protected:
    void design() override {
        auto menu = [&](const char* name, const char* caption, const char* parent) {
            ControlDesign d = ControlDesign::of(name, Kind::Menu, caption, 0, 0, 0, 0);
            d.container = parent;
            add(std::move(d));
        };
        menu("mnuTiedosto", "&Tiedosto", "");
        menu("mnuLopeta", "&Lopeta", "mnuTiedosto");
        setDesign("Lukija", 9000, 4500);
        auto row = [&](const char* name, Kind kind, const char* caption, int l, int t, int w, int h,
                       const char* container = "") -> pf::Control& {
            ControlDesign d = ControlDesign::of(name, kind, caption, l, t, w, h);
            d.container = container;
            pf::Control& c = add(std::move(d));
            if (kind == Kind::Button) c.on().click = [this, n = std::string(name)] { ++clicks[n]; };
            return c;
        };
        row("lblNimi", Kind::Label, "&Nimi:", 150, 150, 1000, 285);
        row("txtNimi", Kind::TextBox, "", 1200, 150, 3000, 285);
        row("lblOsoite", Kind::Label, "Osoite", 150, 600, 3000, 240);
        row("txtOsoite", Kind::TextBox, "", 150, 870, 4050, 285);
        row("lblKaupunki", Kind::Label, "Kaupunki:", 4500, 150, 1200, 285);
        {
            ControlDesign d = ControlDesign::of("cboKaupunki", Kind::ComboBox, "", 5750, 150, 2500, 315);
            d.items = {"Oulu", "Turku"};
            d.accessibleName = "Kotikunta";
            add(std::move(d));
        }
        row("fraTapa", Kind::Frame, "Maksutapa", 150, 1350, 8000, 1200);
        row("optPankki", Kind::Option, "Pankki", 150, 300, 1500, 285, "fraTapa");
        row("cboPankki", Kind::ComboBox, "", 1700, 300, 2000, 315, "fraTapa");
        row("optKateinen", Kind::Option, "Kateinen", 150, 700, 1500, 285, "fraTapa").setVisible(false);
        row("cmdTallenna", Kind::Button, "Tallenna", 150, 2700, 1500, 375);
        row("cmdTarkista", Kind::Button, "Tarkista", 1800, 2700, 1500, 375);
        row("cmdTuo", Kind::Button, "Tuo && vie", 3450, 2700, 1500, 375);
        row("cmdOK", Kind::Button, "&OK", 5100, 2700, 900, 375);
        row("chkOma", Kind::CheckBox, "Oma", 6150, 2700, 1500, 285);
        row("cmdPiilossa", Kind::Button, "Lopeta heti", 150, 3300, 1500, 375).setVisible(false);
        row("cmdPois", Kind::Button, "Poista", 1800, 3300, 1500, 375).setEnabled(false);
        row("chkPiilossa", Kind::CheckBox, "Piilossa", 3450, 3300, 1500, 285).setVisible(false);
    }
};

// The model's Windows-1252 text as Qt shows it.
QString q(std::string_view ansi) {
    const std::u16string u = text::ansiToUtf16(ansi);
    return QString::fromUtf16(u.data(), static_cast<qsizetype>(u.size()));
}

QAccessibleInterface* ifaceOf(pf::Control& c) { return QAccessible::queryAccessibleInterface(pf::widgetOf(c)); }

QString nameOf(pf::Control& c) {
    QAccessibleInterface* i = ifaceOf(c);
    return i ? i->text(QAccessible::Name) : QStringLiteral("(no interface)");
}

QStringList actionsOf(pf::Control& c) {
    QAccessibleActionInterface* a = ifaceOf(c)->actionInterface();
    return a ? a->actionNames() : QStringList();
}

// Every node a reader reaches from the window, by its children lists, each of which must agree
// with itself: child(i) is found again at i, and a child of a window, client area or frame
// names that one as its parent.
struct Node {
    QAccessible::Role role;
    QString name;
    QObject* object;
};
std::vector<Node> walk(QAccessibleInterface* root) {
    std::vector<Node> out;
    std::function<void(QAccessibleInterface*, int)> visit = [&](QAccessibleInterface* i, int depth) {
        out.push_back({i->role(), i->text(QAccessible::Name), i->object()});
        if (depth > 12) return;
        for (int k = 0; k < i->childCount(); ++k) {
            QAccessibleInterface* c = i->child(k);
            if (!c) {
                ADD_FAILURE() << "no child " << k << " of " << i->text(QAccessible::Name).toStdString();
                continue;
            }
            EXPECT_EQ(i->indexOfChild(c), k) << c->text(QAccessible::Name).toStdString();
            const QAccessible::Role r = i->role();
            const bool ours = r == QAccessible::Window || r == QAccessible::Dialog || r == QAccessible::Client ||
                              r == QAccessible::Grouping;
            if (ours) {
                EXPECT_EQ(c->parent(), i) << c->text(QAccessible::Name).toStdString();
            }
            visit(c, depth + 1);
        }
    };
    visit(root, 0);
    return out;
}

bool reaches(const std::vector<Node>& nodes, QObject* o) {
    for (const Node& n : nodes)
        if (n.object == o) return true;
    return false;
}

// Lets the event loop run until `done` holds, for at most five seconds.
bool waitFor(const std::function<bool()>& done) {
    QDeadlineTimer deadline(5000);
    while (!done() && !deadline.hasExpired()) QApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

// The access keys the window's shown buttons, check boxes and option buttons show, each once,
// none of them the menu bar's.
void expectOwnAccessKeys(pf::Form& f) {
    std::set<char16_t> keys;
    for (auto& c : f.controls())
        if (c->kind() == Kind::Menu && c->design().container.empty())
            if (QChar k = pf::qt_internal::accessKeyOf(q(c->caption())); !k.isNull())
                keys.insert(k.toUpper().unicode());
    for (auto& c : f.controls()) {
        if (c->kind() != Kind::Button && c->kind() != Kind::CheckBox && c->kind() != Kind::Option) continue;
        if (!c->visible()) continue;
        auto* b = qobject_cast<QAbstractButton*>(pf::widgetOf(*c));
        ASSERT_NE(b, nullptr) << c->name();
        const QChar k = pf::qt_internal::accessKeyOf(b->text());
        if (k.isNull() && !c->caption().empty()) {
            bool letters = false;
            for (QChar ch : q(c->caption())) letters = letters || ch.isLetter();
            EXPECT_FALSE(letters) << c->name() << " shows no access key: " << b->text().toStdString();
            continue;
        }
        if (k.isNull()) continue;
        EXPECT_TRUE(keys.insert(k.toUpper().unicode()).second) << c->name() << " repeats " << QString(k).toStdString();
        // The model keeps its caption; the widget shows the key on a letter of it.
        EXPECT_EQ(pf::qt_internal::withoutAccessKey(b->text()).remove(QLatin1Char('\n')),
                  pf::qt_internal::withoutAccessKey(q(c->caption())).remove(QLatin1Char('\n')))
            << c->name();
    }
}

}  // namespace

class QtAccessible : public QtSystemTest {};

// The editor's main window is a frame named by its title; its message labels and the
// developer's End button are not there until shown.
TEST_F(QtAccessible, TheEditorsWindowShowsOnlyWhatIsOnScreen) {
    Main("");
    auto& w = frmKuveroMuistio();
    QAccessibleInterface* win = QAccessible::queryAccessibleInterface(pf::windowOf(w));
    ASSERT_NE(win, nullptr);
    EXPECT_EQ(win->role(), QAccessible::Window);
    EXPECT_EQ(win->text(QAccessible::Name), pf::windowOf(w)->windowTitle());

    std::vector<Node> nodes = walk(win);
    for (const Node& n : nodes) {
        for (const char* hidden : {"lblMonistettu", "lblTd", "lblAsetaFocusTextBoxiin", "lblExecute", "End"})
            EXPECT_NE(n.name, hidden);
        // The labels are read by their captions: the status line is there, named by what it says.
        if (n.object == pf::widgetOf(w.ctl("lblTiedot"))) {
            EXPECT_EQ(n.name, q(w.ctl("lblTiedot").caption()));
        }
    }
    EXPECT_TRUE(reaches(nodes, pf::widgetOf(w.ctl("lblTiedot"))));
    for (const char* name : {"cmdEnd", "lblMonistettu", "lblTd", "lblAsetaFocusTextBoxiin"})
        EXPECT_FALSE(reaches(nodes, pf::widgetOf(w.ctl(name)))) << name;

    EXPECT_EQ(nameOf(w.ctl("txtEtsi")), "Etsi");
    EXPECT_EQ(nameOf(w.ctl("txtKorvaa")), "Korvaava");
    EXPECT_EQ(nameOf(w.ctl("Label1")), "Korvaava:");
    EXPECT_EQ(nameOf(w.ctl("cmdTallennaNimella")), q("Tallenna nimellä"_a));

    w.ctl("cmdEnd").setVisible(true);
    EXPECT_TRUE(reaches(walk(win), pf::widgetOf(w.ctl("cmdEnd"))));
    w.ctl("cmdEnd").setVisible(false);
    EXPECT_FALSE(reaches(walk(win), pf::widgetOf(w.ctl("cmdEnd"))));
}

// A button is pressed through a reader, or through its widget, only where a user could press
// it: shown and enabled.
TEST_F(QtAccessible, OnlyAButtonAUserCouldPressIsPressed) {
    auto f = std::make_shared<ReaderForm>();
    f->show();
    QApplication::processEvents();
    const QString press = QAccessibleActionInterface::pressAction();
    const QString toggle = QAccessibleActionInterface::toggleAction();

    EXPECT_TRUE(actionsOf(f->ctl("cmdTallenna")).contains(press));
    EXPECT_TRUE(actionsOf(f->ctl("chkOma")).contains(toggle));
    for (const char* name : {"cmdPiilossa", "cmdPois"}) {
        EXPECT_FALSE(actionsOf(f->ctl(name)).contains(press)) << name;
        ifaceOf(f->ctl(name))->actionInterface()->doAction(press);
    }
    EXPECT_FALSE(actionsOf(f->ctl("chkPiilossa")).contains(toggle));
    ifaceOf(f->ctl("chkPiilossa"))->actionInterface()->doAction(toggle);
    // A program's press of the hidden button's widget does not reach the window either.
    qobject_cast<QAbstractButton*>(pf::widgetOf(f->ctl("cmdPiilossa")))->click();

    ifaceOf(f->ctl("cmdTallenna"))->actionInterface()->doAction(press);
    EXPECT_TRUE(waitFor([&] { return f->clicks["cmdTallenna"] == 1; }));
    EXPECT_EQ(f->clicks["cmdPiilossa"], 0);
    EXPECT_EQ(f->clicks["cmdPois"], 0);
    EXPECT_EQ(f->ctl("chkPiilossa").value(), 0);

    // Shown, the button is there to press.
    f->ctl("cmdPiilossa").setVisible(true);
    EXPECT_TRUE(actionsOf(f->ctl("cmdPiilossa")).contains(press));
    ifaceOf(f->ctl("cmdPiilossa"))->actionInterface()->doAction(press);
    EXPECT_TRUE(waitFor([&] { return f->clicks["cmdPiilossa"] == 1; }));
    f->unload();
}

// A box is named by its design's name, else by its label just left of it or just above it
// ("&" and the closing colon dropped), else by the option button beside it; a combo box by
// that name, not by the item it shows. A frame is a group of its shown controls.
TEST_F(QtAccessible, BoxesAreNamedByTheirLabels) {
    auto f = std::make_shared<ReaderForm>();
    f->show();
    QApplication::processEvents();
    struct Case {
        const char* box;
        QString name;
    } cases[] = {
        {"txtNimi", "Nimi"},           // the label on its left
        {"txtOsoite", "Osoite"},       // the label above it
        {"cboKaupunki", "Kotikunta"},  // the design's name wins over the label
        {"cboPankki", "Pankki"},       // the option button beside it
    };
    f->ctl("cboKaupunki").setListIndex(1);
    for (const Case& c : cases) EXPECT_EQ(nameOf(f->ctl(c.box)), c.name) << c.box;
    EXPECT_EQ(ifaceOf(f->ctl("cboKaupunki"))->text(QAccessible::Value), "Turku");
    EXPECT_EQ(qobject_cast<QLabel*>(pf::widgetOf(f->ctl("lblNimi")))->buddy(), pf::widgetOf(f->ctl("txtNimi")));
    // A label's new caption renames its box.
    f->ctl("lblNimi").setCaption("Koko nimi:");
    EXPECT_EQ(nameOf(f->ctl("txtNimi")), "Koko nimi");

    QAccessibleInterface* frame = ifaceOf(f->ctl("fraTapa"));
    EXPECT_EQ(frame->role(), QAccessible::Grouping);
    EXPECT_EQ(frame->text(QAccessible::Name), "Maksutapa");
    const std::vector<Node> inFrame = walk(frame);
    EXPECT_TRUE(reaches(inFrame, pf::widgetOf(f->ctl("optPankki"))));
    EXPECT_FALSE(reaches(inFrame, pf::widgetOf(f->ctl("optKateinen"))));
    f->unload();

    // The services' dialogs: a fixed dialog is a dialog, its boxes named as their labels say.
    frmTyontekijanNimi().show();
    QApplication::processEvents();
    QAccessibleInterface* dialog = QAccessible::queryAccessibleInterface(pf::windowOf(frmTyontekijanNimi()));
    EXPECT_EQ(dialog->role(), QAccessible::Dialog);
    EXPECT_EQ(nameOf(frmTyontekijanNimi().ctl("txtTyontekijanNimi")),
              q("Tällä koneella työntekijän nimi on"_a));
    frmTyontekijanNimi().unload();

    auto& drive = frmKayttajakohtainenLevyasema();
    drive.show();
    QApplication::processEvents();
    EXPECT_EQ(QAccessible::queryAccessibleInterface(pf::windowOf(drive))->role(), QAccessible::Dialog);
    EXPECT_EQ(nameOf(drive.ctl("lstLevyasema")), "levyasema");
    EXPECT_EQ(nameOf(drive.ctl("txtMuistionSijaanOhjelma")), "Ohjelmalla");
    const std::vector<Node> nodes = walk(QAccessible::queryAccessibleInterface(pf::windowOf(drive)));
    for (const Node& n : nodes) {
        if (n.role == QAccessible::EditableText || n.role == QAccessible::ComboBox) {
            EXPECT_FALSE(n.name.isEmpty()) << "an unnamed box in " << drive.name();
        }
    }
    EXPECT_FALSE(reaches(nodes, pf::widgetOf(drive.ctl("cmdPilvi", 1))));
    drive.unload();
}

// Every shown button, check box and option button of a window shows an access key of its own,
// none the menu bar's or another control's; Alt with it presses the button. Keys given in the
// design stay, and "&&" stays an ampersand.
TEST_F(QtAccessible, EveryButtonOfAWindowHasItsOwnAccessKey) {
    auto f = std::make_shared<ReaderForm>();
    f->show();
    QApplication::processEvents();
    expectOwnAccessKeys(*f);
    auto* ok = qobject_cast<QAbstractButton*>(pf::widgetOf(f->ctl("cmdOK")));
    EXPECT_EQ(ok->text(), "&OK");
    auto* tuo = qobject_cast<QAbstractButton*>(pf::widgetOf(f->ctl("cmdTuo")));
    EXPECT_TRUE(tuo->text().contains("&& ")) << tuo->text().toStdString();
    EXPECT_EQ(nameOf(f->ctl("cmdTuo")), "Tuo & vie");
    EXPECT_EQ(f->ctl("cmdTallenna").caption(), "Tallenna");
    // "Tallenna" and "Tarkista" start alike; the menu bar has T: each takes a later letter.
    const QChar tallenna = pf::qt_internal::accessKeyOf(
        qobject_cast<QAbstractButton*>(pf::widgetOf(f->ctl("cmdTallenna")))->text());
    const QChar tarkista = pf::qt_internal::accessKeyOf(
        qobject_cast<QAbstractButton*>(pf::widgetOf(f->ctl("cmdTarkista")))->text());
    EXPECT_EQ(tallenna, 'a');
    EXPECT_EQ(tarkista, 'r');

    pf::SendKeys("%r", true);
    EXPECT_TRUE(waitFor([&] { return f->clicks["cmdTarkista"] == 1; }));
    // A new caption takes a key of its own at once.
    f->ctl("cmdTarkista").setCaption("Lopeta");
    expectOwnAccessKeys(*f);
    f->unload();

    Main("");
    expectOwnAccessKeys(frmKuveroMuistio());
    auto& drive = frmKayttajakohtainenLevyasema();
    drive.show();
    QApplication::processEvents();
    expectOwnAccessKeys(drive);
    drive.unload();
}

}  // namespace kr::test
