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

using Offset = std::int64_t;  // a character's index in the text as shown

int toInt(Offset v) { return static_cast<int>(std::clamp<Offset>(v, INT_MIN, INT_MAX)); }

// A character as Qt's word moves see it (QTextCursor's StartOfWord and EndOfWord, with which its
// plain-text editor answers for words): a blank, one of the signs that make words of their own,
// or anything else, which makes words with its like.
enum class Kind : unsigned char { Blank, Sign, Letter };

const std::array<Kind, 256>& kinds() {
    static const std::array<Kind, 256> table = [] {
        std::array<Kind, 256> t{};
        constexpr std::u16string_view signs = u".,?!@#$:;-<>[](){}=/+%&^*'\"`~|\\";
        for (int b = 0; b < 256; ++b) {
            const char16_t c = TextView::shownChar(static_cast<unsigned char>(b));
            t[static_cast<std::size_t>(b)] = QChar::isSpace(c)                             ? Kind::Blank
                                             : signs.find(c) != std::u16string_view::npos ? Kind::Sign
                                                                                          : Kind::Letter;
        }
        return t;
    }();
    return table;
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
        guarded("TextViewAccessible::edit",
                [&] { view()->editAsUser(positionOf(start), positionOf(end), fromHostText(text)); });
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
            std::int64_t p = positionOf(wordAt(o).from);
            while (p > 0 && (doc().insideBreak(p - 1) || wordBlank(p - 1))) p -= doc().insideBreak(p - 1) ? 2 : 1;
            return p > 0 ? wordAt(offsetOf(p - 1)) : Span{};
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
            std::int64_t p = positionOf(wordAt(o).to);
            const std::int64_t size = doc().size();
            while (p < size && (doc().insideBreak(p + 1) || wordBlank(p))) p += doc().insideBreak(p + 1) ? 2 : 1;
            return p < size ? wordAt(offsetOf(p)) : Span{};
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

    Span line(std::int64_t l) const { return {doc().lineStart(l) - l, doc().lineEnd(l) - l}; }

    bool wordBlank(std::int64_t pos) const { return kinds()[doc().at(pos)] == Kind::Blank; }

    // The word at an offset as Qt's plain-text editor finds it: back to the start of the word
    // the offset is in or follows (over blanks), then on to that word's end; both within the
    // line. At a line's end after a blank or a sign there is none (an empty span there).
    Span wordAt(Offset o) const {
        const ByteDocument& text = doc();
        const std::int64_t p = positionOf(o), l = text.lineOf(p), s = text.lineStart(l), len = text.lineEnd(l) - s;
        const auto& kind = kinds();
        auto k = [&](std::int64_t i) { return kind[text.at(s + i)]; };
        const std::int64_t rel = p - s;
        std::int64_t start = rel;
        if (rel > 0 && !(rel == len && k(rel - 1) != Kind::Letter)) {
            start = rel < len ? rel + 1 : rel;
            while (start > 0 && k(start - 1) == Kind::Blank) --start;
            if (start > 0 && k(start - 1) == Kind::Sign) {
                while (start > 0 && k(start - 1) == Kind::Sign) --start;
            } else {
                while (start > 0 && k(start - 1) == Kind::Letter) --start;
            }
        }
        std::int64_t end = start;
        if (end < len) {
            if (k(end) == Kind::Sign) {
                while (end < len && k(end) == Kind::Sign) ++end;
            } else {
                while (end < len && k(end) == Kind::Letter) ++end;
            }
        }
        return {s - l + start, s - l + end};
    }

    // The sentence at an offset as Qt's plain-text editor finds it: Unicode's sentence
    // boundaries within the line.
    Span sentenceAt(Offset o) const {
        const ByteDocument& text = doc();
        const std::int64_t p = positionOf(o), l = text.lineOf(p), s = text.lineStart(l), len = text.lineEnd(l) - s;
        const std::int64_t rel = p - s;
        const std::int64_t from = std::max<std::int64_t>(0, rel - kSentenceReach);
        const std::int64_t to = std::min(len, rel + kSentenceReach);
        const Offset base = s - l + from;
        Span r{base, base + (to - from)};
        QTextBoundaryFinder finder(QTextBoundaryFinder::Sentence, view()->shownText(s + from, s + to));
        const int within = static_cast<int>(rel - from);
        finder.setPosition(within);
        int previous = within;
        if (!(finder.boundaryReasons() & QTextBoundaryFinder::StartOfItem))
            previous = static_cast<int>(finder.toPreviousBoundary());
        const int next = static_cast<int>(finder.toNextBoundary());
        if (next != -1) r.to = base + next;
        if (previous != -1) r.from = base + previous;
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
