// Where a list's rows changed: each change of the rows is logged, so that a reader that read them
// before reads again only the rows changed since, whatever the length of the list.
#pragma once

#include "platform/ui/snapshot.h"

#include <cstdint>
#include <deque>
#include <vector>

namespace ui {

// Rows [at, at + now) of the list now stand where `was` rows stood in the list read before.
struct RowSpan {
    int at = 0;
    int now = 0;
    int was = 0;

    bool operator==(const RowSpan&) const = default;
};

// Where a log's marks start: no two logs share one, so a reader that kept another control's mark
// (a window made again with the same handle) reads whole.
uint64_t FirstLogMark();

class RowLog {
public:
    RowLog();

    // Moves with every change logged; no two logs share a mark.
    uint64_t Mark() const { return mark_; }
    // `removed` rows from `from` on gave way to `inserted` rows; the list has `count` rows after.
    void Changed(int from, int removed, int inserted, int count);
    // The spans that differ between the list at the mark and the list now, in order, each `at` in
    // the list as the spans before it leave it. False when the log no longer reaches the mark (or
    // it is no mark of this log): the rows are read whole.
    bool Since(uint64_t mark, std::vector<RowSpan>& spans) const;

private:
    struct Entry {
        int from = 0;
        int removed = 0;
        int inserted = 0;
    };
    std::deque<Entry> entries_; // entries_[i] moved the mark from base_ + i
    uint64_t base_ = 0;
    uint64_t mark_ = 0;
};

// A control whose rows (items, rows and checks) are logged.
class LoggedRows {
public:
    virtual const RowLog& Log() const = 0;
    virtual int RowCount() const = 0;
    // The state as Describe gives it but for its rows.
    virtual void DescribeAllButRows(ControlState& state) const = 0;
    // Appends rows [from, from + count) to the state's items, rows and checks, as Describe gives them.
    virtual void DescribeRows(ControlState& state, int from, int count) const = 0;

protected:
    ~LoggedRows() = default;
};

} // namespace ui
