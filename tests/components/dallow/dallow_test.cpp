// Dallow's repository creation, checked with the real svn client.
#include "components/components.h"
#include "components/dallow/dallow.h"
#include "components/vexor/vexor.h"
#include "tests/support/components/libsvn_process.h"
#include "tests/support/testsupport.h"

#include "tests/support/components/error_text.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

namespace fs = std::filesystem;

using componentstest::TakeErrorText;

class DallowTest : public testsupport::SandboxTest {
protected:
    void SetUp() override {
        SandboxTest::SetUp();
        ASSERT_TRUE(SUCCEEDED(com::CoInitialize(nullptr)));
        ASSERT_TRUE(components::Registered());
        ASSERT_TRUE(SUCCEEDED(admin.CreateInstance(CLSID_DallowAdmin)));
    }
    void TearDown() override {
        admin = nullptr;
        com::CoUninitialize();
    }

    HRESULT Create(const std::string& path, const char* type, std::string* text) {
        HRESULT hr = admin->CreateRepository(com::_bstr_t(path), com::_bstr_t(type));
        *text = FAILED(hr) ? TakeErrorText() : "";
        return hr;
    }

    IDallowAdminPtr admin;
};

TEST_F(DallowTest, CreatesAnFsfsRepositoryThatSvnAccepts) {
    fs::path repo = Path("repos/new one");
    std::string text;
    ASSERT_TRUE(SUCCEEDED(Create(repo.string(), "fsfs", &text))) << text;
    EXPECT_EQ(testsupport::ReadFile(repo / "db" / "fs-type"), "fsfs\n");
    testsupport::Svn svn(sandbox());
    std::string url = testsupport::FileUrl(repo);
    EXPECT_EQ(svn.InfoItem(url, "revision"), "0");
    svn.Run({"mkdir", "-m", "first", "--", url + "/trunk"});
    EXPECT_EQ(svn.InfoItem(url, "revision"), "1");

    // No type means fsfs too; a missing folder is made.
    ASSERT_TRUE(SUCCEEDED(Create(Path("second").string(), "", &text))) << text;
    EXPECT_EQ(testsupport::ReadFile(Path("second") / "db" / "fs-type"), "fsfs\n");
}

TEST_F(DallowTest, RefusesWhatItCannotOrMustNotCreate) {
    fs::path busy = Path("busy");
    testsupport::WriteFile(busy / "precious.txt", "keep me");
    struct Case {
        const char* name;
        std::string path;
        const char* type;
        const char* words;
    };
    const Case cases[] = {
        {"non-empty folder", busy.string(), "fsfs", "busy"},
        {"relative path", "repos/x", "fsfs", "relative"},
        {"empty path", "", "fsfs", "no path"},
        {"unknown type", Path("typed").string(), "nonsense", "nonsense"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string text;
        EXPECT_TRUE(FAILED(Create(c.path, c.type, &text)));
        EXPECT_NE(text.find(c.words), std::string::npos) << text;
    }
    EXPECT_EQ(testsupport::ReadFile(busy / "precious.txt"), "keep me");
    EXPECT_FALSE(fs::exists(busy / "db"));
}

} // namespace
