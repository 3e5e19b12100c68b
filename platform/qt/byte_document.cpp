#include "platform/qt/byte_document.hpp"

#include <sys/mman.h>

#include <algorithm>
#include <new>

#include "platform/forms.hpp"
#include "text/error.hpp"

namespace kr::platform {
namespace {

// Room kept free after a document's text for the edits to come: a little, in proportion.
std::int64_t spareFor(std::int64_t size) { return std::max<std::int64_t>(std::int64_t{1} << 16, size / 32); }

}  // namespace

void DocumentMemoryRelease::operator()(char* p) const {
    if (mapped > 0) ::munmap(p, mapped);
    else delete[] p;
}

ByteDocument::Buffer ByteDocument::allocate(std::int64_t n) {
    constexpr std::int64_t kHuge = std::int64_t{4} << 20;
    if (n >= kHuge) {
        const auto bytes = static_cast<std::size_t>(n);
        void* p = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p == MAP_FAILED) throw std::bad_alloc();
        ::madvise(p, bytes, MADV_HUGEPAGE);  // advice only: without huge pages, ordinary ones
        return Buffer(static_cast<char*>(p), DocumentMemoryRelease{bytes});
    }
    return Buffer(new char[static_cast<std::size_t>(n)], DocumentMemoryRelease{});
}

ByteDocument::ByteDocument() : starts_{0}, revision_(newTextRevision()) {}

std::size_t ByteDocument::firstStartAfter(std::int64_t pos) const {
    std::size_t lo = 1, hi = starts_.size();
    while (lo < hi) {
        const std::size_t mid = lo + (hi - lo) / 2;
        if (lineStart(static_cast<std::int64_t>(mid)) <= pos) lo = mid + 1;
        else hi = mid;
    }
    return lo;
}

std::int64_t ByteDocument::lineOf(std::int64_t pos) const {
    return static_cast<std::int64_t>(firstStartAfter(std::max<std::int64_t>(pos, 0))) - 1;
}

namespace {
// The bytes that begin a character of UTF-8 text (see ByteDocument::insideChar): every byte but
// a continuation byte that follows a byte outside ASCII. `before` is the byte before p[0]
// (0 at the start of the text).
std::int64_t charStarts(const unsigned char* p, std::size_t n, unsigned char before) {
    if (n == 0) return 0;
    auto starts = [](unsigned char b, unsigned char prev) { return (b & 0xC0) != 0x80 || prev < 0x80; };
    std::int64_t count = starts(p[0], before);
    for (std::size_t i = 1; i < n; ++i) count += starts(p[i], p[i - 1]);
    return count;
}
}  // namespace

std::int64_t ByteDocument::pairsBefore(std::int64_t line) const {
    if (pairs_ == 0) return 0;
    if (pairs_ == lineCount() - 1) return line;
    std::int64_t pairs = 0;
    for (std::int64_t l = 0; l < line; ++l) pairs += breakLength(l) == 2;
    return pairs;
}

std::int64_t ByteDocument::charsBetween(std::int64_t from, std::int64_t to) const {
    if (!utf8_ || from >= to) return std::max<std::int64_t>(to - from, 0);
    std::int64_t count = 0;
    unsigned char before = from > 0 ? at(from - 1) : 0;
    forEachPiece(from, to, [&](const char* p, std::size_t n) {
        const auto* u = reinterpret_cast<const unsigned char*>(p);
        count += charStarts(u, n, before);
        if (n > 0) before = u[n - 1];
    });
    return count;
}

std::int64_t ByteDocument::charCount() const { return charsBetween(0, size()) - pairs_; }

std::int64_t ByteDocument::charIndexOf(std::int64_t pos) const {
    pos = std::clamp<std::int64_t>(pos, 0, size());
    while (insideChar(pos)) --pos;
    if (insideBreak(pos)) --pos;
    return charsBetween(0, pos) - pairsBefore(lineOf(pos));
}

std::int64_t ByteDocument::positionOfChar(std::int64_t index) const {
    index = std::clamp<std::int64_t>(index, 0, charCount());
    if (utf8_) {
        // Counted from the top: a UTF-8 document has no index of its characters.
        std::int64_t pos = 0;
        for (std::int64_t c = 0; c < index; ++c) pos = nextChar(pos);
        return pos;
    }
    if (pairs_ == 0) return index;
    if (pairs_ == lineCount() - 1) {
        // The last line whose first character is at or before the index: the first character
        // of line L is its start less the L breaks before it, which grows with L.
        std::int64_t lo = 0, hi = lineCount() - 1;
        while (lo < hi) {
            const std::int64_t mid = lo + (hi - lo + 1) / 2;
            if (lineStart(mid) - mid <= index) lo = mid;
            else hi = mid - 1;
        }
        return index + lo;
    }
    // Break forms mixed: line by line.
    std::int64_t pairs = 0, line = 0;
    while (line + 1 < lineCount() && lineStart(line + 1) - (pairs + (breakLength(line) == 2)) <= index) {
        pairs += breakLength(line) == 2;
        ++line;
    }
    return index + pairs;
}

std::int64_t ByteDocument::nextChar(std::int64_t pos) const {
    const std::int64_t n = size();
    if (pos >= n) return n;
    if (pos < 0) return 0;
    pos += at(pos) == '\r' && pos + 1 < n && at(pos + 1) == '\n' ? 2 : 1;
    while (insideChar(pos)) ++pos;
    return pos;
}

std::int64_t ByteDocument::previousChar(std::int64_t pos) const {
    if (pos <= 0) return 0;
    pos = std::min(pos, size());
    --pos;
    while (insideChar(pos)) --pos;
    if (insideBreak(pos)) --pos;
    return pos;
}

void ByteDocument::moveSplit(std::size_t line) {
    // A position and a distance from the end turn into each other the same way.
    const auto n = static_cast<std::uint32_t>(size());
    for (; split_ < line; ++split_) starts_[split_] = n - starts_[split_];
    while (split_ > line) {
        --split_;
        starts_[split_] = n - starts_[split_];
    }
}

std::int64_t ByteDocument::longestLine() const {
    std::int64_t longest = 0;
    for (std::int64_t i = 0; i < lineCount(); ++i) longest = std::max(longest, lineEnd(i) - lineStart(i));
    return longest;
}

std::string ByteDocument::text() const {
    std::string out;
    out.reserve(static_cast<std::size_t>(size()));
    appendTo(out, 0, size());
    return out;
}

bool ByteDocument::equals(std::string_view other) const {
    if (static_cast<std::int64_t>(other.size()) != size()) return false;
    bool same = true;
    std::size_t at = 0;
    forEachPiece(0, size(), [&](const char* p, std::size_t n) {
        same = same && std::memcmp(p, other.data() + at, n) == 0;
        at += n;
    });
    return same;
}

std::string_view ByteDocument::contiguous(std::string_view ending) {
    moveGap(size());
    reserveGap(static_cast<std::int64_t>(ending.size()));
    if (!ending.empty()) std::memcpy(buf_.get() + gapStart_, ending.data(), ending.size());
    return {buf_.get(), static_cast<std::size_t>(size()) + ending.size()};
}

void ByteDocument::moveGap(std::int64_t to) {
    char* b = buf_.get();
    if (to < gapStart_) {
        const std::int64_t n = gapStart_ - to;
        std::memmove(b + gapEnd_ - n, b + to, static_cast<std::size_t>(n));
        gapStart_ = to;
        gapEnd_ -= n;
    } else if (to > gapStart_) {
        const std::int64_t n = to - gapStart_;
        std::memmove(b + gapStart_, b + gapEnd_, static_cast<std::size_t>(n));
        gapStart_ += n;
        gapEnd_ += n;
    }
}

void ByteDocument::reserveGap(std::int64_t n) {
    if (gapEnd_ - gapStart_ >= n) return;
    const std::int64_t used = size();
    const std::int64_t capacity = used + n + spareFor(used + n);
    // Left uninitialised: the free room costs no memory until it is written.
    Buffer fresh = allocate(capacity);
    const std::int64_t tail = capacity_ - gapEnd_;
    if (gapStart_ > 0) std::memcpy(fresh.get(), buf_.get(), static_cast<std::size_t>(gapStart_));
    if (tail > 0) std::memcpy(fresh.get() + capacity - tail, buf_.get() + gapEnd_, static_cast<std::size_t>(tail));
    buf_ = std::move(fresh);
    gapEnd_ = capacity - tail;
    capacity_ = capacity;
}

void ByteDocument::assign(std::string_view text) {
    const auto n = static_cast<std::int64_t>(text.size());
    if (n > kMaxSize) raise(err::OutOfMemory);
    const std::int64_t was = size();
    undo_.clear();
    redo_.clear();
    running_ = false;
    // The old text goes before the new one comes.
    buf_.reset();
    starts_ = {0};
    starts_.shrink_to_fit();
    capacity_ = gapStart_ = gapEnd_ = 0;
    reserveGap(n);
    if (n > 0) std::memcpy(buf_.get(), text.data(), text.size());
    gapStart_ = n;
    indexAll();
    if (onEdit) onEdit(0, was, text);
}

ByteDocument::Filled ByteDocument::assignFrom(std::size_t size, const std::function<bool(char*)>& fill) {
    const auto n = static_cast<std::int64_t>(size);
    if (n > kMaxSize) raise(err::OutOfMemory);
    // Left uninitialised: the read writes every byte, the free room costs nothing until used.
    const std::int64_t capacity = n + spareFor(n);
    Buffer fresh = allocate(capacity);
    if (!fill(fresh.get())) return Filled::Failed;
    if (equals(std::string_view(fresh.get(), size))) return Filled::Same;
    undo_.clear();
    redo_.clear();
    running_ = false;
    const std::int64_t was = this->size();
    buf_ = std::move(fresh);
    capacity_ = capacity;
    gapStart_ = n;
    gapEnd_ = capacity;
    indexAll();
    if (onEdit) onEdit(0, was, std::string_view(buf_.get(), size));
    return Filled::Replaced;
}

// One pass over the new text: the line starts (after each LF, and after each CR that no LF
// follows), the longest line between them; then whether a tab is anywhere (a text without one
// is as wide as its longest line).
void ByteDocument::indexAll() {
    revision_ = newTextRevision();
    const char* const text = buf_.get();
    const std::int64_t n = gapStart_;
    starts_.assign(1, 0);
    // Lines of a document are rarely shorter than this: one growth of the index at most.
    starts_.reserve(static_cast<std::size_t>(n / 64) + 1);
    split_ = 1;
    pairs_ = 0;
    std::int64_t longest = 0, start = 0;
    const char* const end = text + n;
    auto find = [&](const char* from, char c) {
        const void* q = from < end ? std::memchr(from, c, static_cast<std::size_t>(end - from)) : nullptr;
        return q ? static_cast<const char*>(q) : end;
    };
    const char* lf = find(text, '\n');
    const char* cr = find(text, '\r');
    while (lf < end || cr < end) {
        const char* brk;     // the break's last byte
        std::int64_t width;  // the bytes of the break
        if (lf < cr) {
            brk = lf;
            width = 1;
        } else if (lf < end && cr + 1 == lf) {
            brk = lf;
            width = 2;
            ++pairs_;
        } else {
            brk = cr;
            width = 1;
        }
        const std::int64_t next = brk - text + 1;
        longest = std::max(longest, next - width - start);
        start = next;
        starts_.push_back(static_cast<std::uint32_t>(next));
        if (lf <= brk) lf = find(brk + 1, '\n');
        if (cr <= brk) cr = find(brk + 1, '\r');
    }
    starts_.shrink_to_fit();
    split_ = starts_.size();
    assignedLongest_ = std::max(longest, n - start);
    assignedTabs_ = n > 0 && std::memchr(text, '\t', static_cast<std::size_t>(n)) != nullptr;
}

void ByteDocument::edit(std::int64_t from, std::int64_t to, std::string_view with) {
    const auto n = static_cast<std::int64_t>(with.size());
    const std::int64_t delta = n - (to - from);
    if (size() + delta > kMaxSize) raise(err::OutOfMemory);

    // The breaks that start a line in [from, to + 1] are those the edit may make, join, split
    // or remove (a CR just before the edit may gain or lose its LF, an LF just after it its
    // CR); the rest before stay as they are and the rest after, kept from the end, too.
    const std::size_t i0 = firstStartAfter(from - 1), i1 = firstStartAfter(to + 1);
    moveSplit(i1);
    for (std::size_t i = i0; i < i1; ++i) pairs_ -= breakLength(static_cast<std::int64_t>(i) - 1) == 2;

    reserveGap(n);
    if (gapStart_ >= to) {
        moveGap(to);
        gapStart_ = from;
    } else {
        moveGap(from);
        gapEnd_ += to - from;
    }
    if (n > 0) std::memcpy(buf_.get() + gapStart_, with.data(), with.size());
    gapStart_ += n;

    // The breaks that now end at a byte in [from - 1, from + n].
    std::vector<std::uint32_t> made;
    const std::int64_t lo = std::max<std::int64_t>(from - 1, 0), hi = std::min<std::int64_t>(from + n + 1, size());
    const std::int64_t total = size();
    std::int64_t base = lo;
    forEachPiece(lo, hi, [&](const char* p, std::size_t len) {
        for (std::size_t j = 0; j < len; ++j) {
            const char c = p[j];
            if (c != '\n' && c != '\r') continue;
            const std::int64_t k = base + static_cast<std::int64_t>(j);
            if (c == '\r' && k + 1 < total && at(k + 1) == '\n') continue;  // its LF ends the break
            if (c == '\n' && k > 0 && at(k - 1) == '\r') ++pairs_;
            made.push_back(static_cast<std::uint32_t>(k + 1));
        }
        base += static_cast<std::int64_t>(len);
    });

    const std::size_t removed = i1 - i0;
    if (made.size() == removed) {
        std::copy(made.begin(), made.end(), starts_.begin() + static_cast<std::ptrdiff_t>(i0));
    } else {
        starts_.erase(starts_.begin() + static_cast<std::ptrdiff_t>(i0), starts_.begin() + static_cast<std::ptrdiff_t>(i1));
        starts_.insert(starts_.begin() + static_cast<std::ptrdiff_t>(i0), made.begin(), made.end());
    }
    split_ = i0 + made.size();
    if (onEdit) onEdit(from, to - from, with);
}

bool ByteDocument::replace(std::int64_t from, std::int64_t to, std::string_view with, Run run, Selection before) {
    const auto n = static_cast<std::int64_t>(with.size());
    if (to - from == n) {
        bool same = true;
        std::size_t at = 0;
        forEachPiece(from, to, [&](const char* p, std::size_t len) {
            same = same && std::memcmp(p, with.data() + at, len) == 0;
            at += len;
        });
        if (same) return false;
    }
    std::string removed;
    appendTo(removed, from, to);
    bool joined = false;
    if (running_ && run != Run::None && !undo_.empty() && undo_.back().run == run && redo_.empty()) {
        Step& s = undo_.back();
        if (run == Run::Typing && from == to && from == s.at + s.length) {
            edit(from, to, with);
            s.length += n;
            joined = true;
        } else if (run == Run::Backspace && n == 0 && s.length == 0 && to == s.at) {
            edit(from, to, with);
            s.other.insert(0, removed);
            s.at = from;
            joined = true;
        } else if (run == Run::Delete && n == 0 && s.length == 0 && from == s.at) {
            edit(from, to, with);
            s.other += removed;
            joined = true;
        }
        if (joined) {
            s.after = {from + n, from + n};
            s.revisionAfter = revision_ = newTextRevision();
        }
    }
    if (!joined) {
        edit(from, to, with);
        const std::uint64_t was = revision_;
        revision_ = newTextRevision();
        undo_.push_back(Step{from, n, std::move(removed), before, {from + n, from + n}, run, was, revision_});
    }
    redo_.clear();
    running_ = run != Run::None;
    return true;
}

ByteDocument::Selection ByteDocument::swap(Step& s) {
    std::string held;
    appendTo(held, s.at, s.at + s.length);
    edit(s.at, s.at + s.length, s.other);
    s.length = static_cast<std::int64_t>(s.other.size());
    s.other = std::move(held);
    return s.before;
}

ByteDocument::Selection ByteDocument::undo() {
    running_ = false;
    if (undo_.empty()) return {};
    Step& s = undo_.back();
    swap(s);
    revision_ = s.revisionBefore;
    Selection shown = s.before;
    redo_.push_back(std::move(s));
    undo_.pop_back();
    return shown;
}

ByteDocument::Selection ByteDocument::redo() {
    running_ = false;
    if (redo_.empty()) return {};
    Step& s = redo_.back();
    swap(s);
    revision_ = s.revisionAfter;
    Selection shown = s.after;
    undo_.push_back(std::move(s));
    redo_.pop_back();
    return shown;
}

}  // namespace kr::platform
