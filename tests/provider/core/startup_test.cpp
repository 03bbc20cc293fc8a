// The library's start-up: the administrative folder name, the language, the version text and the
// message catalogue beside the library.
#include "provider/core/orbel_app.h"
#include "provider/core/process_state.h"

#include "platform/win/registry.h"
#include "tests/provider/core/orbel_loader.h"
#include "tests/support/sandbox.h"

#include <gtest/gtest.h>

#include "tests/support/files.h"
#include "tests/support/runner.h"

#include <clocale>
#include <libintl.h>

#include <optional>

namespace {

// Checks what the library settles when it starts, from the registry, from version numbers and from
// its place on disk. The registry tests write values under LegacySettingsRoot and call the reading
// function again after each change, so both functions must read the current value on every call.
// The catalogue tests go through the loaded library instead: its SetUp has already bound the
// message domain, and the last test adds a translation beside the library before making a call
// that shows a box.
class LibraryStartUp : public testsupport::SandboxTest {};

// Only the exact text "1" selects "_svn". "11" and "1 " guard against a prefix or trimmed
// comparison, "true" against a boolean reading.
TEST_F(LibraryStartUp, OnlyNetNetOneChoosesTheUnderscoreFolder) {
    const std::string key = std::string(LegacySettingsRoot) + "\\SVN";
    EXPECT_STREQ(ChooseAdminDirName(), ".svn"); // no key at all
    struct Case {
        std::optional<const char*> value;
        const char* expected;
    } cases[] = {
        {std::nullopt, ".svn"}, {"0", ".svn"}, {"true", ".svn"}, {"11", ".svn"},
        {"1 ", ".svn"},         {"", ".svn"},  {"1", "_svn"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value.value_or("(none)"));
        HKEY handle = nullptr;
        ASSERT_EQ(win::RegCreateKeyExA(HKEY_CURRENT_USER, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                                       &handle, nullptr),
                  ERROR_SUCCESS);
        // The previous case's value would otherwise still be there, and the no-value case would
        // test the wrong thing. Creating the key first gives that case an existing key without the
        // value, unlike the check before the loop.
        win::RegDeleteValueA(handle, "NET_NET");
        win::RegCloseKey(handle);
        if (c.value) {
            ASSERT_EQ(win::RegistryWriteString(HKEY_CURRENT_USER, key, "NET_NET", *c.value), ERROR_SUCCESS);
        }
        EXPECT_STREQ(ChooseAdminDirName(), c.expected);
    }
}

TEST_F(LibraryStartUp, LanguageDefaultsToEnglish) {
    EXPECT_EQ(ReadLanguageChoice(), "en_US");
    // An empty value counts as no choice, so the default still applies.
    ASSERT_EQ(win::RegistryWriteString(HKEY_CURRENT_USER, LegacySettingsRoot, "LANG", ""), ERROR_SUCCESS);
    EXPECT_EQ(ReadLanguageChoice(), "en_US");
    ASSERT_EQ(win::RegistryWriteString(HKEY_CURRENT_USER, LegacySettingsRoot, "LANG", "de_DE.UTF-8"),
              ERROR_SUCCESS);
    EXPECT_EQ(ReadLanguageChoice(), "de_DE.UTF-8");
}

TEST(VersionText, FollowsTheVersionAndItsFlags) {
    EXPECT_EQ(FormatVersionText(2, 3, 4, 0, 0), "2.3.4.0");
    // The prerelease flag turns the fourth number 0 into "RC0"; the other flags append words after
    // the number.
    EXPECT_EQ(FormatVersionText(2, 3, 4, 0, kVersionPrerelease), "2.3.4.RC0");
    EXPECT_EQ(FormatVersionText(1, 0, 7, 12, kVersionSpecialBuild | kVersionPrivateBuild),
              "1.0.7.12 CUS PVT");
    EXPECT_NE(std::string(GetModuleVersionText()), "");
}

class MessageCatalogue : public orbeltest::OrbelTest {};

TEST_F(MessageCatalogue, IsBoundBesideTheLibraryWithoutTouchingTheHostsDomain) {
    // Loading happened in SetUp, with no settings key at all.
    const char* bound = bindtextdomain("SVN", nullptr);
    ASSERT_NE(bound, nullptr);
    EXPECT_EQ(std::filesystem::path(bound), orbel().Path().parent_path() / "locale");
    // A null argument only asks for the current domain. "messages" is gettext's default, so
    // binding "SVN" did not switch the host to it.
    EXPECT_STREQ(textdomain(nullptr), "messages");
}

TEST_F(MessageCatalogue, TranslatesTheProvidersTextsFromTheFolderBesideIt) {
    const std::filesystem::path po = Path("de.po");
    testsupport::WriteFile(po, "msgid \"\"\n"
                               "msgstr \"Content-Type: text/plain; charset=UTF-8\\n\"\n\n"
                               "msgid \"SVN error\"\n"
                               "msgstr \"SVN-Fehler\"\n\n"
                               "msgid \"Trying to checkout files in not controlled folder\"\n"
                               "msgstr \"Auschecken in einem nicht verwalteten Ordner\"\n");
    // gettext looks for folder/language/LC_MESSAGES/domain.mo, so language "de" and domain "SVN"
    // fix this path.
    const std::filesystem::path mo = orbel().Path().parent_path() / "locale/de/LC_MESSAGES/SVN.mo";
    std::filesystem::create_directories(mo.parent_path());
    try {
        testsupport::RunProgramChecked({"msgfmt", "-o", mo.string(), po.string()});
    } catch (const std::system_error&) {
        GTEST_SKIP() << "msgfmt is not installed";
    }

    // Message catalogues are consulted only outside the "C" locale.
    std::string before = std::setlocale(LC_ALL, nullptr);
    ASSERT_NE(std::setlocale(LC_ALL, "C.UTF-8"), nullptr);
    // The C.UTF-8 locale names no language; LANGUAGE supplies it.
    sandbox().Env().Set("LANGUAGE", "de");
    LPVOID context = Initialize();
    LPCSTR names[] = {"/w/a.c"};
    // The answer is matched by the translated caption and must be set before the call that opens
    // the box.
    driver().AnswerBox(testui::BoxAnswer::Press(IDOK).ForCaption("SVN-Fehler"));
    orbel().SccCheckout(context, nullptr, 1, names, nullptr, 0, nullptr);
    // Restored before the assertions, since a failing ASSERT leaves the test at once. The name was
    // copied into a string because later setlocale calls may overwrite the returned buffer.
    std::setlocale(LC_ALL, before.c_str());
    std::vector<ui::BoxRecord> boxes = driver().Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].request.text, "Auschecken in einem nicht verwalteten Ordner");
}

} // namespace
