// Binding a project to a local repository that is not there yet: the environment's call makes the
// repository, which then takes commits.
#include "tests/support/host/host_project_fixture.h"

#include <filesystem>

namespace providertest {
namespace {

using HostRepository = HostProjectTest;

TEST_F(HostRepository, BindingToAMissingLocalRepositoryCreatesIt) {
    ASSERT_EQ(env().Initialize("Zarnik Test Host").result, SCC_OK);
    ASSERT_EQ(env().TestSetTestMode().result, 1);
    const std::filesystem::path place = Path("new repo");
    std::filesystem::create_directories(Path("project"));
    env().GetProjPath({"tester", "app", Path("project").string(), testsupport::FileUrl(place)}, false);
    // The repository is there whatever the rest of the binding made of it, and it takes a commit.
    EXPECT_EQ(testsupport::RunTool({"svnlook", "uuid", place.string()}).size(), 37u);
    svn().Run({"mkdir", "-m", "first", testsupport::FileUrl(place) + "/first"});
    EXPECT_NE(testsupport::RunTool({"svnlook", "tree", place.string()}).find("first/"), std::string::npos);
}

} // namespace
} // namespace providertest
