#pragma once
// The bytes of a multi-line text box, held once: a gap buffer, an index of its line breaks and
// the history of its edits. Plain C++; the text view draws it and edits it.
//
// A line ends at a line break: a CR LF pair, a lone LF or a lone CR (each file keeps the form
// it has; the family's own files have CR LF). The index keeps only the starts of lines (the
// position after each break); an edit fixes it around the edit alone, including breaks that
// the edit makes, joins or splits at its edges (an LF typed after a lone CR makes one CR LF
// break of two). Like the bytes, the index has a movable split: starts before it are
// positions, starts after it distances from the end
// of the text, which an edit before them leaves as they are. An edit costs the distance from
// the previous one, not the length of the document (a search-and-replace pass goes through a
// large document at the speed of a small one).
//
// The history keeps, for each step, only the bytes the document does not hold at the moment
// (what a step removed, or what an undone step had inserted): replacing a whole document costs
// one copy of the old text, not two.
#include <cstdint>
#include <cstring>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kr::platform {

// Gives back a document's memory: a mapping of `mapped` bytes, or memory from new[] (0).
struct DocumentMemoryRelease {
    std::size_t mapped = 0;
    void operator()(char* p) const;
};

class ByteDocument {
public:
    // Documents are addressed with 32-bit line starts; a larger one is refused as out of memory.
    static constexpr std::int64_t kMaxSize = 0xFFFFFFF0;

    ByteDocument();
    ByteDocument(const ByteDocument&) = delete;
    ByteDocument& operator=(const ByteDocument&) = delete;

    std::int64_t size() const { return capacity_ - (gapEnd_ - gapStart_); }
    unsigned char at(std::int64_t i) const {
        return static_cast<unsigned char>(buf_[i < gapStart_ ? i : i + (gapEnd_ - gapStart_)]);
    }
    // Calls f(const char*, std::size_t) for the one or two pieces of memory that hold
    // [from, to), in order.
    template <class F> void forEachPiece(std::int64_t from, std::int64_t to, F&& f) const {
        if (from >= to) return;
        const std::int64_t gap = gapEnd_ - gapStart_;
        if (from < gapStart_) {
            const std::int64_t end = to < gapStart_ ? to : gapStart_;
            f(buf_.get() + from, static_cast<std::size_t>(end - from));
            from = end;
        }
        if (from < to) f(buf_.get() + from + gap, static_cast<std::size_t>(to - from));
    }
    void appendTo(std::string& out, std::int64_t from, std::int64_t to) const {
        forEachPiece(from, to, [&](const char* p, std::size_t n) { out.append(p, n); });
    }
    // The bytes before the gap and after it: the whole text, in order, where it lies.
    std::string_view front() const { return {buf_.get(), static_cast<std::size_t>(gapStart_)}; }
    std::string_view back() const {
        return {buf_.get() + gapEnd_, static_cast<std::size_t>(capacity_ - gapEnd_)};
    }
    std::string text() const;
    bool equals(std::string_view other) const;
    // The text followed by `ending`, as one piece where it lies (the gap moves to the end and
    // takes the ending); valid until the next change.
    std::string_view contiguous(std::string_view ending);

    // Replaces the whole text; the history goes with the old text.
    void assign(std::string_view text);
    // Replaces the whole text with `size` bytes that `fill` writes into the document's own new
    // memory, as assign does. When fill returns false, or the bytes are the text the document
    // holds already, the document stays as it was (history and all).
    enum class Filled { Failed, Same, Replaced };
    Filled assignFrom(std::size_t size, const std::function<bool(char*)>& fill);
    // Whether a tab was seen when the text was last replaced whole, and its longest line then.
    bool assignedTabs() const { return assignedTabs_; }
    std::int64_t assignedLongest() const { return assignedLongest_; }

    // The state of the text (see TextStore::revision): a new number for each change, the
    // number of the earlier state again after an undo.
    std::uint64_t revision() const { return revision_; }

    std::int64_t lineCount() const { return static_cast<std::int64_t>(starts_.size()); }
    std::int64_t lineStart(std::int64_t line) const {
        const auto i = static_cast<std::size_t>(line);
        return i < split_ ? starts_[i] : size() - starts_[i];
    }
    // The bytes of the break that ends a line: 2 for CR LF, 1 for a lone LF or CR, 0 for the
    // last line.
    int breakLength(std::int64_t line) const {
        if (line + 1 >= lineCount()) return 0;
        const std::int64_t s = lineStart(line + 1);
        return s >= 2 && at(s - 1) == '\n' && at(s - 2) == '\r' ? 2 : 1;
    }
    // The end of a line's own bytes: before the break that ends it, or the end of the text.
    std::int64_t lineEnd(std::int64_t line) const {
        return line + 1 < lineCount() ? lineStart(line + 1) - breakLength(line) : size();
    }
    // How many line breaks are CR LF pairs.
    std::int64_t pairedBreaks() const { return pairs_; }
    // The line a position lies on; a position between a CR and its LF lies on the line the
    // pair ends.
    std::int64_t lineOf(std::int64_t pos) const;
    // Whether a position lies between the CR and the LF of a line break.
    bool insideBreak(std::int64_t pos) const {
        return pos > 0 && pos < size() && at(pos - 1) == '\r' && at(pos) == '\n';
    }
    // The longest line in bytes (a line is at least this many columns wide).
    std::int64_t longestLine() const;

    // Whether the bytes are UTF-8 (a character is one sequence) or Windows-1252 (one byte).
    // Only how they are read: the bytes stay as they are.
    bool utf8() const { return utf8_; }
    void setUtf8(bool on) { utf8_ = on; }
    // Characters as the text box shows them: a CR LF pair is one character (the line break),
    // a UTF-8 sequence is one, every other byte one. Without UTF-8 the characters before a
    // line start are its position less the CR LF breaks before it, so both ways go through
    // the line index (a document that mixes break forms counts its pairs line by line).
    std::int64_t charCount() const;
    // The index of the character at a position; a position inside a break or a sequence is
    // that character's.
    std::int64_t charIndexOf(std::int64_t pos) const;
    // The position of a character (never inside a break); the index is clamped to the text.
    std::int64_t positionOfChar(std::int64_t index) const;
    // Whether a position lies inside a UTF-8 character (always false for Windows-1252): at a
    // continuation byte that follows a byte outside ASCII. Valid UTF-8 is one character per
    // sequence; stray continuation bytes go with the character before them (or, after ASCII or
    // at the start, make one of their own), so that stepping and counting always agree.
    bool insideChar(std::int64_t pos) const {
        return utf8_ && pos > 0 && pos < size() && (at(pos) & 0xC0) == 0x80 && at(pos - 1) >= 0x80;
    }
    // The position one character on or back (a CR LF pair and a UTF-8 sequence are one).
    std::int64_t nextChar(std::int64_t pos) const;
    std::int64_t previousChar(std::int64_t pos) const;
    // The number of characters in [from, to) counting CR LF as two (a column count within a line).
    std::int64_t charsBetween(std::int64_t from, std::int64_t to) const;

    // Told of every change of the bytes, the history's steps and whole replacements too: at
    // `at`, `removed` bytes became `inserted`.
    std::function<void(std::int64_t at, std::int64_t removed, std::string_view inserted)> onEdit;

    // ---- History ----
    // Kinds of steps that a following edit of the same kind may continue: typed characters,
    // Backspace and Delete.
    enum class Run { None, Typing, Backspace, Delete };
    struct Selection {
        std::int64_t anchor = 0, caret = 0;
    };
    // Replaces [from, to) with `with` as a step of the history, or as part of the previous step
    // when that one is of the same running kind and this edit continues it. `before` is the
    // selection an undo of the step brings back. An edit that changes nothing is no step;
    // returns whether the text changed.
    bool replace(std::int64_t from, std::int64_t to, std::string_view with, Run run, Selection before);
    // The next edit starts a step of its own (the caret moved, or the program edits).
    void endRun() { running_ = false; }
    bool canUndo() const { return !undo_.empty(); }
    bool canRedo() const { return !redo_.empty(); }
    // What the next undo or redo does to the text: from `at`, the `held` bytes there now become
    // `other` bytes. Nothing (all zero) when there is no such step.
    struct Exchange {
        std::int64_t at = 0, held = 0, other = 0;
    };
    Exchange nextUndo() const { return undo_.empty() ? Exchange{} : exchangeOf(undo_.back()); }
    Exchange nextRedo() const { return redo_.empty() ? Exchange{} : exchangeOf(redo_.back()); }
    // Takes back or puts back one step; returns the selection to show.
    Selection undo();
    Selection redo();

private:
    struct Step {
        std::int64_t at = 0;
        std::int64_t length = 0;  // the bytes of the step the document holds now, from `at`
        std::string other;         // the bytes the step exchanged for them
        Selection before, after;
        Run run = Run::None;
        std::uint64_t revisionBefore = 0, revisionAfter = 0;
    };

    static Exchange exchangeOf(const Step& s) {
        return {s.at, s.length, static_cast<std::int64_t>(s.other.size())};
    }
    // The edit itself: bytes and line index.
    void edit(std::int64_t from, std::int64_t to, std::string_view with);
    void moveGap(std::int64_t to);
    void reserveGap(std::int64_t n);
    // Moves the index's split to before line `line`.
    void moveSplit(std::size_t line);
    // The first line whose start lies after `pos` (lineCount() when none does), from line 1.
    std::size_t firstStartAfter(std::int64_t pos) const;
    // The CR LF breaks among those that end the lines before `line`.
    std::int64_t pairsBefore(std::int64_t line) const;
    // The line index, longest line and tabs of a text that has just replaced the old one.
    void indexAll();
    Selection swap(Step& s);

    // Memory of a large document comes in huge pages where the host gives them: far fewer
    // faults for the first touch of each byte (reading a document in).
    using Buffer = std::unique_ptr<char[], DocumentMemoryRelease>;
    static Buffer allocate(std::int64_t n);
    Buffer buf_;
    std::int64_t capacity_ = 0, gapStart_ = 0, gapEnd_ = 0;
    // The start of each line; starts_[0] is 0. Those from split_ on are kept as the distance
    // from the end of the text.
    std::vector<std::uint32_t> starts_;
    std::size_t split_ = 1;
    // Deques: a long history grows without copying itself.
    std::deque<Step> undo_, redo_;
    bool running_ = false;
    std::uint64_t revision_;
    bool assignedTabs_ = false;
    std::int64_t assignedLongest_ = 0;
    std::int64_t pairs_ = 0;  // CR LF breaks
    bool utf8_ = false;
};

}  // namespace kr::platform
