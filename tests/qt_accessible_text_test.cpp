// What a screen reader gets of the multi-line text box: the answers Qt's own plain-text editor
// gives for the same text, in characters as shown (a CR LF line break is one character); edits
// through the reader's interface are the user's own; typing and moving tell the reader.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <ostream>
#include <string>
#include <vector>

#include "platform/qt/text_view.hpp"
#include "platform/qt/text_view_accessible.hpp"
#include "qt_app.hpp"
#include "text/ansi.hpp"

namespace kr::platform {
namespace {

using namespace text::literals;
using std::string_literals::operator""s;

QAccessibleInterface* accessibleOf(QWidget& w) { return QAccessible::queryAccessibleInterface(&w); }

struct Answer {
    QString text;
    int start = 0, end = 0;
    bool operator==(const Answer&) const = default;
};
void PrintTo(const Answer& a, std::ostream* os) { *os << '"' << a.text.toStdString() << "\" [" << a.start << ", " << a.end << ')'; }

enum class Ask { At, Before, After };

Answer ask(QAccessibleTextInterface* t, Ask how, int offset, QAccessible::TextBoundaryType type) {
    Answer a;
    a.text = how == Ask::At       ? t->textAtOffset(offset, type, &a.start, &a.end)
             : how == Ask::Before ? t->textBeforeOffset(offset, type, &a.start, &a.end)
                                  : t->textAfterOffset(offset, type, &a.start, &a.end);
    return a;
}

constexpr QAccessible::TextBoundaryType kUnits[] = {QAccessible::CharBoundary, QAccessible::WordBoundary,
                                                    QAccessible::SentenceBoundary, QAccessible::LineBoundary,
                                                    QAccessible::ParagraphBoundary};

class AccessibleText : public ::testing::Test {
protected:
    static void SetUpTestSuite() { kr::test::startQt(); }
    // The box, and the yardstick with the same text as it shows it (without wrapping: the box
    // never wraps, and a line is then a line of the text).
    void load(const std::string& bytes, const QString& shown) {
        view.setAllText(bytes);
        plain.setLineWrapMode(QPlainTextEdit::NoWrap);
        plain.setPlainText(shown);
    }
    QAccessibleTextInterface* ours() { return accessibleOf(view)->textInterface(); }
    QAccessibleTextInterface* theirs() { return accessibleOf(plain)->textInterface(); }

    TextView view;
    QPlainTextEdit plain;
};

TEST_F(AccessibleText, AnswersAsThePlainTextEditorForTheSameText) {
    load("Tilikausi 2024:\tpäätös tehty. Toinen lause!\r\n€ 12,50 Šekki ö-öljy.\r\n\r\n  sisennys\tja (loppu)\r\n"_a,
         QString::fromUtf8("Tilikausi 2024:\tpäätös tehty. Toinen lause!\n€ 12,50 Šekki ö-öljy.\n\n  sisennys\tja (loppu)\n"));
    QAccessibleInterface* a = accessibleOf(view);
    QAccessibleInterface* b = accessibleOf(plain);
    ASSERT_NE(a->textInterface(), nullptr);
    ASSERT_NE(a->editableTextInterface(), nullptr);
    EXPECT_EQ(a->role(), QAccessible::EditableText);
    EXPECT_EQ(a->role(), b->role());
    for (auto* i : {a, b}) {
        const QAccessible::State s = i->state();
        EXPECT_TRUE(s.editable && s.multiLine && s.focusable && s.selectableText) << i->object()->metaObject()->className();
    }
    EXPECT_TRUE(a->text(QAccessible::Name).isEmpty());
    view.setAccessibleName(QStringLiteral("Muistio"));
    EXPECT_EQ(a->text(QAccessible::Name), QStringLiteral("Muistio"));

    const int n = theirs()->characterCount();
    ASSERT_EQ(ours()->characterCount(), n);
    EXPECT_EQ(ours()->text(0, n), theirs()->text(0, n));
    EXPECT_EQ(ours()->text(3, 40), theirs()->text(3, 40));
    // Every unit at every offset: word starts, middles and ends, signs, blanks, tabs, the line
    // breaks, the empty line, the end.
    for (QAccessible::TextBoundaryType unit : kUnits)
        for (int o = 0; o <= n; ++o)
            ASSERT_EQ(ask(ours(), Ask::At, o, unit), ask(theirs(), Ask::At, o, unit)) << "unit " << unit << " offset " << o;

    for (int o : {0, 5, 43, 44, 66, 67, n}) {
        ours()->setCursorPosition(o);
        theirs()->setCursorPosition(o);
        EXPECT_EQ(ours()->cursorPosition(), o);
        EXPECT_EQ(ours()->cursorPosition(), theirs()->cursorPosition());
    }
    struct Selected {
        int count, start, end, caret;
        bool operator==(const Selected&) const = default;
    };
    auto selected = [](QAccessibleTextInterface* t) {
        Selected s{t->selectionCount(), 0, 0, t->cursorPosition()};
        t->selection(0, &s.start, &s.end);
        return s;
    };
    for (auto* t : {ours(), theirs()}) t->setSelection(0, 40, 50);
    EXPECT_EQ(selected(ours()), (Selected{1, 40, 50, 50}));
    EXPECT_EQ(selected(ours()), selected(theirs()));
    for (auto* t : {ours(), theirs()}) t->setSelection(0, 50, 3);  // backwards: the caret at its start
    EXPECT_EQ(selected(ours()), selected(theirs()));
    EXPECT_EQ(ours()->text(3, 50), theirs()->text(3, 50));
    for (auto* t : {ours(), theirs()}) t->removeSelection(0);
    EXPECT_EQ(selected(ours()), selected(theirs()));
    EXPECT_EQ(ours()->selectionCount(), 0);
    for (auto* t : {ours(), theirs()}) t->addSelection(n - 6, n);
    EXPECT_EQ(selected(ours()), selected(theirs()));
}

// The same for every form of document: lone LF and CR breaks, and UTF-8 with characters of two,
// three and four bytes. Offsets count characters (code points), as AT-SPI does; the plain-text
// editor counts UTF-16 units, one more after each character beyond the BMP, so the answers are
// compared at the same characters.
TEST_F(AccessibleText, AnswersAsThePlainTextEditorForEveryFormOfDocument) {
    struct Case {
        const char* what;
        std::string bytes;
        bool utf8;
        const char* shown;
    } cases[] = {
        {"LF", "Tilikausi 2024:\tpäätös. Toinen lause!\n€ 12,50 ö-öljy.\n\n  loppu\n"_a, false,
         "Tilikausi 2024:\tpäätös. Toinen lause!\n€ 12,50 ö-öljy.\n\n  loppu\n"},
        {"CR and mixed", "yksi, kaksi.\rkolme\r\n\rneljä (viisi)\n"_a, false, "yksi, kaksi.\nkolme\n\nneljä (viisi)\n"},
        {"UTF-8", "Hinta 12 € (ä-öljy). 漢字 ja 😀 ovat merkkejä!\r\nToinen 😀😀 rivi. Loppu\n", true,
         "Hinta 12 € (ä-öljy). 漢字 ja 😀 ovat merkkejä!\nToinen 😀😀 rivi. Loppu\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        view.setUtf8(c.utf8);
        const QString shown = QString::fromUtf8(c.shown);
        load(c.bytes, shown);
        // The plain-text editor's offset for each of ours.
        std::vector<int> unit{0};
        for (char32_t ch : shown.toStdU32String()) unit.push_back(unit.back() + (ch > 0xFFFF ? 2 : 1));
        auto theirsAt = [&](int o) { return o < 0 ? o : unit[static_cast<std::size_t>(o)]; };
        const int n = static_cast<int>(unit.size()) - 1;
        ASSERT_EQ(ours()->characterCount(), n);
        ASSERT_EQ(theirs()->characterCount(), unit.back());
        EXPECT_EQ(ours()->text(0, n), shown);
        EXPECT_EQ(ours()->text(3, n - 2), theirs()->text(theirsAt(3), theirsAt(n - 2)));
        for (QAccessible::TextBoundaryType type : kUnits)
            for (int o = 0; o <= n; ++o) {
                Answer a = ask(ours(), Ask::At, o, type);
                a.start = theirsAt(a.start);
                a.end = theirsAt(a.end);
                ASSERT_EQ(a, ask(theirs(), Ask::At, theirsAt(o), type)) << "unit " << type << " offset " << o;
            }
        for (int o : {0, n / 2, n}) {
            ours()->setCursorPosition(o);
            theirs()->setCursorPosition(theirsAt(o));
            EXPECT_EQ(theirsAt(ours()->cursorPosition()), theirs()->cursorPosition());
        }
    }
    view.setUtf8(false);
}

// Words as the plain-text editor breaks them, around every character the code page has (the
// control bytes as the symbols the box draws for them).
TEST_F(AccessibleText, WordsBreakWhereThePlainTextEditorsDo) {
    std::string bytes;
    for (int b = 0; b < 256; ++b) {
        const char c = static_cast<char>(b);
        bytes += {'a', c, 'b', ' ', c, c, ' '};
        if (b % 16 == 15) bytes += "\r\n";
    }
    view.setAllText(bytes);
    const int n = ours()->characterCount();
    load(bytes, ours()->text(0, n));
    ASSERT_EQ(theirs()->characterCount(), n);
    for (int o = 0; o <= n; ++o)
        ASSERT_EQ(ask(ours(), Ask::At, o, QAccessible::WordBoundary), ask(theirs(), Ask::At, o, QAccessible::WordBoundary))
            << "offset " << o << " character " << ours()->text(o, o + 1).toStdString();
}

// The unit before and after an offset: the next word the other side of blanks and line breaks,
// the neighbouring line, and nothing (-1) beyond the text.
TEST_F(AccessibleText, UnitsBeforeAndAfterAnOffset) {
    // y0 k1 s2 i3 _4 _5 k6 a7 k8 s9 i10 .11 \n12 k13 o14 l15 m16 e17 \n18 \n19 n20 e21 l22 j23 ä24
    view.setAllText("yksi  kaksi.\r\nkolme\r\n\r\nneljä"_a);
    const QString none;
    struct Case {
        Ask how;
        QAccessible::TextBoundaryType unit;
        int offset;
        Answer want;
    } cases[] = {
        {Ask::After, QAccessible::WordBoundary, 1, {"kaksi", 6, 11}},
        {Ask::After, QAccessible::WordBoundary, 4, {"kaksi", 6, 11}},
        {Ask::After, QAccessible::WordBoundary, 7, {".", 11, 12}},
        {Ask::After, QAccessible::WordBoundary, 11, {"kolme", 13, 18}},
        {Ask::After, QAccessible::WordBoundary, 22, {none, -1, -1}},
        {Ask::Before, QAccessible::WordBoundary, 14, {".", 11, 12}},
        {Ask::Before, QAccessible::WordBoundary, 20, {"kolme", 13, 18}},
        {Ask::Before, QAccessible::WordBoundary, 2, {none, -1, -1}},
        {Ask::After, QAccessible::LineBoundary, 14, {"", 19, 19}},
        {Ask::Before, QAccessible::LineBoundary, 20, {"", 19, 19}},
        {Ask::Before, QAccessible::LineBoundary, 12, {none, -1, -1}},
        {Ask::After, QAccessible::LineBoundary, 25, {none, -1, -1}},
        {Ask::After, QAccessible::SentenceBoundary, 0, {"kolme", 13, 18}},
        {Ask::Before, QAccessible::CharBoundary, 13, {"\n", 12, 13}},
        {Ask::Before, QAccessible::CharBoundary, 0, {none, -1, -1}},
        {Ask::After, QAccessible::CharBoundary, 24, {none, -1, -1}},
        {Ask::At, QAccessible::CharBoundary, 26, {none, -1, -1}},
        {Ask::At, QAccessible::LineBoundary, -1, {QString::fromUtf8("neljä"), 20, 25}},  // -1: the end
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ask(ours(), c.how, c.offset, c.unit), c.want)
            << "ask " << static_cast<int>(c.how) << " unit " << c.unit << " offset " << c.offset;
    }
}

// A line break is one character "\n" whatever its form (CR LF, CR, LF); every other byte is
// one, the zero byte and other control bytes as the symbols the box draws. Offsets and bytes
// map both ways.
TEST_F(AccessibleText, OffsetsCountALineBreakAsOneCharacter) {
    const std::string bytes = "ab\r\ncd\r\n\r\ne\rf\ng\0h\x01\x81\r\n"s;
    view.setAllText(bytes);
    QAccessibleTextInterface* t = ours();
    EXPECT_EQ(t->text(0, t->characterCount()), QString::fromUtf8("ab\ncd\n\ne\nf\ng∅h▯▯\n"));
    // The plain count: each character's first byte.
    std::vector<std::int64_t> firstByte;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        firstByte.push_back(static_cast<std::int64_t>(i));
        if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
    }
    firstByte.push_back(static_cast<std::int64_t>(bytes.size()));
    ASSERT_EQ(t->characterCount(), static_cast<int>(firstByte.size()) - 1);
    for (int o = 0; o < static_cast<int>(firstByte.size()); ++o) {
        t->setCursorPosition(o);
        EXPECT_EQ(view.caret(), firstByte[static_cast<std::size_t>(o)]) << "offset " << o;
        view.select(firstByte[static_cast<std::size_t>(o)], firstByte[static_cast<std::size_t>(o)]);
        EXPECT_EQ(t->cursorPosition(), o);
    }
    view.select(3, 3);  // between the CR and the LF: the caret stays before the break
    EXPECT_EQ(t->cursorPosition(), 2);
    int start = 0, end = 0;
    EXPECT_EQ(t->textAtOffset(2, QAccessible::CharBoundary, &start, &end), QStringLiteral("\n"));
    EXPECT_EQ(end, 3);
}

TEST_F(AccessibleText, EditsThroughTheReaderAreTheUsersOwn) {
    view.setAllText("yksi\r\nkolme"_a);
    view.select(8, 8);  // "ko|lme"
    int changes = 0;
    view.changed = [&] { ++changes; };
    QAccessibleEditableTextInterface* e = accessibleOf(view)->editableTextInterface();
    ASSERT_NE(e, nullptr);

    e->insertText(4, QString::fromUtf8("\nkaksi €"));
    EXPECT_EQ(view.document().text(), "yksi\r\nkaksi \x80\r\nkolme");
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(ours()->cursorPosition(), 15) << "the caret keeps to its text";
    view.undo();
    EXPECT_EQ(view.document().text(), "yksi\r\nkolme") << "one step";
    e->insertText(4, QString::fromUtf8("Ω"));  // no one to make the text UTF-8 for it
    EXPECT_EQ(view.document().text(), "yksi\r\nkolme");
    EXPECT_EQ(changes, 2);

    e->replaceText(0, 4, QStringLiteral("viisi"));
    e->deleteText(5, 6);  // the line break
    EXPECT_EQ(view.document().text(), "viisikolme");
    EXPECT_EQ(changes, 4);
    accessibleOf(view)->setText(QAccessible::Value, QStringLiteral("uusi\nteksti"));
    EXPECT_EQ(view.document().text(), "uusi\r\nteksti");
    EXPECT_EQ(accessibleOf(view)->text(QAccessible::Value), QStringLiteral("uusi\nteksti"));
    view.changed = nullptr;
}

// The cells a reader's magnifier and pointer review use: each character's box is where a point
// finds that character again, a tab's as wide as the tab; a range asked for comes into sight.
TEST_F(AccessibleText, CharacterBoxesAndPointsAgree) {
    view.resize(300, 120);
    view.show();
    QApplication::processEvents();
    view.setAllText("a\tbc\r\ndef"_a);
    QAccessibleTextInterface* t = ours();
    const int n = t->characterCount();
    for (int o = 0; o < n; ++o) {
        const QRect r = t->characterRect(o);
        ASSERT_FALSE(r.isEmpty()) << o;
        EXPECT_EQ(t->offsetAtPoint(r.center()), o);
    }
    EXPECT_FALSE(t->characterRect(n).isValid());
    EXPECT_NEAR(t->characterRect(1).width(), 7 * t->characterRect(0).width(), 2);
    EXPECT_GT(t->characterRect(5).top(), t->characterRect(4).top());
    EXPECT_EQ(t->offsetAtPoint(t->characterRect(7).center() + QPoint(200, 0)), -1) << "beyond the line's end";

    std::string lines;
    for (int i = 0; i < 500; ++i) lines += "rivi " + std::to_string(1000 + i) + "\r\n";
    view.setAllText(lines);
    const int far = 400 * 10;  // 400 lines of ten characters on
    ASSERT_EQ(t->text(far, far + 9), QStringLiteral("rivi 1400"));
    EXPECT_FALSE(view.viewport()->rect().contains(view.viewport()->mapFromGlobal(t->characterRect(far).center())));
    t->scrollToSubstring(far, far + 9);
    EXPECT_TRUE(view.viewport()->rect().contains(view.viewport()->mapFromGlobal(t->characterRect(far).center())));
    view.hide();
}

// A listening reader hears what is typed and removed, where the caret goes and what is selected.
class AccessibleTextEvents : public AccessibleText {
protected:
    struct Heard {
        QAccessible::Event type;
        QString text;
        int position;
        bool operator==(const Heard&) const = default;
        friend void PrintTo(const Heard& h, std::ostream* os) {
            *os << "event 0x" << std::hex << h.type << std::dec << " \"" << h.text.toStdString() << "\" " << h.position;
        }
    };
    static inline std::vector<Heard> heard;
    static void listen(QAccessibleEvent* e) {
        switch (e->type()) {
        case QAccessible::TextInserted: {
            auto* i = static_cast<QAccessibleTextInsertEvent*>(e);
            heard.push_back({e->type(), i->textInserted(), i->changePosition()});
            break;
        }
        case QAccessible::TextRemoved: {
            auto* r = static_cast<QAccessibleTextRemoveEvent*>(e);
            heard.push_back({e->type(), r->textRemoved(), r->changePosition()});
            break;
        }
        case QAccessible::TextUpdated: {
            auto* u = static_cast<QAccessibleTextUpdateEvent*>(e);
            heard.push_back({e->type(), u->textRemoved() + QLatin1Char('>') + u->textInserted(), u->changePosition()});
            break;
        }
        case QAccessible::TextCaretMoved:
            heard.push_back({e->type(), {}, static_cast<QAccessibleTextCursorEvent*>(e)->cursorPosition()});
            break;
        case QAccessible::TextSelectionChanged: {
            auto* s = static_cast<QAccessibleTextSelectionEvent*>(e);
            heard.push_back({e->type(), QString::number(s->selectionStart()), s->selectionEnd()});
            break;
        }
        default: break;
        }
    }
    // No reader runs with the tests: the test listens in its place.
    void SetUp() override {
        saved_ = readerNews();
        readerNews() = {[] { return true; }, listen};
        heard.clear();
    }
    void TearDown() override { readerNews() = saved_; }
    void press(int key, Qt::KeyboardModifiers mods = Qt::NoModifier, const QString& text = {}) {
        QKeyEvent down(QEvent::KeyPress, key, mods, text);
        QCoreApplication::sendEvent(&view, &down);
    }
    ReaderNews saved_;
};

TEST_F(AccessibleTextEvents, TypingAndMovingTellTheReader) {
    view.setAllText("ab\r\ncd"_a);
    view.select(4, 4);  // before "c": offset 3
    heard.clear();
    press(Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
    press(Qt::Key_Backspace);
    press(Qt::Key_Backspace);  // the line break, one character
    press(Qt::Key_Right, Qt::ShiftModifier);
    using A = QAccessible;
    const std::vector<Heard> want{
        {A::TextInserted, "x", 3}, {A::TextCaretMoved, {}, 4},   {A::TextRemoved, "x", 3}, {A::TextCaretMoved, {}, 3},
        {A::TextRemoved, "\n", 2}, {A::TextCaretMoved, {}, 2},   {A::TextCaretMoved, {}, 3}, {A::TextSelectionChanged, "2", 3},
    };
    EXPECT_EQ(heard, want);
}

// An edit that joins a lone CR and a lone LF into one break, or splits one into two, is heard
// as the characters it takes or brings between them; one that leaves what shows as it was is
// not heard at all. In UTF-8, bytes the program's edit adds to a cut sequence make it a
// character.
TEST_F(AccessibleTextEvents, AnEditThatJoinsOrSplitsALineBreakIsHeardAsItShows) {
    view.setAllText("a\rb\nc"_a);
    view.select(2, 2);  // after the lone CR
    heard.clear();
    press(Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));  // no pair made: just the letter
    ASSERT_FALSE(heard.empty());
    EXPECT_EQ(heard.front(), (Heard{QAccessible::TextInserted, "x", 2}));

    // a0 \n1 X2 \n3 b4: without the X the CR and the LF are one break.
    view.setAllText("a\rX\nb");
    view.select(2, 3);
    heard.clear();
    view.replaceSelection("");
    ASSERT_FALSE(heard.empty());
    EXPECT_EQ(heard.front(), (Heard{QAccessible::TextRemoved, "X\n", 2}));
    heard.clear();
    view.undo();  // between the CR and the LF again
    ASSERT_FALSE(heard.empty());
    EXPECT_EQ(heard.front(), (Heard{QAccessible::TextInserted, "X\n", 2}));

    view.setAllText("a\rb");
    view.select(2, 2);
    heard.clear();
    view.replaceSelection("\n");  // the lone CR and the LF become one break: nothing shows new
    EXPECT_EQ(heard, std::vector<Heard>{});

    view.setUtf8(true);
    view.setAllText("a\xC3");
    view.select(2, 2);
    heard.clear();
    view.replaceSelection("\xA4");
    ASSERT_FALSE(heard.empty());
    EXPECT_EQ(heard.front(), (Heard{QAccessible::TextUpdated, QString::fromUtf8("\uFFFD>ä"), 1}));
    view.setUtf8(false);
}

}  // namespace
}  // namespace kr::platform
