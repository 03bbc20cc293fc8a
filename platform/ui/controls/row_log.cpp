#include "platform/ui/controls/row_log.h"

#include <algorithm>
#include <atomic>

namespace ui {

namespace {

// Changes far apart beyond this many are sent as one span from the first to the last.
constexpr size_t kMostSpans = 16;
// The log keeps about as many changes as the list has rows: a reader further behind than that
// reads the list whole, which costs no more than the changes it missed.
constexpr size_t kSlack = 256;

void Collapse(std::vector<RowSpan>& spans) {
    const int lo = spans.front().at, hi = spans.back().at + spans.back().now;
    int was = 0, now = 0;
    for (const RowSpan& s : spans) {
        was += s.was;
        now += s.now;
    }
    // The rows between the spans stood for themselves.
    spans = {RowSpan{lo, hi - lo, was + (hi - lo - now)}};
}

// Brings the spans past one more change of the list.
void Apply(std::vector<RowSpan>& spans, int from, int removed, int inserted) {
    const int end = from + removed;
    // The spans the change touches or borders become one with it.
    auto first =
        std::find_if(spans.begin(), spans.end(), [&](const RowSpan& s) { return s.at + s.now >= from; });
    auto last = first;
    int lo = from, hi = end, was = 0, now = 0;
    for (; last != spans.end() && last->at <= end; ++last) {
        lo = std::min(lo, last->at);
        hi = std::max(hi, last->at + last->now);
        was += last->was;
        now += last->now;
    }
    was += hi - lo - now;
    const int delta = inserted - removed;
    const RowSpan merged{lo, hi - lo + delta, was};
    auto at = spans.erase(first, last);
    if (merged.now != 0 || merged.was != 0)
        at = spans.insert(at, merged) + 1;
    for (; at != spans.end(); ++at)
        at->at += delta;
    if (spans.size() > kMostSpans)
        Collapse(spans);
}

} // namespace

uint64_t FirstLogMark() {
    static std::atomic<uint64_t> next{1};
    return next.fetch_add(uint64_t{1} << 32);
}

RowLog::RowLog() : base_(FirstLogMark()), mark_(base_) {}

void RowLog::Changed(int from, int removed, int inserted, int count) {
    if (removed == 0 && inserted == 0)
        return;
    entries_.push_back(Entry{from, removed, inserted});
    ++mark_;
    const size_t keep = kSlack + static_cast<size_t>(std::max(count, 0));
    if (entries_.size() > 2 * keep) {
        const size_t drop = entries_.size() - keep;
        entries_.erase(entries_.begin(), entries_.begin() + static_cast<std::ptrdiff_t>(drop));
        base_ += drop;
    }
}

bool RowLog::Since(uint64_t mark, std::vector<RowSpan>& spans) const {
    spans.clear();
    if (mark < base_ || mark > mark_)
        return false;
    for (size_t i = mark - base_; i < entries_.size(); ++i)
        Apply(spans, entries_[i].from, entries_[i].removed, entries_[i].inserted);
    return true;
}

} // namespace ui
