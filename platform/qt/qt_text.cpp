#include "platform/qt/qt_text.hpp"

#include <algorithm>

#include <array>
#include <climits>
#include <cstdio>
#include <exception>

#include "platform/qt/qt_ansi_validator.hpp"
#include "text/ansi.hpp"
#include "text/error.hpp"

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

// ---- The text of a multi-line box ----

void appendCodePoint(QString& out, char32_t code) {
    if (code < 0x10000) {
        out += QChar(static_cast<char16_t>(code));
    } else {
        out += QChar(QChar::highSurrogate(code));
        out += QChar(QChar::lowSurrogate(code));
    }
}


bool toDocumentBytes(QStringView text, bool utf8, std::string_view lineBreak, std::string& out, std::string* foreign) {
    out.reserve(out.size() + static_cast<std::size_t>(text.size()));
    bool fits = true;
    std::u32string seen;  // the foreign characters told already
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t u = text[i].unicode();
        char32_t c = u;
        if (u == u'\r' || u == u'\n' || u == 0x2028 || u == 0x2029) {
            if (u == u'\r' && i + 1 < text.size() && text[i + 1] == QLatin1Char('\n')) ++i;
            out += lineBreak;
            continue;
        }
        if (QChar::isHighSurrogate(u) && i + 1 < text.size() && QChar::isLowSurrogate(text[i + 1].unicode())) {
            c = QChar::surrogateToUcs4(u, text[i + 1].unicode());
            ++i;
        } else if (QChar::isSurrogate(u)) {
            c = kReplacementChar;  // half a pair is no character
        }
        if (utf8) {
            text::appendUtf8(out, c);
            continue;
        }
        const int b = text::unicodeToAnsi(c);
        if (b >= 0) {
            out += static_cast<char>(b);
            continue;
        }
        fits = false;
        if (foreign && seen.find(c) == std::u32string::npos) {
            seen += c;
            text::appendUtf8(*foreign, c);
        }
    }
    return fits;
}

QString fromDocumentBytes(std::string_view bytes, bool utf8) {
    QString out;
    out.reserve(static_cast<qsizetype>(bytes.size()));
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t n = bytes.size();
    for (std::size_t i = 0; i < n;) {
        const unsigned char b = p[i];
        if (b == '\r' || b == '\n') {
            i += b == '\r' && i + 1 < n && p[i + 1] == '\n' ? 2 : 1;
            out += QLatin1Char('\n');
        } else if (!utf8) {
            out += QChar(static_cast<char16_t>(text::ansiToUnicode(b)));
            ++i;
        } else {
            const Utf8Char c = readUtf8(p + i, n - i);
            appendCodePoint(out, c.code);
            i += static_cast<std::size_t>(c.length);
        }
    }
    return out;
}

// ---- QtTextStore ----

QtTextStore::QtTextStore(Control& owner) : owner_(owner), widget_(new TextView) {
    widget_->changed = [this] { guarded("text box change", [&] { owner_.raiseChange(); }); };
    widget_->foreignCharacters = [this](std::string_view utf8) {
        bool taken = false;
        guarded("text box characters", [&] { taken = onForeignCharacters && onForeignCharacters(utf8); });
        return taken;
    };
}

QtTextStore::~QtTextStore() {
    if (!widget_) return;
    widget_->changed = nullptr;
    widget_->foreignCharacters = nullptr;
    widget_->document().onEdit = nullptr;
    if (!widget_->parent()) delete widget_.data();
}

void QtTextStore::setEncoding(TextEncoding e) {
    TextStore::setEncoding(e);
    if (widget_) widget_->setUtf8(e == TextEncoding::Utf8);
}

void QtTextStore::setLineBreak(std::string_view b) {
    if (b != "\r\n" && b != "\n" && b != "\r") raise(err::InvalidArgument, "A line break is CR LF, LF or CR");
    TextStore::setLineBreak(b);
    if (widget_) widget_->setLineBreak(b);
}

void QtTextStore::setEditListener(EditListener f) {
    TextStore::setEditListener(std::move(f));
    if (!widget_) return;
    if (!editListener_) {
        widget_->document().onEdit = nullptr;
        return;
    }
    // A listener's failure is its own: it never leaves an edit of the document half made.
    widget_->document().onEdit = [this](std::int64_t at, std::int64_t removed, std::string_view inserted) {
        guarded("text box edit listener", [&] { told(at, removed, inserted); });
    };
}

std::string QtTextStore::text() const { return widget_ ? widget_->document().text() : std::string(); }

std::int64_t QtTextStore::length() const { return widget_ ? widget_->document().size() : 0; }

bool QtTextStore::equals(std::string_view other) const {
    return widget_ ? widget_->document().equals(other) : other.empty();
}

void QtTextStore::withText(std::string_view ending, const std::function<void(std::string_view)>& use) {
    if (!widget_) {
        use(ending);
        return;
    }
    use(widget_->document().contiguous(ending));
}

void QtTextStore::withPieces(const std::function<void(std::string_view, std::string_view)>& use) const {
    if (!widget_) {
        use({}, {});
        return;
    }
    const ByteDocument& d = widget_->document();
    use(d.front(), d.back());
}

std::uint64_t QtTextStore::revision() const { return widget_ ? widget_->document().revision() : 0; }

bool QtTextStore::setTextFrom(std::size_t size, const std::function<bool(char*)>& fill) {
    if (!widget_) return TextStore::setTextFrom(size, fill);
    const auto filled = widget_->setAllTextFrom(size, fill);
    if (filled == ByteDocument::Filled::Replaced) owner_.raiseChange();
    return filled != ByteDocument::Filled::Failed;
}

void QtTextStore::setText(std::string_view text) {
    if (!widget_ || equals(text)) return;
    widget_->setAllText(text);
    owner_.raiseChange();
}

std::int64_t QtTextStore::selStart() const { return widget_ ? widget_->selectionStart() : 0; }

std::int64_t QtTextStore::selLength() const {
    return widget_ ? widget_->selectionEnd() - widget_->selectionStart() : 0;
}

void QtTextStore::setSelection(std::int64_t start, std::int64_t length) {
    if (!widget_) return;
    const std::int64_t n = widget_->document().size();
    start = std::clamp<std::int64_t>(start, 0, n);
    length = std::clamp<std::int64_t>(length, 0, n - start);
    widget_->select(start, start + length);
}

std::string QtTextStore::selText() const {
    std::string out;
    if (widget_) widget_->document().appendTo(out, widget_->selectionStart(), widget_->selectionEnd());
    return out;
}

void QtTextStore::replaceSelection(std::string_view text) {
    if (!widget_) return;
    widget_->replaceSelection(text);
    owner_.raiseChange();
}

// ---- QtLineStore ----

QtLineStore::QtLineStore(Control& owner)
    : owner_(owner), widget_(new QLineEdit), utf8_(owner.design().unicode) {
    widget_->setMaxLength(INT_MAX);
    if (!utf8_) widget_->setValidator(new AnsiValidator(widget_));
    changeConnection_ = QObject::connect(widget_, &QLineEdit::textChanged, widget_, [this] {
        if (!quiet_) guarded("text box change", [&] { owner_.raiseChange(); });
    });
}

QtLineStore::~QtLineStore() {
    QObject::disconnect(changeConnection_);
    if (widget_ && !widget_->parent()) delete widget_.data();
}

std::string QtLineStore::fromWidget(const QString& t) const { return utf8_ ? t.toStdString() : fromWidgetText(t); }

QString QtLineStore::toWidget(std::string_view t) const {
    return utf8_ ? QString::fromUtf8(t.data(), static_cast<qsizetype>(t.size())) : toWidgetText(t, false);
}

std::int64_t QtLineStore::modelPosition(int p) const {
    if (!utf8_ || !widget_) return p;
    return static_cast<std::int64_t>(widget_->text().left(p).toUtf8().size());
}

int QtLineStore::widgetPosition(std::int64_t p) const {
    if (!utf8_ || !widget_) return static_cast<int>(p);
    const std::string t = text();
    p = std::clamp<std::int64_t>(p, 0, static_cast<std::int64_t>(t.size()));
    return static_cast<int>(QString::fromUtf8(t.data(), static_cast<qsizetype>(p)).size());
}

std::string QtLineStore::text() const { return widget_ ? fromWidget(widget_->text()) : std::string(); }

std::int64_t QtLineStore::length() const {
    if (!widget_) return 0;
    return utf8_ ? static_cast<std::int64_t>(widget_->text().toUtf8().size()) : widget_->text().size();
}

void QtLineStore::setText(std::string_view text) {
    if (!widget_) return;
    QString next = toWidget(text);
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
    return modelPosition(widget_->hasSelectedText() ? widget_->selectionStart() : widget_->cursorPosition());
}

std::int64_t QtLineStore::selLength() const {
    if (!widget_ || !widget_->hasSelectedText()) return 0;
    return modelPosition(widget_->selectionEnd()) - modelPosition(widget_->selectionStart());
}

void QtLineStore::setSelection(std::int64_t start, std::int64_t length) {
    if (!widget_) return;
    std::int64_t n = this->length();
    start = std::clamp<std::int64_t>(start, 0, n);
    length = std::clamp<std::int64_t>(length, 0, n - start);
    const int from = widgetPosition(start), to = widgetPosition(start + length);
    if (to == from) widget_->setCursorPosition(from);
    else widget_->setSelection(from, to - from);
}

std::string QtLineStore::selText() const { return widget_ ? fromWidget(widget_->selectedText()) : std::string(); }

void QtLineStore::replaceSelection(std::string_view text) {
    if (!widget_) return;
    {
        Quiet q(quiet_);
        widget_->insert(toWidget(text));
    }
    owner_.raiseChange();
}

}  // namespace kr::platform
