// Letter case: the two-step rename that never replaces anything, and IKwScc::CanonicalizePath on a
// session with a project open on a real working copy (in-process: every export that passes names
// through it goes on to an operation of its own).
#include "components/vexor/vexor.h"
#include "platform/com/com.h"
#include "provider/core/context_factory.h"
#include "provider/core/filepath.h"
#include "provider/core/orbel_cvs.h"
#include "provider/core/process_state.h"
#include "provider/session/canonical_path.h"
#include "provider/session/project_record.h"
#include "tests/support/testsupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <thread>

namespace providertest {
namespace {

namespace fs = std::filesystem;

class LetterCaseRenameTest : public testsupport::SandboxTest {
protected:
    CStr P(const char* name) { return CStr(Path(name).string()); }
};

TEST_F(LetterCaseRenameTest, RenamesByWayOfTheAsideName) {
    testsupport::WriteTree(Path("d"), {{"readme.TXT", "mine\n"}});
    EXPECT_EQ(RenameToLetterCase(P("d/readme.TXT"), P("d/ReadMe.txt")), LetterCaseRename::Renamed);
    EXPECT_EQ(testsupport::ReadTree(Path("d")), (testsupport::Tree{{"ReadMe.txt", "mine\n"}}));
}

TEST_F(LetterCaseRenameTest, AnotherFileUnderTheNewNameIsNeverReplaced) {
    testsupport::WriteTree(Path("d"), {{"readme.TXT", "mine\n"}, {"ReadMe.txt", "other\n"}});
    EXPECT_EQ(RenameToLetterCase(P("d/readme.TXT"), P("d/ReadMe.txt")), LetterCaseRename::Unchanged);
    // Both stay, each with its own content, and nothing is left under the aside name.
    EXPECT_EQ(testsupport::ReadTree(Path("d")),
              (testsupport::Tree{{"readme.TXT", "mine\n"}, {"ReadMe.txt", "other\n"}}));
}

TEST_F(LetterCaseRenameTest, AnItemUnderTheAsideNameStopsTheFirstStep) {
    testsupport::WriteTree(Path("d"),
                           {{"readme.TXT", "mine\n"}, {"readme.TXT_temp_removed_by_svn", "old\n"}});
    EXPECT_EQ(RenameToLetterCase(P("d/readme.TXT"), P("d/ReadMe.txt")), LetterCaseRename::Unchanged);
    EXPECT_EQ(testsupport::ReadTree(Path("d")),
              (testsupport::Tree{{"readme.TXT", "mine\n"}, {"readme.TXT_temp_removed_by_svn", "old\n"}}));
}

TEST_F(LetterCaseRenameTest, AFolderUnderTheNewNameIsNeverReplacedEither) {
    testsupport::WriteTree(Path("d"), {{"readme.TXT", "mine\n"}, {"ReadMe.txt/inner.txt", "i\n"}});
    EXPECT_EQ(RenameToLetterCase(P("d/readme.TXT"), P("d/ReadMe.txt")), LetterCaseRename::Unchanged);
    EXPECT_EQ(testsupport::ReadTree(Path("d")),
              (testsupport::Tree{{"readme.TXT", "mine\n"}, {"ReadMe.txt/inner.txt", "i\n"}}));
}

// A connected session with a project open on a working copy of a file:// repository.
class CanonicalizePathTest : public testsupport::SandboxTest {
protected:
    void SetUp() override {
        SandboxTest::SetUp();
        ASSERT_TRUE(SUCCEEDED(com::CoInitialize(nullptr)));
        svn_.emplace(sandbox());
        repo_.emplace(testsupport::Repository::Create(*svn_, Path("repo")));
        repo_->Import({{"ReadMe.txt", "r\n"}, {"Sub/Other.txt", "o\n"}});
        wc_.emplace(repo_->Checkout(Path("wc")));
        ASSERT_TRUE(CreateProviderContext(&context_, nullptr));
        session().SetUserName("tester");
        ASSERT_TRUE(session().SetProject(wc_->Root().c_str(), repo_->Url().c_str()));
    }
    void TearDown() override {
        if (context_ != nullptr)
            context_->Release();
        {
            CLockHolder hold(ProviderLock);
            LastProjectUrl.Empty();
            LastProjectPath.Empty();
        }
        com::CoUninitialize();
    }

    COrbelCvs& session() { return *static_cast<COrbelCvs*>(context_); }
    const testsupport::WorkingCopy& wc() { return *wc_; }

    // CanonicalizePath inside a call bracket, as the exports call it.
    std::string Canonical(const std::string& path, bool listAlways) {
        CStr text(path);
        session().BeginCall();
        session().CanonicalizePath(text, listAlways ? 1 : 0);
        session().EndCall();
        return text;
    }

private:
    std::optional<testsupport::Svn> svn_;
    std::optional<testsupport::Repository> repo_;
    std::optional<testsupport::WorkingCopy> wc_;
    IKwScc* context_ = nullptr;
};

TEST_F(CanonicalizePathTest, BackslashesAndTheLetterCaseOnDisk) {
    std::string given = wc().Root().string() + "\\sub\\OTHER.TXT";
    EXPECT_EQ(Canonical(given, false), wc().Path("Sub/Other.txt").string());
    EXPECT_TRUE(fs::exists(wc().Path("Sub/Other.txt")));
}

TEST_F(CanonicalizePathTest, AFileRenamedOutsideGetsTheNameTheWorkingCopyKnows) {
    fs::rename(wc().Path("ReadMe.txt"), wc().Path("readme.TXT"));
    EXPECT_EQ(Canonical(wc().Path("readme.TXT").string(), false), wc().Path("ReadMe.txt").string());
    EXPECT_EQ(testsupport::ReadFile(wc().Path("ReadMe.txt")), "r\n");
    EXPECT_FALSE(fs::exists(wc().Path("readme.TXT")));
    EXPECT_FALSE(fs::exists(wc().Path("readme.TXT_temp_removed_by_svn")));
}

TEST_F(CanonicalizePathTest, AnotherFileDifferingInLetterCaseOnlyIsLeftAlone) {
    wc().Write("readme.TXT", "another file\n");
    // The working copy knows ReadMe.txt; the environment names the other file, which keeps its name.
    EXPECT_EQ(Canonical(wc().Path("readme.TXT").string(), false), wc().Path("readme.TXT").string());
    EXPECT_EQ(testsupport::ReadFile(wc().Path("ReadMe.txt")), "r\n");
    EXPECT_EQ(testsupport::ReadFile(wc().Path("readme.TXT")), "another file\n");
    EXPECT_FALSE(fs::exists(wc().Path("readme.TXT_temp_removed_by_svn")));
}

TEST_F(CanonicalizePathTest, ANameOnlyTheRepositoryKnowsTakesItsLetterCase) {
    testsupport::WorkingCopy other = wc().CheckoutAnother(Path("other"));
    other.AddFile("NewFile.txt", "n\n");
    other.svn().Run({"mkdir", other.Path("NewDir").string()});
    other.Commit("new");
    // Missing on disk and unknown to this working copy: the repository's listing decides.
    EXPECT_EQ(Canonical(wc().Path("NEWFILE.TXT").string(), false), wc().Path("NewFile.txt").string());
    EXPECT_FALSE(fs::exists(wc().Path("NewFile.txt")));
    // A folder of the listing: its name without the trailing "/".
    EXPECT_EQ(Canonical(wc().Path("newdir").string(), true), wc().Path("NewDir").string());
}

TEST_F(CanonicalizePathTest, WithoutACallBracketNothingButTheDiskIsAsked) {
    fs::rename(wc().Path("ReadMe.txt"), wc().Path("readme.TXT"));
    CStr text(wc().Root().string() + "\\README.TXT");
    session().CanonicalizePath(text, 0);
    EXPECT_EQ(std::string(text), wc().Path("readme.TXT").string());
    EXPECT_TRUE(fs::exists(wc().Path("readme.TXT")));
}

// The listings a call's load of its names' folders read stand for the disk while those names are
// spelt, on the thread spelling them, and only there and then.
TEST_F(CanonicalizePathTest, TheListingsOfACallsLoadStandForTheDiskOnlyWhileItsNamesAreSpelt) {
    const CFilePath other(wc().Path("Sub/Other.txt").c_str());
    const CFilePath readMe(wc().Path("ReadMe.txt").c_str());
    const CFilePath respelt(wc().Path("Sub/OTHER.txt").c_str());
    session().BeginCall();
    {
        const std::unique_ptr<FolderCachesScope> scope =
            session().LoadFolderCaches({CStr(other.GetPath()), CStr(readMe.GetPath())});
        ASSERT_TRUE(scope);
        EXPECT_TRUE(session().ListedNowAsSpelt(other));
        EXPECT_TRUE(session().ListedNowAsSpelt(readMe));
        EXPECT_FALSE(session().ListedNowAsSpelt(respelt));
        bool elsewhere = true;
        std::thread([&] { elsewhere = session().ListedNowAsSpelt(other); }).join();
        EXPECT_FALSE(elsewhere);
    }
    EXPECT_FALSE(session().ListedNowAsSpelt(other));
    // A later load in the same call finds the folders loaded: there is nothing it read just now.
    EXPECT_FALSE(session().LoadFolderCaches({CStr(other.GetPath()), CStr(readMe.GetPath())}));
    EXPECT_FALSE(session().ListedNowAsSpelt(other));
    session().EndCall();
}

// A name that reads as one in the folder of the name before, but whose normal form is in another
// folder, has that other folder loaded and listed too.
TEST_F(CanonicalizePathTest, TheFoldersLoadedForTheNamesAreThoseOfTheirNormalForms) {
    const CFilePath other(wc().Path("Sub/Other.txt").c_str());
    const CFilePath readMe(wc().Path("ReadMe.txt").c_str());
    const CStr climbing(other.GetFolder() + "/x\\..\\..\\ReadMe.txt");
    session().BeginCall();
    {
        const std::unique_ptr<FolderCachesScope> scope =
            session().LoadFolderCaches({CStr(other.GetPath()), climbing});
        ASSERT_TRUE(scope);
        EXPECT_TRUE(session().ListedNowAsSpelt(other));
        EXPECT_TRUE(session().ListedNowAsSpelt(readMe));
    }
    session().EndCall();
}

// A folder the cache forgets while the names are spelt (as a name respelt on disk has it forget its
// folder) is the disk's to tell again for the names after, whichever name of it came before.
TEST_F(CanonicalizePathTest, AFolderForgottenWhileTheNamesAreSpeltIsNoLongerTakenAsListed) {
    wc().Write("Sub/Second.txt", "s\n");
    const CFilePath other(wc().Path("Sub/Other.txt").c_str());
    const CFilePath second(wc().Path("Sub/Second.txt").c_str());
    const CFilePath readMe(wc().Path("ReadMe.txt").c_str());
    session().BeginCall();
    {
        const std::unique_ptr<FolderCachesScope> scope = session().LoadFolderCaches(
            {CStr(other.GetPath()), CStr(second.GetPath()), CStr(readMe.GetPath())});
        ASSERT_TRUE(scope);
        EXPECT_TRUE(session().ListedNowAsSpelt(other));
        {
            CLockHolder hold(ProviderLock);
            CSessionCache* cache = FindOpenCallCache(session().GetProjectUrl());
            ASSERT_NE(cache, nullptr);
            cache->ForgetPath(other.GetFolder());
        }
        EXPECT_FALSE(session().ListedNowAsSpelt(second));
        EXPECT_FALSE(session().ListedNowAsSpelt(other));
        EXPECT_TRUE(session().ListedNowAsSpelt(readMe));
    }
    session().EndCall();
}

} // namespace
} // namespace providertest
