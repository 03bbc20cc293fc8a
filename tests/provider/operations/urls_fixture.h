// A connected session beside a real file:// repository and a working copy of it, for the URL and
// known-list operations of the session object.
#pragma once

#include "provider/core/advanced_get_options.h"
#include "provider/core/orbel_cvs.h"
#include "provider/core/process_state.h"
#include "provider/core/settings.h"
#include "provider/session/known_modules.h"
#include "tests/support/provider/session_fixture.h"

#include <optional>
#include <string>

namespace urlstest {

class UrlSessionTest : public sessiontest::SessionTest {
protected:
    void SetUp() override {
        SessionTest::SetUp();
        svn_.emplace(sandbox());
        repo_.emplace(testsupport::Repository::Create(*svn_, Path("repo")));
    }
    void TearDown() override {
        ClearTestSettings();
        {
            CLockHolder hold(ProviderLock);
            KnownModuleCache.clear();
        }
        SessionTest::TearDown();
        wc_.reset();
        repo_.reset();
        svn_.reset();
    }

    // Imports tree into the repository's folder "project" and checks it out into "wc".
    void MakeWorkingCopy(const testsupport::Tree& tree) {
        repo_->Import(tree, "project");
        wc_.emplace(repo_->Checkout(Path("wc"), "project"));
    }

    // "svn info --show-item <item>" of a path or URL.
    std::string SvnItem(const std::string& target, const std::string& item) const {
        return svn_->InfoItem(target, item);
    }

    // The advanced get record of an action on the repository with "/trunk" as its root module.
    CAdvancedGetOptions Options(int action) const {
        CAdvancedGetOptions options;
        options.Action = action;
        options.RepositoryUrl = repo().Url();
        options.RootModule = "/trunk";
        return options;
    }

    const testsupport::Svn& svn() const { return *svn_; }
    const testsupport::Repository& repo() const { return *repo_; }
    const testsupport::WorkingCopy& wc() const { return *wc_; }

private:
    std::optional<testsupport::Svn> svn_;
    std::optional<testsupport::Repository> repo_;
    std::optional<testsupport::WorkingCopy> wc_;
};

} // namespace urlstest
