// Transfer reports: the progress text and percentage handed to the progress dialog.
#include "tests/provider/core/output_fixture.h"
#include "tests/support/case_name.h"

#include <gmock/gmock.h>

#include <climits>

using outputtest::Environment;
using outputtest::OutputTest;
using ::testing::IsEmpty;
using ::testing::MatchesRegex;
using ::testing::StartsWith;

namespace {

// The inputs of one progress text and the exact text expected from them.
struct TextCase {
    uint32_t transfers;
    uint64_t amount;
    double rate;
    const char* text;
};

void PrintTo(const TextCase& c, std::ostream* os) {
    *os << c.text;
}

class TransferTextTable : public ::testing::TestWithParam<TextCase> {};

TEST_P(TransferTextTable, LargestUnitUpToMega) {
    const TextCase& c = GetParam();
    EXPECT_EQ(FormatTransferText(c.transfers, c.amount, c.rate), c.text);
}

// Units step by 1000, and only above it: 1000 stays "1000 b" while 1001 becomes "1 kb". Fractions
// are dropped, so 999.9 gives 999. Mega is the largest unit, hence "5000 mbps" for 5e9. The
// transfer number keeps its last three digits, 1234 becoming 234.
INSTANTIATE_TEST_SUITE_P(Values, TransferTextTable,
                         ::testing::Values(TextCase{3, 45000, 12000.0, "3 / 45 kb / 12 kbps"},
                                           TextCase{1, 1000, 1000.0, "1 / 1000 b / 1000 bps"},
                                           TextCase{1, 1001, 1000.5, "1 / 1 kb / 1 kbps"},
                                           TextCase{1, 2500000000ull, 5e9, "1 / 2500 mb / 5000 mbps"},
                                           // Past 4 GB the amount still counts on.
                                           TextCase{2, 6000000000ull, 0.0, "2 / 6000 mb / 0 bps"},
                                           TextCase{1234, 0, 999.9, "234 / 0 b / 999 bps"}),
                         [](const auto& info) {
                             std::string name; // "3 / 45 kb / 12 kbps" -> "3_45kb_12kbps"
                             // Spaces and slashes are not allowed in test names, so spaces are
                             // dropped and slashes become underscores.
                             for (const char ch : std::string_view(info.param.text))
                                 if (ch != ' ')
                                     name += ch == '/' ? '_' : ch;
                             return name;
                         });

// One transfer state and the whole percentage expected for it.
struct PercentCase {
    int done;
    int total;
    int percent;
};

void PrintTo(const PercentCase& c, std::ostream* os) {
    *os << c.done << " of " << c.total;
}

class TransferPercentTable : public ::testing::TestWithParam<PercentCase> {};

TEST_P(TransferPercentTable, NeverDividesByZero) {
    const PercentCase& c = GetParam();
    EXPECT_EQ(TransferPercent(c.done, c.total), c.percent) << c.done << " of " << c.total;
}

// A total of zero or less gives 0, a negative amount gives 0, and 300 of 200 is held at 100. The
// large case is 95.2 percent, cut to 95.
INSTANTIATE_TEST_SUITE_P(Values, TransferPercentTable,
                         ::testing::Values(PercentCase{50, 200, 25}, PercentCase{0, 0, 0},
                                           PercentCase{10, 0, 0}, PercentCase{10, -1, 0},
                                           PercentCase{-5, 100, 0}, PercentCase{300, 200, 100},
                                           // done * 100 overflows 32 bits.
                                           PercentCase{2000000000, 2100000000, 95},
                                           PercentCase{INT_MAX, INT_MAX, 100}),
                         [](const auto& info) {
                             // The minus sign of -5 and -1 cannot stand in a test name, so both
                             // numbers go through CaseName.
                             return testsupport::CaseName(std::to_string(info.param.done)) + "_Of_" +
                                    testsupport::CaseName(std::to_string(info.param.total));
                         });

// A total of zero does not start a transfer, so the number stays 0, though the amount of 999 is
// still shown.
TEST_F(OutputTest, ReportsWithATotalOfZeroGiveZeroPercent) {
    output->ShowProgress(true, nullptr);
    EXPECT_TRUE(output->Progress(0, 0));
    EXPECT_TRUE(output->Progress(999, 0));
    const auto reports = progress.Of("progress");
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[0].percent, 0);
    EXPECT_EQ(reports[1].percent, 0);
    EXPECT_THAT(reports[1].text, StartsWith("0 / 999 b / "));
}

// The amount adds up over transfers, while the percentage is that of the current one. The third
// report shows 500 + 200 = 700 b but 200 of 3000, which is 6 percent; the fourth shows 500 + 3000
// = 3500, cut to 3 kb, at 100 percent.
TEST_F(OutputTest, ReportsOfOneTotalAreOneTransfer) {
    output->ShowProgress(true, nullptr);
    output->Progress(100, 1000);
    output->Progress(500, 1000);
    // A new total: the previous transfer's last amount counts as done.
    output->Progress(200, 3000);
    output->Progress(3000, 3000);

    const auto reports = progress.Of("progress");
    ASSERT_EQ(reports.size(), 4u);
    // The rate depends on the time the test takes, so only its form is checked.
    EXPECT_THAT(reports[0].text, MatchesRegex("1 / 100 b / [0-9]+ (bps|kbps|mbps)"));
    EXPECT_EQ(reports[0].percent, 10);
    EXPECT_THAT(reports[1].text, StartsWith("1 / 500 b / "));
    EXPECT_EQ(reports[1].percent, 50);
    EXPECT_THAT(reports[2].text, StartsWith("2 / 700 b / "));
    EXPECT_EQ(reports[2].percent, 6);
    EXPECT_THAT(reports[3].text, StartsWith("2 / 3 kb / "));
    EXPECT_EQ(reports[3].percent, 100);
}

TEST_F(OutputTest, TheTransferNumberShowsItsLastThreeDigits) {
    output->ShowProgress(true, nullptr);
    // Every step brings a new total, so each report counts as a transfer of its own.
    for (int i = 1; i <= 1234; ++i)
        output->Progress(1, i);
    EXPECT_THAT(progress.Of("progress").back().text, StartsWith("234 / "));
}

// Turning progress mode off and on clears both the transfer number and the amount already done.
// Without that the last report would read 3 transfers and 100 + 50 + 7 = 157 b.
TEST_F(OutputTest, ANewProgressModeStartsCountingAgain) {
    output->ShowProgress(true, nullptr);
    output->Progress(100, 1000);
    output->Progress(50, 2000);
    output->ShowProgress(false, nullptr);
    output->ShowProgress(true, nullptr);
    output->Progress(7, 10);
    EXPECT_THAT(progress.Of("progress").back().text, StartsWith("1 / 7 b / "));
}

// The first report is made in test mode, where the dialog is never attached, and still arrives.
// The second is made in normal progress mode, where lines would reach the environment but a report
// does not.
TEST_F(OutputTest, ProgressGoesToTheDialogInTestModeAndNeverToTheEnvironment) {
    TestMode = 1;
    ASSERT_TRUE(session->BeginUI());
    output->Progress(1, 2);
    ASSERT_TRUE(session->EndUI());
    TestMode = 0;
    ASSERT_TRUE(session->BeginUI());
    output->Progress(3, 4);

    const auto reports = progress.Of("progress");
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[0].percent, 50);
    EXPECT_EQ(reports[1].percent, 75);
    EXPECT_THAT(Environment::Calls(), IsEmpty());
}

} // namespace
