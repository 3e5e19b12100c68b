#pragma once
// The widget of a multi-line text box: it holds the document's bytes themselves (see
// byte_document.hpp) and draws only the lines in sight, so a large document costs about its
// own size however the window is sized, and positions are the model's positions.
//
// A line ends at a line break: CR LF, a lone LF or a lone CR. The bytes read as Windows-1252,
// one character a byte, or as UTF-8 (ByteDocument::utf8), one character a sequence and a byte
// that begins none as U+FFFD. Each character is one column of a monospaced grid: its own
// glyph, a zero byte as a symbol, the other control characters as a box; a tab reaches the
// next multiple of eight columns. A character beyond ASCII in a UTF-8 document (and any whose
// glyph is not one column wide) is drawn alone in its cell, so the columns stay aligned. The
// caret never stands between the CR and the LF of a break or inside a UTF-8 sequence: the
// keys move over a break and a character whole, and delete them whole.
//
// Typed, pasted and input-method text goes in with its line breaks made the view's own break
// (setLineBreak), as UTF-8 or as Windows-1252. Text with a character Windows-1252 lacks asks
// foreignCharacters first, which may make the document UTF-8 to take it; otherwise nothing goes
// in (and the host beeps): the box never shows what the file will not hold.
//
// A screen reader sees the box through text_view_accessible.hpp, in characters as shown (a
// line break is one, "\n"; a UTF-8 sequence is one), and hears of edits, caret moves and
// selections as they happen. A selection the user makes is the X11 PRIMARY selection too, and
// a middle click pastes that one.
#include <QAbstractScrollArea>
#include <QBasicTimer>
#include <QFont>
#include <QMimeData>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QStringView>
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/qt/byte_document.hpp"

namespace kr::platform {

class TextView : public QAbstractScrollArea {
public:
    using Run = ByteDocument::Run;
    static constexpr int kTabWidth = 8;

    TextView();
    ~TextView() override;

    const ByteDocument& document() const { return doc_; }
    ByteDocument& document() { return doc_; }

    // How the bytes read: UTF-8 or Windows-1252. The bytes stay as they are; the lines are
    // drawn and measured anew.
    void setUtf8(bool on);
    // The line break Enter types and that the line breaks of text coming in become ("\r\n",
    // "\n" or "\r").
    void setLineBreak(std::string_view b) { lineBreak_.assign(b); }
    const std::string& lineBreak() const { return lineBreak_; }
    // Asked when text coming into a Windows-1252 document holds characters the code page lacks
    // (each once, as UTF-8): true when the document is UTF-8 now (its bytes converted), and the
    // text then goes in as UTF-8; false, or no one to ask, and nothing goes in.
    std::function<bool(std::string_view utf8)> foreignCharacters;

    // The whole text anew, the caret at the start; the history goes.
    void setAllText(std::string_view text);
    // The same with bytes that `fill` writes into the document's memory (ByteDocument::assignFrom):
    // nothing changes unless the text is replaced.
    ByteDocument::Filled setAllTextFrom(std::size_t size, const std::function<bool(char*)>& fill);
    std::int64_t selectionStart() const { return std::min(anchor_, caret_); }
    std::int64_t selectionEnd() const { return std::max(anchor_, caret_); }
    std::int64_t caret() const { return caret_; }
    // Selects from anchor to caret; a position inside a line break moves to the break's start
    // (to its end for the far end of a selection that goes forward).
    void select(std::int64_t anchor, std::int64_t caret);
    // Replaces the selection as one step of the history; the caret ends after the new text.
    void replaceSelection(std::string_view text, Run run = Run::None);
    void undo();
    void redo();
    void copy() const;
    void cut();
    void paste();

    // What a line shows: its characters as drawn, a tab as '\t'.
    QString shownLine(std::int64_t line) const;
    // The character a Windows-1252 byte shows as within its line (a tab as '\t').
    static char16_t shownChar(unsigned char b);
    // The character that starts at a position as the view shows it: a line break '\n'.
    char32_t shownAt(std::int64_t pos) const;
    // What [from, to) shows, each line break as one '\n'; an end inside a break or a UTF-8
    // sequence takes the whole of it.
    QString shownText(std::int64_t from, std::int64_t to) const;
    // The cell the character at a position is drawn in, in the viewport's coordinates (a tab's
    // as wide as the tab, a line break's one column after its line).
    QRect characterBox(std::int64_t pos) const;
    // The position of the character drawn under a point of the viewport, -1 where none is.
    std::int64_t positionUnder(QPoint p) const;
    // Scrolls so that [from, to) is in sight, its start first when it does not fit.
    void showRange(std::int64_t from, std::int64_t to);
    // Replaces [from, to) as the user's own edit (one step of the history; `changed` is told),
    // made elsewhere than at the caret: the caret and the selection keep to their text.
    void editAsUser(std::int64_t from, std::int64_t to, std::string_view text);
    // The same with text from outside (a screen reader's), which goes in as typed text does.
    void replaceAsUser(std::int64_t from, std::int64_t to, QStringView text);
    // The column a position is drawn in (tabs expanded).
    std::int64_t columnOf(std::int64_t pos) const;
    // The point of the caret in the viewport's coordinates (the top of its line).
    QPoint caretPoint() const;
    // The position a point of the viewport stands for.
    std::int64_t positionAt(QPoint p) const;

    // Called after every change the user makes (typing, deleting, cutting, pasting, undo).
    std::function<void()> changed;
    // Called after a mouse press has moved the caret.
    std::function<void(QMouseEvent*)> afterMousePress;

protected:
    bool event(QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    // A middle click pastes the PRIMARY selection where it clicks.
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void changeEvent(QEvent* e) override;
    void timerEvent(QTimerEvent* e) override;
    void inputMethodEvent(QInputMethodEvent* e) override;
    QVariant inputMethodQuery(Qt::InputMethodQuery q) const override;
    void scrollContentsBy(int dx, int dy) override;

private:
    // An edit of [from, to) as a step of the history, the caret after it (or, given `after`,
    // that selection); true when the text changed. The user's edits tell `changed` too.
    bool applyEdit(std::int64_t from, std::int64_t to, std::string_view text, Run run,
                   const ByteDocument::Selection* after = nullptr);
    // Sets the selection without moving the view: an end inside a break moves to the break's
    // start (the far end of a forward selection to its end).
    void placeSelection(std::int64_t anchor, std::int64_t caret);
    void userEdit(std::int64_t from, std::int64_t to, std::string_view text, Run run);
    // An undo (forward false) or a redo.
    void step(bool forward);
    // After an undo or a redo: the selection it brings back, in sight.
    void showStep(ByteDocument::Selection s);
    void moveCaret(std::int64_t to, bool extend);
    void afterChange();
    // After the text was replaced whole: caret, width, scroll bars.
    void afterAssign();
    void measure();
    void updateScrollBars();
    void ensureCaretVisible();
    void ensureVisible(std::int64_t pos);
    void restartBlink();
    int visibleRows() const;
    int visibleColumns() const;
    // Text coming in as the bytes that [from, to) is to become (see foreignCharacters); false
    // when it cannot go in. A document made UTF-8 for it keeps from, to and the selection on
    // their characters.
    bool takeIn(QStringView text, std::int64_t& from, std::int64_t& to, std::string& bytes);
    // A character of a line: what it shows as, and where the next begins.
    struct Shown {
        char32_t ch;
        std::int64_t end;
    };
    Shown charAt(std::int64_t pos) const;
    // Whether each byte of [from, to) is one column: no tab, and in UTF-8 no byte beyond ASCII.
    bool plain(std::int64_t from, std::int64_t to) const;
    // The columns a character takes at a column.
    static std::int64_t widthAt(char32_t ch, std::int64_t column) {
        return ch == U'\t' ? kTabWidth - column % kTabWidth : 1;
    }
    // Where the character a position lies in begins (a position inside a break or a sequence).
    std::int64_t charStart(std::int64_t pos) const;
    // Positions one step away, a CR LF and a UTF-8 sequence being one step; and word steps.
    std::int64_t nextPosition(std::int64_t pos) const;
    std::int64_t previousPosition(std::int64_t pos) const;
    std::int64_t nextWord(std::int64_t pos) const;
    // The class of the character at a position for word steps: 0 blank, 1 letter or digit, 2 other.
    int classAt(std::int64_t pos) const;
    std::int64_t previousWord(std::int64_t pos) const;
    std::int64_t positionInLine(std::int64_t line, std::int64_t column) const;
    void widen(std::int64_t fromLine, std::int64_t toLine);
    void drawLine(QPainter& p, std::int64_t line, int y, std::int64_t firstColumn, int columns);

    // ---- What a screen reader is told ----
    // An edit about to happen, as a listening reader will hear of it: the bytes it changes,
    // widened over a CR just before and an LF just after (either may pair with what the edit
    // puts there, or lose its partner) and, in UTF-8, over the characters either side (a
    // sequence cut by the program's edit may join what it puts there), and what those showed.
    struct Heard {
        bool listening = false;
        bool front = false;               // the character before the edit taken in
        bool whole = false;               // `before` holds all of it (a large edit's is cut)
        std::int64_t from = 0, tail = 0;  // widened start; bytes after the edit taken in
        QString before;
    };
    Heard hear(std::int64_t from, std::int64_t to) const;
    // Tells of an edit after it happened (`end`: where its new bytes end).
    void tell(const Heard& h, std::int64_t end);
    // Tells of a moved caret or a changed selection since the last time.
    void tellCaret();

    // ---- The PRIMARY selection ----
    // Offers a selection the user made to other programs.
    void offerPrimary();
    // Before the text changes: an offered selection still read from the text keeps a copy of
    // itself (or is withdrawn when too large for one).
    void keepPrimary();

    ByteDocument doc_;
    std::string lineBreak_ = "\r\n";
    std::int64_t anchor_ = 0, caret_ = 0;
    std::int64_t wantedColumn_ = -1;  // the column Up and Down keep to
    std::int64_t widest_ = 0;         // columns of the widest line seen
    QFont face_;                      // the fixed-pitch face the grid is drawn in
    qreal cell_ = 8;                  // the width of a column
    int lineHeight_ = 16, ascent_ = 12;
    std::array<bool, 256> ownCell_{};  // bytes whose characters are drawn one by one, in their column
    bool caretShown_ = true;
    bool selecting_ = false;
    QPoint lastMouse_;
    QBasicTimer blink_, autoScroll_;
    std::int64_t toldCaret_ = 0, toldAnchor_ = 0;  // in characters, as the reader last heard
    QPointer<QMimeData> primary_;                   // the PRIMARY selection while we hold it
};

}  // namespace kr::platform
