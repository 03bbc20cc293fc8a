// The log of a list's rows: from any mark it still reaches, its spans bring the rows read then to
// the rows now, however the changes since overlap; changes far apart stay apart; a mark it no
// longer reaches, or another log's, asks for the rows whole.
#include "platform/ui/controls/row_log.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

using Rows = std::vector<std::string>;

// A list that logs its changes as the controls do.
struct LoggedList {
    Rows rows;
    ui::RowLog log;
    int made = 0;

    void Splice(int from, int removed, int inserted) {
        rows.erase(rows.begin() + from, rows.begin() + from + removed);
        for (int i = 0; i < inserted; ++i)
            rows.insert(rows.begin() + from + i, "row " + std::to_string(++made));
        log.Changed(from, removed, inserted, static_cast<int>(rows.size()));
    }
};

// The rows read at a mark, brought to now with the spans and the rows they name.
Rows Follow(Rows read, const std::vector<ui::RowSpan>& spans, const Rows& now) {
    for (const ui::RowSpan& s : spans) {
        read.erase(read.begin() + s.at, read.begin() + s.at + s.was);
        read.insert(read.begin() + s.at, now.begin() + s.at, now.begin() + s.at + s.now);
    }
    return read;
}

TEST(RowLogTest, FromEveryMarkTheSpansLeadToTheRowsNow) {
    std::mt19937 random(65);
    LoggedList list;
    list.Splice(0, 0, 500);
    struct Read {
        int step;
        uint64_t mark;
        Rows rows;
    };
    std::vector<Read> reads;
    for (int step = 0; step < 3000; ++step) {
        const int n = static_cast<int>(list.rows.size());
        const int kind = static_cast<int>(random() % 10);
        const int from = n == 0 ? 0 : static_cast<int>(random() % static_cast<unsigned>(n + 1));
        if (kind < 3 || n == 0) {
            list.Splice(from, 0, 1 + static_cast<int>(random() % 3)); // insertions
        } else if (kind < 6) {
            const int at = std::min(from, n - 1);
            list.Splice(at, std::min(n - at, 1 + static_cast<int>(random() % 3)), 0); // deletions
        } else if (kind < 9) {
            const int at = std::min(from, n - 1);
            list.Splice(at, 1, 1); // a row shown otherwise
        } else if (random() % 20 == 0) {
            list.Splice(0, n, static_cast<int>(random() % 600)); // emptied and filled again
        }
        if (step % 37 == 0)
            reads.push_back({step, list.log.Mark(), list.rows});
        if (step % 101 != 0)
            continue;
        // The log keeps at least a few hundred changes, however short the list.
        std::erase_if(reads, [&](const Read& r) { return step - r.step > 250; });
        for (const Read& read : reads) {
            std::vector<ui::RowSpan> spans;
            ASSERT_TRUE(list.log.Since(read.mark, spans)) << "step " << step;
            for (size_t i = 1; i < spans.size(); ++i)
                ASSERT_GT(spans[i].at, spans[i - 1].at + spans[i - 1].now) << "spans in order and apart";
            ASSERT_EQ(Follow(read.rows, spans, list.rows), list.rows) << "step " << step;
        }
    }
}

TEST(RowLogTest, ChangesFarApartAreSentApartAndNothingChangedIsNoSpan) {
    LoggedList list;
    list.Splice(0, 0, 20000);
    const uint64_t mark = list.log.Mark();
    std::vector<ui::RowSpan> spans;
    ASSERT_TRUE(list.log.Since(mark, spans));
    EXPECT_TRUE(spans.empty());

    list.Splice(19000, 1, 1);
    list.Splice(5, 0, 2);
    list.Splice(9000, 3, 0);
    list.Splice(100, 0, 1); // inserted and deleted again: nothing to send
    list.Splice(100, 1, 0);
    ASSERT_TRUE(list.log.Since(mark, spans));
    const std::vector<ui::RowSpan> expected = {{5, 2, 0}, {9000, 0, 3}, {18999, 1, 1}};
    EXPECT_EQ(spans, expected);
}

TEST(RowLogTest, AMarkTheLogNoLongerReachesOrAnotherLogsAsksForTheRowsWhole) {
    LoggedList list;
    list.Splice(0, 0, 10);
    const uint64_t early = list.log.Mark();
    // Far more changes than the list has rows.
    for (int i = 0; i < 5000; ++i)
        list.Splice(i % 10, 1, 1);
    std::vector<ui::RowSpan> spans;
    EXPECT_FALSE(list.log.Since(early, spans));
    EXPECT_TRUE(list.log.Since(list.log.Mark(), spans));

    LoggedList other;
    other.Splice(0, 0, 10);
    EXPECT_FALSE(other.log.Since(list.log.Mark(), spans));
    EXPECT_FALSE(list.log.Since(0, spans));
}

} // namespace
