// A working copy inside the project (a checkout of its own, or an external) opened as a second
// project by another context of the same process: calls that change its files take turns with each
// other whichever project they come through, so none finds it locked by the other and all land.
#include "tests/support/held_commit.h"
#include "tests/support/host/host_project_fixture.h"

#include <chrono>
#include <future>
#include <optional>
#include <string>
#include <vector>

namespace providertest {
namespace {

enum class Nesting { Checkout, External };

struct NestingCase {
    const char* name;
    Nesting nesting;
    // The inner file the outer project checks in: its folder's working copy is found the same way
    // however deep in the inner one it lies.
    const char* outerFile;
};

void PrintTo(const NestingCase& row, std::ostream* os) {
    *os << row.name;
}

// How long a call that should wait for the held commit is given to show the old fault (finding the
// working copy locked and failing at once) before the commit goes on. Whether the test passes does
// not depend on it.
constexpr auto kChanceToFail = std::chrono::milliseconds(1500);

class NestedWorkingCopyTest : public HostProjectTest, public testing::WithParamInterface<NestingCase> {
protected:
    void SetUp() override {
        HostProjectTest::SetUp();
        MakeWorkingCopy({{"o.txt", "o\n"}});
        repo().Import({{"x.txt", "x\n"}, {"y.txt", "y\n"}, {"deep/z.txt", "z\n"}}, "inner");
        if (GetParam().nesting == Nesting::Checkout) {
            svn().Checkout(repo().Url("inner"), wc().Path("inner"));
        } else {
            // The older form of a definition: the folder, then the URL.
            wc().PropSet("svn:externals", "inner " + repo().Url("inner") + "\n");
            wc().Commit("the inner files as an external");
            wc().Update();
        }
        OpenProject();
        inner_.emplace(provider());
        ASSERT_EQ(inner_->Initialize("Zarnik Test Host").result, SCC_OK);
        ASSERT_EQ(inner_->TestSetTestMode().result, 1);
        ASSERT_EQ(inner_
                      ->OpenProject({"tester", "inner", wc().Path("inner").string(), repo().Url("inner")},
                                    host::Comment::None(), 0)
                      .result,
                  SCC_OK);
    }
    void TearDown() override {
        inner_.reset();
        HostProjectTest::TearDown();
    }

    std::string P(const std::string& rel) { return wc().Path(rel).string(); }

    host::Environment& inner() { return *inner_; }

private:
    std::optional<host::Environment> inner_;
};

TEST_P(NestedWorkingCopyTest, CheckinsOfItsFilesThroughEitherProjectWaitForEachOtherAndBothLand) {
    const std::string outerFile = std::string("inner/") + GetParam().outerFile;
    wc().Write(outerFile, "x through the outer project\n");
    wc().Write("inner/y.txt", "y through the inner project\n");
    testsupport::HeldCommit held(repo().Path(), Path("held"), "through the outer project");

    auto outerCall = std::async(std::launch::async, [&] {
        return env().Checkin({P(outerFile)}, host::Comment::Of("through the outer project"), 0);
    });
    EXPECT_TRUE(WaitPumping([&] { return held.Held(); }));
    // The outer project's commit holds the inner working copy locked.
    auto innerCall = std::async(std::launch::async, [&] {
        return inner().Checkin({P("inner/y.txt")}, host::Comment::Of("through the inner project"), 0);
    });
    EXPECT_FALSE(WaitPumping([&] { return Ended(innerCall); }, kChanceToFail))
        << "the inner project's check-in did not wait for the outer one's";
    held.Release();

    ASSERT_TRUE(WaitPumping([&] { return Ended(outerCall) && Ended(innerCall); }));
    EXPECT_EQ(outerCall.get(), SCC_OK);
    EXPECT_EQ(innerCall.get(), SCC_OK);
    EXPECT_EQ(svn().Cat(repo().Url(outerFile)), "x through the outer project\n");
    EXPECT_EQ(svn().Cat(repo().Url("inner/y.txt")), "y through the inner project\n");
    const std::string log = svn().Log(repo().Url("inner"), {"-l", "2"});
    EXPECT_LT(log.find("through the inner project"), log.find("through the outer project"))
        << "the inner project's commit came second\n"
        << log;
    EXPECT_EQ(svn().Status(P("inner")), "");
}

TEST_P(NestedWorkingCopyTest, ACheckinOfBothProjectsFilesTakesBothTurnsWhileEachProjectChecksInItsOwn) {
    // Three contexts at once: the outer project checks in a file of each working copy, the inner
    // project one of its own, and the outer project (from a second context) one of its own. The
    // call that needs both turns takes them in a fixed order, so none of the three waits for another
    // that waits for it.
    host::Environment second(provider());
    ASSERT_EQ(second.Initialize("Zarnik Test Host").result, SCC_OK);
    ASSERT_EQ(second.TestSetTestMode().result, 1);
    ASSERT_EQ(second
                  .OpenProject({"tester", "project", wc().Root().string(), repo().Url("project")},
                               host::Comment::None(), 0)
                  .result,
              SCC_OK);
    wc().AddFile("p.txt", "p\n");
    wc().Commit("p.txt");
    wc().Write("o.txt", "o by both\n");
    wc().Write("inner/x.txt", "x by both\n");
    wc().Write("inner/y.txt", "y by the inner project\n");
    wc().Write("p.txt", "p by the outer project\n");
    testsupport::HeldCommit held(repo().Path(), Path("held"), "by the inner project");

    auto innerCall = std::async(std::launch::async, [&] {
        return inner().Checkin({P("inner/y.txt")}, host::Comment::Of("by the inner project"), 0);
    });
    EXPECT_TRUE(WaitPumping([&] { return held.Held(); }));
    auto both = std::async(std::launch::async, [&] {
        return env().Checkin({P("o.txt"), P("inner/x.txt")}, host::Comment::Of("by both"), 0);
    });
    auto outerCall = std::async(std::launch::async, [&] {
        return second.Checkin({P("p.txt")}, host::Comment::Of("by the outer project"), 0);
    });
    EXPECT_FALSE(WaitPumping([&] { return Ended(both); }, kChanceToFail));
    held.Release();

    ASSERT_TRUE(WaitPumping([&] { return Ended(innerCall) && Ended(both) && Ended(outerCall); }));
    EXPECT_EQ(innerCall.get(), SCC_OK);
    EXPECT_EQ(both.get(), SCC_OK);
    EXPECT_EQ(outerCall.get(), SCC_OK);
    EXPECT_EQ(svn().Cat(repo().Url("project/o.txt")), "o by both\n");
    EXPECT_EQ(svn().Cat(repo().Url("inner/x.txt")), "x by both\n");
    EXPECT_EQ(svn().Cat(repo().Url("inner/y.txt")), "y by the inner project\n");
    EXPECT_EQ(svn().Cat(repo().Url("project/p.txt")), "p by the outer project\n");
    second.CloseAll();
}

INSTANTIATE_TEST_SUITE_P(
    Nestings, NestedWorkingCopyTest,
    testing::Values(NestingCase{"ACheckoutInsideTheProject", Nesting::Checkout, "x.txt"},
                    NestingCase{"AnExternalOfTheProject", Nesting::External, "x.txt"},
                    NestingCase{"AFolderOfACheckoutInsideTheProject", Nesting::Checkout, "deep/z.txt"},
                    NestingCase{"AFolderOfAnExternalOfTheProject", Nesting::External, "deep/z.txt"}),
    [](const testing::TestParamInfo<NestingCase>& info) { return info.param.name; });

} // namespace
} // namespace providertest
