#include "platform/qt/byte_document.hpp"

#include <algorithm>

#include "text/error.hpp"

namespace kr::platform {
namespace {

// Room kept free after a document's text for the edits to come: a little, in proportion.
std::int64_t spareFor(std::int64_t size) { return std::max<std::int64_t>(std::int64_t{1} << 16, size / 32); }

}  // namespace

ByteDocument::ByteDocument() : starts_{0} {}

std::int64_t ByteDocument::lineOf(std::int64_t pos) const {
    auto it = std::upper_bound(starts_.begin(), starts_.end(), static_cast<std::uint32_t>(std::max<std::int64_t>(pos, 0)));
    return static_cast<std::int64_t>(it - starts_.begin()) - 1;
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
    std::unique_ptr<char[]> fresh(new char[static_cast<std::size_t>(capacity)]);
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
    // Counted first, so that the index takes no more room than it needs.
    std::size_t breaks = 0;
    for (const char* p = text.data(); (p = static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(
                                            text.data() + n - p)))) != nullptr;
         ++p)
        breaks += p > text.data() && p[-1] == '\r';
    starts_.reserve(breaks + 1);
    for (const char* p = text.data(); (p = static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(
                                            text.data() + n - p)))) != nullptr;
         ++p)
        if (p > text.data() && p[-1] == '\r') starts_.push_back(static_cast<std::uint32_t>(p - text.data() + 1));
}

void ByteDocument::edit(std::int64_t from, std::int64_t to, std::string_view with) {
    const auto n = static_cast<std::int64_t>(with.size());
    const std::int64_t delta = n - (to - from);
    if (size() + delta > kMaxSize) raise(err::OutOfMemory);

    // The breaks whose LF lies in [from, to] are those the edit may split or remove; the rest
    // before stay as they are and the rest after move by the change in length.
    const auto first = std::lower_bound(starts_.begin() + 1, starts_.end(), static_cast<std::uint32_t>(from + 1));
    const auto last = std::upper_bound(first, starts_.end(), static_cast<std::uint32_t>(to + 1));
    const auto i0 = first - starts_.begin(), i1 = last - starts_.begin();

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

    // The breaks whose LF now lies in [from, from + n], the edges included.
    std::vector<std::uint32_t> made;
    const std::int64_t lo = std::max<std::int64_t>(from, 1), hi = std::min<std::int64_t>(from + n + 1, size());
    std::int64_t base = lo;
    forEachPiece(lo, hi, [&](const char* p, std::size_t len) {
        for (const char* q = p; (q = static_cast<const char*>(std::memchr(q, '\n', len - static_cast<std::size_t>(q - p)))) != nullptr; ++q) {
            const std::int64_t k = base + (q - p);
            if (at(k - 1) == '\r') made.push_back(static_cast<std::uint32_t>(k + 1));
        }
        base += static_cast<std::int64_t>(len);
    });

    for (auto it = starts_.begin() + i1; it != starts_.end(); ++it)
        *it = static_cast<std::uint32_t>(static_cast<std::int64_t>(*it) + delta);
    const auto removed = static_cast<std::size_t>(i1 - i0);
    if (made.size() == removed) {
        std::copy(made.begin(), made.end(), starts_.begin() + i0);
    } else {
        starts_.erase(starts_.begin() + i0, starts_.begin() + i1);
        starts_.insert(starts_.begin() + i0, made.begin(), made.end());
    }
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
        if (joined) s.after = {from + n, from + n};
    }
    if (!joined) {
        edit(from, to, with);
        undo_.push_back(Step{from, n, std::move(removed), before, {from + n, from + n}, run});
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
    Selection shown = s.after;
    undo_.push_back(std::move(s));
    redo_.pop_back();
    return shown;
}

}  // namespace kr::platform
