// The country chooser on real Qt widgets (offscreen).
#include <QApplication>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

#include "qt_fixture.hpp"
#include "library/bank/countries.hpp"
#include "platform/qt/qt_backend.hpp"
#include "qt_app.hpp"

namespace kr::test {

// Runs on the Qt fixture, so fe_ISOMaa opens the chooser as real widgets that the test can find,
// click and close.
class QtMaakoodi : public QtSystemTest {
protected:
    struct Widgets {
        QWidget* window = nullptr;
        QListWidget* list = nullptr;
        QPushButton* vie = nullptr;
    };
    // The chooser's widgets while it is up; a failure closes it so that the test goes on.
    static Widgets chooser() {
        FrmMaakoodi& f = frmMaakoodi();
        // qobject_cast yields null when a control's widget is not a list or a button, so a wrong
        // kind counts as the chooser not being up.
        Widgets w{platform::windowOf(f), qobject_cast<QListWidget*>(platform::widgetOf(f.ctl("lstMaakoodi"))),
                  qobject_cast<QPushButton*>(platform::widgetOf(f.ctl("cmdVie")))};
        if (!w.window || !w.list || !w.vie || w.list->count() != 197) {
            ADD_FAILURE() << "the chooser is not up with its 197 countries";
            // Hiding the form ends the modal chooser, so fe_ISOMaa returns and the test reports
            // its failure instead of hanging.
            f.hide();
            return {};
        }
        return w;
    }
};

TEST_F(QtMaakoodi, RowPickedWithVieGivesItsCode) {
    bool modal = false;
    QString title, bosnia, austria;
    QSize size;
    // A zero timer fires only once an event loop runs, and here that loop is the modal chooser
    // that fe_ISOMaa opens on the next line; the lambda records what it sees and picks a row
    // before fe_ISOMaa returns.
    QTimer::singleShot(0, [&] {
        Widgets w = chooser();
        if (!w.window) return;
        modal = w.window->isVisible() && w.window->windowModality() == Qt::ApplicationModal;
        title = w.window->windowTitle();
        size = w.window->size();
        bosnia = w.list->item(12)->text();
        austria = w.list->item(8)->text();
        w.list->setCurrentRow(12);
        w.vie->click();
    });
    EXPECT_EQ(fe_ISOMaa("", "3"), "BA");
    EXPECT_TRUE(modal);
    EXPECT_EQ(title, "Valitse maakoodi");
    // The design size is in twips at 15 to the pixel: 5595 / 15 = 373 by 5865 / 15 = 391.
    EXPECT_EQ(size, QSize(5595 / 15, 5865 / 15));
    EXPECT_EQ(bosnia, "Bosnia ja Hertsegovina  BA");
    EXPECT_EQ(austria, QString::fromUtf8("Itävalta AT"));
    EXPECT_FALSE(g().gPeruttu);
    // After the choice the form is unloaded and no window is left behind.
    EXPECT_FALSE(frmMaakoodi().loaded());
    EXPECT_EQ(platform::windowOf(frmMaakoodi()), nullptr);
}

TEST_F(QtMaakoodi, ClosingTheWindowGivesNothing) {
    QTimer::singleShot(0, [&] {
        Widgets w = chooser();
        if (!w.window) return;
        // A row is highlighted but the window is closed without Vie, so the result is empty rather
        // than that row's code, and gPeruttu is not set.
        w.list->setCurrentRow(58);
        w.window->close();
    });
    EXPECT_EQ(fe_ISOMaa("", "3"), "");
    EXPECT_FALSE(g().gPeruttu);
    EXPECT_FALSE(frmMaakoodi().loaded());
    EXPECT_EQ(platform::windowOf(frmMaakoodi()), nullptr);
}

}  // namespace kr::test
