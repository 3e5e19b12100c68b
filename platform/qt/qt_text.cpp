#include "platform/qt/qt_text.hpp"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>

#include <QCoreApplication>
#include <QResizeEvent>
#include <array>
#include <climits>
#include <cstdio>
#include <exception>

#include "text/ansi.hpp"

namespace kr::platform {
namespace {

// Widget character of each byte; CR and LF are decided by their neighbours.
const std::array<char16_t, 256>& widgetChars() {
    static const std::array<char16_t, 256> table = [] {
        std::array<char16_t, 256> t{};
        for (int b = 0; b < 256; ++b) t[b] = static_cast<char16_t>(text::ansiToUnicode(static_cast<unsigned char>(b)));
        t['\r'] = kCrSymbol;
        t['\n'] = kLfSymbol;
        t[0] = kNulSymbol;
        return t;
    }();
    return table;
}

// The byte of one widget character other than a break.
inline char ansiByte(char16_t u) {
    static const std::array<char, 256> low = [] {
        std::array<char, 256> t{};
        for (int c = 0; c < 256; ++c) {
            int b = text::unicodeToAnsi(static_cast<char32_t>(c));
            t[c] = b < 0 ? '?' : static_cast<char>(b);
        }
        return t;
    }();
    if (u < 0x100) return low[u];
    if (u == kCrSymbol) return '\r';
    if (u == kLfSymbol) return '\n';
    if (u == kNulSymbol) return '\0';
    int b = text::unicodeToAnsi(u);  // surrogates and foreign characters give -1
    return b < 0 ? '?' : static_cast<char>(b);
}

inline bool isBreak(char16_t u) { return u == u'\n' || u == 0x2029; }

void appendAnsi(std::string& out, QStringView text) {
    std::size_t breaks = static_cast<std::size_t>(text.count(QChar(0x2029)) + text.count(QLatin1Char('\n')));
    std::size_t at = out.size();
    out.resize(at + static_cast<std::size_t>(text.size()) + breaks);
    char* d = out.data() + at;
    for (QChar c : text) {
        char16_t u = c.unicode();
        if (isBreak(u)) {
            *d++ = '\r';
            *d++ = '\n';
        } else {
            *d++ = ansiByte(u);
        }
    }
}

// Sets a flag for the length of a scope, also when the scope is left by an exception.
class Quiet {
public:
    explicit Quiet(bool& flag) : flag_(flag) { flag_ = true; }
    ~Quiet() { flag_ = false; }
    Quiet(const Quiet&) = delete;
    Quiet& operator=(const Quiet&) = delete;

private:
    bool& flag_;
};

// Programmatic edits keep no undo copy: disabling undo also clears the history, which a
// replaced text makes meaningless anyway.
class NoUndo {
public:
    explicit NoUndo(QTextDocument* doc) : doc_(doc) { doc_->setUndoRedoEnabled(false); }
    ~NoUndo() { doc_->setUndoRedoEnabled(true); }
    NoUndo(const NoUndo&) = delete;
    NoUndo& operator=(const NoUndo&) = delete;

private:
    QTextDocument* doc_;
};

}  // namespace

void reportEscaped(const char* where) noexcept {
    try {
        throw;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "kuvero: error escaped from %s: %s\n", where, e.what());
    } catch (...) {
        std::fprintf(stderr, "kuvero: unknown error escaped from %s\n", where);
    }
}

QString toWidgetText(std::string_view ansi, bool breaks) {
    const auto& table = widgetChars();
    QString out(static_cast<qsizetype>(ansi.size()), Qt::Uninitialized);
    QChar* d = out.data();
    qsizetype n = 0;
    for (std::size_t i = 0; i < ansi.size(); ++i) {
        auto b = static_cast<unsigned char>(ansi[i]);
        if (breaks && b == '\r' && i + 1 < ansi.size() && ansi[i + 1] == '\n') {
            d[n++] = QChar(u'\n');
            ++i;
        } else {
            d[n++] = QChar(table[b]);
        }
    }
    out.truncate(n);
    return out;
}

std::string fromWidgetText(QStringView text) {
    std::string out;
    out.reserve(static_cast<std::size_t>(text.size()));
    appendAnsi(out, text);
    return out;
}

QString toHostText(std::string_view ansi) { return toWidgetText(ansi, true); }

std::string fromHostText(QStringView text) {
    std::string out;
    out.reserve(static_cast<std::size_t>(text.size()));
    for (qsizetype i = 0; i < text.size(); ++i) {
        char16_t u = text[i].unicode();
        if (u == u'\r' || u == u'\n' || isBreak(u)) {
            if (u == u'\r' && i + 1 < text.size() && text[i + 1] == QLatin1Char('\n')) ++i;
            out += "\r\n";
        } else if (QChar::isHighSurrogate(u) && i + 1 < text.size() && QChar::isLowSurrogate(text[i + 1].unicode())) {
            ++i;  // one character outside the code page
            out += '?';
        } else {
            out += ansiByte(u);
        }
    }
    return out;
}

// ---- PlainTextBox ----

PlainTextBox::PlainTextBox() { setTabChangesFocus(false); }

void PlainTextBox::keyPressEvent(QKeyEvent* e) {
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && (e->modifiers() & Qt::ShiftModifier)) {
        QKeyEvent plain(e->type(), e->key(), e->modifiers() & ~Qt::ShiftModifier, e->text(), e->isAutoRepeat(),
                        static_cast<quint16>(e->count()));
        QPlainTextEdit::keyPressEvent(&plain);
        e->setAccepted(plain.isAccepted());
        return;
    }
    QPlainTextEdit::keyPressEvent(e);
}

void PlainTextBox::mousePressEvent(QMouseEvent* e) {
    QPlainTextEdit::mousePressEvent(e);
    if (afterMousePress) afterMousePress(e);
}

// ---- QtTextStore ----

QtTextStore::QtTextStore(Control& owner) : owner_(owner), widget_(new PlainTextBox) {
    changeConnection_ = QObject::connect(widget_->document(), &QTextDocument::contentsChange, widget_,
                                         [this](int, int removed, int added) { contentsChanged(removed, added); });
}

QtTextStore::~QtTextStore() {
    QObject::disconnect(changeConnection_);
    if (widget_ && !widget_->parent()) delete widget_.data();
}

void QtTextStore::contentsChanged(int removed, int added) {
    if (quiet_ || (removed == 0 && added == 0)) return;
    guarded("text box change", [&] { owner_.raiseChange(); });
}

std::string QtTextStore::text() const {
    std::string out;
    if (!widget_) return out;
    // One pass over the document's raw text (breaks are paragraph separators there) is
    // several times faster than visiting the blocks.
    out.reserve(static_cast<std::size_t>(length()));
    appendAnsi(out, widget_->document()->toRawText());
    return out;
}

std::int64_t QtTextStore::length() const {
    if (!widget_) return 0;
    const QTextDocument* doc = widget_->document();
    return static_cast<std::int64_t>(doc->characterCount()) - 1 + doc->blockCount() - 1;
}

bool QtTextStore::equals(std::string_view other) const {
    if (!widget_) return other.empty();
    if (length() != static_cast<std::int64_t>(other.size())) return false;
    const QString raw = widget_->document()->toRawText();
    std::size_t i = 0;
    for (QChar c : raw) {
        char16_t u = c.unicode();
        if (isBreak(u)) {
            if (other.compare(i, 2, "\r\n") != 0) return false;
            i += 2;
        } else if (ansiByte(u) != other[i++]) {
            return false;
        }
    }
    return true;
}

namespace {
// A text box that has not been shown yet lays out every line of its document again when its
// first size arrives, and keeps a layout object per line from then on: for a large document
// that is several times the text itself. Handing the size over before the text goes in
// makes that first layout run over an empty document.
void settleSize(QPlainTextEdit* box) {
    for (QWidget* w : {static_cast<QWidget*>(box), box->viewport()}) {
        if (!w->testAttribute(Qt::WA_PendingResizeEvent)) continue;
        QResizeEvent e(w->size(), QSize());
        QCoreApplication::sendEvent(w, &e);
        w->setAttribute(Qt::WA_PendingResizeEvent, false);
    }
}
}  // namespace

void QtTextStore::setText(std::string_view text) {
    if (!widget_ || equals(text)) return;
    settleSize(widget_);
    {
        Quiet q(quiet_);
        NoUndo u(widget_->document());
        widget_->setPlainText(toWidgetText(text, true));
    }
    owner_.raiseChange();
}

std::int64_t QtTextStore::modelPosition(int widgetPos) const {
    if (!widget_) return 0;
    const QTextDocument* doc = widget_->document();
    widgetPos = std::clamp(widgetPos, 0, doc->characterCount() - 1);
    return static_cast<std::int64_t>(widgetPos) + doc->findBlock(widgetPos).blockNumber();
}

int QtTextStore::widgetPosition(std::int64_t modelPos, bool up) const {
    if (!widget_) return 0;
    const QTextDocument* doc = widget_->document();
    modelPos = std::clamp<std::int64_t>(modelPos, 0, length());
    // The block holding the position is the last one whose model start (widget start plus
    // block number) is not past it; the block at the same widget position bounds the search.
    int lo = 0;
    int hi = doc->findBlock(static_cast<int>(std::min<std::int64_t>(modelPos, doc->characterCount() - 1))).blockNumber();
    while (lo < hi) {
        int mid = lo + (hi - lo + 1) / 2;
        if (doc->findBlockByNumber(mid).position() + static_cast<std::int64_t>(mid) <= modelPos) lo = mid;
        else hi = mid - 1;
    }
    QTextBlock b = doc->findBlockByNumber(lo);
    std::int64_t offset = modelPos - (b.position() + static_cast<std::int64_t>(lo));
    int textLength = b.length() - 1;
    if (offset <= textLength) return b.position() + static_cast<int>(offset);
    // Between the CR and the LF of the break that ends this block.
    return b.position() + textLength + (up ? 1 : 0);
}

std::int64_t QtTextStore::selStart() const {
    if (!widget_) return 0;
    return modelPosition(widget_->textCursor().selectionStart());
}

std::int64_t QtTextStore::selLength() const {
    if (!widget_) return 0;
    QTextCursor c = widget_->textCursor();
    return modelPosition(c.selectionEnd()) - modelPosition(c.selectionStart());
}

void QtTextStore::setSelection(std::int64_t start, std::int64_t length) {
    if (!widget_) return;
    std::int64_t n = this->length();
    start = std::clamp<std::int64_t>(start, 0, n);
    length = std::clamp<std::int64_t>(length, 0, n - start);
    int from = widgetPosition(start);
    int to = length > 0 ? widgetPosition(start + length, true) : from;
    QTextCursor c = widget_->textCursor();
    c.setPosition(from);
    c.setPosition(to, QTextCursor::KeepAnchor);
    widget_->setTextCursor(c);
}

std::string QtTextStore::selText() const {
    if (!widget_) return {};
    return fromWidgetText(widget_->textCursor().selectedText());
}

void QtTextStore::replaceSelection(std::string_view text) {
    if (!widget_) return;
    settleSize(widget_);
    {
        Quiet q(quiet_);
        NoUndo u(widget_->document());
        if (widget_->document()->isEmpty()) {
            // Into an empty box (a document being opened) the text goes whole: the widget then
            // counts its lines once, where inserting by pieces would have it lay out every line
            // again when the caret moves to the end.
            widget_->setPlainText(toWidgetText(text, true));
            widget_->moveCursor(QTextCursor::End);
        } else {
            QTextCursor c = widget_->textCursor();
            // A large text goes in by pieces, so that no second copy of all of it is made in
            // the widget's encoding; a piece never ends between the CR and the LF of a break.
            constexpr std::size_t kPiece = std::size_t{4} << 20;
            c.beginEditBlock();
            for (std::size_t from = 0; from < text.size();) {
                std::size_t n = std::min(kPiece, text.size() - from);
                if (from + n < text.size() && text[from + n - 1] == '\r' && text[from + n] == '\n') ++n;
                c.insertText(toWidgetText(text.substr(from, n), true));
                from += n;
            }
            c.endEditBlock();
            widget_->setTextCursor(c);
        }
    }
    owner_.raiseChange();
}

// ---- QtLineStore ----

QtLineStore::QtLineStore(Control& owner) : owner_(owner), widget_(new QLineEdit) {
    widget_->setMaxLength(INT_MAX);
    changeConnection_ = QObject::connect(widget_, &QLineEdit::textChanged, widget_, [this] {
        if (!quiet_) guarded("text box change", [&] { owner_.raiseChange(); });
    });
}

QtLineStore::~QtLineStore() {
    QObject::disconnect(changeConnection_);
    if (widget_ && !widget_->parent()) delete widget_.data();
}

std::string QtLineStore::text() const { return widget_ ? fromWidgetText(widget_->text()) : std::string(); }

std::int64_t QtLineStore::length() const { return widget_ ? widget_->text().size() : 0; }

void QtLineStore::setText(std::string_view text) {
    if (!widget_) return;
    QString next = toWidgetText(text, false);
    if (next == widget_->text()) return;
    {
        Quiet q(quiet_);
        widget_->setText(next);
        widget_->setCursorPosition(0);
    }
    owner_.raiseChange();
}

std::int64_t QtLineStore::selStart() const {
    if (!widget_) return 0;
    return widget_->hasSelectedText() ? widget_->selectionStart() : widget_->cursorPosition();
}

std::int64_t QtLineStore::selLength() const { return widget_ ? widget_->selectionLength() : 0; }

void QtLineStore::setSelection(std::int64_t start, std::int64_t length) {
    if (!widget_) return;
    std::int64_t n = this->length();
    start = std::clamp<std::int64_t>(start, 0, n);
    length = std::clamp<std::int64_t>(length, 0, n - start);
    if (length == 0) widget_->setCursorPosition(static_cast<int>(start));
    else widget_->setSelection(static_cast<int>(start), static_cast<int>(length));
}

std::string QtLineStore::selText() const { return widget_ ? fromWidgetText(widget_->selectedText()) : std::string(); }

void QtLineStore::replaceSelection(std::string_view text) {
    if (!widget_) return;
    {
        Quiet q(quiet_);
        widget_->insert(toWidgetText(text, false));
    }
    owner_.raiseChange();
}

}  // namespace kr::platform
