// CFilePath as text: splitting, joining and the two text tests IsSubPath and IsUrl.
#include "provider/core/filepath.h"
#include "tests/support/case_name.h"

#include <gtest/gtest.h>

namespace {

// One input and the three parts expected from it. The path is the folder, one separator and the
// name, even where the folder or the name is empty.
struct SplitCase {
    const char* input;
    const char* folder;
    const char* name;
    const char* path;
};

// Makes a failed row print as the call it stands for instead of as three pointers.
void PrintTo(const SplitCase& c, std::ostream* os) {
    *os << "SetPath(" << c.input << ")";
}

class SetPathTable : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SetPathTable, SplitsAtTheLastSeparator) {
    const SplitCase& c = GetParam();
    const CFilePath path(c.input);
    EXPECT_EQ(path.GetFolder(), c.folder);
    EXPECT_EQ(path.GetName(), c.name);
    EXPECT_EQ(path.GetPath(), c.path);
}

// A trailing separator is dropped before the split, so "C:\dir\" has the name "dir" and not an
// empty one. A bare drive is a folder without a name and reads "C:/". Two leading separators stay
// when a server follows, while doubled ones further on become one. "/top" has an empty folder, and
// the joining separator supplies its slash.
INSTANTIATE_TEST_SUITE_P(Inputs, SetPathTable,
                         ::testing::Values(
                             // Windows-style input from the environment.
                             SplitCase{"C:\\dir\\file.txt", "C:/dir", "file.txt", "C:/dir/file.txt"},
                             SplitCase{"C:\\dir\\", "C:", "dir", "C:/dir"}, SplitCase{"C:", "C:", "", "C:/"},
                             SplitCase{"\\\\server\\share\\\\x", "//server/share", "x", "//server/share/x"},
                             // POSIX paths, with doubled and trailing separators and mixed separators.
                             SplitCase{"/home/u/f.txt", "/home/u", "f.txt", "/home/u/f.txt"},
                             SplitCase{"/home/u/", "/home", "u", "/home/u"},
                             SplitCase{"/home//u///f", "/home/u", "f", "/home/u/f"},
                             SplitCase{"/a\\b/c\\", "/a/b", "c", "/a/b/c"},
                             SplitCase{"/top", "", "top", "/top"},
                             // The root and the empty path both read as "/".
                             SplitCase{"/", "", "", "/"}, SplitCase{"", "", "", "/"},
                             SplitCase{"//", "", "", "/"}),
                         [](const auto& info) { return testsupport::CaseName(info.param.input); });

// Only the joined path is compared here; the split into folder and name has its own table.
struct DotCase {
    const char* input;
    const char* path;
};

void PrintTo(const DotCase& c, std::ostream* os) {
    *os << "SetPath(" << c.input << ")";
}

class DotSegmentTable : public ::testing::TestWithParam<DotCase> {};

// A path is a key: every spelling of one place must give the same text, on the text alone.
TEST_P(DotSegmentTable, ResolvesDotSegmentsLexically) {
    const DotCase& c = GetParam();
    EXPECT_EQ(CFilePath(c.input).GetPath(), c.path);
}

// Each ".." takes away the segment before it: in "/wc/a/b/../../c" the two remove "b" and "a",
// which leaves "/wc/c". In "a/../../b" the first removes "a" and the second finds nothing to
// remove, so it is kept and gives "../b". With a root, a server or a drive in front, the surplus
// ".." is dropped instead.
INSTANTIATE_TEST_SUITE_P(
    Inputs, DotSegmentTable,
    ::testing::Values(DotCase{"/wc/src/../README", "/wc/README"},
                      DotCase{"\\wc\\src\\..\\README", "/wc/README"}, DotCase{"/wc/./a.txt", "/wc/a.txt"},
                      DotCase{"/wc/a/b/../../c", "/wc/c"}, DotCase{"/wc/src/..", "/wc"},
                      DotCase{"/wc/src/../", "/wc"}, DotCase{"/wc/.", "/wc"},
                      DotCase{"/wc//src/.././/a", "/wc/a"},
                      // Never above the root, a network path's server or a drive.
                      DotCase{"/..", "/"}, DotCase{"/../x", "/x"},
                      DotCase{"//server/share/../../x", "//server/x"}, DotCase{"C:\\dir\\..\\..\\x", "C:/x"},
                      // A relative path keeps what it cannot take away.
                      DotCase{"a/../../b", "../b"}, DotCase{"a/./b", "a/b"},
                      // Names that only start with dots are names.
                      DotCase{"/wc/.../x", "/wc/.../x"}, DotCase{"/wc/.svn/..x", "/wc/.svn/..x"}),
    [](const auto& info) { return testsupport::CaseName(info.param.input); });

// A starting path, the text appended to it and the whole path expected afterwards.
struct AppendCase {
    const char* base;
    const char* relative;
    const char* path;
};

void PrintTo(const AppendCase& c, std::ostream* os) {
    *os << c.base << " + " << c.relative;
}

class AppendTable : public ::testing::TestWithParam<AppendCase> {};

TEST_P(AppendTable, JoinsWithOneSeparator) {
    const AppendCase& c = GetParam();
    CFilePath path(c.base);
    path.Append(c.relative);
    EXPECT_EQ(path.GetPath(), c.path);
}

// The appended text is relative even with a leading slash, so "/w" and "/x" give "/w/x" and not
// "/x". Its separators are normalized as in SetPath, and an empty text changes nothing. An empty
// base reads as the root, so "a\b" ends up as "/a/b".
INSTANTIATE_TEST_SUITE_P(Inputs, AppendTable,
                         ::testing::Values(AppendCase{"C:/w", "sub\\f.txt", "C:/w/sub/f.txt"},
                                           AppendCase{"/w", "/x", "/w/x"}, AppendCase{"/w/", "a/", "/w/a"},
                                           AppendCase{"/w", "", "/w"}, AppendCase{"/", "a", "/a"},
                                           AppendCase{"", "a\\b", "/a/b"}, AppendCase{"C:", "x", "C:/x"},
                                           AppendCase{"/w", "a//b", "/w/a/b"}),
                         [](const auto& info) {
                             // Several rows share a base such as "/w", so the name is made from
                             // both parts: GoogleTest needs a different name for each row of a
                             // suite.
                             return testsupport::CaseName(info.param.base) + "_With_" +
                                    testsupport::CaseName(info.param.relative);
                         });

TEST(AppendRelative, LeavesTheBaseAsItWas) {
    const CFilePath base("/w/p");
    // Starts with another path, to show that the result replaces what was there and isn't appended
    // to it.
    CFilePath out("/elsewhere");
    CFilePath& result = CFilePath::AppendRelative(base, out, "q\\r.txt");
    // The returned reference is the output argument itself, so a caller can go on working with the
    // result directly.
    EXPECT_EQ(&result, &out);
    EXPECT_EQ(out.GetPath(), "/w/p/q/r.txt");
    EXPECT_EQ(out.GetFolder(), "/w/p/q");
    EXPECT_EQ(base.GetPath(), "/w/p");
}

// The question is whether the path is the root itself or lies below it, on the text alone; nothing
// has to exist on disk.
struct SubPathCase {
    const char* root;
    const char* path;
    bool inside;
};

void PrintTo(const SubPathCase& c, std::ostream* os) {
    *os << c.root << " contains " << c.path;
}

class IsSubPathTable : public ::testing::TestWithParam<SubPathCase> {};

TEST_P(IsSubPathTable, NeedsASeparatorAfterTheRoot) {
    const SubPathCase& c = GetParam();
    EXPECT_EQ(IsSubPath(c.root, c.path), c.inside) << c.root << " / " << c.path;
}

// After the root's text the path must end or go on with a separator, and a backslash counts as
// one. "C:/Workspace" goes on with "s" after "C:/Work" and is outside. A root that ends in a slash
// fails for "C:/Work/a", because the next character is "a". An empty root therefore contains "/x"
// but not "x". Letter case has to match, the drive letter included.
INSTANTIATE_TEST_SUITE_P(
    Inputs, IsSubPathTable,
    ::testing::Values(SubPathCase{"C:/Work", "C:\\Work\\a", true},
                      SubPathCase{"C:/Work", "c:\\work\\a", false},
                      SubPathCase{"C:/Work", "C:/Workspace", false},
                      SubPathCase{"C:/Work/", "C:/Work/a", false}, SubPathCase{"/home/u", "/HOME/U", false},
                      SubPathCase{"a/sub", "a/Sub", false}, SubPathCase{"a/Sub", "a/Sub/x", true},
                      SubPathCase{"/home/u", "/home/u/x/y", true}, SubPathCase{"/home/u", "/home", false},
                      SubPathCase{"/home/u", "/home/ux", false}, SubPathCase{"", "", true},
                      SubPathCase{"", "/x", true}, SubPathCase{"", "x", false}),
    [](const auto& info) {
        // Both texts go into the name, because the same root appears in several rows.
        return testsupport::CaseName(info.param.path) + "_Under_" + testsupport::CaseName(info.param.root);
    });

// A text and whether it counts as a URL.
struct UrlCase {
    const char* text;
    bool url;
};

// The quotes keep the empty text visible in a failure message.
void PrintTo(const UrlCase& c, std::ostream* os) {
    *os << "\"" << c.text << "\"";
}

class IsUrlTable : public ::testing::TestWithParam<UrlCase> {};

TEST_P(IsUrlTable, SchemeThenSomething) {
    const UrlCase& c = GetParam();
    EXPECT_EQ(IsUrl(c.text), c.url) << c.text;
}

INSTANTIATE_TEST_SUITE_P(Inputs, IsUrlTable,
                         ::testing::Values(UrlCase{"file:///C:/repo", true},
                                           UrlCase{"file:///srv/repo", true},
                                           UrlCase{"svn://host/repo", true}, UrlCase{"http://", false},
                                           UrlCase{"://host", false}, UrlCase{"C:\\dir\\file", false},
                                           UrlCase{"/srv/repo", false}, UrlCase{"a:b://host", false},
                                           UrlCase{"/x/http://host", false}, UrlCase{"", false}),
                         [](const auto& info) { return testsupport::CaseName(info.param.text); });

} // namespace
