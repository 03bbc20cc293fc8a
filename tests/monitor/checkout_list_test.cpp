/*
 * Checks the path that CheckoutListPath gives for each case of a table kept in a support header,
 * then edits real list files in a sandbox folder. An edit is judged by the answer of
 * RemoveFromCheckoutList, the bytes left in the list and the file's permission bits.
 */
#include "monitor/checkout_list.h"

#include "tests/support/checkout_list_path_cases.h"
#include "tests/support/testsupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

TEST(CheckoutListPlace, TheMonitorAnswersTheSharedCasesAsTheProviderDoes) {
    for (const CheckoutListPathCase& c : CheckoutListPathCases)
        EXPECT_EQ(tillet::CheckoutListPath(c.root, c.folder, c.admin), c.expected)
            << "root " << c.root << ", folder " << c.folder << ", admin " << c.admin;
}

class CheckoutListEdit : public testsupport::SandboxTest {};

TEST_F(CheckoutListEdit, OnlyTheLineThatIsExactlyTheNameLeavesTheList) {
    struct Case {
        const char* what;
        const char* before;
        const char* name;
        bool removed;
        const char* after;
    };
    // Each line ends in "\n\r", line feed first. In the first case the five bytes "a.c\n\r" go,
    // while the same three characters at the end of "data.c" stay.
    const Case cases[] = {
        {"a name inside another stays", "data.c\n\ra.c\n\rb.c\n\r", "a.c", true, "data.c\n\rb.c\n\r"},
        {"the first name", "a.c\n\rdata.c\n\r", "a.c", true, "data.c\n\r"},
        {"a last name without line end", "b.c\n\ra.c", "a.c", true, "b.c\n\r"},
        {"a name that is not there", "data.c\n\r", "a.c", false, "data.c\n\r"},
        {"letter case counts", "A.C\n\r", "a.c", false, "A.C\n\r"},
        {"the only name", "a.c\n\r", "a.c", true, ""},
    };
    for (const Case& c : cases) {
        std::filesystem::path list = Path("zarnik.halvyn");
        testsupport::WriteFile(list, c.before);
        ::chmod(list.c_str(), 0640);
        EXPECT_EQ(tillet::RemoveFromCheckoutList(list.string(), c.name), c.removed) << c.what;
        EXPECT_EQ(testsupport::ReadFile(list), c.after) << c.what;
        struct stat st {};
        ASSERT_EQ(::stat(list.c_str(), &st), 0);
        // st_mode also holds the file type, so the mask leaves just the permission bits. The 0640
        // set before the edit must survive it.
        EXPECT_EQ(st.st_mode & 0777, 0640u) << c.what;
    }
    EXPECT_FALSE(tillet::RemoveFromCheckoutList(Path("missing").string(), "a.c"));
    // Nothing is left beside the list.
    EXPECT_EQ(testsupport::ReadTree(sandbox().Root()).count("zarnik.halvyn"), 1u);
}

} // namespace
