// Repository questions, history and content, checked against the real svn client.
#include "tests/components/vexor/vexor_fixture.h"

#include <filesystem>
#include <regex>
#include <sstream>

namespace vexortest {
namespace {

namespace fs = std::filesystem;
using testsupport::WorkingCopy;

// Builds a history of three known revisions: the import, an edit of a.txt, and a rename of
// dir/c.txt to dir/e.txt. Tests put the same question to the component and to svn and compare the
// answers, using the rev fields so that they depend on no fixed revision numbers.
class QueryTest : public VexorTest {
protected:
    void SetUp() override {
        VexorTest::SetUp();
        repo.emplace(MakeRepo("repo", true));
        // The revision is kept from the import because later tests go back to it for the old text
        // of a.txt and for dir/c.txt under its first name.
        rev1 = repo->Import({{"a.txt", "one\ntwo\n"}, {"dir/c.txt", "gamma\n"}, {"dir/sub/d.txt", "delta\n"}},
                            "trunk");
        wc.emplace(repo->Checkout(Path("wc"), "trunk"));
        // Two more revisions by other authors.
        WorkingCopy bob = wc->As(wc->svn().WithUser("bob"));
        // bob works in the same working copy folder as wc under another user name, so author
        // checks can tell his revisions from the import.
        bob.Write("a.txt", "one\ntwo changed\nthree\n");
        rev2 = bob.Commit("second\nline two");
        // A move is recorded as a deletion and an addition with a copy source. The log test relies
        // on this when it expects two changed paths in rev3.
        bob.svn().Run({"mv", "--", wc->Path("dir/c.txt").string(), wc->Path("dir/e.txt").string()});
        rev3 = bob.Commit("rename");
    }

    std::string P(const std::string& rel) const { return wc->Path(rel).string(); }

    std::optional<testsupport::Repository> repo;
    std::optional<WorkingCopy> wc;
    long rev1 = 0, rev2 = 0, rev3 = 0; // the import and two changes
    // Revision arguments are passed to the client as text, as words like "HEAD" are, so the number
    // is needed as a string.
    std::string R1() const { return std::to_string(rev1); }
};

// The expected entries are svn's own output lines, so the comparison covers the order and the
// slash that svn puts after a folder's name as well as the names themselves.
TEST_F(QueryTest, ListGivesEntriesWithFoldersMarked) {
    IVexorStringListPtr entries;
    VEXOR_OK(client->List(B(repo->Url("trunk")), B("HEAD"), B("HEAD"), F, &entries));
    std::vector<std::string> expected;
    std::istringstream oracle(wc->svn().Run({"list", "--", repo->Url("trunk")}));
    for (std::string line; std::getline(oracle, line);)
        expected.push_back(line);
    EXPECT_EQ(Items(entries), expected);

    // The same list variable is filled again by the recursive call, where entries below a
    // subfolder carry their path, such as dir/sub/d.txt.
    VEXOR_OK(client->List(B(repo->Url("trunk")), B("HEAD"), B("HEAD"), T, &entries));
    std::vector<std::string> deep;
    std::istringstream recursive(wc->svn().Run({"list", "-R", "--", repo->Url("trunk")}));
    for (std::string line; std::getline(recursive, line);)
        deep.push_back(line);
    EXPECT_EQ(Items(entries), deep);

    // An old revision still has the file that was renamed since.
    VEXOR_OK(client->List(B(repo->Url("trunk/dir")), B(R1()), B(R1()), F, &entries));
    EXPECT_EQ(Items(entries), (std::vector<std::string>{"c.txt", "sub/"}));

    // A file is listed by its name, as `svn list` shows it.
    VEXOR_OK(client->List(B(repo->Url("trunk/dir/sub/d.txt")), B(""), B(""), F, &entries));
    EXPECT_EQ(Items(entries), std::vector<std::string>{"d.txt"});
}

TEST_F(QueryTest, InfoMatchesSvnInfo) {
    IVexorInfoListPtr list;
    // The revisions are left empty for a working file, so the entry describes what the working
    // copy holds. The later call with a URL asks the repository.
    VEXOR_OK(client->Info(List({P("a.txt")}), B(""), B(""), F, &list));
    LONG count = 0;
    VEXOR_OK(list->Count(&count));
    ASSERT_EQ(count, 1);
    IVexorInfoEntryPtr entry;
    VEXOR_OK(list->Item(1, &entry));
    com::_bstr_t url, root, uuid, author, schedule, wcroot;
    LONG revision = 0, changed = 0;
    // Starts as false, so the check below sees whether the call wrote it.
    VARIANT_BOOL hasWc = F;
    VEXOR_OK(entry->Url(url.GetAddress()));
    VEXOR_OK(entry->RepositoryRoot(root.GetAddress()));
    VEXOR_OK(entry->RepositoryUuid(uuid.GetAddress()));
    VEXOR_OK(entry->LastChangedAuthor(author.GetAddress()));
    VEXOR_OK(entry->Schedule(schedule.GetAddress()));
    VEXOR_OK(entry->WorkingCopyRoot(wcroot.GetAddress()));
    VEXOR_OK(entry->Revision(&revision));
    VEXOR_OK(entry->LastChangedRevision(&changed));
    VEXOR_OK(entry->HasWcInfo(&hasWc));
    EXPECT_EQ(url.str(), wc->InfoItem("url", "a.txt"));
    EXPECT_EQ(root.str(), wc->InfoItem("repos-root-url", "a.txt"));
    EXPECT_EQ(uuid.str(), wc->InfoItem("repos-uuid", "a.txt"));
    // The import was made before bob's edit, so his name here shows that the author belongs to the
    // last change of the file.
    EXPECT_EQ(author.str(), "bob");
    EXPECT_EQ(schedule.str(), "normal");
    EXPECT_EQ(wcroot.str(), wc->Root().string());
    EXPECT_EQ(std::to_string(revision), wc->InfoItem("revision", "a.txt"));
    // The last change of a.txt is rev2 although the repository is already at rev3, because the
    // rename did not touch this file.
    EXPECT_EQ(changed, rev2);
    EXPECT_NE(hasWc, F);

    // A URL at an old revision, with its lock.
    wc->Lock("a.txt", "held");
    // By URL the lock comes from the repository and not from the working copy's own record of it.
    // Its text must name the owner and include the comment given when locking.
    VEXOR_OK(client->Info(List({repo->Url("trunk/a.txt")}), B("HEAD"), B("HEAD"), F, &list));
    VEXOR_OK(list->Item(1, &entry));
    IVexorLockInfoPtr lock;
    VEXOR_OK(entry->Lock(&lock));
    ASSERT_TRUE(lock);
    com::_bstr_t text;
    VEXOR_OK(lock->Text(text.GetAddress()));
    EXPECT_NE(text.str().find(LockOwner(repo->Url("trunk/a.txt"))), std::string::npos) << text.str();
    EXPECT_NE(text.str().find("held"), std::string::npos) << text.str();
}

TEST_F(QueryTest, LogGivesRevisionsNewestFirstWithSortedChangedPathsAndSvnDates) {
    IVexorLogListPtr log;
    // Going from HEAD down to 0 gives the newest revision first, the same order as svn log. The
    // limit of 0 means no limit, as the count below must equal every revision svn shows.
    VEXOR_OK(client->Log(List({repo->Url()}), B("HEAD"), B("0"), 0, T, F, &log));
    std::string oracle = wc->svn().Run({"log", "-v", "--", repo->Url()});
    // "r3 | bob | 2024-01-01 10:00:00 +0000 (Mon, 01 Jan 2024) | 1 line"
    std::regex header(R"(^r(\d+) \| ([^|]*) \| ([^|]*) \| )");
    std::vector<std::tuple<long, std::string, std::string>> expected;
    std::istringstream in(oracle);
    for (std::string line; std::getline(in, line);) {
        // Only header lines match the pattern, so the changed paths and message lines of the
        // verbose log are passed over. That matters here because one message has two lines.
        std::smatch m;
        if (std::regex_search(line, m, header))
            expected.emplace_back(std::stol(m[1]), m[2].str(), m[3].str());
    }
    LONG count = 0;
    VEXOR_OK(log->Count(&count));
    ASSERT_EQ(static_cast<std::size_t>(count), expected.size()) << oracle;
    for (LONG i = 1; i <= count; ++i) {
        IVexorLogEntryPtr entry;
        VEXOR_OK(log->Item(i, &entry));
        LONG rev = 0;
        com::_bstr_t author, date;
        VEXOR_OK(entry->Revision(&rev));
        VEXOR_OK(entry->Author(author.GetAddress()));
        VEXOR_OK(entry->Date(date.GetAddress()));
        // The items of the log count from 1 and the vector from 0, so item 1 is compared with
        // expected[0].
        const auto& [eRev, eAuthor, eDate] = expected[static_cast<std::size_t>(i - 1)];
        EXPECT_EQ(rev, eRev);
        // svn prints "(no author)" for a revision without one, while the component gives an empty
        // string.
        EXPECT_EQ(author.str(), eAuthor == "(no author)" ? "" : eAuthor);
        EXPECT_EQ(date.str(), eDate);
    }

    // The rename revision: paths in order, with the copy source.
    IVexorLogEntryPtr rename;
    // The first item is the newest revision, which is the rename made last in SetUp.
    VEXOR_OK(log->Item(1, &rename));
    com::_bstr_t message;
    VEXOR_OK(rename->Message(message.GetAddress()));
    EXPECT_EQ(message.str(), "rename");
    LONG paths = 0;
    VEXOR_OK(rename->ChangedPathCount(&paths));
    // The move shows as two paths, sorted by name: dir/c.txt deleted comes before dir/e.txt added.
    ASSERT_EQ(paths, 2);
    com::_bstr_t path, action, from;
    LONG fromRev = 0;
    VEXOR_OK(rename->ChangedPath(1, path.GetAddress(), action.GetAddress(), from.GetAddress(), &fromRev));
    EXPECT_EQ(path.str() + " " + action.str(), "/trunk/dir/c.txt D");
    // A deletion has no copy source, so the source path is empty and its revision 0. The same
    // variables are passed to both calls, so each call has to write all of its answers.
    EXPECT_EQ(from.str(), "");
    EXPECT_EQ(fromRev, 0);
    VEXOR_OK(rename->ChangedPath(2, path.GetAddress(), action.GetAddress(), from.GetAddress(), &fromRev));
    EXPECT_EQ(path.str() + " " + action.str(), "/trunk/dir/e.txt A");
    EXPECT_EQ(from.str(), "/trunk/dir/c.txt");
    EXPECT_EQ(fromRev, rev2);

    // A limit, and a working-copy path following the rename.
    VEXOR_OK(client->Log(List({repo->Url("trunk/dir/e.txt")}), B("HEAD"), B("0"), 1, F, F, &log));
    // The history of this file has two revisions, so a count of 1 shows that the limit took
    // effect.
    VEXOR_OK(log->Count(&count));
    EXPECT_EQ(count, 1);
    wc->Update();
    // The history is followed through the copy to the old name. For dir/e.txt that gives rev3 and
    // rev1, while rev2 is missing because it changed a.txt alone.
    VEXOR_OK(client->Log(List({P("dir/e.txt")}), B(""), B(""), 0, F, F, &log));
    VEXOR_OK(log->Count(&count));
    EXPECT_EQ(count, 2); // the import and the rename
}

// Rebuilds svn's printed lines from the separate fields of each blame line, so one comparison per
// line covers revision, author and text together.
TEST_F(QueryTest, BlameMatchesSvnBlame) {
    IVexorBlameListPtr lines;
    VEXOR_OK(client->Blame(B(repo->Url("trunk/a.txt")), B("HEAD"), B("0"), B("HEAD"), &lines));
    std::istringstream oracle(wc->svn().Run({"blame", "--", repo->Url("trunk/a.txt")}));
    std::vector<std::string> expected;
    for (std::string line; std::getline(oracle, line);)
        expected.push_back(line);
    LONG count = 0;
    VEXOR_OK(lines->Count(&count));
    // The assertion ends the test when the counts differ, so the loop below cannot index past the
    // end of the expected lines.
    ASSERT_EQ(static_cast<std::size_t>(count), expected.size());
    for (LONG i = 1; i <= count; ++i) {
        IVexorBlameLinePtr line;
        VEXOR_OK(lines->Item(i, &line));
        LONG rev = 0;
        com::_bstr_t author, text;
        VEXOR_OK(line->Revision(&rev));
        VEXOR_OK(line->Author(author.GetAddress()));
        VEXOR_OK(line->Text(text.GetAddress()));
        // svn blame: revision right-aligned in 6, blank, author right-aligned in 10, blank, text.
        char built[256];
        // For revision 12 by bob this gives four blanks and "12", a blank, seven blanks and "bob",
        // a blank, then the text. The buffer holds 255 characters and its end, enough for the
        // short lines used here.
        std::snprintf(built, sizeof built, "%6ld %10s %s", static_cast<long>(rev), author.str().c_str(),
                      text.str().c_str());
        EXPECT_EQ(built, expected[static_cast<std::size_t>(i - 1)]);
    }

    // A local change shows as a line of no revision.
    wc->Update();
    // Adds a fourth line to the three committed ones. Blaming up to WORKING has to include it,
    // although no revision holds it.
    wc->Write("a.txt", "one\ntwo changed\nthree\nlocal\n");
    VEXOR_OK(client->Blame(B(P("a.txt")), B(""), B(""), B("WORKING"), &lines));
    VEXOR_OK(lines->Count(&count));
    ASSERT_EQ(count, 4);
    IVexorBlameLinePtr last;
    VEXOR_OK(lines->Item(4, &last));
    LONG rev = 0;
    VEXOR_OK(last->Revision(&rev));
    // The line belongs to no revision, which is reported as -1. The variable starts at 0, so the
    // value must come from the call.
    EXPECT_EQ(rev, -1);
}

TEST_F(QueryTest, CatGivesOldRevisionsByteForByte) {
    com::_bstr_t content;
    VEXOR_OK(client->Cat(B(repo->Url("trunk/a.txt")), B(""), B(R1()), content.GetAddress()));
    // At HEAD the file has the lines "two changed" and "three", so the two short lines expected
    // here can come from rev1 alone.
    EXPECT_EQ(content.str(), wc->svn().Run({"cat", "-r", R1(), "--", repo->Url("trunk/a.txt")}));
    EXPECT_EQ(content.str(), "one\ntwo\n");
    // The renamed file at a revision before the rename, through its old URL.
    VEXOR_OK(client->Cat(B(repo->Url("trunk/dir/c.txt")), B(""), B(R1()), content.GetAddress()));
    EXPECT_EQ(content.str(), "gamma\n");

    // The length is given because the text holds a null byte, at which a plain C string would end.
    // The ten written bytes and the literal's own closing null make 11. The line end and the byte
    // 0xff would show any conversion of line ends or character set.
    std::string binary("bin\0ary\r\n\xff", 11);
    wc->Update();
    wc->AddFile("data.bin", binary);
    wc->Commit("binary");
    // Both revisions are left empty, this time for a working copy path. The result must keep its
    // full length past the null bytes.
    VEXOR_OK(client->Cat(B(P("data.bin")), B(""), B(""), content.GetAddress()));
    EXPECT_EQ(content.str(), binary);
}

TEST_F(QueryTest, DiffWritesTheSameUnifiedDiffAsSvn) {
    wc->Update();
    wc->Write("a.txt", "one\ntwo changed\nthree\nfour\n");
    // The component writes its diff to a file, so each check below reads this file or its size.
    // All calls share the one path.
    fs::path out = Path("out/diff.txt");
    fs::create_directories(out.parent_path());
    // With no revisions given, the working file is compared with its base, as svn diff does by
    // default. The text must match to the byte, headers included.
    VEXOR_OK(client->Diff(B(""), B(P("a.txt")), B(""), B(P("a.txt")), B(""), B(out.string()), B(""), B(""), F,
                          F, F, T));
    EXPECT_EQ(testsupport::ReadFile(out), wc->svn().Run({"diff", "--", P("a.txt")}));

    // Against HEAD with white space ignored: an unchanged file gives an empty output.
    wc->Write("a.txt", "one\ntwo  changed\nthree\n");
    VEXOR_OK(client->Diff(B("-w"), B(P("a.txt")), B("HEAD"), B(P("a.txt")), B(""), B(out.string()), B(""),
                          B(""), F, F, F, T));
    // The file still held the previous diff before this call, so a size of 0 also proves that the
    // output is replaced and not appended to.
    EXPECT_EQ(fs::file_size(out), 0u);

    // A changed file against HEAD, not recursive: the same as svn's own diff of the file.
    wc->Write("a.txt", "one\ntwo changed here\nthree\n");
    VEXOR_OK(client->Diff(B(""), B(P("a.txt")), B("HEAD"), B(P("a.txt")), B(""), B(out.string()), B(""),
                          B(""), F, F, F, T));
    const std::string againstHead = testsupport::ReadFile(out);
    // Checks that the diff has the change in it before it is compared with svn's, so two empty
    // texts cannot pass as equal.
    EXPECT_NE(againstHead.find("+two changed here"), std::string::npos) << againstHead;
    EXPECT_EQ(againstHead, wc->svn().Run({"diff", "-r", "HEAD", "--", P("a.txt")}));

    // Two revisions of a URL.
    VEXOR_OK(client->Diff(B(""), B(repo->Url("trunk/a.txt")), B(R1()), B(repo->Url("trunk/a.txt")),
                          B(std::to_string(rev2)), B(out.string()), B(""), B(""), F, F, F, F));
    // The plus sign fixes the direction: from rev1 to rev2 the line is added. With the sides
    // swapped it would appear with a minus.
    EXPECT_NE(testsupport::ReadFile(out).find("+two changed"), std::string::npos);
}

TEST_F(QueryTest, UrlsRootsKindsAndVersion) {
    com::_bstr_t text;
    VEXOR_OK(client->UrlFromPath(B(P("a.txt")), text.GetAddress()));
    EXPECT_EQ(text.str(), repo->Url("trunk/a.txt"));
    // For a URL deep in the repository and for a working file alike, the answer is the URL of the
    // repository's root.
    VEXOR_OK(client->QueryText(B(repo->Url("trunk/dir")), text.GetAddress()));
    EXPECT_EQ(text.str(), repo->Url());
    VEXOR_OK(client->QueryText(B(P("a.txt")), text.GetAddress()));
    EXPECT_EQ(text.str(), repo->Url());

    // Starts at -1, which is none of the kinds expected below: 0 for nothing there, 1 for a file,
    // 2 for a folder.
    LONG kind = -1;
    VEXOR_OK(client->CheckPath(B(repo->Url("trunk/dir")), B("HEAD"), &kind));
    EXPECT_EQ(kind, 2);
    VEXOR_OK(client->CheckPath(B(repo->Url("trunk/a.txt")), B(""), &kind));
    EXPECT_EQ(kind, 1);
    // The renamed file is gone at HEAD and so gives kind 0, but at rev1 the same URL is still a
    // file. A missing path is an answer here and not an error.
    VEXOR_OK(client->CheckPath(B(repo->Url("trunk/dir/c.txt")), B("HEAD"), &kind));
    EXPECT_EQ(kind, 0);
    VEXOR_OK(client->CheckPath(B(repo->Url("trunk/dir/c.txt")), B(R1()), &kind));
    EXPECT_EQ(kind, 1);

    VEXOR_OK(client->CheckUrl(B(repo->Url("trunk")), B("HEAD")));
    // Unlike CheckPath, this call fails for a path that is not there, and the error text has to
    // say so.
    Outcome gone = Call(client->CheckUrl(B(repo->Url("trunk/dir/c.txt")), B("HEAD")));
    EXPECT_FALSE(gone.ok());
    EXPECT_NE(gone.text.find("does not exist"), std::string::npos) << gone.text;

    com::_variant_t empty;
    VEXOR_OK(client->GetVersion(empty, empty, text.GetAddress()));
    std::string version = wc->svn().Run({"--version", "--quiet"});
    // svn ends the version with a line break, so one character is taken off. For a printed "1.2.3"
    // with its break, 6 characters long, the first 5 are compared, and the component may add more
    // text after them.
    EXPECT_EQ(text.str().substr(0, version.size() - 1), version.substr(0, version.size() - 1));
}

} // namespace
} // namespace vexortest
