// The project binding exports: the sub-project rules, the parent path, and the auxiliary path.
#include "provider/core/aux_proj_path.h"
#include "provider/core/process_state.h"
#include "provider/core/sub_project.h"
#include "tests/provider/core/exports_fixture.h"
#include "tests/provider/core/stand_in_session.h"

#include "scc/scc.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>

namespace exportstest {
namespace {

// Calls the project-binding exports inside the test's own process, with a StandInSession that
// records the modules it is asked to create. Create() and GetProjPath() copy their inputs into
// fixed-size buffers as an environment would, make one call and return the buffers as strings. The
// tests that create or bind set the process-wide TestMode first, and LastAuxProjPath is a second
// shared state, guarded by ProviderLock. The others check the text rules for names, parent paths,
// auxiliary paths and buffer sizes.
class BindingTest : public InProcessTest {
protected:
    // The result and the buffers the export may rewrite, read back after the call.
    struct SubProject {
        SCCRTN result = 0;
        std::string user;
        std::string aux;
        std::string path;
    };
    SubProject Create(StandInSession& session, const char* parent, const char* name, const char* aux,
                      const char* user = "") {
        char userBuffer[SCC_USER_SIZE] = {};
        char auxBuffer[SCC_AUXPATH_SIZE] = {};
        // The marker tells a buffer the export left alone from one it emptied.
        char pathBuffer[SCC_PRJPATH_SIZE] = "untouched";
        std::snprintf(userBuffer, sizeof userBuffer, "%s", user);
        std::snprintf(auxBuffer, sizeof auxBuffer, "%s", aux);
        SubProject out;
        out.result = SccCreateSubProject(&session, nullptr, userBuffer, parent, name, auxBuffer, pathBuffer);
        out.user = userBuffer;
        out.aux = auxBuffer;
        out.path = pathBuffer;
        return out;
    }
};

TEST_F(BindingTest, TheSubProjectNameMustBeTheLastWholePartOfTheParent) {
    struct Case {
        const char* parent;
        const char* name;
        bool ends;
    } cases[] = {
        {"App/Lib", "Lib", true},    {"App\\Lib", "Lib", true}, {"Lib", "Lib", true},
        {"App/MyLib", "Lib", false}, {"AppLib", "Lib", false},  {"App/Lib/x", "Lib", false},
        {"App/Lib", "", false},      {"", "Lib", false},        {"App/lib", "Lib", false},
    };
    // The character before the name must be a separator or the start of the parent: in "App/MyLib"
    // it is "y", so the letters match but the part does not. Letter case counts, and an empty name
    // or parent does not match.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.parent) + " / " + c.name);
        EXPECT_EQ(EndsWithSubProject(c.parent, c.name), c.ends);
    }
}

TEST_F(BindingTest, AParentThatOnlyEndsWithTheLettersGetsItsOwnSubProject) {
    TestMode = 1;
    StandInSession session;
    // The name is appended because "MyLib" is not "Lib". The URL is the text before the first "|",
    // and a createdModules entry reads as URL, plus sign, module path.
    SubProject made = Create(session, "App/MyLib", "Lib", "file:///r|user:ann");
    EXPECT_EQ(made.result, SCC_OK);
    EXPECT_EQ(made.path, "App/MyLib/Lib");
    EXPECT_EQ(session.createdModules, std::vector<std::string>{"file:///r + App/MyLib/Lib"});
    // The user part of the auxiliary path fills an empty user name.
    EXPECT_EQ(made.user, "ann");
}

TEST_F(BindingTest, ExistingModulesGetANumberedNeighbour) {
    TestMode = 1;
    StandInSession session;
    // "App/Lib" and "App/Lib_1" are both taken, so the first free name is "App/Lib_2". The user
    // "bob" is already given and wins over "ann" from the auxiliary path.
    session.existingModules = {"file:///r/App/Lib", "file:///r/App/Lib_1"};
    SubProject made = Create(session, "App", "Lib", "file:///r|user:ann", "bob");
    EXPECT_EQ(made.result, SCC_OK);
    EXPECT_EQ(made.path, "App/Lib_2");
    EXPECT_EQ(session.createdModules, std::vector<std::string>{"file:///r + App/Lib_2"});
    EXPECT_EQ(made.user, "bob");
}

TEST_F(BindingTest, AParentThatIsTheSubProjectAlreadyCreatesNothing) {
    TestMode = 1;
    StandInSession session;
    SubProject made = Create(session, "App/Lib", "Lib", "file:///r");
    EXPECT_EQ(made.result, SCC_OK);
    EXPECT_EQ(made.path, "App/Lib");
    EXPECT_TRUE(session.createdModules.empty());
}

TEST_F(BindingTest, WithoutAnyUrlNothingIsCreated) {
    TestMode = 1;
    StandInSession session;
    // Holds only while LastAuxProjPath is empty too; a remembered path would supply the URL, as
    // the next test shows.
    SubProject made = Create(session, "App", "Lib", "");
    EXPECT_EQ(made.result, SCC_E_COULDNOTCREATEPROJECT);
    EXPECT_EQ(made.path, "untouched");
    EXPECT_TRUE(session.createdModules.empty());
}

TEST_F(BindingTest, AnEmptyAuxiliaryPathIsTakenFromTheLastOneSeen) {
    TestMode = 1;
    {
        // The inner block ends before the export is called, so the test does not hold the lock
        // during the call.
        CLockHolder hold(ProviderLock);
        LastAuxProjPath = "svn://host/repo|user:cy|rev:5";
    }
    StandInSession session;
    SubProject made = Create(session, "App", "Lib", "");
    EXPECT_EQ(made.result, SCC_OK);
    // The remembered path comes back whole in the environment's buffer, while only its URL part is
    // used to create the module.
    EXPECT_EQ(made.aux, "svn://host/repo|user:cy|rev:5");
    EXPECT_EQ(made.user, "cy");
    EXPECT_EQ(session.createdModules, std::vector<std::string>{"svn://host/repo + App/Lib"});
}

struct ProjPath {
    SCCRTN result = 0;
    std::string user, project, local, aux;
};

ProjPath GetProjPath(StandInSession& session, const char* user, const char* project, const char* aux,
                     BOOL isNew, BOOL allowChange = FALSE) {
    char userBuffer[SCC_USER_SIZE] = {};
    char projectBuffer[SCC_PRJPATH_SIZE] = {};
    char localBuffer[SCC_PRJPATH_SIZE] = "/w/app";
    char auxBuffer[SCC_AUXPATH_SIZE] = {};
    std::snprintf(userBuffer, sizeof userBuffer, "%s", user);
    std::snprintf(projectBuffer, sizeof projectBuffer, "%s", project);
    std::snprintf(auxBuffer, sizeof auxBuffer, "%s", aux);
    ProjPath out;
    // isNew is this function's own copy, so whatever the export writes back through the pointer is
    // not seen by the tests.
    out.result = SccGetProjPath(&session, nullptr, userBuffer, projectBuffer, localBuffer, auxBuffer,
                                allowChange, &isNew);
    out.user = userBuffer;
    out.project = projectBuffer;
    out.local = localBuffer;
    out.aux = auxBuffer;
    return out;
}

TEST_F(BindingTest, InTestModeTheBindingIsMadeWithoutTheDialog) {
    TestMode = 1;
    StandInSession session;
    session.existingModules = {"file:///r"};
    ProjPath bound = GetProjPath(session, "ann", "App\\Sub", "file:///r", FALSE);
    EXPECT_EQ(bound.result, SCC_OK);
    EXPECT_EQ(session.createdModules,
              (std::vector<std::string>{"file:///r + trunc", "file:///r/trunc + App/Sub"}));
    EXPECT_EQ(bound.project, "App/Sub");
    EXPECT_EQ(bound.user, "ann");
    // The given path had no rev part, so HEAD is filled in.
    EXPECT_EQ(bound.aux, "file:///r/trunc|user:ann|rev:HEAD");
    EXPECT_EQ(bound.local, "/w/app");
    EXPECT_EQ(session.optionLists["/SVN/KNOWNROOTS"], CStrList{"file:///r/trunc"});
    CLockHolder hold(ProviderLock);
    EXPECT_EQ(LastAuxProjPath, "file:///r/trunc|user:ann|rev:HEAD");
}

TEST_F(BindingTest, TheAuxiliaryRevisionIsKeptUnlessTheProjectIsNew) {
    TestMode = 1;
    for (BOOL isNew : {FALSE, TRUE}) {
        SCOPED_TRACE(isNew);
        StandInSession session;
        // All three levels exist, so nothing is created, yet the returned URL still gains
        // "/trunc".
        session.existingModules = {"file:///r", "file:///r/trunc", "file:///r/trunc/App"};
        ProjPath bound = GetProjPath(session, "ann", "App", "file:///r|rev:1234", isNew);
        EXPECT_EQ(bound.result, SCC_OK);
        EXPECT_TRUE(session.createdModules.empty());
        bool present = false, expired = false;
        CAdvancedGetOptions remembered;
        // A kept revision is also stored as the session's open options, which SccGet reads its
        // revision from. A new project must store none, or its gets would stay at 1234.
        session.GetRememberedOpenOptions(&present, &expired, remembered);
        if (isNew) {
            EXPECT_EQ(bound.aux, "file:///r/trunc|user:ann|rev:HEAD");
            EXPECT_FALSE(present);
        } else {
            EXPECT_EQ(bound.aux, "file:///r/trunc|user:ann|rev:1234");
            EXPECT_TRUE(present);
            EXPECT_EQ(remembered.Revision, "1234");
        }
    }
}

TEST_F(BindingTest, InTestModeARepositoryThatCannotBeMadeGivesUnknownProject) {
    TestMode = 1;
    StandInSession session;
    ProjPath bound = GetProjPath(session, "ann", "App", "file:///none", FALSE);
    EXPECT_EQ(bound.result, SCC_E_UNKNOWNPROJECT);
    EXPECT_EQ(bound.project, "App");
}

TEST_F(BindingTest, ParentProjectPaths) {
    StandInSession session;
    struct Case {
        const char* path;
        const char* parent;
    } cases[] = {{"a\\b/c", "a/b"}, {"abc", "abc"}, {"/top", ""}, {"a/b/", "a/b"}};
    // Backslashes become slashes and the text is cut at the last slash: "a\b/c" gives "a/b" and
    // "/top" gives nothing. A path without a slash is its own parent, and a trailing slash is all
    // that "a/b/" loses.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        char parent[SCC_PRJPATH_SIZE] = {};
        char user[SCC_USER_SIZE] = {};
        char aux[SCC_AUXPATH_SIZE] = {};
        EXPECT_EQ(SccGetParentProjectPath(&session, nullptr, user, c.path, aux, parent), SCC_OK);
        EXPECT_STREQ(parent, c.parent);
    }
}

TEST_F(BindingTest, AuxiliaryProjectPathParts) {
    struct Case {
        const char* text;
        std::map<CStr, CStr> parts;
    } cases[] = {
        {"", {{"AuxProj", ""}}},
        {"file:///r|user:ann|rev:120", {{"AuxProj", "file:///r"}, {"user", "ann"}, {"rev", "120"}}},
        // The first part is the URL even when it is empty; a value keeps its own ":".
        {"|user:a:b", {{"AuxProj", ""}, {"user", "a:b"}}},
        // Parts without a key are ignored; a key given twice keeps its last value.
        {"u|:x|plain|rev:1|rev:2|", {{"AuxProj", "u"}, {"rev", "2"}}},
        {"u|user:", {{"AuxProj", "u"}, {"user", ""}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::map<CStr, CStr> parts;
        ParseAuxProjPath(c.text, parts);
        // Whole maps are compared, so an extra entry, such as one for "plain" or an empty key,
        // fails as well.
        EXPECT_EQ(parts, c.parts);
    }
    // The revision goes in by pointer: null leaves the rev part out altogether.
    CStr revision = "120";
    EXPECT_EQ(MakeAuxProjPath("file:///r", "ann", &revision), "file:///r|user:ann|rev:120");
    EXPECT_EQ(MakeAuxProjPath("file:///r", "ann", nullptr), "file:///r|user:ann");
}

TEST_F(BindingTest, TextsAreCutToTheEnvironmentsBuffer) {
    // Larger than the size passed below and filled with "x", so a write past that size shows.
    char buffer[6];
    std::memset(buffer, 'x', sizeof buffer);
    // The size counts the ending zero: 4 leaves room for "abc" and the zero at index 3, and index
    // 4 must keep its "x".
    CopyToEnvBuffer(buffer, 4, "abcdef");
    EXPECT_STREQ(buffer, "abc");
    EXPECT_EQ(buffer[4], 'x');
}

} // namespace
} // namespace exportstest
