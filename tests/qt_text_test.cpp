// The multi-line text box's own document and widget: the line-break index and the history
// under edits of every shape, and the keys on line breaks, tabs and foreign characters.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <random>
#include <string>
#include <vector>

#include "platform/qt/byte_document.hpp"
#include "platform/qt/text_view.hpp"
#include "qt_app.hpp"

namespace kr::platform {
namespace {

using Steps = ByteDocument::Run;

// Line starts counted the plain way: after every LF, and after every CR that no LF follows.
std::vector<std::int64_t> startsOf(const std::string& t) {
    std::vector<std::int64_t> s{0};
    for (std::size_t i = 0; i < t.size(); ++i)
        if (t[i] == '\n' || (t[i] == '\r' && (i + 1 == t.size() || t[i + 1] != '\n')))
            s.push_back(static_cast<std::int64_t>(i) + 1);
    return s;
}

// Characters counted the plain way: a CR LF pair is one; in UTF-8 every byte begins one but a
// continuation byte after a byte outside ASCII.
std::int64_t charsBefore(const std::string& t, std::size_t pos, bool utf8) {
    std::int64_t n = 0;
    for (std::size_t i = 0; i < pos; ++i) {
        if (t[i] == '\n' && i > 0 && t[i - 1] == '\r') continue;
        if (utf8 && i > 0 && (static_cast<unsigned char>(t[i]) & 0xC0) == 0x80 && static_cast<unsigned char>(t[i - 1]) >= 0x80)
            continue;
        ++n;
    }
    return n;
}

void expectSame(const ByteDocument& d, const std::string& want) {
    ASSERT_EQ(d.text(), want);
    ASSERT_TRUE(d.equals(want));
    const auto starts = startsOf(want);
    ASSERT_EQ(d.lineCount(), static_cast<std::int64_t>(starts.size()));
    for (std::size_t i = 0; i < starts.size(); ++i) ASSERT_EQ(d.lineStart(static_cast<std::int64_t>(i)), starts[i]) << i;
    std::int64_t pairs = 0;
    for (std::size_t i = 0; i + 1 < starts.size(); ++i) {
        const auto s = static_cast<std::size_t>(starts[i + 1]);
        const int width = s >= 2 && want[s - 1] == '\n' && want[s - 2] == '\r' ? 2 : 1;
        pairs += width == 2;
        ASSERT_EQ(d.breakLength(static_cast<std::int64_t>(i)), width) << "line " << i;
        ASSERT_EQ(d.lineEnd(static_cast<std::int64_t>(i)), starts[i + 1] - width) << "line " << i;
    }
    ASSERT_EQ(d.pairedBreaks(), pairs);
    ASSERT_EQ(d.charCount(), charsBefore(want, want.size(), d.utf8()));
    for (std::int64_t p = 0; p <= static_cast<std::int64_t>(want.size()); ++p) {
        const auto line = std::upper_bound(starts.begin(), starts.end(), p) - starts.begin() - 1;
        ASSERT_EQ(d.lineOf(p), line) << "position " << p;
        if (d.insideBreak(p) || d.insideChar(p)) continue;
        const std::int64_t c = charsBefore(want, static_cast<std::size_t>(p), d.utf8());
        ASSERT_EQ(d.charIndexOf(p), c) << "position " << p;
        ASSERT_EQ(d.positionOfChar(c), p) << "character " << c;
    }
}

// Random edits that make, join and split line breaks of every form at their edges, each
// checked against the plain count (lines, break forms, characters both ways); then the whole
// history is undone and redone. Half the rounds read the bytes as UTF-8.
TEST(ByteDocument, LineIndexAndHistoryFollowEveryEdit) {
    std::mt19937 rng(20240827);
    const char alphabet[] = {'\r', '\n', '\r', '\n', 'a', 'b', '\0', '\xE4', '\xC3', '\xA4'};
    auto piece = [&](std::size_t most) {
        std::string s(rng() % (most + 1), ' ');
        for (char& c : s) c = alphabet[rng() % sizeof alphabet];
        return s;
    };
    for (int round = 0; round < 20; ++round) {
        ByteDocument d;
        d.setUtf8(round % 2 == 1);
        std::string want = piece(40);
        d.assign(want);
        std::vector<std::string> versions{want};
        for (int i = 0; i < 150; ++i) {
            const auto n = static_cast<std::int64_t>(want.size());
            std::int64_t from = n ? static_cast<std::int64_t>(rng() % (n + 1)) : 0;
            std::int64_t to = std::min<std::int64_t>(n, from + static_cast<std::int64_t>(rng() % 4));
            const std::string with = piece(rng() % 3 == 0 ? 12 : 2);
            const Steps run = static_cast<Steps>(rng() % 4);
            const bool changed = d.replace(from, to, with, run, {from, to});
            want.replace(static_cast<std::size_t>(from), static_cast<std::size_t>(to - from), with);
            EXPECT_EQ(changed, want != versions.back());
            if (changed) versions.push_back(want);
            if (i % 7 == 0) d.endRun();
            ASSERT_NO_FATAL_FAILURE(expectSame(d, want)) << "round " << round << " edit " << i;
        }
        // Steps may have joined: each undo goes back to one of the earlier versions, in order.
        std::size_t at = versions.size() - 1;
        while (d.canUndo()) {
            d.undo();
            const std::string now = d.text();
            while (at > 0 && versions[at] != now) --at;
            ASSERT_EQ(versions[at], now);
            ASSERT_NO_FATAL_FAILURE(expectSame(d, now));
        }
        ASSERT_NO_FATAL_FAILURE(expectSame(d, versions.front()));
        while (d.canRedo()) d.redo();
        ASSERT_NO_FATAL_FAILURE(expectSame(d, versions.back()));
    }
}

// The state a text is in: an undo brings back the number of the state it returns to, so that a
// text whose edits are all undone is known unchanged; every other change gives a new number.
// The two pieces around the gap hold the text in order.
TEST(ByteDocument, AnUndoReturnsToTheRevisionOfItsState) {
    ByteDocument d;
    d.assign("kissa ja koira");
    const auto saved = d.revision();
    ASSERT_TRUE(d.replace(6, 8, "tai", Steps::None, {6, 8}));
    EXPECT_EQ(std::string(d.front()) + std::string(d.back()), "kissa tai koira");
    EXPECT_EQ(d.front(), "kissa tai") << "the gap follows the edit";
    const auto edited = d.revision();
    EXPECT_NE(edited, saved);
    d.undo();
    EXPECT_EQ(d.revision(), saved);
    d.redo();
    EXPECT_EQ(d.revision(), edited);
    d.undo();
    ASSERT_TRUE(d.replace(0, 0, "x", Steps::Typing, {0, 0}));
    EXPECT_NE(d.revision(), saved);
    EXPECT_NE(d.revision(), edited);
    const auto before = d.revision();
    d.assign("kissa ja koira");
    EXPECT_NE(d.revision(), saved) << "a text set whole is a new state";
    EXPECT_NE(d.revision(), before);
}

TEST(ByteDocument, RunsOfTypingAndDeletingAreOneStepEach) {
    ByteDocument d;
    d.assign("alku");
    for (char c : std::string("xyz")) d.replace(d.size(), d.size(), std::string(1, c), Steps::Typing, {});
    d.replace(d.size() - 1, d.size(), {}, Steps::Backspace, {});
    d.replace(d.size() - 1, d.size(), {}, Steps::Backspace, {});
    d.replace(0, 1, {}, Steps::Delete, {});
    d.replace(0, 1, {}, Steps::Delete, {});
    d.replace(0, 0, "!", Steps::None, {});
    d.replace(1, 1, "?", Steps::None, {});  // the program's edits never join
    // Joined runs go back whole; the program's two edits one by one.
    std::vector<std::string> seen;
    while (d.canUndo()) {
        d.undo();
        seen.push_back(d.text());
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"!kux", "kux", "alkux", "alkuxyz", "alku"}));
    // An edit that changes nothing is no step.
    EXPECT_FALSE(d.replace(0, 4, "alku", Steps::None, {}));
    EXPECT_FALSE(d.canUndo());
}

// The text and a save's ending in one piece, after edits that left the gap anywhere.
TEST(ByteDocument, ContiguousTextCarriesItsEnding) {
    ByteDocument d;
    d.assign("a\r\nb");
    d.replace(1, 1, "x", Steps::Typing, {});
    EXPECT_EQ(d.contiguous("\r\n"), "ax\r\nb\r\n");
    EXPECT_EQ(d.text(), "ax\r\nb");
    d.replace(0, 0, "y", Steps::Typing, {});
    EXPECT_EQ(d.contiguous({}), "yax\r\nb");
}

class TextViewKeys : public ::testing::Test {
protected:
    static void SetUpTestSuite() { kr::test::startQt(); }
    void press(int key, Qt::KeyboardModifiers mods = Qt::NoModifier, const QString& text = {}) {
        QKeyEvent down(QEvent::KeyPress, key, mods, text);
        QCoreApplication::sendEvent(&view, &down);
    }
    TextView view;
};

TEST_F(TextViewKeys, ALineBreakIsOneStepForTheKeys) {
    struct Case {
        const char* what;
        std::string text;
        std::int64_t caret;
        int key;
        Qt::KeyboardModifiers mods;
        std::string after;
        std::int64_t caretAfter;
    } cases[] = {
        {"Backspace after a break", "ab\r\ncd", 4, Qt::Key_Backspace, {}, "abcd", 2},
        {"Backspace after a lone LF", "ab\ncd", 3, Qt::Key_Backspace, {}, "abcd", 2},
        {"Delete before a break", "ab\r\ncd", 2, Qt::Key_Delete, {}, "abcd", 2},
        {"Delete before a lone CR", "ab\r\r\ncd", 2, Qt::Key_Delete, {}, "ab\r\ncd", 2},
        {"Right over a break", "ab\r\ncd", 2, Qt::Key_Right, {}, "ab\r\ncd", 4},
        {"Left over a break", "ab\r\ncd", 4, Qt::Key_Left, {}, "ab\r\ncd", 2},
        {"Return makes a break", "abcd", 2, Qt::Key_Return, {}, "ab\r\ncd", 4},
        {"Shift+Return too", "abcd", 2, Qt::Key_Return, Qt::ShiftModifier, "ab\r\ncd", 4},
        {"Tab types a tab", "abcd", 2, Qt::Key_Tab, {}, "ab\tcd", 3},
        {"End stops before the break", "ab\r\ncd", 0, Qt::Key_End, {}, "ab\r\ncd", 2},
        {"Home goes to the line's start", "ab\r\ncd", 5, Qt::Key_Home, {}, "ab\r\ncd", 4},
        {"Down keeps the column", "abcd\r\nef\r\nghij", 3, Qt::Key_Down, {}, "abcd\r\nef\r\nghij", 8},
        {"Down past a tab", "\tx\r\n123456789", 1, Qt::Key_Down, {}, "\tx\r\n123456789", 12},
        {"Ctrl+Backspace takes a word", "yksi kaksi", 10, Qt::Key_Backspace, Qt::ControlModifier, "yksi ", 5},
        {"Ctrl+Right to the next word", "yksi kaksi", 0, Qt::Key_Right, Qt::ControlModifier, "yksi kaksi", 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        view.setAllText(c.text);
        view.select(c.caret, c.caret);
        press(c.key, c.mods);
        EXPECT_EQ(view.document().text(), c.after);
        EXPECT_EQ(view.caret(), c.caretAfter);
    }
}

// A proportional font given to the box draws in the host's fixed-pitch face of its size and
// weight: the columns are that face's letters wide, not as wide as the given font's widest.
TEST_F(TextViewKeys, AProportionalFontKeepsTheGridOfAFixedPitchFace) {
    QFont given(QStringLiteral("DejaVu Sans"));
    given.setPointSizeF(8.25);
    given.setBold(true);
    if (QFontInfo(given).fixedPitch()) GTEST_SKIP() << "no proportional face on this host";
    view.setFont(given);
    view.setAllText("iiiiiiiiii");
    view.select(10, 10);
    const QFont face = static_cast<QWidget&>(view).inputMethodQuery(Qt::ImFont).value<QFont>();
    EXPECT_TRUE(QFontInfo(face).fixedPitch());
    EXPECT_TRUE(face.bold());
    EXPECT_DOUBLE_EQ(face.pointSizeF(), 8.25);
    const qreal column = QFontMetricsF(face).horizontalAdvance(QLatin1Char('i'));
    view.select(0, 0);
    const int start = view.caretPoint().x();
    view.select(10, 10);
    EXPECT_NEAR(view.caretPoint().x() - start, 10 * column, 2.0);
}

// Text with a character the code page lacks goes into a Windows-1252 view only when the view's
// owner makes the document UTF-8 for it (tests/qt_text_forms_test.cpp): with no one to ask,
// nothing goes in, whichever way it comes, and no '?' stands in for it.
TEST_F(TextViewKeys, CharactersOutsideTheCodePageGoInNowhereUnasked) {
    struct Route {
        const char* what;
        std::function<void()> bring;  // brings in "Ωж€😀"
    } routes[] = {
        {"keyboard", [&] { press(Qt::Key_unknown, {}, QString::fromUtf8("Ωж€😀")); }},
        {"input method",
         [&] {
             QInputMethodEvent e;
             e.setCommitString(QString::fromUtf8("Ωж€😀"));
             QCoreApplication::sendEvent(&view, &e);
         }},
        {"paste",
         [&] {
             QGuiApplication::clipboard()->setText(QString::fromUtf8("Ωж€😀"));
             press(Qt::Key_V, Qt::ControlModifier);
         }},
    };
    for (const Route& r : routes) {
        SCOPED_TRACE(r.what);
        view.setAllText("<>");
        view.select(1, 1);
        int changes = 0;
        view.changed = [&] { ++changes; };
        r.bring();
        view.changed = nullptr;
        EXPECT_EQ(view.document().text(), "<>");
        EXPECT_EQ(view.caret(), 1);
        EXPECT_EQ(changes, 0);
    }
}

}  // namespace
}  // namespace kr::platform
