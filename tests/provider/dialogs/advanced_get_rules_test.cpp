// The advanced get dialog's rules that need no repository: the tags and branches modules predicted
// from the root module, and a dialog without a session context that ends before it shows.
#include "provider/dialogs/advanced_get_dlg.h"
#include "provider/dialogs/dialogs.h"
#include "tests/support/host/host_server_fixture.h"

#include <gtest/gtest.h>

namespace {

TEST(AdvancedGetRules, TheTagsAndBranchesModulesArePredictedFromTheRootModule) {
    const struct {
        const char* root;
        const char* tags;
        const char* branches;
    } rows[] = {
        {"/project/trunk", "/project/tags", "/project/branches"},
        {"/project/trunk/src", "/project/tags", "/project/branches"},
        {"/project/branches/b1", "/project/tags", "/project/branches"},
        {"/project/tags/release", "/project/tags", "/project/branches"},
        // "/trunk" followed by "o" is no marker: the last part is replaced.
        {"/project/trunkold", "/project/tags", "/project/branches"},
        {"/project", "/tags", "/branches"},
        {"", "", ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.root);
        EXPECT_EQ(GetLatestPropertiDlg::PredictModule(row.root, true), row.tags);
        EXPECT_EQ(GetLatestPropertiDlg::PredictModule(row.root, false), row.branches);
    }
}

TEST(AdvancedGetRules, OnlyTheFirstOccurrenceOfAMarkerIsTried) {
    CStr result;
    EXPECT_FALSE(GetLatestPropertiDlg::ReplaceModuleTail("/trunkx/a/trunk", "/trunk", "/tags", result));
    EXPECT_TRUE(GetLatestPropertiDlg::ReplaceModuleTail("/a/trunk/b/trunk", "/trunk", "/tags", result));
    EXPECT_EQ(result, "/a/tags");
}

TEST(AdvancedGetRules, WithoutASessionContextTheDialogEndsWithCancelBeforeItShows) {
    InstallDialogsPart();
    providertest::DriverScope scope;
    GetLatestPropertiDlg dialog;
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_EQ(dialog.Options.Valid, 0);
    EXPECT_TRUE(scope.Boxes().empty());
    for (const ui::DialogRecord& record : scope.driver().Dialogs())
        EXPECT_FALSE(record.shown);
}

} // namespace
