// The repository listing as the environment sees it: SccPopulateList for the get command through
// the host library, on a real working copy whose repository holds files not yet on disk.
#include "tests/support/host/host_project_fixture.h"
#include "tests/support/host/recorded.h"

#include <set>

namespace {

class HostListing : public providertest::HostProjectTest {};

TEST_F(HostListing, GetOffersTheRepositorysFilesOfTheProjectFolder) {
    MakeWorkingCopy({{"a.txt", "a\n"}, {"sub/c.txt", "c\n"}});
    repo().Import({{"new.txt", "n\n"}, {"skip.vsscc", "v\n"}}, "project");

    OpenProject();
    const size_t from = env().recorder().RecordCount();

    host::StatusResult result = env().PopulateList(SCC_COMMAND_GET, {}, 0, true);
    ASSERT_EQ(result.result, SCC_OK);
    std::set<std::string> offered;
    for (const host::PopulateEntry& entry :
         providertest::Recorded<host::PopulateEntry>(env().recorder(), from))
        if (entry.add)
            offered.insert(entry.file);
    // The repository's files, the one not yet on disk among them; folders and .vsscc files not.
    EXPECT_EQ(offered, (std::set<std::string>{wc().Path("a.txt").string(), wc().Path("new.txt").string()}));
    EXPECT_EQ(env().CloseProject(), SCC_OK);
}

} // namespace
