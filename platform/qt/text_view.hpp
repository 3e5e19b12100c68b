#pragma once
// The widget of a multi-line text box: it holds the document's bytes themselves (see
// byte_document.hpp) and draws only the lines in sight, so a large document costs about its
// own size however the window is sized, and positions are the model's positions.
//
// A line ends at a CR LF pair. Every other byte is a character in one column of a monospaced
// grid: its Windows-1252 character, a lone CR, a lone LF and a zero byte as their symbols, the
// other control bytes as a box; a tab reaches the next multiple of eight columns. The caret
// never stands between the CR and the LF of a break, which the keys move over and delete whole.
//
// Typed, pasted and input-method text goes in as Windows-1252: a character the code page lacks
// becomes '?' as it is typed, so the box never shows what the file will not hold.
#include <QAbstractScrollArea>
#include <QBasicTimer>
#include <QFont>
#include <QString>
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

    const ByteDocument& document() const { return doc_; }
    ByteDocument& document() { return doc_; }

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
    // An edit of [from, to) as a step of the history, the caret after it; true when the text
    // changed. The user's edits tell `changed` too.
    bool applyEdit(std::int64_t from, std::int64_t to, std::string_view text, Run run);
    void userEdit(std::int64_t from, std::int64_t to, std::string_view text, Run run);
    // After an undo or a redo: the selection it brings back, in sight.
    void showStep(ByteDocument::Selection s);
    void moveCaret(std::int64_t to, bool extend);
    void afterChange();
    // After the text was replaced whole: caret, width, scroll bars.
    void afterAssign();
    void measure();
    void updateScrollBars();
    void ensureCaretVisible();
    void restartBlink();
    int visibleRows() const;
    int visibleColumns() const;
    // Positions one step away, a CR LF being one step; and word steps.
    std::int64_t nextPosition(std::int64_t pos) const;
    std::int64_t previousPosition(std::int64_t pos) const;
    std::int64_t nextWord(std::int64_t pos) const;
    std::int64_t previousWord(std::int64_t pos) const;
    std::int64_t positionInLine(std::int64_t line, std::int64_t column) const;
    void widen(std::int64_t fromLine, std::int64_t toLine);
    void drawLine(QPainter& p, std::int64_t line, int y, std::int64_t firstColumn, int columns);

    ByteDocument doc_;
    std::int64_t anchor_ = 0, caret_ = 0;
    std::int64_t wantedColumn_ = -1;  // the column Up and Down keep to
    std::int64_t widest_ = 0;         // columns of the widest line seen
    QFont face_;                      // the fixed-pitch face the grid is drawn in
    qreal cell_ = 8;                  // the width of a column
    int lineHeight_ = 16, ascent_ = 12;
    std::array<bool, 256> ownCell_{};  // characters drawn one by one, in their column
    bool caretShown_ = true;
    bool selecting_ = false;
    QPoint lastMouse_;
    QBasicTimer blink_, autoScroll_;
};

}  // namespace kr::platform
