// Binding a project to a local repository that is not there yet: the environment's call makes the
// repository, which then takes commits.
#include "tests/support/host/host_project_fixture.h"

#include <filesystem>
#include <set>
#include <sstream>
#include <string>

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

// The sub-project path handed back is a project path as the next open joins it to the repository's
// URL: joined so, it names the folder made, whose name is exactly the one typed.
TEST_F(HostRepository, ASubProjectIsMadeUnderExactlyTheNameTypedAndItsPathNamesIt) {
    ASSERT_EQ(env().Initialize("Zarnik Test Host").result, SCC_OK);
    ASSERT_EQ(env().TestSetTestMode().result, 1);
    svn().Run({"mkdir", "-m", "app", repo().Url("App")});
    const std::string aux = repo().Url() + "|user:tester";
    std::set<std::string> expected;
    for (const std::string name : {"My Lib 50%41 \u00e9", "50%20", "100%", "two words", "-lead", "\u00fc"}) {
        SCOPED_TRACE(name);
        const host::SubProjectResult made = env().CreateSubProject("tester", "App", name, aux);
        ASSERT_EQ(made.result, SCC_OK);
        EXPECT_EQ(svn().InfoItem(repo().Url() + "/" + made.subProjPath, "url"), repo().Url("App/" + name));
        // Made again, the name is taken: its numbered neighbour is made.
        const host::SubProjectResult again = env().CreateSubProject("tester", "App", name, aux);
        ASSERT_EQ(again.result, SCC_OK);
        EXPECT_EQ(again.subProjPath, made.subProjPath + "_1");
        EXPECT_EQ(svn().InfoItem(repo().Url() + "/" + again.subProjPath, "url"),
                  repo().Url("App/" + name + "_1"));
        expected.insert(name + "/");
        expected.insert(name + "_1/");
    }
    std::set<std::string> listed;
    std::istringstream lines(svn().Run({"list", repo().Url("App")}));
    for (std::string line; std::getline(lines, line);)
        listed.insert(line);
    EXPECT_EQ(listed, expected);
}

} // namespace
} // namespace providertest
