// The item list list boxes and combo boxes share: sorted insertion, the index that follows its
// item, and the wrapping searches.
#include "platform/ui/controls/string_items.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Checks ui::StringItems with a small item type, a text and a data value. Items go in sorted or at
// the end, and are read back through indexes, searches and a text copy that takes its destination
// as an LPARAM. The current index is state kept in the list, so inserting or deleting before it
// has to move it along. Calls with a bad index report kNone or false and leave the items as they
// were.
struct Item {
    std::string text;
    LPARAM data = 0;
};

using Items = ui::StringItems<Item>;

std::vector<std::string> Texts(const Items& items) {
    std::vector<std::string> out;
    for (const Item& i : items)
        out.push_back(i.text);
    return out;
}

TEST(StringItemsTest, SortedAddsReturnWhereTheItemWentWhileTheStorageGrows) {
    Items items;
    std::vector<std::string> expected;
    // Enough items that the storage moves several times; each index must be the item's own.
    for (int n = 0; n < 200; ++n) {
        // 37 and 200 share no factor, so each number from 0 to 199 comes once but scattered: 0,
        // 37, 74, 111, 148, 185, 22 and so on. Adds therefore also land between items already
        // there.
        std::string text = "item" + std::to_string((n * 37) % 200);
        int at = items.Add(text, true);
        ASSERT_TRUE(items.Has(at));
        EXPECT_EQ(items[at].text, text);
    }
    for (int i = 1; i < items.Count(); ++i)
        EXPECT_LE(ui::CompareNoCase(items[i - 1].text, items[i].text), 0);
}

TEST(StringItemsTest, EqualTextsKeepTheirOrderAndCaseIsIgnored) {
    Items items;
    EXPECT_EQ(items.Add("beta", true), 0);
    EXPECT_EQ(items.Add("Alpha", true), 0);
    EXPECT_EQ(items.Add("ALPHA", true), 1); // after the equal one already there
    EXPECT_EQ(items.Add("gamma", false), 3);
    EXPECT_EQ(Texts(items), (std::vector<std::string>{"Alpha", "ALPHA", "beta", "gamma"}));
}

TEST(StringItemsTest, TheCurrentIndexStaysOnItsItem) {
    Items items;
    for (const char* t : {"a", "b", "c", "d"})
        items.Add(t, false);
    items.SetCurrent(2); // "c"
    // The current index goes from 2 to 3 here and to 4 when "0" is put in front, while appending
    // "y" leaves it alone. Deleting "0" takes it back to 3 and returns the 6 items left.
    EXPECT_EQ(items.Insert(0, "x"), 0);
    EXPECT_EQ(items[items.Current()].text, "c");
    EXPECT_EQ(items.Insert(-1, "y"), 5);
    EXPECT_EQ(items.Add("0", true), 0); // sorts before every item here
    EXPECT_EQ(items[items.Current()].text, "c");
    EXPECT_EQ(items.Delete(0), 6);
    EXPECT_EQ(items[items.Current()].text, "c");
    items.Delete(items.Current());
    EXPECT_EQ(items.Current(), Items::kNone);
    items.SetCurrent(1);
    items.Reset();
    EXPECT_EQ(items.Count(), 0);
    EXPECT_EQ(items.Current(), Items::kNone);
}

TEST(StringItemsTest, OutOfRangeIndexesFail) {
    Items items;
    items.Add("a", false);
    EXPECT_EQ(items.Insert(2, "z"), Items::kNone);
    EXPECT_EQ(items.Insert(-2, "z"), Items::kNone);
    EXPECT_EQ(items.Delete(1), Items::kNone);
    EXPECT_EQ(items.Data(1), Items::kNone);
    EXPECT_FALSE(items.SetData(-1, 5));
    EXPECT_EQ(items.TextLength(1), Items::kNone);
    EXPECT_EQ(items.CopyText(-1, 0), Items::kNone);
    std::string text = "kept";
    EXPECT_FALSE(items.GetText(1, text));
    EXPECT_EQ(text, "kept");
    EXPECT_EQ(Texts(items), std::vector<std::string>{"a"});
}

TEST(StringItemsTest, SearchesStartAfterTheStartItemAndWrap) {
    Items items;
    for (const char* t : {"apple", "Apricot", "banana", "apple"})
        items.Add(t, false);
    struct Case {
        int start;
        const char* text;
        int prefix;
        int exact;
    };
    // Each case gives the start, the text, the prefix match and the exact match. From 1, "ap"
    // skips "banana" and finds 3; from 3 it wraps round to 0. No item is just "ap", so its exact
    // result is -1.
    const Case cases[] = {
        {-1, "ap", 0, -1},   {0, "AP", 1, -1},      {1, "ap", 3, -1},   {3, "ap", 0, -1},
        {-1, "APPLE", 0, 0}, {0, "apple", 3, 3},    {3, "apple", 0, 0}, {-1, "cherry", -1, -1},
        {2, "", 3, -1},      {-1, "apricot", 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.start) + " " + c.text);
        EXPECT_EQ(items.Find(c.start, c.text), c.prefix);
        EXPECT_EQ(items.FindExact(c.start, c.text), c.exact);
    }
    EXPECT_EQ(Items().Find(-1, ""), Items::kNone);
}

TEST(StringItemsTest, CopyTextWritesTheTextAndItsTerminator) {
    Items items;
    items.Add("hello", false);
    char buffer[8];
    // The filler shows how far the copy writes: five letters, the terminator at 5, and byte 6
    // still 'x'.
    std::fill(std::begin(buffer), std::end(buffer), 'x');
    EXPECT_EQ(items.CopyText(0, reinterpret_cast<LPARAM>(buffer)), 5);
    EXPECT_STREQ(buffer, "hello");
    EXPECT_EQ(buffer[6], 'x');
    EXPECT_EQ(items.CopyText(0, 0), 5);
    EXPECT_EQ(items.TextLength(0), 5);
}

} // namespace
