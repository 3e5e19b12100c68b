// The editor window on real Qt widgets (offscreen).
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QStyle>
#include <QFontMetrics>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QTimer>
#include <QPushButton>
#include <QWidget>
#include <functional>

#include "editor/muistio_form.hpp"
#include "qt_fixture.hpp"
#include "platform/qt/qt_backend.hpp"
#include "platform/qt/text_view.hpp"
#include "qt_app.hpp"
#include "startup/aloitus.hpp"

namespace kr::test {

using namespace text::literals;

class QtEditor : public QtSystemTest {
protected:
    static platform::TextView* box(FrmKuveroMuistio& w) {
        return dynamic_cast<platform::TextView*>(platform::widgetOf(w.teksti()));
    }
    // Keys as the user presses them, into the focused text box.
    static void press(QWidget* target, int key, Qt::KeyboardModifiers mods = Qt::NoModifier, const QString& text = {}) {
        QKeyEvent down(QEvent::KeyPress, key, mods, text);
        QCoreApplication::sendEvent(target, &down);
        QKeyEvent up(QEvent::KeyRelease, key, mods, text);
        QCoreApplication::sendEvent(target, &up);
    }
    static void type(QWidget* target, const QString& text) {
        for (QChar c : text) press(target, Qt::Key_unknown, Qt::NoModifier, QString(c));
    }
    static QString label(FrmKuveroMuistio& w, const char* name) {
        auto* l = qobject_cast<QLabel*>(platform::widgetOf(w.ctl(name)));
        return l ? l->text() : QString("(no label)");
    }
};

TEST_F(QtEditor, OpensTheFileInARealWindow) {
    const fs::path path = root / "notes.txt";
    const std::string bytes("eka rivi\r\ntoka\rx\n\0\xE4\xE4\r\n", 22);
    writeFile(path, bytes);
    Main(path.string());
    auto& w = frmKuveroMuistio();
    QWidget* win = platform::windowOf(w);
    ASSERT_NE(win, nullptr);
    EXPECT_TRUE(win->isVisible());
    EXPECT_EQ(win->windowTitle(), "notes.txt - Kuvero Ruzarir");
    platform::TextView* edit = box(w);
    ASSERT_NE(edit, nullptr);
    // Every break form ends a line, in the view and in the status line, which names the mix;
    // the zero byte shows as a symbol; the text reads back byte for byte.
    ASSERT_EQ(edit->document().lineCount(), 5);
    EXPECT_EQ(edit->shownLine(0), "eka rivi");
    EXPECT_EQ(edit->shownLine(1), "toka");
    EXPECT_EQ(edit->shownLine(2), "x");
    EXPECT_EQ(edit->shownLine(3), QString::fromUtf8("∅ää"));
    EXPECT_EQ(edit->shownLine(4), "");
    EXPECT_EQ(w.teksti().text(), bytes);
    EXPECT_TRUE(label(w, "lblTiedot").startsWith("Rivi 5/5, Sarake 1       ANSI, sekalaiset"));
    EXPECT_FALSE(label(w, "lblTiedot").contains("tallettamattomia"));
    // The message labels are never seen.
    EXPECT_FALSE(platform::widgetOf(w.ctl("lblExecute"))->isVisible());
    EXPECT_FALSE(platform::widgetOf(w.ctl("lblTd"))->isVisible());

    // The user's typing marks the document changed.
    press(edit, Qt::Key_Home, Qt::ControlModifier);
    type(edit, "Uusi ");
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
    // The caption as designed, with the access key the window gave it.
    EXPECT_EQ(save->text().remove(QLatin1Char('&')), "Tallenna");
    EXPECT_EQ(save->geometry().width(), 1290 / 15);
    EXPECT_EQ(save->geometry().height(), 315 / 15);
    auto* find = qobject_cast<QPushButton*>(platform::widgetOf(w.ctl("cmdEtsi", 0)));
    ASSERT_NE(find, nullptr);
    EXPECT_EQ(find->text().remove(QLatin1Char('&')), "Etsi Seuraava >>");
    EXPECT_EQ(find->geometry().x(), 8100 / 15);
    platform::TextView* edit = box(w);
    ASSERT_NE(edit, nullptr);
    const QFontMetrics metrics(edit->font());
    EXPECT_EQ(metrics.horizontalAdvance('i'), metrics.horizontalAdvance('W')) << "a monospaced font";
    EXPECT_NEAR(edit->font().pointSizeF(), 9.75, 0.01);
    EXPECT_EQ(edit->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_EQ(edit->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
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

// The screen shows what the file will hold: a character Windows-1252 lacks is '?' as soon as
// it is typed, and the document is marked changed.
TEST_F(QtEditor, WhatIsTypedIsWhatIsSaved) {
    const fs::path path = root / "notes.txt";
    writeFile(path, "x");
    Main(path.string());
    auto& w = frmKuveroMuistio();
    platform::TextView* edit = box(w);
    ASSERT_NE(edit, nullptr);
    // A character the ANSI text lacks asks whether to make the text UTF-8: the answer is
    // pressed on the question box when it shows.
    QString asked;
    auto answer = [&](const QString& button) {
        QTimer::singleShot(0, [&asked, button] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box) return;
            asked = box->text();
            for (QAbstractButton* b : box->buttons())
                if (b->text() == button) b->click();
        });
    };
    answer("&Kyllä");
    type(edit, QString::fromUtf8("Ωж"));
    EXPECT_TRUE(asked.contains("U+03A9")) << asked.toStdString();
    EXPECT_EQ(edit->shownLine(0), QString::fromUtf8("xΩж"));
    EXPECT_TRUE(label(w, "lblTiedot").contains("UTF-8, Windows (CR LF)"));
    EXPECT_TRUE(label(w, "lblTiedot").contains("(tallettamattomia muutoksia)"));
    w.ctl("cmdTallenna").click();
    EXPECT_EQ(readFile(path), "x\xCE\xA9\xD0\xB6\r\n");
    EXPECT_FALSE(label(w, "lblTiedot").contains("tallettamattomia"));

    // Refused: nothing goes in, and the status line says how to keep such characters.
    writeFile(path, "y");
    w.levylta(path.string());
    asked.clear();
    answer("&Ei");
    type(edit, QString::fromUtf8("Ω"));
    EXPECT_FALSE(asked.isEmpty());
    EXPECT_EQ(edit->shownLine(0), "y");
    EXPECT_TRUE(label(w, "lblTiedot").contains("U+03A9")) << label(w, "lblTiedot").toStdString();
}

// The real text box hands the save its own bytes: a file read and saved again is unchanged,
// and only a text without a final line break gains one, once, in the file's own form.
TEST_F(QtEditor, OpeningAndSavingAgainKeepsTheFilesBytes) {
    const fs::path path = root / "notes.txt";
    writeFile(path, "x");
    Main(path.string());
    auto& w = frmKuveroMuistio();
    struct Case {
        std::string loaded, saved;
    } cases[] = {
        {std::string("eka\r\n\0toka\n\r\n\r\n", 15), std::string("eka\r\n\0toka\n\r\n\r\n", 15)},
        {"eka\r\ntoka", "eka\r\ntoka\r\n"},
        {"eka\r", "eka\r"},
        {"eka\ntoka", "eka\ntoka\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.loaded);
        writeFile(path, c.loaded);
        for (int kerta = 0; kerta < 2; ++kerta) {
            w.levylta(path.string());
            w.ctl("cmdTallenna").click();
            EXPECT_EQ(readFile(path), c.saved) << "save " << kerta + 1;
        }
    }
}

// Korvaa edits where the selection is and leaves the box's gap there: an occurrence that runs
// across the gap is found in both directions, and taking the edit back, or editing the text
// back to its saved bytes, leaves it unchanged.
TEST_F(QtEditor, KorvaaMovesTheGapAndTheSearchFindsAcrossIt) {
    const fs::path path = root / "rako.txt";
    writeFile(path, "aXcabc");
    Main(path.string());
    auto& w = frmKuveroMuistio();
    platform::TextView* edit = box(w);
    ASSERT_NE(edit, nullptr);
    w.ctl("chkSamaKirjasinkoko").setValue(1);
    w.ctl("txtEtsi").setText("X");
    w.teksti().setSelection(0, 0);
    w.cmdEtsi_Click(0);
    ASSERT_EQ(w.teksti().selStart(), 1);
    w.ctl("txtKorvaa").setText("b");
    w.ctl("txtEtsi").setText("abc");
    w.cmdKorvaa_Click();
    EXPECT_EQ(w.teksti().text(), "abcabc");
    ASSERT_EQ(edit->document().front(), "ab") << "the gap lies inside the first occurrence";
    EXPECT_EQ(w.teksti().selStart(), 3) << "the next occurrence after the replacement";
    EXPECT_TRUE(label(w, "lblTiedot").contains("tallettamattomia"));
    w.cmdEtsi_Click(1);
    EXPECT_EQ(w.teksti().selStart(), 0) << "backwards, across the gap";
    EXPECT_EQ(w.teksti().selLength(), 3);
    w.teksti().setSelection(2, 0);
    w.cmdEtsi_Click(0);
    EXPECT_EQ(w.teksti().selStart(), 3);
    w.teksti().setSelection(4, 0);
    w.cmdEtsi_Click(0);
    EXPECT_EQ(w.teksti().selStart(), 0) << "wraps to the occurrence across the gap";
    press(edit, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(w.teksti().text(), "aXcabc");
    EXPECT_FALSE(label(w, "lblTiedot").contains("tallettamattomia")) << "every edit undone";
    press(edit, Qt::Key_Y, Qt::ControlModifier);
    EXPECT_TRUE(label(w, "lblTiedot").contains("tallettamattomia"));
    w.teksti().setSelection(1, 1);
    w.teksti().setSelText("X");
    EXPECT_EQ(w.teksti().text(), "aXcabc");
    EXPECT_FALSE(label(w, "lblTiedot").contains("tallettamattomia")) << "edited back to the saved bytes";
}

// Each of the program's own edits is one step that one undo takes back, and the typing before
// it stays undoable beneath it.
TEST_F(QtEditor, UndoTakesBackTheProgramsOwnEdits) {
    struct Case {
        const char* what;
        QString typed;
        std::function<void(FrmKuveroMuistio&)> edit;
        std::string after;
    } cases[] = {
        {"Korvaa", "!",
         [](FrmKuveroMuistio& w) {
             w.ctl("txtKorvaa").setText("koira");
             w.teksti().setSelection(0, 5);
             w.cmdKorvaa_Click();
         },
         "koira ja kissa!"},
        {"Liitä leikepöydältä", "!",
         [](FrmKuveroMuistio& w) {
             QGuiApplication::clipboard()->setText("UUSI\n");
             w.teksti().setSelection(0, 5);
             w.mnuLiita_Click();
         },
         "UUSI\r\n ja kissa!"},
        {"UTF-8 repair", QString::fromUtf8("!Ã¤"), [](FrmKuveroMuistio& w) { w.mnuUTF8toANSI_Click(); },
         "kissa ja kissa!\xE4"},
    };
    Main("");
    auto& w = frmKuveroMuistio();
    platform::TextView* edit = box(w);
    ASSERT_NE(edit, nullptr);
    w.ctl("txtEtsi").setText("kissa");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string start = "kissa ja kissa";
        w.teksti().setText(start);
        w.mTallennettu = start;
        w.teksti().setSelStart(w.teksti().textLength());
        type(edit, c.typed);
        const std::string typed = w.teksti().text();
        c.edit(w);
        EXPECT_EQ(w.teksti().text(), c.after);
        press(edit, Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(w.teksti().text(), typed);
        press(edit, Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(w.teksti().text(), start);
        EXPECT_FALSE(label(w, "lblTiedot").contains("tallettamattomia")) << "the status line follows an undo";
        press(edit, Qt::Key_Y, Qt::ControlModifier);
        press(edit, Qt::Key_Y, Qt::ControlModifier);
        EXPECT_EQ(w.teksti().text(), c.after);
    }
}

// Alt with a letter no menu answers types nothing; F10 and a lone Alt move to the menu bar.
TEST_F(QtEditor, AltNeverTypesAndF10OrAltGoesToTheMenuBar) {
    Main("");
    auto& w = frmKuveroMuistio();
    QWidget* win = platform::windowOf(w);
    ASSERT_NE(win, nullptr);
    platform::TextView* edit = box(w);
    ASSERT_NE(edit, nullptr);
    auto* bar = win->findChild<QMenuBar*>();
    ASSERT_NE(bar, nullptr);
    win->activateWindow();
    edit->setFocus();
    QCoreApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), edit);

    type(edit, "ab");
    press(edit, Qt::Key_T, Qt::AltModifier, "t");
    press(edit, Qt::Key_1, Qt::AltModifier, "1");
    EXPECT_EQ(w.teksti().text(), "ab");
    EXPECT_EQ(bar->activeAction(), nullptr);

    const struct {
        const char* what;
        std::function<void()> keys;
    } cases[] = {
        {"F10", [&] { press(edit, Qt::Key_F10); }},
        {"lone Alt", [&] { press(edit, Qt::Key_Alt, Qt::AltModifier); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        edit->setFocus();
        c.keys();
        ASSERT_NE(bar->activeAction(), nullptr);
        EXPECT_EQ(bar->activeAction(), bar->actions().value(0));
        EXPECT_EQ(w.teksti().text(), "ab");
        if (QWidget* p = QApplication::activePopupWidget()) p->close();
        bar->setActiveAction(nullptr);
        QCoreApplication::processEvents();
    }
}

}  // namespace kr::test
