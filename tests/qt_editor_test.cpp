// The editor window on real Qt widgets (offscreen).
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QStyle>
#include <QFontMetrics>
#include <QLabel>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QWidget>

#include "editor/muistio_form.hpp"
#include "qt_fixture.hpp"
#include "platform/qt/qt_backend.hpp"
#include "qt_app.hpp"
#include "startup/aloitus.hpp"

namespace kr::test {

using namespace text::literals;

class QtEditor : public QtSystemTest {
protected:
    static QPlainTextEdit* box(FrmKuveroMuistio& w) {
        return qobject_cast<QPlainTextEdit*>(platform::widgetOf(w.teksti()));
    }
    static QString label(FrmKuveroMuistio& w, const char* name) {
        auto* l = qobject_cast<QLabel*>(platform::widgetOf(w.ctl(name)));
        return l ? l->text() : QString("(no label)");
    }
};

TEST_F(QtEditor, OpensTheFileInARealWindow) {
    const fs::path path = root / "notes.txt";
    writeFile(path, "eka rivi\r\ntoka\rx\nää\r\n"_a);
    Main(path.string());
    auto& w = frmKuveroMuistio();
    QWidget* win = platform::windowOf(w);
    ASSERT_NE(win, nullptr);
    EXPECT_TRUE(win->isVisible());
    EXPECT_EQ(win->windowTitle(), "notes.txt - Kuvero Ruzarir");
    QPlainTextEdit* edit = box(w);
    ASSERT_NE(edit, nullptr);
    // Lines are counted by line feeds, so the lone LF starts a line in the status line.
    // Lone CR and LF show as symbols; the text reads back byte for byte.
    EXPECT_EQ(edit->toPlainText(), QString::fromUtf8("eka rivi\ntoka←x↓ää\n"));
    EXPECT_EQ(w.teksti().text(), "eka rivi\r\ntoka\rx\nää\r\n"_a);
    EXPECT_TRUE(label(w, "lblTiedot").startsWith("Rivi 4/4, Sarake 1"));
    EXPECT_FALSE(label(w, "lblTiedot").contains("tallettamattomia"));
    // The message labels are never seen.
    EXPECT_FALSE(platform::widgetOf(w.ctl("lblExecute"))->isVisible());
    EXPECT_FALSE(platform::widgetOf(w.ctl("lblTd"))->isVisible());

    // The user's typing marks the document changed.
    edit->moveCursor(QTextCursor::Start);
    edit->insertPlainText("Uusi ");
    EXPECT_EQ(w.teksti().text().substr(0, 9), "Uusi eka ");
    EXPECT_TRUE(label(w, "lblTiedot").contains("(tallettamattomia muutoksia)"));
}

TEST_F(QtEditor, WindowLooksLikeItsDesign) {
    Main("");
    auto& w = frmKuveroMuistio();
    QWidget* win = platform::windowOf(w);
    ASSERT_NE(win, nullptr);
    auto* save = qobject_cast<QPushButton*>(platform::widgetOf(w.ctl("cmdTallenna")));
    ASSERT_NE(save, nullptr);
    EXPECT_EQ(save->text(), "Tallenna");
    EXPECT_EQ(save->geometry().width(), 1290 / 15);
    EXPECT_EQ(save->geometry().height(), 315 / 15);
    auto* find = qobject_cast<QPushButton*>(platform::widgetOf(w.ctl("cmdEtsi", 0)));
    ASSERT_NE(find, nullptr);
    EXPECT_EQ(find->text(), "Etsi Seuraava >>");
    EXPECT_EQ(find->geometry().x(), 8100 / 15);
    QPlainTextEdit* edit = box(w);
    ASSERT_NE(edit, nullptr);
    const QFontMetrics metrics(edit->font());
    EXPECT_EQ(metrics.horizontalAdvance('i'), metrics.horizontalAdvance('W')) << "a monospaced font";
    EXPECT_NEAR(edit->font().pointSizeF(), 9.75, 0.01);
    EXPECT_EQ(edit->lineWrapMode(), QPlainTextEdit::NoWrap);
    // The font buttons change the box's font.
    w.ctl("cmdSuurennaFontti").click();
    EXPECT_NEAR(edit->font().pointSizeF(), 10.75, 0.01);
    auto* bar = win->findChild<QMenuBar*>();
    ASSERT_NE(bar, nullptr);
    QStringList menus;
    for (QAction* a : bar->actions()) menus << a->text();
    EXPECT_EQ(menus, QStringList({"Tiedosto", "Muokkaa", "Ohje"}));
}

TEST_F(QtEditor, MenuSeparatorIsOnlyALine) {
    Main("");
    auto& w = frmKuveroMuistio();
    QAction* line = platform::actionOf(w.ctl("mnuOhjeSeparator1"));
    ASSERT_NE(line, nullptr);
    EXPECT_TRUE(line->isSeparator());
    EXPECT_TRUE(line->text().isEmpty());
}

// Buttons keep their design size; a caption the host's font makes too wide gets a smaller font.
TEST_F(QtEditor, ButtonCaptionsFitTheirButtons) {
    Main("");
    auto& w = frmKuveroMuistio();
    for (const char* name : {"cmdTallennaNimella", "cmdTallenna", "cmdKorvaa", "cmdKeskitaIkkuna"}) {
        SCOPED_TRACE(name);
        auto* b = qobject_cast<QPushButton*>(platform::widgetOf(w.ctl(name)));
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->width(), w.ctl(name).width() / 15);
        EXPECT_LE(QFontMetrics(b->font()).horizontalAdvance(b->text()),
                  b->width() - 2 * b->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, b));
    }
    // A caption that fits keeps the design's size.
    auto* save = qobject_cast<QPushButton*>(platform::widgetOf(w.ctl("cmdTallenna")));
    EXPECT_NEAR(save->font().pointSizeF(), 8.25, 0.01);
}

// The status line stays one line: a long one is shortened in the middle, whole in its tooltip.
TEST_F(QtEditor, LongStatusLineStaysOnOneLine) {
    const fs::path folder = root / std::string(150, 'k');
    fs::create_directories(folder);
    writeFile(folder / "notes.txt", "x");
    Main((folder / "notes.txt").string());
    auto& w = frmKuveroMuistio();
    auto* status = qobject_cast<QLabel*>(platform::widgetOf(w.ctl("lblTiedot")));
    ASSERT_NE(status, nullptr);
    const QString whole = QString::fromStdString(w.ctl("lblTiedot").caption());
    EXPECT_FALSE(status->wordWrap());
    EXPECT_LE(QFontMetrics(status->font()).horizontalAdvance(status->text()), status->width());
    EXPECT_TRUE(status->text().startsWith("Rivi 1/1, Sarake 2"));
    EXPECT_TRUE(status->text().endsWith("notes.txt"));
    EXPECT_NE(status->text(), whole);
    EXPECT_EQ(status->toolTip(), whole);
}

// "Kopioi leikepöydälle" puts on the clipboard what Ctrl+C puts there: LF line breaks.
TEST_F(QtEditor, CopyCommandAndCtrlCAgree) {
    Main("");
    auto& w = frmKuveroMuistio();
    w.teksti().setText("eka\r\ntoka\r\n\xE4");
    w.mnuKopioi_Click();
    const QString byCommand = QGuiApplication::clipboard()->text();
    EXPECT_EQ(byCommand, QString::fromUtf8("eka\ntoka\nä"));
    QGuiApplication::clipboard()->clear();
    w.teksti().setSelection(0, w.teksti().textLength());
    QWidget* edit = platform::widgetOf(w.teksti());
    QKeyEvent copy(QEvent::KeyPress, Qt::Key_C, Qt::ControlModifier, "\x03");
    QCoreApplication::sendEvent(edit, &copy);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), byCommand);
    // And back: the command pastes the host's LF as CR LF.
    w.teksti().setText("");
    w.mnuLiita_Click();
    EXPECT_EQ(w.teksti().text(), "eka\r\ntoka\r\n\xE4");
}

}  // namespace kr::test
