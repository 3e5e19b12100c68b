// The multi-line text box through its store: documents of every line-break form and in UTF-8
// show, step, delete, take typed and pasted text and give copied text by their characters;
// text a Windows-1252 document cannot hold asks the store's owner first; the edit listener
// hears every change of the bytes.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QClipboard>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "platform/forms.hpp"
#include "platform/qt/qt_backend.hpp"
#include "platform/qt/qt_text.hpp"
#include "platform/qt/text_view.hpp"
#include "qt_app.hpp"
#include "text/ansi.hpp"
#include "text/error.hpp"

namespace kr::platform {
namespace {

using Enc = TextEncoding;

class Bare final : public Form {
public:
    Bare() : Form("frmTesti") {}

protected:
    void design() override {}
};

ControlDesign boxDesign() {
    ControlDesign d;
    d.name = "txtTeksti";
    d.kind = Kind::TextBox;
    d.multiLine = d.scrollBars = true;
    return d;
}

// Documents of each form: their bytes, their lines as shown, and each position the caret
// stops at from the start to the end.
struct Doc {
    const char* what;
    std::string bytes;
    Enc encoding;
    std::vector<QString> lines;
    std::vector<std::int64_t> stops;
};

const std::vector<Doc>& docs() {
    static const std::vector<Doc> all{
        {"ANSI, CR LF", "ab\r\n\xE4\r\n", Enc::Ansi, {"ab", QString::fromUtf8("ä"), ""}, {0, 1, 2, 4, 5, 7}},
        {"LF", "ab\n\xE4\n", Enc::Ansi, {"ab", QString::fromUtf8("ä"), ""}, {0, 1, 2, 3, 4, 5}},
        {"CR", "ab\r\xE4\r", Enc::Ansi, {"ab", QString::fromUtf8("ä"), ""}, {0, 1, 2, 3, 4, 5}},
        // a0 CR1 LF2 b3 LF4 CR5 c6 CR7 d8: an LF before a CR is two breaks
        {"mixed", "a\r\nb\n\rc\rd", Enc::Ansi, {"a", "b", "", "c", "d"}, {0, 1, 3, 4, 5, 6, 7, 8, 9}},
        // ä0-1 €2-4 CR5 LF6 漢7-9 😀10-13 x14
        {"UTF-8", "\xC3\xA4\xE2\x82\xAC\r\n\xE6\xBC\xA2\xF0\x9F\x98\x80x", Enc::Utf8,
         {QString::fromUtf8("ä€"), QString::fromUtf8("漢😀x")}, {0, 2, 5, 7, 10, 14, 15}},
        // Bytes that begin no character show as U+FFFD each.
        {"UTF-8 with bytes that are no character", "a\xFF\xE4\x62", Enc::Utf8, {QString::fromUtf8("a\uFFFD\uFFFDb")},
         {0, 1, 2, 3, 4}},
    };
    return all;
}

class TextForms : public ::testing::Test {
protected:
    static void SetUpTestSuite() { kr::test::startQt(); }
    // The backend makes the box's store, as it does for a window's.
    void SetUp() override {
        Runtime::get().setBackend(&backend);
        owner = std::make_unique<Control>(*form, boxDesign());
        owner->on().change = [this] { ++changes; };
        ASSERT_NE(dynamic_cast<QtTextStore*>(&owner->store()), nullptr);
    }
    void TearDown() override {
        owner.reset();
        Runtime::get().setBackend(nullptr);
    }

    void open(const std::string& bytes, Enc encoding, std::string_view lineBreak = "\r\n") {
        store().setEncoding(encoding);
        store().setLineBreak(lineBreak);
        store().setText(bytes);
        changes = 0;
    }
    TextView& view() { return *store().widget(); }
    std::string bytes() { return store().text(); }
    void press(int key, Qt::KeyboardModifiers mods = Qt::NoModifier, const QString& text = {}) {
        QKeyEvent down(QEvent::KeyPress, key, mods, text);
        QCoreApplication::sendEvent(store().widget(), &down);
    }
    void commit(const QString& text) {
        QInputMethodEvent e;
        e.setCommitString(text);
        QCoreApplication::sendEvent(store().widget(), &e);
    }
    void paste(const QString& text) {
        QGuiApplication::clipboard()->setText(text);
        press(Qt::Key_V, Qt::ControlModifier);
    }
    // Text coming in at the caret by each way the user has: keys, an input method, a paste, a
    // screen reader's edit.
    enum class Way { Keys, InputMethod, Paste, Reader };
    static constexpr Way kWays[] = {Way::Keys, Way::InputMethod, Way::Paste, Way::Reader};
    void bring(Way way, const QString& text) {
        switch (way) {
        case Way::Keys: press(Qt::Key_unknown, {}, text); break;
        case Way::InputMethod: commit(text); break;
        case Way::Paste: paste(text); break;
        case Way::Reader: {
            QAccessibleInterface* a = QAccessible::queryAccessibleInterface(store().widget());
            const int at = a->textInterface()->cursorPosition();
            a->editableTextInterface()->insertText(at, text);
            break;
        }
        }
    }

    QtBackend backend;
    std::shared_ptr<Bare> form = std::make_shared<Bare>();
    std::unique_ptr<Control> owner;
    QtTextStore& store() { return static_cast<QtTextStore&>(owner->store()); }
    int changes = 0;
};

TEST_F(TextForms, DocumentsShowAndStepByTheirCharacters) {
    view().resize(400, 200);
    view().show();
    for (const Doc& d : docs()) {
        SCOPED_TRACE(d.what);
        open(d.bytes, d.encoding);
        const ByteDocument& doc = view().document();
        ASSERT_EQ(doc.lineCount(), static_cast<std::int64_t>(d.lines.size()));
        for (std::size_t l = 0; l < d.lines.size(); ++l)
            EXPECT_EQ(view().shownLine(static_cast<std::int64_t>(l)), d.lines[l]) << "line " << l;

        // Right from the start stops at each character; Left from the end at each again.
        std::vector<std::int64_t> right{view().caret()}, left;
        for (std::size_t i = 1; i < d.stops.size(); ++i) {
            press(Qt::Key_Right);
            right.push_back(view().caret());
        }
        EXPECT_EQ(right, d.stops);
        left.push_back(view().caret());
        for (std::size_t i = 1; i < d.stops.size(); ++i) {
            press(Qt::Key_Left);
            left.insert(left.begin(), view().caret());
        }
        EXPECT_EQ(left, d.stops);

        // A character is a column: the stops before it on its line; its cell finds it again.
        for (std::int64_t s : d.stops) {
            const std::int64_t start = doc.lineStart(doc.lineOf(s));
            const auto column =
                std::count_if(d.stops.begin(), d.stops.end(), [&](std::int64_t t) { return t >= start && t < s; });
            EXPECT_EQ(view().columnOf(s), column) << "position " << s;
            if (s < doc.size()) {
                EXPECT_EQ(view().positionUnder(view().characterBox(s).center()), s) << "position " << s;
            }
        }
    }
    view().hide();
}

TEST_F(TextForms, BackspaceAndDeleteTakeAWholeCharacter) {
    struct Case {
        const char* what;
        std::string text;
        Enc encoding;
        std::int64_t caret;
        int key;
        std::string after;
        std::int64_t caretAfter;
    } cases[] = {
        {"Backspace after CR LF", "a\r\nb", Enc::Ansi, 3, Qt::Key_Backspace, "ab", 1},
        {"Backspace after a lone CR", "a\rb", Enc::Ansi, 2, Qt::Key_Backspace, "ab", 1},
        {"Backspace after a lone LF", "a\nb", Enc::Ansi, 2, Qt::Key_Backspace, "ab", 1},
        {"Delete before CR LF", "a\r\nb", Enc::Ansi, 1, Qt::Key_Delete, "ab", 1},
        {"Delete before a lone CR", "a\rb", Enc::Ansi, 1, Qt::Key_Delete, "ab", 1},
        {"Delete before LF CR: the LF alone", "a\n\rb", Enc::Ansi, 1, Qt::Key_Delete, "a\rb", 1},
        {"Backspace after ä", "x\xC3\xA4y", Enc::Utf8, 3, Qt::Key_Backspace, "xy", 1},
        {"Backspace after an emoji", "x\xF0\x9F\x98\x80", Enc::Utf8, 5, Qt::Key_Backspace, "x", 1},
        {"Delete before 漢", "\xE6\xBC\xA2y", Enc::Utf8, 0, Qt::Key_Delete, "y", 0},
        {"Delete before a byte that is no character", "\xFF\xC3\xA4", Enc::Utf8, 0, Qt::Key_Delete, "\xC3\xA4", 0},
        {"Backspace after a Windows-1252 byte", "x\xC3\xA4", Enc::Ansi, 3, Qt::Key_Backspace, "x\xC3", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        open(c.text, c.encoding);
        view().select(c.caret, c.caret);
        press(c.key);
        EXPECT_EQ(bytes(), c.after);
        EXPECT_EQ(view().caret(), c.caretAfter);
        EXPECT_EQ(changes, 1);
    }
}

// Enter types the store's line break, and every break of a pasted text becomes it.
TEST_F(TextForms, LineBreaksGoInAsTheStoresOwn) {
    for (std::string brk : {"\r\n", "\n", "\r"}) {
        SCOPED_TRACE(::testing::PrintToString(brk));
        open("ab", Enc::Ansi, brk);
        view().select(1, 1);
        press(Qt::Key_Return);
        EXPECT_EQ(bytes(), "a" + brk + "b");
        EXPECT_EQ(view().caret(), static_cast<std::int64_t>(1 + brk.size()));
        paste(QString::fromUtf8("1\r\n2\n3\r4\u20295"));
        EXPECT_EQ(bytes(), "a" + brk + "1" + brk + "2" + brk + "3" + brk + "4" + brk + "5b");
        EXPECT_EQ(view().document().lineCount(), 6);
    }
}

// Characters go in as the document's encoding has them, however they come.
TEST_F(TextForms, TypedTextGoesInInTheDocumentsEncoding) {
    struct Case {
        Enc encoding;
        const char* typed;
        std::string in;
    } cases[] = {
        {Enc::Utf8, "ä", "\xC3\xA4"},
        {Enc::Ansi, "ä", "\xE4"},
        {Enc::Utf8, "€😀", "\xE2\x82\xAC\xF0\x9F\x98\x80"},
        {Enc::Ansi, "€", "\x80"},
    };
    for (const Case& c : cases) {
        for (Way way : kWays) {
            SCOPED_TRACE(std::string(c.typed) + " by way " + std::to_string(static_cast<int>(way)));
            open("<>", c.encoding);
            view().select(1, 1);
            bring(way, QString::fromUtf8(c.typed));
            EXPECT_EQ(bytes(), "<" + c.in + ">");
            EXPECT_EQ(view().caret(), static_cast<std::int64_t>(1 + c.in.size()));
            EXPECT_EQ(changes, 1);
        }
    }
}

// A copy gives the characters with "\n" for each break; pasted back into a document of the
// same form it gives the same bytes (a mixed one takes the store's break throughout).
TEST_F(TextForms, CopiedTextPastesBackTheSame) {
    struct Case {
        const Doc& doc;
        std::string lineBreak;
        QString copied;
        std::string pasted;
    } cases[] = {
        {docs()[0], "\r\n", QString::fromUtf8("ab\nä\n"), docs()[0].bytes},
        {docs()[1], "\n", QString::fromUtf8("ab\nä\n"), docs()[1].bytes},
        {docs()[2], "\r", QString::fromUtf8("ab\nä\n"), docs()[2].bytes},
        {docs()[3], "\n", "a\nb\n\nc\nd", "a\nb\n\nc\nd"},
        {docs()[4], "\r\n", QString::fromUtf8("ä€\n漢😀x"), docs()[4].bytes},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.doc.what);
        open(c.doc.bytes, c.doc.encoding, c.lineBreak);
        view().select(0, view().document().size());
        press(Qt::Key_C, Qt::ControlModifier);
        EXPECT_EQ(QGuiApplication::clipboard()->text(), c.copied);
        press(Qt::Key_X, Qt::ControlModifier);
        EXPECT_EQ(bytes(), "");
        press(Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(bytes(), c.pasted);
    }
}

// Text with characters Windows-1252 lacks asks the store's owner, with those characters: one
// that makes the document UTF-8 gets the text in as UTF-8 where the caret was; one that
// refuses (or no one to ask) leaves the document as it was. Never a '?' in their place.
TEST_F(TextForms, ForeignCharactersAskTheOwnerFirst) {
    enum class Owner { Converts, Refuses, Absent };
    for (Owner who : {Owner::Converts, Owner::Refuses, Owner::Absent}) {
        for (Way way : kWays) {
            SCOPED_TRACE("owner " + std::to_string(static_cast<int>(who)) + " way " +
                         std::to_string(static_cast<int>(way)));
            open("\xE4\xF6", Enc::Ansi);  // äö
            view().select(1, 1);
            std::vector<std::string> asked;
            store().onForeignCharacters = [&](std::string_view utf8) {
                asked.emplace_back(utf8);
                if (who == Owner::Refuses) return false;
                store().setText(text::ansiToUtf8(store().text()));
                store().setEncoding(Enc::Utf8);
                return true;
            };
            if (who == Owner::Absent) store().onForeignCharacters = nullptr;
            bring(way, QString::fromUtf8("Ωж€😀"));
            if (who == Owner::Converts) {
                EXPECT_EQ(bytes(), "\xC3\xA4\xCE\xA9\xD0\xB6\xE2\x82\xAC\xF0\x9F\x98\x80\xC3\xB6");
                EXPECT_EQ(view().caret(), 13);
                EXPECT_EQ(view().shownLine(0), QString::fromUtf8("äΩж€😀ö"));
            } else {
                EXPECT_EQ(bytes(), "\xE4\xF6");
                EXPECT_EQ(store().encoding(), Enc::Ansi);
                EXPECT_EQ(view().caret(), 1);
                EXPECT_EQ(changes, 0);
            }
            EXPECT_EQ(asked, who == Owner::Absent ? std::vector<std::string>{}
                                                    : std::vector<std::string>{"\xCE\xA9\xD0\xB6\xF0\x9F\x98\x80"});
        }
    }
    store().onForeignCharacters = nullptr;
}

// The signs the box once showed for a lone CR, LF and a zero byte are characters like any
// other now: Windows-1252 lacks them.
TEST_F(TextForms, TheOldBreakSymbolsAreForeignCharacters) {
    open("x", Enc::Ansi);
    view().select(1, 1);
    int asked = 0;
    store().onForeignCharacters = [&](std::string_view) { return ++asked, false; };
    paste(QString(QChar(kCrSymbol)) + QChar(kLfSymbol) + QChar(kNulSymbol));
    EXPECT_EQ(bytes(), "x");
    EXPECT_EQ(asked, 1);
    store().onForeignCharacters = nullptr;
}

TEST_F(TextForms, TheEditListenerHearsEveryEdit) {
    using Edit = std::tuple<std::int64_t, std::int64_t, std::string>;
    std::vector<Edit> heard;
    store().setEditListener([&](std::int64_t at, std::int64_t removed, std::string_view inserted) {
        heard.emplace_back(at, removed, std::string(inserted));
    });
    open("ab", Enc::Utf8, "\n");
    view().select(2, 2);
    press(Qt::Key_unknown, {}, QString::fromUtf8("ä"));
    press(Qt::Key_Return);
    press(Qt::Key_Backspace);
    press(Qt::Key_Backspace);  // the ä, both its bytes
    view().undo();  // both Backspaces, one step
    store().setSelection(0, 1);
    store().replaceSelection("Z");
    const std::vector<Edit> want{
        {0, 0, "ab"}, {2, 0, "\xC3\xA4"}, {4, 0, "\n"}, {4, 1, ""}, {2, 2, ""}, {2, 0, "\xC3\xA4\n"}, {0, 1, "Z"},
    };
    EXPECT_EQ(heard, want);
    store().setEditListener(nullptr);
    press(Qt::Key_X, {}, "x");
    EXPECT_EQ(heard.size(), want.size()) << "a listener taken away hears no more";
}

TEST_F(TextForms, ALineBreakIsOneOfThreeForms) {
    EXPECT_THROW(store().setLineBreak("\n\r"), VbError);
    EXPECT_EQ(store().lineBreak(), "\r\n");
}

}  // namespace
}  // namespace kr::platform
