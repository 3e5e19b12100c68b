#include "platform/qt/text_view.hpp"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QtMath>
#include <algorithm>
#include <climits>

#include "platform/qt/qt_fonts.hpp"
#include "platform/qt/qt_text.hpp"
#include "platform/qt/text_view_accessible.hpp"
#include "text/ansi.hpp"

namespace kr::platform {
namespace {

// Control characters other than the tab, the line breaks and the zero byte show as a box.
constexpr char16_t kControlSymbol = 0x25AF;  // ▯

const std::array<char16_t, 256>& shownChars() {
    static const std::array<char16_t, 256> table = [] {
        std::array<char16_t, 256> t{};
        for (int b = 0; b < 256; ++b) {
            const char32_t u = text::ansiToUnicode(static_cast<unsigned char>(b));
            t[static_cast<std::size_t>(b)] =
                u < 0x20 || (u >= 0x7F && u < 0xA0) ? kControlSymbol : static_cast<char16_t>(u);
        }
        t['\t'] = u'\t';
        t[0] = kNulSymbol;
        t['\r'] = u'\n';  // a line break, whichever its form
        t['\n'] = u'\n';
        return t;
    }();
    return table;
}

// What a reader hears of one edit at most: the text of a larger one is cut there (a reader
// speaks no more of it, and a document replaced whole is not sent across the bus).
constexpr std::int64_t kHeardMost = std::int64_t{1} << 16;

// A selection offered as PRIMARY larger than this is not copied when its text is about to
// change: it is withdrawn instead.
constexpr std::int64_t kPrimaryCopyMost = std::int64_t{16} << 20;

QString plainTextType() { return QStringLiteral("text/plain"); }

// The X11 PRIMARY selection as the view offers it. Its text is made only when a program asks
// for it, from the view's bytes, so selecting all of a large document costs nothing until a
// paste; before those bytes change the view has it keep a copy (TextView::keepPrimary).
class PrimarySelection final : public QMimeData {
public:
    PrimarySelection(TextView& view, std::int64_t from, std::int64_t to) : view_(&view), from_(from), to_(to) {}
    std::int64_t from() const { return from_; }
    std::int64_t to() const { return to_; }
    bool reading() const { return !kept_; }
    void keep() {
        text_ = retrieveData(plainTextType(), QMetaType(QMetaType::QString)).toString();
        kept_ = true;
    }
    QStringList formats() const override { return {plainTextType()}; }
    bool hasFormat(const QString& type) const override { return type == plainTextType(); }

protected:
    QVariant retrieveData(const QString& type, QMetaType) const override {
        if (type != plainTextType()) return {};
        if (kept_) return text_;
        if (!view_) return QString();
        std::string bytes;
        view_->document().appendTo(bytes, from_, to_);
        return fromDocumentBytes(bytes, view_->document().utf8());  // as a copy puts it on the clipboard
    }

private:
    QPointer<TextView> view_;
    std::int64_t from_, to_;
    bool kept_ = false;
    QString text_;
};

// Classes of characters for word steps: blanks, letters and digits, everything else.
int classOf(char32_t c) {
    if (c == U' ' || c == U'\t') return 0;
    if (c == U'_' || QChar::isLetterOrNumber(c)) return 1;
    return 2;
}

const std::array<unsigned char, 256>& ansiClasses() {
    static const std::array<unsigned char, 256> table = [] {
        std::array<unsigned char, 256> t{};
        for (int b = 0; b < 256; ++b) {
            const char32_t c = text::ansiToUnicode(static_cast<unsigned char>(b));
            t[static_cast<std::size_t>(b)] = static_cast<unsigned char>(classOf(c));
        }
        return t;
    }();
    return table;
}

// Whether a piece of text is one column a byte: no tab, and in UTF-8 no byte beyond ASCII
// (eight bytes at a time: a large ASCII document is measured as fast as a Windows-1252 one).
bool plainBytes(const char* p, std::size_t n, bool utf8) {
    if (!utf8) return std::memchr(p, '\t', n) == nullptr;
    constexpr std::uint64_t ones = 0x0101010101010101ULL, highs = 0x8080808080808080ULL, tabs = ones * '\t';
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        std::uint64_t w;
        std::memcpy(&w, p + i, 8);
        const std::uint64_t t = w ^ tabs;  // a zero byte where a tab was
        if ((w & highs) || ((t - ones) & ~t & highs)) return false;
    }
    for (; i < n; ++i)
        if (static_cast<unsigned char>(p[i]) >= 0x80 || p[i] == '\t') return false;
    return true;
}

// Room between the frame and the text, in pixels.
constexpr int kLeftMargin = 4, kTopMargin = 2;

int clampToInt(std::int64_t v) { return static_cast<int>(std::clamp<std::int64_t>(v, 0, INT_MAX)); }

// The text of a key press that types something: printable characters, not a shortcut.
bool typesText(const QKeyEvent* e) {
    const QString t = e->text();
    if (t.isEmpty()) return false;
    const auto mods = e->modifiers();
    if ((mods & (Qt::ControlModifier | Qt::MetaModifier)) && !(mods & Qt::AltModifier)) return false;
    return std::all_of(t.begin(), t.end(), [](QChar c) { return c.unicode() >= 0x20 && c.unicode() != 0x7F; });
}

}  // namespace

TextView::TextView() {
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_InputMethodEnabled, true);
    viewport()->setCursor(Qt::IBeamCursor);
    viewport()->setBackgroundRole(QPalette::Base);
    viewport()->setAutoFillBackground(true);
    measure();
    updateScrollBars();
    adoptAccessibility(*this);
}

TextView::~TextView() { keepPrimary(); }

char16_t TextView::shownChar(unsigned char b) { return shownChars()[b]; }

// ---- Text and selection ----

void TextView::setAllText(std::string_view text) {
    keepPrimary();
    const Heard h = hear(0, doc_.size());
    doc_.assign(text);
    tell(h, doc_.size());
    afterAssign();
}

ByteDocument::Filled TextView::setAllTextFrom(std::size_t size, const std::function<bool(char*)>& fill) {
    keepPrimary();
    const Heard h = hear(0, doc_.size());
    const auto filled = doc_.assignFrom(size, fill);
    if (filled == ByteDocument::Filled::Replaced) {
        tell(h, doc_.size());
        afterAssign();
    }
    return filled;
}

void TextView::afterAssign() {
    anchor_ = caret_ = 0;
    wantedColumn_ = -1;
    // Without a tab a line is at most as wide as its bytes (exactly so in Windows-1252): the
    // widest is known from the index, and a large UTF-8 document is not counted through for a
    // scroll bar. Lines with tabs are measured.
    const bool measured = doc_.assignedTabs();
    widest_ = measured ? 0 : doc_.assignedLongest();
    if (measured) widen(0, doc_.lineCount() - 1);
    updateScrollBars();
    verticalScrollBar()->setValue(0);
    horizontalScrollBar()->setValue(0);
    viewport()->update();
    tellCaret();
}

void TextView::setUtf8(bool on) {
    if (doc_.utf8() == on) return;
    keepPrimary();
    const Heard h = hear(0, doc_.size());
    doc_.setUtf8(on);
    tell(h, doc_.size());
    placeSelection(anchor_, caret_);
    widest_ = doc_.assignedTabs() ? 0 : doc_.longestLine();
    if (doc_.assignedTabs()) widen(0, doc_.lineCount() - 1);
    updateScrollBars();
    ensureCaretVisible();
    viewport()->update();
    tellCaret();
}

std::int64_t TextView::charStart(std::int64_t pos) const {
    if (doc_.insideBreak(pos)) return pos - 1;
    return doc_.insideChar(pos) ? doc_.previousChar(pos) : pos;
}

void TextView::placeSelection(std::int64_t anchor, std::int64_t caret) {
    const std::int64_t n = doc_.size();
    anchor = std::clamp<std::int64_t>(anchor, 0, n);
    caret = std::clamp<std::int64_t>(caret, 0, n);
    // The far end of a selection takes a break or a character it ends in; every other end
    // stops before it.
    auto snap = [&](std::int64_t p, bool far) {
        if (!doc_.insideBreak(p) && !doc_.insideChar(p)) return p;
        const std::int64_t start = charStart(p);
        return far ? doc_.nextChar(start) : start;
    };
    const bool forward = caret > anchor;
    anchor_ = snap(anchor, anchor > caret);
    caret_ = snap(caret, forward);
}

void TextView::select(std::int64_t anchor, std::int64_t caret) {
    placeSelection(anchor, caret);
    wantedColumn_ = -1;
    doc_.endRun();
    ensureCaretVisible();
    restartBlink();
    viewport()->update();
    tellCaret();
}

void TextView::replaceSelection(std::string_view text, Run run) { applyEdit(selectionStart(), selectionEnd(), text, run); }

bool TextView::applyEdit(std::int64_t from, std::int64_t to, std::string_view text, Run run,
                         const ByteDocument::Selection* after) {
    keepPrimary();
    const Heard h = hear(from, to);
    const bool edited = doc_.replace(from, to, text, run, {anchor_, caret_});
    const std::int64_t end = from + static_cast<std::int64_t>(text.size());
    if (edited && after) placeSelection(after->anchor, after->caret);
    else anchor_ = caret_ = end;
    wantedColumn_ = -1;
    if (edited) widen(doc_.lineOf(from), doc_.lineOf(end));
    updateScrollBars();
    ensureCaretVisible();
    restartBlink();
    if (edited) tell(h, end);
    tellCaret();
    return edited;
}

void TextView::userEdit(std::int64_t from, std::int64_t to, std::string_view text, Run run) {
    if (applyEdit(from, to, text, run)) afterChange();
}

void TextView::replaceAsUser(std::int64_t from, std::int64_t to, QStringView text) {
    std::string bytes;
    if (takeIn(text, from, to, bytes)) editAsUser(from, to, bytes);
}

bool TextView::takeIn(QStringView text, std::int64_t& from, std::int64_t& to, std::string& bytes) {
    std::string foreign;
    if (toDocumentBytes(text, doc_.utf8(), lineBreak_, bytes, &foreign)) return true;
    // A Windows-1252 document asked to become UTF-8: its positions go with their characters.
    const std::int64_t a = doc_.charIndexOf(from), b = doc_.charIndexOf(to);
    const std::int64_t anchor = doc_.charIndexOf(anchor_), caret = doc_.charIndexOf(caret_);
    if (!foreignCharacters) {
        QApplication::beep();
        return false;
    }
    // The owner that refuses says so itself (a beep and a word); it was asked.
    if (!foreignCharacters(foreign) || !doc_.utf8()) return false;
    from = doc_.positionOfChar(a);
    to = doc_.positionOfChar(b);
    placeSelection(doc_.positionOfChar(anchor), doc_.positionOfChar(caret));
    bytes.clear();
    toDocumentBytes(text, true, lineBreak_, bytes);
    return true;
}

void TextView::editAsUser(std::int64_t from, std::int64_t to, std::string_view text) {
    const std::int64_t n = doc_.size();
    from = std::clamp<std::int64_t>(from, 0, n);
    to = std::clamp<std::int64_t>(to, from, n);
    // Text before the edit stays where it is, text after it moves by the change in length; an
    // end within the replaced bytes goes after the new ones.
    const std::int64_t added = static_cast<std::int64_t>(text.size());
    auto follow = [&](std::int64_t p) { return p < from ? p : p >= to ? p + added - (to - from) : from + added; };
    const ByteDocument::Selection after{follow(anchor_), follow(caret_)};
    if (applyEdit(from, to, text, Run::None, &after)) afterChange();
}

void TextView::afterChange() {
    if (changed) changed();
}

void TextView::undo() { step(false); }

void TextView::redo() { step(true); }

// A step through the history, told to a listening reader as the edit it is.
void TextView::step(bool forward) {
    if (!(forward ? doc_.canRedo() : doc_.canUndo())) return;
    keepPrimary();
    const ByteDocument::Exchange x = forward ? doc_.nextRedo() : doc_.nextUndo();
    const Heard h = hear(x.at, x.at + x.held);
    const ByteDocument::Selection s = forward ? doc_.redo() : doc_.undo();
    tell(h, x.at + x.other);
    showStep(s);
}

void TextView::showStep(ByteDocument::Selection s) {
    anchor_ = std::clamp<std::int64_t>(s.anchor, 0, doc_.size());
    caret_ = std::clamp<std::int64_t>(s.caret, 0, doc_.size());
    wantedColumn_ = -1;
    widen(doc_.lineOf(selectionStart()), doc_.lineOf(selectionEnd()));
    updateScrollBars();
    ensureCaretVisible();
    restartBlink();
    tellCaret();
    afterChange();
}

void TextView::copy() const {
    if (selectionStart() == selectionEnd()) return;
    std::string bytes;
    doc_.appendTo(bytes, selectionStart(), selectionEnd());
    QGuiApplication::clipboard()->setText(fromDocumentBytes(bytes, doc_.utf8()));
}

void TextView::cut() {
    if (selectionStart() == selectionEnd()) return;
    copy();
    userEdit(selectionStart(), selectionEnd(), {}, Run::None);
}

void TextView::paste() {
    const QString text = QGuiApplication::clipboard()->text();
    if (text.isEmpty()) return;
    std::int64_t from = selectionStart(), to = selectionEnd();
    std::string bytes;
    if (takeIn(text, from, to, bytes)) userEdit(from, to, bytes, Run::None);
}

// ---- Positions and columns ----

namespace {
bool hasTab(const ByteDocument& d, std::int64_t from, std::int64_t to) {
    bool found = false;
    d.forEachPiece(from, to, [&](const char* p, std::size_t n) { found = found || std::memchr(p, '\t', n) != nullptr; });
    return found;
}
}  // namespace

bool TextView::plain(std::int64_t from, std::int64_t to) const {
    bool plain = true;
    const bool utf8 = doc_.utf8();
    doc_.forEachPiece(from, to, [&](const char* p, std::size_t n) { plain = plain && plainBytes(p, n, utf8); });
    return plain;
}

TextView::Shown TextView::charAt(std::int64_t pos) const {
    const unsigned char b = doc_.at(pos);
    if (b < 0x80 || !doc_.utf8()) {
        if (b == '\r' || b == '\n') return {U'\n', doc_.nextChar(pos)};
        return {shownChar(b), pos + 1};
    }
    const std::int64_t end = doc_.nextChar(pos);
    unsigned char bytes[4];
    const auto n = static_cast<std::size_t>(std::min<std::int64_t>(end - pos, 4));
    for (std::size_t i = 0; i < n; ++i) bytes[i] = doc_.at(pos + static_cast<std::int64_t>(i));
    const Utf8Char c = readUtf8(bytes, n);
    if (c.length != end - pos) return {kReplacementChar, end};
    return {c.code < 0xA0 ? char32_t{kControlSymbol} : c.code, end};  // the C1 controls as a box
}

char32_t TextView::shownAt(std::int64_t pos) const {
    if (pos < 0 || pos >= doc_.size()) return 0;
    return charAt(charStart(pos)).ch;
}

int TextView::classAt(std::int64_t pos) const {
    const unsigned char b = doc_.at(pos);
    if (b < 0x80 || !doc_.utf8()) return ansiClasses()[b];
    return classOf(charAt(pos).ch);
}

std::int64_t TextView::columnOf(std::int64_t pos) const {
    pos = charStart(std::clamp<std::int64_t>(pos, 0, doc_.size()));
    const std::int64_t start = doc_.lineStart(doc_.lineOf(pos));
    if (plain(start, pos)) return pos - start;
    if (!hasTab(doc_, start, pos)) return doc_.charsBetween(start, pos);
    std::int64_t col = 0;
    for (std::int64_t i = start; i < pos;) {
        const Shown c = charAt(i);
        col += widthAt(c.ch, col);
        i = c.end;
    }
    return col;
}

std::int64_t TextView::positionInLine(std::int64_t line, std::int64_t column) const {
    const std::int64_t start = doc_.lineStart(line), end = doc_.lineEnd(line);
    column = std::max<std::int64_t>(column, 0);
    if (plain(start, std::min(end, start + column))) return std::min(end, start + column);
    std::int64_t col = 0;
    for (std::int64_t i = start; i < end;) {
        if (col >= column) return i;
        const Shown c = charAt(i);
        const std::int64_t w = widthAt(c.ch, col);
        if (col + w > column) return (column - col) * 2 < w ? i : c.end;  // the nearer edge
        col += w;
        i = c.end;
    }
    return end;
}

std::int64_t TextView::positionAt(QPoint p) const {
    const std::int64_t line = std::clamp<std::int64_t>(
        verticalScrollBar()->value() +
            static_cast<std::int64_t>(std::floor((p.y() - kTopMargin) / static_cast<double>(lineHeight_))),
        0, doc_.lineCount() - 1);
    const std::int64_t column =
        horizontalScrollBar()->value() + static_cast<std::int64_t>(std::lround((p.x() - kLeftMargin) / cell_));
    return positionInLine(line, column);
}

QPoint TextView::caretPoint() const {
    const std::int64_t line = doc_.lineOf(caret_);
    const double x = kLeftMargin + static_cast<double>(columnOf(caret_) - horizontalScrollBar()->value()) * cell_;
    const std::int64_t y = kTopMargin + (line - verticalScrollBar()->value()) * lineHeight_;
    return {static_cast<int>(std::lround(x)), static_cast<int>(std::clamp<std::int64_t>(y, INT_MIN / 2, INT_MAX / 2))};
}

std::int64_t TextView::nextPosition(std::int64_t pos) const { return doc_.nextChar(pos); }

std::int64_t TextView::previousPosition(std::int64_t pos) const { return doc_.previousChar(pos); }

namespace {
bool breakAt(const ByteDocument& d, std::int64_t pos) {
    const unsigned char b = d.at(pos);
    return b == '\r' || b == '\n';
}
}  // namespace

// A word step stops at a line break, and goes over one alone.
std::int64_t TextView::nextWord(std::int64_t pos) const {
    const std::int64_t n = doc_.size();
    if (pos >= n) return n;
    if (breakAt(doc_, pos)) return doc_.nextChar(pos);
    const int c = classAt(pos);
    if (c != 0)
        while (pos < n && !breakAt(doc_, pos) && classAt(pos) == c) pos = doc_.nextChar(pos);
    while (pos < n && !breakAt(doc_, pos) && classAt(pos) == 0) pos = doc_.nextChar(pos);
    return pos;
}

std::int64_t TextView::previousWord(std::int64_t pos) const {
    if (pos <= 0) return 0;
    std::int64_t q = doc_.previousChar(pos);
    if (breakAt(doc_, q)) return q;
    while (pos > 0 && !breakAt(doc_, q = doc_.previousChar(pos)) && classAt(q) == 0) pos = q;
    if (pos == 0 || breakAt(doc_, q = doc_.previousChar(pos))) return pos;
    const int c = classAt(q);
    while (pos > 0 && !breakAt(doc_, q = doc_.previousChar(pos)) && classAt(q) == c) pos = q;
    return pos;
}

QString TextView::shownLine(std::int64_t line) const {
    QString out;
    if (line < 0 || line >= doc_.lineCount()) return out;
    const std::int64_t end = doc_.lineEnd(line);
    for (std::int64_t i = doc_.lineStart(line); i < end;) {
        const Shown c = charAt(i);
        appendCodePoint(out, c.ch);
        i = c.end;
    }
    return out;
}

QString TextView::shownText(std::int64_t from, std::int64_t to) const {
    const std::int64_t n = doc_.size();
    from = std::clamp<std::int64_t>(from, 0, n);
    to = std::clamp<std::int64_t>(to, from, n);
    // A break or a character an end lies inside began before the start, and is taken whole
    // at the end.
    if (doc_.insideBreak(from) || doc_.insideChar(from)) from = doc_.nextChar(charStart(from));
    if (doc_.insideBreak(to) || doc_.insideChar(to)) to = doc_.nextChar(charStart(to));
    // No character shows as more UTF-16 units than it has bytes.
    QString out(static_cast<qsizetype>(std::max<std::int64_t>(to - from, 0)), Qt::Uninitialized);
    QChar* d = out.data();
    const auto& chars = shownChars();
    const bool utf8 = doc_.utf8();
    for (std::int64_t i = from; i < to;) {
        const unsigned char b = doc_.at(i);
        if (b < 0x80 || !utf8) {
            *d++ = QChar(chars[b]);  // a line break '\n', whichever its form
            i += b == '\r' && i + 1 < to && doc_.at(i + 1) == '\n' ? 2 : 1;
            continue;
        }
        const Shown c = charAt(i);
        if (c.ch >= 0x10000) {
            *d++ = QChar(QChar::highSurrogate(c.ch));
            *d++ = QChar(QChar::lowSurrogate(c.ch));
        } else {
            *d++ = QChar(static_cast<char16_t>(c.ch));
        }
        i = c.end;
    }
    out.truncate(d - out.constData());
    return out;
}

// ---- Geometry ----

void TextView::measure() {
    // The grid wants a fixed-pitch face: a proportional one given to the box is drawn in the
    // host's fixed-pitch face of the same size and style, which keeps every letter in its
    // column without spacing the narrow ones apart.
    face_ = font();
    if (!QFontInfo(face_).fixedPitch()) setHostFixedPitch(face_);
    const QFontMetricsF m(face_);
    cell_ = std::max<qreal>(1, m.horizontalAdvance(QLatin1Char('M')));
    lineHeight_ = std::max(1, qCeil(m.lineSpacing()));
    ascent_ = qRound(m.ascent());
    // A character whose glyph is not one column wide (a fallback font's, say) is drawn alone,
    // so that it cannot shift the characters after it off their columns.
    for (int b = 0; b < 256; ++b)
        ownCell_[static_cast<std::size_t>(b)] =
            b != '\t' && std::abs(m.horizontalAdvance(QChar(shownChar(static_cast<unsigned char>(b)))) - cell_) > 0.01;
}

int TextView::visibleRows() const { return std::max(1, (viewport()->height() - kTopMargin) / lineHeight_); }

int TextView::visibleColumns() const {
    return std::max(1, static_cast<int>((viewport()->width() - kLeftMargin) / cell_));
}

void TextView::widen(std::int64_t fromLine, std::int64_t toLine) {
    fromLine = std::max<std::int64_t>(fromLine, 0);
    toLine = std::min(toLine, doc_.lineCount() - 1);
    for (std::int64_t line = fromLine; line <= toLine; ++line) {
        const std::int64_t start = doc_.lineStart(line), end = doc_.lineEnd(line);
        // A line is at most as wide as its bytes without a tab, eight times that with tabs:
        // only a line with tabs that may be the widest is measured.
        std::int64_t width = end - start;
        if (width + kTabWidth * width > widest_ && hasTab(doc_, start, end)) width = columnOf(end);
        widest_ = std::max(widest_, width);
    }
}

void TextView::updateScrollBars() {
    const int rows = visibleRows(), columns = visibleColumns();
    verticalScrollBar()->setRange(0, clampToInt(doc_.lineCount() - rows));
    verticalScrollBar()->setPageStep(rows);
    verticalScrollBar()->setSingleStep(1);
    horizontalScrollBar()->setRange(0, clampToInt(widest_ + 1 - columns));
    horizontalScrollBar()->setPageStep(columns);
    horizontalScrollBar()->setSingleStep(1);
}

QRect TextView::characterBox(std::int64_t pos) const {
    pos = std::clamp<std::int64_t>(pos, 0, doc_.size());
    const std::int64_t line = doc_.lineOf(pos), column = columnOf(pos);
    const std::int64_t width = pos < doc_.size() && doc_.at(pos) == '\t' ? kTabWidth - column % kTabWidth : 1;
    const double x = kLeftMargin + static_cast<double>(column - horizontalScrollBar()->value()) * cell_;
    const std::int64_t y = kTopMargin + (line - verticalScrollBar()->value()) * lineHeight_;
    const int left = static_cast<int>(std::lround(x));
    const int top = static_cast<int>(std::clamp<std::int64_t>(y, INT_MIN / 2, INT_MAX / 2));
    return {left, top, std::max(1, static_cast<int>(std::lround(x + static_cast<double>(width) * cell_)) - left), lineHeight_};
}

std::int64_t TextView::positionUnder(QPoint p) const {
    if (!viewport()->rect().contains(p) || p.x() < kLeftMargin || p.y() < kTopMargin) return -1;
    const std::int64_t line = verticalScrollBar()->value() + (p.y() - kTopMargin) / lineHeight_;
    if (line >= doc_.lineCount()) return -1;
    const std::int64_t column =
        horizontalScrollBar()->value() + static_cast<std::int64_t>(std::floor((p.x() - kLeftMargin) / cell_));
    const std::int64_t start = doc_.lineStart(line), end = doc_.lineEnd(line);
    // Where each byte before it is a column, the character in a column is that many bytes on.
    std::int64_t pos = start + column;
    if (!plain(start, std::min(end, pos))) {
        std::int64_t col = 0;
        for (pos = start; pos < end;) {
            const Shown c = charAt(pos);
            const std::int64_t w = widthAt(c.ch, col);
            if (column < col + w) return pos;
            col += w;
            pos = c.end;
        }
        if (column != col) return -1;
    }
    if (pos < end) return pos;
    // The line break's own cell, one column after the line.
    return pos == end && line + 1 < doc_.lineCount() ? end : -1;
}

void TextView::showRange(std::int64_t from, std::int64_t to) {
    ensureVisible(std::clamp<std::int64_t>(to, 0, doc_.size()));
    ensureVisible(std::clamp<std::int64_t>(from, 0, doc_.size()));
}

void TextView::ensureCaretVisible() { ensureVisible(caret_); }

void TextView::ensureVisible(std::int64_t pos) {
    const std::int64_t line = doc_.lineOf(pos);
    const std::int64_t column = columnOf(pos);
    if (column > widest_) {
        widest_ = column;
        updateScrollBars();
    }
    const int rows = visibleRows(), columns = visibleColumns();
    QScrollBar* v = verticalScrollBar();
    if (line < v->value()) v->setValue(clampToInt(line));
    else if (line >= v->value() + rows) v->setValue(clampToInt(line - rows + 1));
    QScrollBar* h = horizontalScrollBar();
    if (column < h->value()) h->setValue(clampToInt(column - columns / 4));
    else if (column >= h->value() + columns) h->setValue(clampToInt(column - columns + 1 + columns / 4));
}

// ---- Drawing ----

void TextView::drawLine(QPainter& p, std::int64_t line, int y, std::int64_t first, int columns) {
    const std::int64_t start = doc_.lineStart(line), end = doc_.lineEnd(line);
    const std::int64_t last = first + columns;
    const std::int64_t selFrom = selectionStart(), selTo = selectionEnd();
    const QPalette& pal = palette();
    const QColor ink = pal.color(QPalette::Text), selectedInk = pal.color(QPalette::HighlightedText);
    const QBrush highlight = pal.brush(QPalette::Highlight);

    // The first character in sight, and its column.
    std::int64_t pos, col;
    if (plain(start, std::min(end, start + first))) {
        pos = std::min(end, start + first);
        col = pos - start;
    } else {
        pos = start;
        col = 0;
        while (pos < end) {
            const Shown c = charAt(pos);
            const std::int64_t w = widthAt(c.ch, col);
            if (col + w > first) break;
            col += w;
            pos = c.end;
        }
    }

    auto x = [&](std::int64_t c) { return kLeftMargin + static_cast<qreal>(c - first) * cell_; };
    QString run;
    std::int64_t runColumn = col;
    bool runSelected = false;
    auto flush = [&] {
        if (run.isEmpty()) return;
        p.setPen(runSelected ? selectedInk : ink);
        p.drawText(QPointF(x(runColumn), y + ascent_), run);
        run.clear();
    };
    const bool utf8 = doc_.utf8();
    QString alone;
    while (pos < end && col < last) {
        const unsigned char b = doc_.at(pos);
        const Shown c = charAt(pos);
        const bool selected = pos >= selFrom && pos < selTo;
        const std::int64_t w = widthAt(c.ch, col);
        // A character beyond ASCII in UTF-8 is drawn alone, as is one whose glyph is not one
        // column wide: a wider glyph cannot push the characters after it off their columns.
        const bool own = (utf8 && b >= 0x80) || ownCell_[b];
        if (selected) p.fillRect(QRectF(x(col), y, static_cast<qreal>(w) * cell_, lineHeight_), highlight);
        if (b == '\t' || own || selected != runSelected) flush();
        runSelected = selected;
        if (b == '\t') {
            // Nothing to draw.
        } else if (own) {
            alone.clear();
            appendCodePoint(alone, c.ch);
            p.setPen(selected ? selectedInk : ink);
            p.drawText(QRectF(x(col), y, cell_, lineHeight_), Qt::AlignHCenter | Qt::AlignTop, alone);
        } else {
            if (run.isEmpty()) runColumn = col;
            run += QChar(static_cast<char16_t>(c.ch));
        }
        col += w;
        pos = c.end;
    }
    flush();
    // A selection that takes the line break shows it as one more selected column.
    if (pos == end && line + 1 < doc_.lineCount() && selFrom <= end && selTo >= end + doc_.breakLength(line) &&
        col < last)
        p.fillRect(QRectF(x(col), y, cell_, lineHeight_), highlight);
}

void TextView::paintEvent(QPaintEvent*) {
    QPainter p(viewport());
    p.setFont(face_);
    const std::int64_t first = verticalScrollBar()->value();
    const std::int64_t firstColumn = horizontalScrollBar()->value();
    const int rows = visibleRows() + 1, columns = visibleColumns() + 2;
    for (int r = 0; r < rows; ++r) {
        const std::int64_t line = first + r;
        if (line >= doc_.lineCount()) break;
        drawLine(p, line, kTopMargin + r * lineHeight_, firstColumn, columns);
    }
    if (hasFocus() && caretShown_) {
        const QPoint c = caretPoint();
        if (c.y() >= 0 && c.y() < viewport()->height() && c.x() >= 0 && c.x() <= viewport()->width())
            p.fillRect(QRect(c.x(), c.y(), std::max(1, qRound(devicePixelRatioF())), lineHeight_), palette().color(QPalette::Text));
    }
}

void TextView::scrollContentsBy(int, int) { viewport()->update(); }

void TextView::resizeEvent(QResizeEvent* e) {
    QAbstractScrollArea::resizeEvent(e);
    updateScrollBars();
}

void TextView::changeEvent(QEvent* e) {
    QAbstractScrollArea::changeEvent(e);
    if (e->type() == QEvent::FontChange) {
        measure();
        updateScrollBars();
        viewport()->update();
    }
}

// ---- Caret ----

void TextView::restartBlink() {
    caretShown_ = true;
    const int flash = QApplication::cursorFlashTime();
    if (hasFocus() && flash > 0) blink_.start(flash / 2, this);
    else blink_.stop();
    viewport()->update();
}

void TextView::moveCaret(std::int64_t to, bool extend) {
    caret_ = std::clamp<std::int64_t>(to, 0, doc_.size());
    if (!extend) anchor_ = caret_;
    wantedColumn_ = -1;
    doc_.endRun();
    ensureCaretVisible();
    restartBlink();
    tellCaret();
}

void TextView::focusInEvent(QFocusEvent* e) {
    QAbstractScrollArea::focusInEvent(e);
    restartBlink();
}

void TextView::focusOutEvent(QFocusEvent* e) {
    QAbstractScrollArea::focusOutEvent(e);
    blink_.stop();
    viewport()->update();
}

void TextView::timerEvent(QTimerEvent* e) {
    if (e->timerId() == blink_.timerId()) {
        caretShown_ = !caretShown_;
        viewport()->update();
    } else if (e->timerId() == autoScroll_.timerId()) {
        const QRect r = viewport()->rect();
        if (lastMouse_.y() < r.top()) verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepSub);
        else if (lastMouse_.y() > r.bottom()) verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
        if (lastMouse_.x() < r.left()) horizontalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepSub);
        else if (lastMouse_.x() > r.right()) horizontalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
        const QPoint inside(std::clamp(lastMouse_.x(), r.left(), r.right()), std::clamp(lastMouse_.y(), r.top(), r.bottom()));
        caret_ = positionAt(inside);
        viewport()->update();
        tellCaret();
    } else {
        QAbstractScrollArea::timerEvent(e);
    }
}

// ---- Keys ----

bool TextView::event(QEvent* e) {
    // Tab types a tab: it does not move the focus on.
    if (e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        if ((k->key() == Qt::Key_Tab || k->key() == Qt::Key_Backtab) &&
            !(k->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            keyPressEvent(k);
            return true;
        }
    }
    return QAbstractScrollArea::event(e);
}

void TextView::keyPressEvent(QKeyEvent* e) {
    using K = QKeySequence;
    const std::int64_t line = doc_.lineOf(caret_);
    auto toLine = [&](std::int64_t target, bool extend) {
        target = std::clamp<std::int64_t>(target, 0, doc_.lineCount() - 1);
        const std::int64_t wanted = wantedColumn_ >= 0 ? wantedColumn_ : columnOf(caret_);
        moveCaret(target == line ? caret_ : positionInLine(target, wanted), extend);
        wantedColumn_ = wanted;
    };
    auto step = [&](bool extend, std::int64_t to, std::int64_t collapseTo) {
        moveCaret(!extend && selectionStart() != selectionEnd() ? collapseTo : to, extend);
    };
    const std::int64_t from = selectionStart(), to = selectionEnd();
    const std::int64_t anchorWas = anchor_, caretWas = caret_;
    const std::uint64_t revisionWas = doc_.revision();
    const int rows = visibleRows();

    if (e->matches(K::Undo)) undo();
    else if (e->matches(K::Redo) || (e->key() == Qt::Key_Y && e->modifiers() == Qt::ControlModifier)) redo();
    else if (e->matches(K::Copy)) copy();
    else if (e->matches(K::Cut)) cut();
    else if (e->matches(K::Paste)) paste();
    else if (e->matches(K::SelectAll)) {
        // Offered even when the window selected all already, before the key came here.
        select(0, doc_.size());
        offerPrimary();
    }
    else if (e->matches(K::MoveToNextChar)) step(false, nextPosition(caret_), to);
    else if (e->matches(K::SelectNextChar)) step(true, nextPosition(caret_), to);
    else if (e->matches(K::MoveToPreviousChar)) step(false, previousPosition(caret_), from);
    else if (e->matches(K::SelectPreviousChar)) step(true, previousPosition(caret_), from);
    else if (e->matches(K::MoveToNextWord)) moveCaret(nextWord(caret_), false);
    else if (e->matches(K::SelectNextWord)) moveCaret(nextWord(caret_), true);
    else if (e->matches(K::MoveToPreviousWord)) moveCaret(previousWord(caret_), false);
    else if (e->matches(K::SelectPreviousWord)) moveCaret(previousWord(caret_), true);
    else if (e->matches(K::MoveToStartOfLine) || e->matches(K::MoveToStartOfBlock)) moveCaret(doc_.lineStart(line), false);
    else if (e->matches(K::SelectStartOfLine) || e->matches(K::SelectStartOfBlock)) moveCaret(doc_.lineStart(line), true);
    else if (e->matches(K::MoveToEndOfLine) || e->matches(K::MoveToEndOfBlock)) moveCaret(doc_.lineEnd(line), false);
    else if (e->matches(K::SelectEndOfLine) || e->matches(K::SelectEndOfBlock)) moveCaret(doc_.lineEnd(line), true);
    else if (e->matches(K::MoveToStartOfDocument)) moveCaret(0, false);
    else if (e->matches(K::SelectStartOfDocument)) moveCaret(0, true);
    else if (e->matches(K::MoveToEndOfDocument)) moveCaret(doc_.size(), false);
    else if (e->matches(K::SelectEndOfDocument)) moveCaret(doc_.size(), true);
    else if (e->matches(K::MoveToNextLine)) toLine(line + 1, false);
    else if (e->matches(K::SelectNextLine)) toLine(line + 1, true);
    else if (e->matches(K::MoveToPreviousLine)) toLine(line - 1, false);
    else if (e->matches(K::SelectPreviousLine)) toLine(line - 1, true);
    else if (e->matches(K::MoveToNextPage) || e->matches(K::SelectNextPage)) {
        verticalScrollBar()->setValue(verticalScrollBar()->value() + rows);
        toLine(line + rows, e->matches(K::SelectNextPage));
    } else if (e->matches(K::MoveToPreviousPage) || e->matches(K::SelectPreviousPage)) {
        verticalScrollBar()->setValue(verticalScrollBar()->value() - rows);
        toLine(line - rows, e->matches(K::SelectPreviousPage));
    } else if (e->matches(K::DeleteStartOfWord)) {
        if (from != to) userEdit(from, to, {}, Run::None);
        else userEdit(previousWord(caret_), caret_, {}, Run::None);
    } else if (e->matches(K::DeleteEndOfWord)) {
        if (from != to) userEdit(from, to, {}, Run::None);
        else userEdit(caret_, nextWord(caret_), {}, Run::None);
    } else if (e->key() == Qt::Key_Backspace && !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        if (from != to) userEdit(from, to, {}, Run::Backspace);
        else if (caret_ > 0) userEdit(previousPosition(caret_), caret_, {}, Run::Backspace);
    } else if (e->matches(K::Delete)) {
        if (from != to) userEdit(from, to, {}, Run::Delete);
        else if (caret_ < doc_.size()) userEdit(caret_, nextPosition(caret_), {}, Run::Delete);
    } else if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) &&
               !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) {
        userEdit(from, to, lineBreak_, Run::Typing);
    } else if (e->key() == Qt::Key_Tab && !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        userEdit(from, to, "\t", Run::Typing);
    } else if (e->key() == Qt::Key_Backtab) {
        // Nothing to type.
    } else if (typesText(e)) {
        std::int64_t a = from, b = to;
        std::string bytes;
        if (takeIn(e->text(), a, b, bytes)) userEdit(a, b, bytes, Run::Typing);
    } else {
        e->ignore();
        return;
    }
    if ((anchor_ != anchorWas || caret_ != caretWas) && doc_.revision() == revisionWas) offerPrimary();
    e->accept();
}

void TextView::inputMethodEvent(QInputMethodEvent* e) {
    if (!e->commitString().isEmpty()) {
        std::int64_t from = selectionStart(), to = selectionEnd();
        std::string bytes;
        if (takeIn(e->commitString(), from, to, bytes)) userEdit(from, to, bytes, Run::Typing);
    }
    e->accept();
}

QVariant TextView::inputMethodQuery(Qt::InputMethodQuery q) const {
    switch (q) {
    case Qt::ImEnabled: return true;
    case Qt::ImCursorRectangle: return QRect(caretPoint() + viewport()->pos(), QSize(1, lineHeight_));
    case Qt::ImFont: return face_;
    // In characters from the start of the caret's line.
    case Qt::ImCursorPosition: return clampToInt(doc_.charsBetween(doc_.lineStart(doc_.lineOf(caret_)), caret_));
    case Qt::ImAnchorPosition: return clampToInt(doc_.charsBetween(doc_.lineStart(doc_.lineOf(caret_)), anchor_));
    case Qt::ImHints: return static_cast<int>(Qt::ImhMultiLine);
    default: return QAbstractScrollArea::inputMethodQuery(q);
    }
}

// ---- Mouse ----

void TextView::mousePressEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton) {
        moveCaret(positionAt(e->position().toPoint()), e->modifiers() & Qt::ShiftModifier);
        selecting_ = true;
        lastMouse_ = e->position().toPoint();
        viewport()->update();
    }
    if (afterMousePress) afterMousePress(e);
}

void TextView::mouseMoveEvent(QMouseEvent* e) {
    if (!selecting_ || !(e->buttons() & Qt::LeftButton)) return;
    lastMouse_ = e->position().toPoint();
    if (viewport()->rect().contains(lastMouse_)) {
        autoScroll_.stop();
        caret_ = positionAt(lastMouse_);
        ensureCaretVisible();
        viewport()->update();
        tellCaret();
    } else if (!autoScroll_.isActive()) {
        autoScroll_.start(50, this);
    }
}

void TextView::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton) {
        selecting_ = false;
        autoScroll_.stop();
        offerPrimary();
    } else if (e->button() == Qt::MiddleButton) {
        QClipboard* clipboard = QGuiApplication::clipboard();
        if (!clipboard->supportsSelection()) return;
        // Read before the caret moves: the selection may be this view's own.
        const QString text = clipboard->text(QClipboard::Selection);
        std::int64_t at = positionAt(e->position().toPoint()), to = at;
        moveCaret(at, false);
        std::string bytes;
        if (!text.isEmpty() && takeIn(text, at, to, bytes)) userEdit(at, to, bytes, Run::None);
    }
}

void TextView::mouseDoubleClickEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) return;
    // The word (or the run of blanks or of other signs) under the pointer.
    std::int64_t pos = positionAt(e->position().toPoint());
    const std::int64_t line = doc_.lineOf(pos);
    const std::int64_t start = doc_.lineStart(line), end = doc_.lineEnd(line);
    if (pos == end && pos > start) pos = doc_.previousChar(pos);
    if (pos < end) {
        const int c = classAt(pos);
        std::int64_t a = pos, b = pos;
        while (a > start && classAt(doc_.previousChar(a)) == c) a = doc_.previousChar(a);
        while (b < end && classAt(b) == c) b = doc_.nextChar(b);
        select(a, b);
        offerPrimary();
    }
    selecting_ = false;
    if (afterMousePress) afterMousePress(e);
}

void TextView::contextMenuEvent(QContextMenuEvent* e) {
    // The host's own words for these commands (the translations Qt brings along).
    auto tr = [](const char* s) { return QCoreApplication::translate("QWidgetTextControl", s); };
    auto keys = [](QKeySequence::StandardKey k) {
        const QString s = QKeySequence(k).toString(QKeySequence::NativeText);
        return s.isEmpty() ? s : QLatin1Char('\t') + s;
    };
    const bool selected = selectionStart() != selectionEnd();
    QMenu menu(this);
    menu.addAction(tr("&Undo") + keys(QKeySequence::Undo), this, [this] { undo(); })->setEnabled(doc_.canUndo());
    menu.addAction(tr("&Redo") + keys(QKeySequence::Redo), this, [this] { redo(); })->setEnabled(doc_.canRedo());
    menu.addSeparator();
    menu.addAction(tr("Cu&t") + keys(QKeySequence::Cut), this, [this] { cut(); })->setEnabled(selected);
    menu.addAction(tr("&Copy") + keys(QKeySequence::Copy), this, [this] { copy(); })->setEnabled(selected);
    menu.addAction(tr("&Paste") + keys(QKeySequence::Paste), this, [this] { paste(); })
        ->setEnabled(!QGuiApplication::clipboard()->text().isEmpty());
    menu.addAction(tr("Delete"), this, [this] { userEdit(selectionStart(), selectionEnd(), {}, Run::None); })
        ->setEnabled(selected);
    menu.addSeparator();
    menu.addAction(tr("Select All") + keys(QKeySequence::SelectAll), this, [this] {
        select(0, doc_.size());
        offerPrimary();
    })
        ->setEnabled(doc_.size() > 0);
    menu.exec(e->globalPos());
}

// ---- What a screen reader is told ----
//
// Qt's plain-text editor tells of its edits, caret and selection the same way; a reader speaks
// from these events as the user types and moves. Nothing is made unless one listens.

TextView::Heard TextView::hear(std::int64_t from, std::int64_t to) const {
    Heard h;
    if (!readerNews().listening()) return h;
    h.listening = true;
    // A CR just before the edit and an LF just after it may pair up with what the edit puts
    // there or lose their partner; in UTF-8 the characters either side may take in or lose
    // bytes: the characters they show then change too.
    const bool utf8 = doc_.utf8();
    h.front = from > 0 && (utf8 || doc_.at(from - 1) == '\r');
    h.from = h.front ? doc_.previousChar(from) : from;
    if (to < doc_.size()) h.tail = utf8 ? doc_.nextChar(to) - to : doc_.at(to) == '\n' ? 1 : 0;
    const std::int64_t end = to + h.tail;
    h.whole = end - h.from <= kHeardMost;
    h.before = shownText(h.from, h.whole ? end : h.from + kHeardMost);
    return h;
}

void TextView::tell(const Heard& h, std::int64_t end) {
    if (!h.listening || !readerNews().listening()) return;
    end += h.tail;
    const bool whole = end - h.from <= kHeardMost;
    QString before = h.before, now = shownText(h.from, whole ? end : h.from + kHeardMost);
    if (h.whole && whole && before == now) return;  // the characters shown are the same
    std::int64_t at = doc_.charIndexOf(h.from);
    // What the widening took in and the edit left as it was is no news: one character (one
    // or two UTF-16 units) at either end.
    auto firstUnits = [](const QString& t) {
        return t.size() > 1 && t[0].isHighSurrogate() && t[1].isLowSurrogate() ? 2 : 1;
    };
    auto lastUnits = [](const QString& t) {
        const qsizetype n = t.size();
        return n > 1 && t[n - 1].isLowSurrogate() && t[n - 2].isHighSurrogate() ? 2 : 1;
    };
    if (h.front && !before.isEmpty() && !now.isEmpty()) {
        const int units = firstUnits(before);
        if (QStringView(before).left(units) == QStringView(now).left(units)) {
            before.remove(0, units);
            now.remove(0, units);
            ++at;
        }
    }
    if (h.tail && h.whole && whole && !before.isEmpty() && !now.isEmpty()) {
        const int units = lastUnits(before);
        if (QStringView(before).right(units) == QStringView(now).right(units)) {
            before.chop(units);
            now.chop(units);
        }
    }
    const int position = static_cast<int>(std::min<std::int64_t>(at, INT_MAX));
    if (before.isEmpty() && now.isEmpty()) return;
    if (before.isEmpty()) {
        QAccessibleTextInsertEvent e(this, position, now);
        readerNews().tell(&e);
    } else if (now.isEmpty()) {
        QAccessibleTextRemoveEvent e(this, position, before);
        readerNews().tell(&e);
    } else {
        QAccessibleTextUpdateEvent e(this, position, before, now);
        readerNews().tell(&e);
    }
}

void TextView::tellCaret() {
    if (!readerNews().listening()) return;
    const std::int64_t caret = doc_.charIndexOf(caret_), anchor = doc_.charIndexOf(anchor_);
    const int offset = static_cast<int>(std::min<std::int64_t>(caret, INT_MAX));
    if (caret != toldCaret_) {
        QAccessibleTextCursorEvent e(this, offset);
        readerNews().tell(&e);
    }
    const bool selected = anchor != caret, wasSelected = toldAnchor_ != toldCaret_;
    if ((selected || wasSelected) && (anchor != toldAnchor_ || caret != toldCaret_)) {
        QAccessibleTextSelectionEvent e(this, static_cast<int>(std::min<std::int64_t>(std::min(anchor, caret), INT_MAX)),
                                        static_cast<int>(std::min<std::int64_t>(std::max(anchor, caret), INT_MAX)));
        e.setCursorPosition(offset);
        readerNews().tell(&e);
    }
    toldCaret_ = caret;
    toldAnchor_ = anchor;
}

// ---- The PRIMARY selection ----
//
// The desktop's convention on X11: what the user selects can be pasted elsewhere with a middle
// click, without a copy. The view offers its selection lazily (PrimarySelection).

void TextView::offerPrimary() {
    if (selectionStart() == selectionEnd()) return;
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard->supportsSelection()) return;
    const auto* held = static_cast<const PrimarySelection*>(primary_.data());
    if (held && held->reading() && held->from() == selectionStart() && held->to() == selectionEnd()) return;
    auto* offered = new PrimarySelection(*this, selectionStart(), selectionEnd());
    primary_ = offered;
    clipboard->setMimeData(offered, QClipboard::Selection);  // the clipboard owns it
}

void TextView::keepPrimary() {
    auto* held = static_cast<PrimarySelection*>(primary_.data());
    if (!held || !held->reading()) return;
    if (held->to() - held->from() <= kPrimaryCopyMost) {
        held->keep();
        return;
    }
    // Too large to copy: other programs find no PRIMARY selection rather than a wrong one.
    primary_.clear();
    if (QGuiApplication::instance()) QGuiApplication::clipboard()->clear(QClipboard::Selection);
}

}  // namespace kr::platform
