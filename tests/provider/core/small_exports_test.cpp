// What the library offers by name, and the small exports whose whole answer is in this library.
#include "tests/provider/core/orbel_loader.h"

#include "tests/support/artifacts.h"
#include "tests/support/runner.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <sstream>

namespace orbeltest {
namespace {

TEST(OrbelLibrary, ExportsExactlyTheSccApiAndItsOwnFour) {
    auto result = testsupport::RunProgramChecked(
        {"nm", "-D", "--defined-only", testsupport::BuildArtifact("liborbel.so").string()});
    std::set<std::string> exported;
    std::istringstream lines(result.out);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream fields(line);
        std::string field, last;
        while (fields >> field)
            last = field;
        if (!last.empty())
            exported.insert(last);
    }
    EXPECT_EQ(exported, std::set<std::string>(kExportNames.begin(), kExportNames.end()));
}

class SmallExports : public OrbelTest {};

TEST_F(SmallExports, VersionIsOnePointThree) {
    EXPECT_EQ(orbel().SccGetVersion(), 0x00010003);
}

TEST_F(SmallExports, UserOptionOneIsAnsweredWithoutAContext) {
    LONG value = -1;
    EXPECT_EQ(orbel().SccGetUserOption(nullptr, 1, &value), SCC_OK);
    EXPECT_EQ(value, 1);
    for (LONG option : {0, 2, 99}) {
        value = -1;
        EXPECT_EQ(orbel().SccGetUserOption(nullptr, option, &value), SCC_E_OPNOTSUPPORTED);
        EXPECT_EQ(value, 2);
    }
    EXPECT_EQ(orbel().SccGetUserOption(nullptr, 1, nullptr), SCC_OK);
}

TEST_F(SmallExports, ExtendedCapabilities) {
    LPVOID context = Initialize();
    for (LONG capability = 0; capability <= 12; ++capability) {
        SCOPED_TRACE(capability);
        BOOL supported = 7;
        EXPECT_EQ(orbel().SccGetExtendedCapabilities(context, capability, &supported), SCC_OK);
        bool expected =
            capability >= 1 && capability <= 11 && capability != 2 && capability != 6 && capability != 8;
        EXPECT_EQ(supported, expected ? TRUE : FALSE);
    }
    EXPECT_EQ(orbel().SccGetExtendedCapabilities(context, 1, nullptr), SCC_OK);
}

TEST_F(SmallExports, NoSccFileIsCreatedAndMultipleCheckOutsAreOn) {
    LPVOID context = Initialize();
    LPCSTR names[] = {"/w/a.c", "/w/b.c", "/w/c.c"};
    BOOL answers[] = {TRUE, TRUE, TRUE};
    EXPECT_EQ(orbel().SccWillCreateSccFile(context, 3, names, answers), SCC_OK);
    EXPECT_EQ(answers[0], FALSE);
    EXPECT_EQ(answers[1], FALSE);
    EXPECT_EQ(answers[2], FALSE);
    EXPECT_EQ(orbel().SccWillCreateSccFile(context, 3, names, nullptr), SCC_OK);

    BOOL multiple = FALSE;
    EXPECT_EQ(orbel().SccIsMultiCheckoutEnabled(context, &multiple), SCC_OK);
    EXPECT_EQ(multiple, TRUE);
}

TEST_F(SmallExports, EveryOptionIsAccepted) {
    LPVOID context = Initialize();
    EXPECT_EQ(orbel().SccSetOption(context, SCC_OPT_HASCANCELMODE, SCC_OPT_HCM_YES), SCC_OK);
    EXPECT_EQ(orbel().SccSetOption(context, SCC_OPT_EVENTQUEUE, SCC_OPT_EQ_DISABLE), SCC_OK);
    EXPECT_EQ(orbel().SccSetOption(context, 1234, -5), SCC_OK);
}

TEST_F(SmallExports, BatchesAndTheOperationsNotOffered) {
    EXPECT_EQ(orbel().SccBeginBatch(), SCC_OK);
    EXPECT_EQ(orbel().SccEndBatch(), SCC_OK);
    LONG count = 0;
    LPCSTR* names = nullptr;
    EXPECT_EQ(orbel().SccAddFromScc(nullptr, nullptr, &count, &names), SCC_E_OPNOTSUPPORTED);
    EXPECT_EQ(
        orbel().SccAddFilesFromSCC(nullptr, nullptr, nullptr, nullptr, 0, nullptr, nullptr, nullptr, nullptr),
        SCC_E_OPNOTSUPPORTED);
}

TEST_F(SmallExports, TestModeAnswersItsVersionText) {
    char version[16];
    std::memset(version, 'x', sizeof version);
    EXPECT_EQ(orbel().TestSetTestMode(version), 1);
    EXPECT_EQ(std::string(version, 8), std::string("SVN 1.3\0", 8));
    EXPECT_EQ(version[8], 'x');
}

TEST_F(SmallExports, TestOptionsRefuseAnUnknownOperation) {
    LPCSTR paths[] = {"/A", "/B"};
    LPCSTR values[] = {"1", "2"};
    int good[] = {0, 2};
    int bad[] = {0, 9};
    EXPECT_EQ(orbel().TestSetOptions(2, paths, values, good), 1);
    EXPECT_EQ(orbel().TestSetOptions(2, paths, values, bad), 0);
    EXPECT_EQ(orbel().TestSetOptions(0, nullptr, nullptr, nullptr), 1);
    EXPECT_EQ(orbel().TestSetOptions(1, nullptr, values, good), 0);
    EXPECT_EQ(orbel().TestClearGlobSettings(), 1);
}

TEST_F(SmallExports, ParentProjectPath) {
    LPVOID context = Initialize();
    SetTestMode();
    struct Case {
        const char* path;
        const char* parent;
    } cases[] = {{"a\\b/c", "a/b"}, {"abc", "abc"}, {"/w/app/", "/w/app"}, {"\\", ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        char parent[SCC_PRJPATH_SIZE] = "untouched";
        char user[SCC_USER_SIZE] = "";
        char aux[SCC_AUXPATH_SIZE] = "";
        EXPECT_EQ(orbel().SccGetParentProjectPath(context, nullptr, user, c.path, aux, parent), SCC_OK);
        EXPECT_STREQ(parent, c.parent);
    }
}

TEST_F(SmallExports, OptionsSheetWithoutAProjectMakesAndReleasesItsOwnSession) {
    // The session it made is gone afterwards (the leak check at exit would name it otherwise).
    constexpr UINT kOptionsSheet = 30001;
    driver().OnDialog(kOptionsSheet, testui::Script().Click(IDCANCEL));
    orbel().PSccProperties();
    EXPECT_TRUE(driver().LastDialog(kOptionsSheet).ended);
    EXPECT_TRUE(driver().Boxes().empty());
}

TEST_F(SmallExports, DirectoryDifferenceIsNotOfferedAndSaysSo) {
    driver().AnswerBox(testui::BoxAnswer::Press(IDOK).ForCaption("SccDirDiff"));
    EXPECT_EQ(orbel().SccDirDiff(nullptr, nullptr, "/w", 0, nullptr), SCC_E_OPNOTSUPPORTED);
    std::vector<ui::BoxRecord> boxes = driver().Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    // The plain box, without owner.
    EXPECT_FALSE(boxes[0].request.kit);
    EXPECT_EQ(boxes[0].request.owner, nullptr);
    EXPECT_EQ(boxes[0].request.style, static_cast<UINT>(MB_OK));
    EXPECT_NE(boxes[0].request.text.find("support ticket"), std::string::npos) << boxes[0].request.text;

    SetTestMode();
    EXPECT_EQ(orbel().SccDirDiff(nullptr, nullptr, "/w", 0, nullptr), SCC_E_OPNOTSUPPORTED);
    EXPECT_EQ(driver().Boxes().size(), 1u);
}

} // namespace
} // namespace orbeltest
