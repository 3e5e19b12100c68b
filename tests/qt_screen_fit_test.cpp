// Every window fits the screen it opens on, at every scale: its frame lies inside the screen's
// free area, and each of its buttons is in sight or scrolled into sight. A run is given its
// screen by KUVERO_TEST_SCREEN (WIDTHxHEIGHT in device pixels) and its scale by QT_SCALE_FACTOR,
// both read as Qt starts (tests/qt_app.hpp); without them the tests' usual 1920×1080 screen at scale 1.
#include <QAbstractButton>
#include <QApplication>
#include <QMenuBar>
#include <QMessageBox>
#include <QScreen>
#include <QScrollArea>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "editor/muistio_form.hpp"
#include "library/aids/work_time.hpp"
#include "library/bank/countries.hpp"
#include "platform/qt/qt_backend.hpp"
#include "qt_fixture.hpp"
#include "services/error_log_viewer.hpp"
#include "services/frm_pulma.hpp"
#include "services/placement.hpp"
#include "services/printer_choice.hpp"
#include "services/user_drive.hpp"
#include "services_window/palvelut_form.hpp"

namespace kr::test {

namespace {

namespace pf = platform;

std::string text(const QRect& r) {
    return std::to_string(r.x()) + "," + std::to_string(r.y()) + " " + std::to_string(r.width()) + "x" +
           std::to_string(r.height());
}

// The part of a widget that is in sight: what every parent up to its window leaves of it, in
// screen coordinates.
QRect inSight(const QWidget* w) {
    QRect r(w->mapToGlobal(QPoint(0, 0)), w->size());
    for (const QWidget* p = w->parentWidget(); p; p = p->isWindow() ? nullptr : p->parentWidget())
        r &= QRect(p->mapToGlobal(QPoint(0, 0)), p->size());
    return r;
}

QScrollArea* visibleScroller(QWidget* window) {
    for (auto* s : window->findChildren<QScrollArea*>())
        if (s->isVisible()) return s;
    return nullptr;
}

void settle() {
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
}

// Every visible button of a window is in sight and on the screen, or comes so when it is
// scrolled to: whole, or as much of it as the window's client area can show.
void checkButtons(pf::Form& f, QWidget* window, const QRect& area) {
    QScrollArea* scroller = visibleScroller(window);
    for (const auto& c : f.controls()) {
        if (c->kind() != pf::Kind::Button && c->kind() != pf::Kind::CheckBox && c->kind() != pf::Kind::Option) continue;
        QWidget* b = pf::widgetOf(*c);
        if (!b || !b->isVisible()) continue;
        QSize room = window->size();
        if (scroller && scroller->isAncestorOf(b)) {
            scroller->ensureWidgetVisible(b, 0, 0);
            settle();
            room = scroller->viewport()->size();
        }
        const QRect seen = inSight(b);
        EXPECT_EQ(seen.size(), b->size().boundedTo(room)) << f.name() << "." << c->name() << " at "
                                                          << text(QRect(b->mapToGlobal(QPoint(0, 0)), b->size()))
                                                          << " is cut off: in sight " << text(seen);
        EXPECT_TRUE(area.contains(seen)) << f.name() << "." << c->name() << " at " << text(seen)
                                         << " is off the screen's area " << text(area);
    }
}

struct Window {
    const char* name;
    std::function<pf::Form&()> open;
    friend void PrintTo(const Window& w, std::ostream* os) { *os << w.name; }
};

const std::vector<Window>& everyForm() {
    static const std::vector<Window> forms = {
        {"frmKuveroPalvelut", []() -> pf::Form& { return frmKuveroPalvelut(); }},
        {"frmKuveroMuistio", []() -> pf::Form& { return frmKuveroMuistio(); }},
        {"frmPulma", []() -> pf::Form& { return frmPulma(); }},
        {"frmKayttajakohtainenLevyasema", []() -> pf::Form& { return frmKayttajakohtainenLevyasema(); }},
        {"frmTulostin", []() -> pf::Form& { return frmTulostin(); }},
        {"frmTulostimenKysyminen", []() -> pf::Form& { return frmTulostimenKysyminen(); }},
        {"frmVirheLokinTarkastelu", []() -> pf::Form& { return frmVirheLokinTarkastelu(); }},
        {"frmMaakoodi", []() -> pf::Form& { return frmMaakoodi(); }},
        {"frmTyontekijanNimi", []() -> pf::Form& { return frmTyontekijanNimi(); }},
        {"frmTyontekijanNimenKysyminen", []() -> pf::Form& { return frmTyontekijanNimenKysyminen(); }},
        {"frmTauko", []() -> pf::Form& { return frmTauko(); }},
    };
    return forms;
}

// A window far larger than any screen, with a button in two corners and a text box between: a
// fixed dialog, or a sizable window whose Resize keeps them in their corner and the middle (or,
// without, leaves them).
class BigWindow : public pf::Form {
public:
    BigWindow(bool fixed, bool follows) : Form("frmIso"), fixed_(fixed), follows_(follows) {}
    int resizes = 0;

protected:
    void design() override {
        add(pf::ControlDesign::of("cmdAlku", pf::Kind::Button, "Alku", 150, 150, 1200, 375));
        add(pf::ControlDesign::of("txtKeski", pf::Kind::TextBox, "", 15000, 12000, 3000, 300));
        add(pf::ControlDesign::of("cmdLoppu", pf::Kind::Button, "Loppu", 38000, 28500, 1200, 375));
        setDesign("Iso", 40000, 30000);
        if (fixed_) setBorder(pf::BorderStyle::FixedDialog, false);
    }
    void onResize() override {
        ++resizes;
        if (!follows_) return;
        auto& b = ctl("cmdLoppu");
        b.move(std::max(0, scaleWidth() - 2000), std::max(0, scaleHeight() - 600), b.width(), b.height());
        auto& t = ctl("txtKeski");
        t.move(scaleWidth() / 2, scaleHeight() / 2, t.width(), t.height());
    }

private:
    bool fixed_, follows_;
};

}  // namespace

class ScreenFitTest : public QtSystemTest {
protected:
    static void SetUpTestSuite() {
        startQt();
        QtSystemTest::SetUpTestSuite();
    }
    void SetUp() override {
        QtSystemTest::SetUp();
        ASSERT_TRUE(testScreenProblem().empty()) << testScreenProblem();
        // A window that says something as it loads (no printers here) is answered.
        QObject::connect(&answer_, &QTimer::timeout, [] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) box->done(QMessageBox::Ok);
        });
        answer_.start(20);
    }
    static QRect areaOf(QWidget* window) { return window->screen()->availableGeometry(); }
    // The window's client area: all but its menu bar.
    static QSize clientOf(QWidget* window) {
        auto* bar = window->findChild<QMenuBar*>(QString(), Qt::FindDirectChildrenOnly);
        return window->size() - QSize(0, bar && bar->isVisible() ? bar->height() : 0);
    }
    static QSize modelClient(const pf::Form& f) { return {f.scaleWidth() / 15, f.scaleHeight() / 15}; }
    // Shows f and checks that its frame lies inside the screen's free area; its window.
    static QWidget* showInside(pf::Form& f) {
        f.show();
        settle();
        QWidget* window = pf::windowOf(f);
        if (!window) return nullptr;
        const QRect area = areaOf(window);
        EXPECT_TRUE(area.contains(window->frameGeometry())) << text(window->frameGeometry()) << " in " << text(area);
        return window;
    }

    QTimer answer_;
};

class ScreenFit : public ScreenFitTest, public ::testing::WithParamInterface<Window> {};

// The window opens inside the screen's free area with every button in reach; one that fits
// opens at its design size without scrolling; a sizable one the screen cut has told its model.
TEST_P(ScreenFit, WindowOpensInsideTheScreen) {
    const auto& [name, open] = GetParam();
    // The log viewer opens on a log with an entry.
    writeFile(root / "app" / "virhelog.txt",
              "Kuvero - virheraportti\r\nTulostettu: 27.8.2024 14:03\r\nJako nollalla\r\n(virhe 11)\r\n");
    pf::Form& f = open();
    f.load();
    const QSize design = modelClient(f);
    f.show();
    settle();
    QWidget* window = pf::windowOf(f);
    ASSERT_NE(window, nullptr) << name;
    ASSERT_TRUE(window->isVisible()) << name;
    const QRect area = areaOf(window), frame = window->frameGeometry();
    EXPECT_TRUE(area.contains(frame)) << name << ": the window " << text(frame) << " is not inside " << text(area);
    checkButtons(f, window, area);

    // The frame the window system gave, or the model's own when that is larger.
    const QSize extra = (frame.size() - window->size()).expandedTo(QSize(120 / 15, 405 / 15));
    const QSize menu = window->size() - clientOf(window);
    const QSize room = area.size() - extra - menu;
    if (design.width() <= room.width() && design.height() <= room.height()) {
        EXPECT_EQ(clientOf(window), design) << name << " fits and keeps its design size";
        EXPECT_EQ(visibleScroller(window), nullptr) << name << " fits and does not scroll";
    } else if (f.borderStyle() == pf::BorderStyle::Sizable) {
        EXPECT_EQ(modelClient(f), clientOf(window)) << name << ": the model knows the size the screen left";
    } else {
        EXPECT_EQ(modelClient(f), design) << name << ": a fixed dialog keeps its design";
    }
    f.unload();
}

INSTANTIATE_TEST_SUITE_P(EveryWindow, ScreenFit, ::testing::ValuesIn(everyForm()),
                         [](const auto& row) { return std::string(row.param.name); });

// A fixed dialog larger than the screen scrolls: its controls keep their places in the client
// area, and the focus moving to a control brings it into sight.
TEST_F(ScreenFitTest, OversizedFixedDialogScrollsToTheFocusedControl) {
    auto f = std::make_shared<BigWindow>(true, false);
    QWidget* window = showInside(*f);
    ASSERT_NE(window, nullptr);
    const QRect area = areaOf(window);
    QScrollArea* scroller = visibleScroller(window);
    ASSERT_NE(scroller, nullptr);
    EXPECT_EQ(modelClient(*f), QSize(40000 / 15, 30000 / 15)) << "the model keeps the design";
    QWidget* first = pf::widgetOf(f->ctl("cmdAlku"));
    QWidget* last = pf::widgetOf(f->ctl("cmdLoppu"));
    ASSERT_TRUE(first && last);
    EXPECT_EQ(last->geometry(), QRect(38000 / 15, 28500 / 15, 1200 / 15, 375 / 15)) << "its place in the client area";
    EXPECT_TRUE(scroller->isAncestorOf(last));

    window->activateWindow();
    settle();
    for (QWidget* target : {last, pf::widgetOf(f->ctl("txtKeski")), first}) {
        target->setFocus(Qt::TabFocusReason);
        settle();
        ASSERT_EQ(QApplication::focusWidget(), target) << "the focus did not move";
        const QRect whole(target->mapToGlobal(QPoint(0, 0)), target->size());
        EXPECT_EQ(inSight(target), whole) << target->objectName().toStdString() << " is not scrolled into sight";
        EXPECT_TRUE(area.contains(whole));
    }
}

// A sizable window larger than the screen is cut to it and its model lays the controls out for
// that size, once: the model's echo does not size the window again. When the controls cannot
// follow, the client area scrolls instead.
TEST_F(ScreenFitTest, OversizedSizableWindowTellsItsModelTheSizeItHas) {
    for (bool follows : {true, false}) {
        SCOPED_TRACE(follows ? "the Resize places the far button" : "no Resize");
        auto f = std::make_shared<BigWindow>(false, follows);
        QWidget* window = showInside(*f);
        ASSERT_NE(window, nullptr);
        const QRect area = areaOf(window);
        EXPECT_EQ(modelClient(*f), clientOf(window));
        EXPECT_LT(clientOf(window).width(), 40000 / 15);
        const int resizes = f->resizes;
        settle();
        EXPECT_EQ(f->resizes, resizes) << "the window and its model keep sizing each other";
        EXPECT_EQ(visibleScroller(window) != nullptr, !follows);
        checkButtons(*f, window, area);
        f->unload();
        settle();
    }
}

// A saved place goes through the same path: one off the screen (after a screen change) is cut
// and moved onto it, and the model holds where the window is; one that fits is kept exactly.
TEST_F(ScreenFitTest, SavedPlacementStaysOnTheScreen) {
    struct Case {
        const char* what;
        int left, top, width, height;
    };
    const Case cases[] = {
        {"off the screen and larger than it", -60000, 90000, 90000, 60000},
        {"beyond the right and lower edges", 200000, 150000, 6000, 4500},
        {"a place on the screen", 1500, 600, 6000, 4500},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto f = std::make_shared<BigWindow>(false, true);
        f->show();
        settle();
        const fs::path file = root / "app" / "paikka.oma";
        writeFile(file, "frmIso.WindowState = 0\r\nfrmIso.Height = " + std::to_string(c.height) + "\r\nfrmIso.Left = " +
                            std::to_string(c.left) + "\r\nfrmIso.Top = " + std::to_string(c.top) +
                            "\r\nfrmIso.Width = " + std::to_string(c.width) + "\r\n");
        se_LueIkkunanPaikka(*f, file.string());
        settle();
        QWidget* window = pf::windowOf(*f);
        ASSERT_NE(window, nullptr);
        const QRect area = areaOf(window), frame = window->frameGeometry();
        EXPECT_TRUE(area.contains(frame)) << text(frame) << " in " << text(area);
        EXPECT_EQ(QPoint(f->left() / 15, f->top() / 15), frame.topLeft()) << "the model's place is the window's";
        EXPECT_EQ(modelClient(*f), clientOf(window)) << "the model's size is the window's";
        const QRect saved(c.left / 15, c.top / 15, c.width / 15, c.height / 15);
        if (area.contains(saved.adjusted(0, 0, 8, 27))) {
            EXPECT_EQ(frame.topLeft(), saved.topLeft()) << "a place that fits is kept";
        }
        f->unload();
        settle();
    }
}

}  // namespace kr::test
