// The texts the history operations make: log dates, annotated lines, and copy following.
#include "provider/operations/history_text.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(HistoryDate, LosesTheBracketedDayOnly) {
    struct Case {
        const char* date;
        const char* cut;
    } cases[] = {
        {"2011-05-03 12:34:56 +0200 (Tue, 03 May 2011)", "2011-05-03 12:34:56 +0200"},
        {"2011-05-03 12:34:56 +0200", "2011-05-03 12:34:56 +0200"},
        {"", ""},
        // Nothing before the bracket: the whole text is all there is.
        {"(Tue, 03 May 2011)", "(Tue, 03 May 2011)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.date);
        EXPECT_EQ(HistoryDate(c.date), c.cut);
    }
}

TEST(AnnotatedLine, ColumnsLineUpWhateverTheRevisionAndAuthor) {
    struct Case {
        long revision;
        const char* author;
        const char* text;
        const char* line;
    } cases[] = {
        {1234, "ann", "int x;", "   1234 ann         int x;\r"},
        {7, "a-long-author-name", "", "      7 a-long-author-name \r"},
        {12345678, "bo", "y", "12345678 bo          y\r"},
        // Unknown revision (a local change) and unknown author: "-" in the same columns.
        {-1, "", "local", "      -           - local\r"},
        {3, "", "t", "      3           - t\r"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(AnnotatedLine(c.revision, c.author, c.text), c.line);
    }
    // Every text starts at column 20 when the values fit their columns.
    EXPECT_EQ(AnnotatedLine(-1, "", "x").find('x'), AnnotatedLine(9, "ann", "x").find('x'));
}

CChangedPath Copied(const char* path, const char* from) {
    CChangedPath changed;
    changed.Path = path;
    changed.Action = "A";
    changed.CopyFromPath = from;
    changed.CopyFromRevision = 1;
    return changed;
}

TEST(FollowCopies, OnlyTheCopiedItemOrWhatLiesBelowItMoves) {
    struct Case {
        const char* path;
        std::vector<CChangedPath> changed;
        const char* followed;
    } cases[] = {
        {"/trunk/b.cpp", {Copied("/trunk/b.cpp", "/trunk/a.cpp")}, "/trunk/a.cpp"},
        {"/branches/rel/src/b.cpp", {Copied("/branches/rel", "/trunk")}, "/trunk/src/b.cpp"},
        // Text inside a longer name is no parent folder.
        {"/trunk2/x.txt", {Copied("/trunk", "/branches/rel")}, "/trunk2/x.txt"},
        {"/trunk/b.cpp.orig", {Copied("/trunk/b.cpp", "/trunk/a.cpp")}, "/trunk/b.cpp.orig"},
        // The deepest copy given first decides; the folder's copy no longer applies.
        {"/rel/b.cpp", {Copied("/rel/b.cpp", "/old/a.cpp"), Copied("/rel", "/trunk")}, "/old/a.cpp"},
        // A changed path without a copy source moves nothing.
        {"/trunk/b.cpp", {Copied("/trunk/b.cpp", "")}, "/trunk/b.cpp"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        CStr path = c.path;
        EXPECT_EQ(FollowCopies(path, c.changed), std::string(c.path) != c.followed);
        EXPECT_EQ(path, c.followed);
    }
}

} // namespace
