// The repository listing as the environment sees it: SccPopulateList for the get command through
// the host library, on a real working copy whose repository holds files not yet on disk.
#include "host/environment.h"
#include "host/provider.h"
#include "tests/support/artifacts.h"
#include "tests/support/testsupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <set>

namespace {

class HostListing : public testsupport::SandboxTest {
protected:
    void SetUp() override {
        SandboxTest::SetUp();
        std::filesystem::create_directories(Path("provider"));
        std::filesystem::copy_file(testsupport::BuildArtifact("liborbel.so"), Path("provider/liborbel.so"));
        provider_ = std::make_unique<host::Provider>(Path("provider/liborbel.so"));
        env_ = std::make_unique<host::Environment>(*provider_);
        svn_.emplace(sandbox());
        repo_.emplace(testsupport::Repository::Create(*svn_, Path("repo")));
    }
    void TearDown() override {
        env_.reset();
        provider_.reset();
    }
    std::unique_ptr<host::Provider> provider_;
    std::unique_ptr<host::Environment> env_;
    std::optional<testsupport::Svn> svn_;
    std::optional<testsupport::Repository> repo_;
};

TEST_F(HostListing, GetOffersTheRepositorysFilesOfTheProjectFolder) {
    repo_->Import({{"a.txt", "a\n"}, {"sub/c.txt", "c\n"}}, "project");
    testsupport::WorkingCopy wc = repo_->Checkout(Path("wc"), "project");
    repo_->Import({{"new.txt", "n\n"}, {"skip.vsscc", "v\n"}}, "project");

    ASSERT_EQ(env_->Initialize("Zarnik Test Host").result, SCC_OK);
    ASSERT_EQ(env_->TestSetTestMode().result, 1);
    ASSERT_EQ(env_->OpenProject({"tester", "project", wc.Root().string(), repo_->Url("project")},
                                host::Comment::None(), 0)
                  .result,
              SCC_OK);
    env_->recorder().Clear();

    host::StatusResult result = env_->PopulateList(SCC_COMMAND_GET, {}, 0, true);
    ASSERT_EQ(result.result, SCC_OK);
    std::set<std::string> offered;
    for (const host::PopulateEntry& entry : env_->recorder().All<host::PopulateEntry>())
        if (entry.add)
            offered.insert(entry.file);
    // The repository's files, the one not yet on disk among them; folders and .vsscc files not.
    EXPECT_EQ(offered, (std::set<std::string>{wc.Path("a.txt").string(), wc.Path("new.txt").string()}));
    EXPECT_EQ(env_->CloseProject(), SCC_OK);
}

} // namespace
