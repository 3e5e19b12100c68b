#include "platform/qt/text_view_accessible.hpp"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QFont>
#include <QTextBoundaryFinder>
#include <QWidget>
#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <string_view>
#include <utility>

#include "platform/qt/qt_text.hpp"
#include "platform/qt/text_view.hpp"

namespace kr::platform {
namespace {

// A character's index in the text as shown: a line break is one character, a UTF-8 sequence
// one, a character beyond the BMP one (not the two UTF-16 units Qt's own editors count for it:
// AT-SPI counts characters, and Qt's bridge passes offsets on as they are).
using Offset = std::int64_t;

int toInt(Offset v) { return static_cast<int>(std::clamp<Offset>(v, INT_MIN, INT_MAX)); }

// A character as Qt's word moves see it (QTextCursor's StartOfWord and EndOfWord, with which its
// plain-text editor answers for words): a blank, one of the signs that make words of their own,
// or anything else, which makes words with its like.
enum class Kind : unsigned char { Blank, Sign, Letter };

Kind kindOf(char32_t shown) {
    constexpr std::u32string_view signs = U".,?!@#$:;-<>[](){}=/+%&^*'\"`~|\\";
    return QChar::isSpace(shown)                             ? Kind::Blank
           : signs.find(shown) != std::u32string_view::npos ? Kind::Sign
                                                             : Kind::Letter;
}

// The kinds of the characters that Windows-1252 bytes (and ASCII in UTF-8) show as.
const std::array<Kind, 256>& kinds() {
    static const std::array<Kind, 256> table = [] {
        std::array<Kind, 256> t{};
        for (int b = 0; b < 256; ++b)
            t[static_cast<std::size_t>(b)] = kindOf(TextView::shownChar(static_cast<unsigned char>(b)));
        return t;
    }();
    return table;
}

// The characters of a piece of shown text: its UTF-16 units less the second of each pair.
std::int64_t codePoints(QStringView t) {
    std::int64_t n = t.size();
    for (qsizetype i = 1; i < t.size(); ++i) n -= t[i].isLowSurrogate() && t[i - 1].isHighSurrogate();
    return n;
}

// A sentence is looked for only this far either side of an offset: in a longer line a sentence
// that reaches further is cut there.
constexpr Offset kSentenceReach = 4096;
// The whole text is the accessible value only up to this many characters; the text interface
// serves a larger one piece by piece.
constexpr Offset kValueMost = Offset{1} << 20;

// A stretch of the text, in characters; `none` where there is nothing to answer.
struct Span {
    Offset from = -1, to = -1;
    bool none() const { return from < 0; }
};

class TextViewAccessible final : public QAccessibleWidget,
                                 public QAccessibleTextInterface,
                                 public QAccessibleEditableTextInterface {
public:
    explicit TextViewAccessible(TextView* view) : QAccessibleWidget(view, QAccessible::EditableText) {}

    void* interface_cast(QAccessible::InterfaceType t) override {
        if (t == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
        if (t == QAccessible::EditableTextInterface) return static_cast<QAccessibleEditableTextInterface*>(this);
        return QAccessibleWidget::interface_cast(t);
    }

    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        s.editable = true;
        s.multiLine = true;
        s.selectableText = true;
        return s;
    }

    // The name is the widget's accessible name (or its label's), as for any widget.
    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Value) return count() <= kValueMost ? view()->shownText(0, doc().size()) : QString();
        return QAccessibleWidget::text(t);
    }
    void setText(QAccessible::Text t, const QString& text) override {
        if (t == QAccessible::Value) edit(0, count(), text);
        else QAccessibleWidget::setText(t, text);
    }

    // ---- Selection and caret ----

    void selection(int index, int* start, int* end) const override {
        *start = *end = 0;
        if (index != 0 || selectionCount() == 0) return;
        *start = toInt(offsetOf(view()->selectionStart()));
        *end = toInt(offsetOf(view()->selectionEnd()));
    }
    int selectionCount() const override { return view()->selectionStart() == view()->selectionEnd() ? 0 : 1; }
    void addSelection(int start, int end) override { setSelection(0, start, end); }
    void removeSelection(int index) override {
        if (index == 0) view()->select(view()->caret(), view()->caret());
    }
    void setSelection(int index, int start, int end) override {
        if (index == 0) view()->select(positionOf(start), positionOf(end));
    }
    int cursorPosition() const override { return toInt(offsetOf(view()->caret())); }
    void setCursorPosition(int position) override {
        const Offset p = positionOf(position);
        view()->select(p, p);
    }

    // ---- Text ----

    int characterCount() const override { return toInt(count()); }

    QString text(int start, int end) const override {
        Offset a = std::clamp<Offset>(start, 0, count());
        Offset b = end == -1 ? count() : std::clamp<Offset>(end, 0, count());  // -1: to the end
        if (a > b) std::swap(a, b);
        return view()->shownText(positionOf(a), positionOf(b));
    }

    QString textAtOffset(int offset, QAccessible::TextBoundaryType type, int* start, int* end) const override {
        const Offset o = normal(offset);
        return answer(o < 0 ? Span{} : at(o, type), start, end);
    }
    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType type, int* start, int* end) const override {
        const Offset o = normal(offset);
        return answer(o < 0 ? Span{} : before(o, type), start, end);
    }
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType type, int* start, int* end) const override {
        const Offset o = normal(offset);
        return answer(o < 0 ? Span{} : after(o, type), start, end);
    }

    QString attributes(int offset, int* start, int* end) const override {
        const Offset n = count();
        Offset o = offset == -2 ? offsetOf(view()->caret()) : offset;
        if (o == -1 || o == n) o = n - 1;  // a reader asks at the end too
        if (o < 0 || o > n) {
            *start = *end = -1;
            return {};
        }
        // One face, one size, one style for the whole text.
        *start = 0;
        *end = toInt(n);
        const QFont face = static_cast<const QWidget*>(view())->inputMethodQuery(Qt::ImFont).value<QFont>();
        QString family = face.family();
        for (const QChar c : QStringView(u"\\:,=;\"")) family.replace(c, QStringLiteral("\\") + c);
        QString out = QStringLiteral("font-family:\"%1\";").arg(family);
        if (face.pointSize() > 0) out += QStringLiteral("font-size:%1pt;").arg(face.pointSize());
        out += QStringLiteral("font-style:%1;").arg(face.style() == QFont::StyleItalic    ? QStringLiteral("italic")
                                                    : face.style() == QFont::StyleOblique ? QStringLiteral("oblique")
                                                                                          : QStringLiteral("normal"));
        out += QStringLiteral("font-weight:%1;").arg(face.weight() > QFont::Normal ? QStringLiteral("bold")
                                                                                   : QStringLiteral("normal"));
        out += QStringLiteral("text-position:baseline;");
        return out;
    }

    // ---- Geometry ----

    QRect characterRect(int offset) const override {
        if (offset < 0 || offset >= count()) return {};
        QRect r = view()->characterBox(positionOf(offset));
        r.moveTopLeft(view()->viewport()->mapToGlobal(r.topLeft()));
        return r;
    }
    int offsetAtPoint(const QPoint& point) const override {
        const Offset p = view()->positionUnder(view()->viewport()->mapFromGlobal(point));
        return p < 0 ? -1 : toInt(offsetOf(p));
    }
    void scrollToSubstring(int start, int end) override { view()->showRange(positionOf(start), positionOf(end)); }

    // ---- Editing: the user's own edits, each one step of the history ----

    void deleteText(int start, int end) override { edit(start, end, {}); }
    void insertText(int offset, const QString& text) override { edit(offset, offset, text); }
    void replaceText(int start, int end, const QString& text) override { edit(start, end, text); }

private:
    TextView* view() const { return static_cast<TextView*>(widget()); }
    const ByteDocument& doc() const { return view()->document(); }
    Offset count() const { return doc().charCount(); }
    Offset positionOf(Offset offset) const { return doc().positionOfChar(offset); }
    Offset offsetOf(Offset pos) const { return doc().charIndexOf(pos); }

    // IAccessible2's offsets for the end of the text (-1) and the caret (-2); -1 for an offset
    // outside the text.
    Offset normal(int offset) const {
        if (offset == -2) return offsetOf(view()->caret());
        if (offset == -1) return count();
        return offset >= 0 && offset <= count() ? offset : -1;
    }

    QString answer(Span s, int* start, int* end) const {
        *start = toInt(s.from);
        *end = toInt(s.to);
        return s.none() ? QString() : view()->shownText(positionOf(s.from), positionOf(s.to));
    }

    void edit(Offset start, Offset end, const QString& text) {
        start = std::clamp<Offset>(start, 0, count());
        end = std::clamp<Offset>(end, 0, count());
        if (start > end) std::swap(start, end);
        guarded("TextViewAccessible::edit", [&] { view()->replaceAsUser(positionOf(start), positionOf(end), text); });
    }

    // ---- Units of text ----

    Span at(Offset o, QAccessible::TextBoundaryType type) const {
        switch (type) {
        case QAccessible::CharBoundary: return {o, std::min(o + 1, count())};
        case QAccessible::WordBoundary: return wordAt(o);
        case QAccessible::SentenceBoundary: return sentenceAt(o);
        case QAccessible::LineBoundary:
        case QAccessible::ParagraphBoundary: return line(doc().lineOf(positionOf(o)));
        case QAccessible::NoBoundary: return {0, count()};
        }
        return {};
    }

    // The unit before the one at an offset, and the one after: for words the nearest word the
    // other side of blanks and line breaks, for the rest the unit next to it.
    Span before(Offset o, QAccessible::TextBoundaryType type) const {
        switch (type) {
        case QAccessible::CharBoundary: return o > 0 ? Span{o - 1, o} : Span{};
        case QAccessible::LineBoundary:
        case QAccessible::ParagraphBoundary: {
            const std::int64_t l = doc().lineOf(positionOf(o));
            return l > 0 ? line(l - 1) : Span{};
        }
        case QAccessible::WordBoundary: {
            std::int64_t p = wordAround(positionOf(o)).from;
            while (p > 0 && kindAt(doc().previousChar(p)) == Kind::Blank) p = doc().previousChar(p);
            return p > 0 ? spanOf(wordAround(doc().previousChar(p))) : Span{};
        }
        case QAccessible::SentenceBoundary: {
            const Span here = sentenceAt(o);
            return here.from > 0 ? sentenceAt(here.from - 1) : Span{};
        }
        case QAccessible::NoBoundary: return {};
        }
        return {};
    }

    Span after(Offset o, QAccessible::TextBoundaryType type) const {
        const Offset n = count();
        switch (type) {
        case QAccessible::CharBoundary: return o + 1 < n ? Span{o + 1, o + 2} : Span{};
        case QAccessible::LineBoundary:
        case QAccessible::ParagraphBoundary: {
            const std::int64_t l = doc().lineOf(positionOf(o));
            return l + 1 < doc().lineCount() ? line(l + 1) : Span{};
        }
        case QAccessible::WordBoundary: {
            std::int64_t p = wordAround(positionOf(o)).to;
            const std::int64_t size = doc().size();
            while (p < size && kindAt(p) == Kind::Blank) p = doc().nextChar(p);
            return p < size ? spanOf(wordAround(p)) : Span{};
        }
        case QAccessible::SentenceBoundary: {
            // The sentence at the end of a line is the line's last one; the next begins after
            // the break.
            const Span here = sentenceAt(o);
            for (Offset p = here.to; p <= std::min(here.to + 1, n); ++p) {
                const Span next = sentenceAt(p);
                if (next.from >= here.to) return next;
            }
            return {};
        }
        case QAccessible::NoBoundary: return {};
        }
        return {};
    }

    // Positions [from, to) within a line, as offsets.
    struct Stretch {
        std::int64_t from, to;
    };
    Span spanOf(Stretch s) const {
        const Offset first = offsetOf(s.from);
        return {first, first + doc().charsBetween(s.from, s.to)};
    }

    Span line(std::int64_t l) const { return spanOf({doc().lineStart(l), doc().lineEnd(l)}); }

    // The kind of the character that begins at a position; a line break is a blank.
    Kind kindAt(std::int64_t pos) const {
        const unsigned char b = doc().at(pos);
        return b < 0x80 || !doc().utf8() ? kinds()[b] : kindOf(view()->shownAt(pos));
    }

    Span wordAt(Offset o) const { return spanOf(wordAround(positionOf(o))); }

    // The word at a position as Qt's plain-text editor finds it: back to the start of the word
    // the position is in or follows (over blanks), then on to that word's end; both within the
    // line. At a line's end after a blank or a sign there is none (an empty stretch there).
    Stretch wordAround(std::int64_t p) const {
        const ByteDocument& text = doc();
        const std::int64_t l = text.lineOf(p), s = text.lineStart(l), e = text.lineEnd(l);
        auto before = [&](std::int64_t i) { return kindAt(text.previousChar(i)); };
        std::int64_t start = p;
        if (p > s && !(p == e && before(p) != Kind::Letter)) {
            start = p < e ? text.nextChar(p) : p;
            while (start > s && before(start) == Kind::Blank) start = text.previousChar(start);
            const Kind k = start > s && before(start) == Kind::Sign ? Kind::Sign : Kind::Letter;
            while (start > s && before(start) == k) start = text.previousChar(start);
        }
        std::int64_t end = start;
        if (end < e) {
            const Kind k = kindAt(end) == Kind::Sign ? Kind::Sign : Kind::Letter;
            while (end < e && kindAt(end) == k) end = text.nextChar(end);
        }
        return {start, end};
    }

    // The sentence at an offset as Qt's plain-text editor finds it: Unicode's sentence
    // boundaries within the line.
    Span sentenceAt(Offset o) const {
        const ByteDocument& text = doc();
        const std::int64_t p = positionOf(o), l = text.lineOf(p), s = text.lineStart(l), e = text.lineEnd(l);
        // The piece looked in, whole characters.
        std::int64_t from = std::max<std::int64_t>(s, p - kSentenceReach), to = std::min(e, p + kSentenceReach);
        if (text.insideChar(from)) from = text.nextChar(text.previousChar(from));
        if (text.insideChar(to)) to = text.previousChar(to);
        const Offset base = offsetOf(from);
        const QString shown = view()->shownText(from, to);
        Span r{base, base + codePoints(shown)};
        QTextBoundaryFinder finder(QTextBoundaryFinder::Sentence, shown);
        const auto within = view()->shownText(from, p).size();  // in UTF-16 units, as the finder counts
        finder.setPosition(within);
        qsizetype previous = within;
        if (!(finder.boundaryReasons() & QTextBoundaryFinder::StartOfItem)) previous = finder.toPreviousBoundary();
        const qsizetype next = finder.toNextBoundary();
        if (next != -1) r.to = base + codePoints(QStringView(shown).left(next));
        if (previous != -1) r.from = base + codePoints(QStringView(shown).left(previous));
        return r;
    }
};

QAccessibleInterface* textViewInterface(const QString&, QObject* object) {
    if (auto* view = dynamic_cast<TextView*>(object)) return new TextViewAccessible(view);
    return nullptr;
}

}  // namespace

ReaderNews& readerNews() {
    static ReaderNews news;
    return news;
}

void adoptAccessibility(TextView& view) {
    // Installed after the application's own factory, this one is asked first.
    static const bool installed = [] {
        QAccessible::installFactory(textViewInterface);
        return true;
    }();
    (void)installed;
    if (!QAccessible::isActive()) return;
    QAccessibleInterface* made = QAccessible::queryAccessibleInterface(&view);
    if (made && !dynamic_cast<TextViewAccessible*>(made)) {
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
        QAccessible::queryAccessibleInterface(&view);
    }
}

}  // namespace kr::platform
