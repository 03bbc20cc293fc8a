// A file's annotated text against `svn blame`, its content at a revision against `svn cat`, and a
// working file brought to a revision or a revision put in another file's place.
#include "tests/provider/operations/history_fixture.h"

#include "platform/win/files.h"
#include "provider/operations/history_text.h"
#include "tests/support/components/libsvn_process.h"

#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace historytest {
namespace {

using FileVersions = HistoryTest;

// `svn blame` lines ("     12 alice   text") as revision, author and text.
struct BlameLine {
    // Held as text because svn prints "-" instead of a number for a line not committed yet. The
    // annotation test passes it to std::stol, which throws on "-", so its targets must have
    // committed lines only.
    std::string revision;
    std::string author;
    std::string text;
};

// A line that does not fit the pattern is dropped without a word, so a caller has to check the
// number of results before relying on them.
std::vector<BlameLine> ParseSvnBlame(const std::string& out) {
    // Just one blank is taken after the author, so the indentation of the text survives: "     12
    // alice   text" gives "12", "alice" and "  text".
    static const std::regex line(R"(^\s*(\d+|-)\s+(\S+)\s(.*)$)");
    std::vector<BlameLine> lines;
    std::istringstream in(out);
    std::string text;
    std::smatch m;
    while (std::getline(in, text))
        if (std::regex_match(text, m, line))
            lines.push_back({m[1], m[2], m[3]});
    return lines;
}

TEST_F(FileVersions, AnnotationMatchesSvnBlameLineForLine) {
    MakeHistory();
    // The same file is asked by URL and by working path, and both have to agree with svn.
    for (const std::string& target : {repo().Url("branches/rel/b.cpp"), P("branches/rel/b.cpp")}) {
        SCOPED_TRACE(target);
        // The old value shows that success replaces the text: were the annotation appended, the
        // first line would start with "before".
        CStr text = "before";
        ASSERT_TRUE(session().Annotate(target.c_str(), "0", "HEAD", text)) << GetLastErrorText();
        const std::vector<BlameLine> expected = ParseSvnBlame(svn().Run({"blame", target}));
        ASSERT_EQ(expected.size(), 3u);
        std::vector<std::string> lines;
        std::string rest = text;
        // Each pass cuts one line off the front, so "one\rtwo\r" gives two lines and leaves rest
        // empty. A line feed after the carriage return would stay at the head of the next line and
        // fail the comparison.
        for (size_t end = rest.find('\r'); end != std::string::npos; end = rest.find('\r')) {
            lines.push_back(rest.substr(0, end));
            rest.erase(0, end + 1);
        }
        EXPECT_EQ(rest, "") << "every line ends with a carriage return and nothing follows";
        ASSERT_EQ(lines.size(), expected.size());
        for (size_t i = 0; i < lines.size(); ++i) {
            SCOPED_TRACE(lines[i]);
            // The expected line is cut to the length of the actual one, so anything AnnotatedLine
            // puts after the text is not compared. The cut alone would let a shortened line pass;
            // the next check compares the text in full.
            EXPECT_EQ(lines[i], std::string(AnnotatedLine(std::stol(expected[i].revision), expected[i].author,
                                                          expected[i].text))
                                    .substr(0, lines[i].size()));
            // The text starts at column 20, behind the revision and the author. substr throws when
            // a line is shorter than that.
            EXPECT_EQ(lines[i].substr(20), expected[i].text);
        }
    }
    // An older revision is annotated as it was.
    CStr old;
    ASSERT_TRUE(session().Annotate(repo().Url("branches/rel/b.cpp").c_str(), "0", "4", old));
    EXPECT_EQ(std::count(old.begin(), old.end(), '\r'), 3);
    // The search starts at size - 2 to step over the final carriage return, and so finds the one
    // that ends the second line. What follows it is the third line, and dropping its 20 leading
    // characters leaves "three\r".
    EXPECT_EQ(old.substr(old.rfind('\r', old.size() - 2) + 1).substr(20), "three\r");
}

TEST_F(FileVersions, AFailedAnnotationLeavesTheText) {
    MakeHistory();
    CStr text = "before";
    EXPECT_FALSE(session().Annotate(repo().Url("trunk/none.cpp").c_str(), "0", "HEAD", text));
    EXPECT_EQ(text, "before");
    // Find giving 0 means the error text begins with this prefix; the code after "0x" is left
    // open.
    EXPECT_EQ(GetLastErrorText().Find("COM.Vexor.Error, HRESULT=0x"), 0) << GetLastErrorText();
}

TEST_F(FileVersions, ExportGivesTheBytesOfARevisionAsSvnCatDoes) {
    MakeHistory();
    struct Case {
        std::string target;
        std::string revision;
    } cases[] = {
        {repo().Url("trunk/a.cpp"), "2"},
        {repo().Url("branches/rel/b.cpp"), "HEAD"},
        {P("trunk/b.cpp"), "3"},
        {P("trunk/b.cpp"), "BASE"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target + "@" + c.revision);
        CStr content = "before";
        ASSERT_TRUE(session().ExportRevision(c.target.c_str(), c.revision.c_str(), content))
            << GetLastErrorText();
        // A URL is asked at the revision itself, a working file from where it is now.
        const bool url = c.target.rfind("file://", 0) == 0;
        EXPECT_EQ(content, url ? svn().Cat(c.target + "@" + c.revision)
                               : svn().Run({"cat", "-r", c.revision, c.target}));
    }
    // Zero bytes inside a file are kept; an empty file gives an empty content.
    const std::string binary("a\0b\0", 4);
    root().Write("bin.dat", binary);
    root().Write("empty.txt", "");
    Svn({"add", P("bin.dat"), P("empty.txt")});
    root().Commit("binary and empty");
    CStr content;
    ASSERT_TRUE(session().ExportRevision(repo().Url("bin.dat").c_str(), "HEAD", content));
    // All four bytes count here: a content cut at the first zero would be just "a".
    EXPECT_EQ(std::string(content), binary);
    // Filled again so that an empty result can come only from the call.
    content = "before";
    ASSERT_TRUE(session().ExportRevision(P("empty.txt").c_str(), "HEAD", content));
    EXPECT_EQ(content, "");

    // This URL gave its content at revision 2 above; at HEAD the export has to fail.
    content = "before";
    EXPECT_FALSE(session().ExportRevision(repo().Url("trunk/a.cpp").c_str(), "HEAD", content));
    EXPECT_EQ(GetLastErrorText().Find("COM.Vexor.Error, HRESULT=0x"), 0) << GetLastErrorText();
}

TEST_F(FileVersions, AVersionPutInATargetsPlaceLeavesTheWorkingCopyAlone) {
    MakeHistory();
    const std::string file = P("trunk/b.cpp");
    const std::string target = file + "_temtsvnfile";
    root().Write("trunk/b.cpp", "local edit\n");
    testsupport::WriteFile(target, "old target\n");
    // A read-only target gives way as well.
    std::filesystem::permissions(target, std::filesystem::perms::owner_read);
    // Taken after the local edit and the target are written, so both are already in it and any
    // difference comes from the fetch.
    const std::string statusBefore = root().Status();
    // Cleared so that the exact comparison of the output below sees this call's lines alone.
    output().Clear();
    ASSERT_TRUE(session().GetFileVersion(file.c_str(), "2", target.c_str())) << GetLastErrorText();
    EXPECT_EQ(testsupport::ReadFile(target), svn().Run({"cat", "-r", "2", file}));
    EXPECT_EQ(root().Read("trunk/b.cpp"), "local edit\n");
    EXPECT_EQ(root().Status(), statusBefore);
    EXPECT_EQ(output().Lines(), std::vector<std::string>{"Get file : " + file + " for version : 2"});
    // Nothing is left beside the target.
    int files = 0;
    for (const auto& item : std::filesystem::directory_iterator(root().Path("trunk")))
        files += item.path().filename() != ".svn" ? 1 : 0;
    // The two are b.cpp and the target; a temporary file left behind would make three.
    EXPECT_EQ(files, 2);

    // The base text of a changed working file.
    ASSERT_TRUE(session().GetFileVersion(file.c_str(), "BASE", target.c_str())) << GetLastErrorText();
    // The disk still holds "local edit\n", so a plain copy of the working file would fail here.
    EXPECT_EQ(testsupport::ReadFile(target), svn().Run({"cat", "-r", "BASE", file}));
}

TEST_F(FileVersions, AFetchThatCannotTakeTheTargetsPlaceFailsAndKeepsTheTarget) {
    MakeHistory();
    const std::string file = P("trunk/b.cpp");
    // A folder stands where the file should go.
    std::filesystem::create_directories(Path("in the way/inner"));
    EXPECT_FALSE(session().GetFileVersion(file.c_str(), "2", Path("in the way").c_str()));
    // Find gives -1 when nothing matches, so the error has to name the target.
    EXPECT_NE(GetLastErrorText().Find("in the way"), -1) << GetLastErrorText();
    EXPECT_TRUE(std::filesystem::is_directory(Path("in the way/inner")));
    // A revision the client cannot give leaves the target untouched as well.
    testsupport::WriteFile(Path("kept.txt"), "kept\n");
    EXPECT_FALSE(session().GetFileVersion(file.c_str(), "99", Path("kept.txt").c_str()));
    EXPECT_EQ(GetLastErrorText().Find("COM.Vexor.Error, HRESULT=0x"), 0) << GetLastErrorText();
    EXPECT_EQ(testsupport::ReadFile(Path("kept.txt")), "kept\n");
    for (const auto& item : std::filesystem::directory_iterator(Path("kept.txt").parent_path()))
        EXPECT_EQ(item.path().filename().string().rfind("KwH", 0), std::string::npos) << item.path();
}

TEST_F(FileVersions, WithoutATargetTheWorkingFileIsBroughtToTheRevision) {
    MakeHistory();
    const std::string file = P("trunk2/x.txt");
    output().Clear();
    ASSERT_TRUE(session().GetFileVersion(file.c_str(), "1", nullptr)) << GetLastErrorText();
    // The working file itself has moved to revision 1; a rewrite of its text alone would leave the
    // revision as it was.
    EXPECT_EQ(root().InfoItem("revision", "trunk2/x.txt"), "1");
    EXPECT_EQ(root().Read("trunk2/x.txt"), "x\n");
    ASSERT_FALSE(output().Lines().empty());
    EXPECT_EQ(output().Lines().front(), "Get file : " + file + " for version : 1");

    // A missing working file comes back first, then goes to the revision.
    std::filesystem::remove(file);
    ASSERT_TRUE(session().GetFileVersion(file.c_str(), "HEAD", nullptr)) << GetLastErrorText();
    // The file stood at revision 1, so bringing it back alone would give "x\n"; the second line
    // proves the step to HEAD.
    EXPECT_EQ(root().Read("trunk2/x.txt"), "x\ny\n");
    EXPECT_EQ(root().Status("trunk2/x.txt"), "");
}

} // namespace
} // namespace historytest
