// Pellum in front of the real provider: the environment sees through libpellum.so exactly what it
// sees through liborbel.so itself.
#include "host/environment.h"
#include "host/provider.h"
#include "tests/support/host/provider_sandbox.h"
#include "tests/support/sandbox.h"
#include "tests/support/svn.h"

#include "scc/scc.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

namespace pellumtest {
namespace {

using providertest::CopyArtifact;
using providertest::OutputTexts;
using providertest::StderrCapture;

// Runs one scripted session twice, first against the provider library directly and then against
// Pellum with the same provider behind it, and requires the two transcripts to match. Session
// loads a library, initializes, queries two files, opens and closes a project, uninitializes, and
// writes what came back into one string. Text sent to stderr is captured around each session and
// appended. Both sessions use the same working copy, so its path is no source of difference
// between the transcripts.
class ForwarderTest : public testsupport::SandboxTest {
protected:
    // What one environment sees over a short session, as text.
    std::string Session(const std::filesystem::path& library, const std::string& wc) {
        host::Provider loaded(library);
        host::Environment env(loaded);
        std::ostringstream seen;
        host::InitializeResult init = env.Initialize("Microsoft Visual C++");
        // Only caps is printed in hex. Without the return to std::dec the two lengths would follow
        // suit, and 8192 would appear as 2000.
        seen << "initialize " << init.result << " " << init.sccName << " " << std::hex << init.caps
             << std::dec << " " << init.auxPathLabel << " " << init.checkoutCommentLen << " "
             << init.commentLen << "\n";
        host::StatusResult status = env.QueryInfo({wc + "/a.txt", wc + "/b.txt"});
        seen << "query-info " << status.result;
        for (LONG s : status.status)
            seen << " " << s;
        seen << "\n";
        host::OpenProjectResult opened = env.OpenProject({"ann", "", wc, ""}, host::Comment::None(), 0);
        seen << "open " << opened.result << " [" << opened.texts.user << "] [" << opened.texts.projName
             << "] [" << opened.texts.auxPath << "]\n";
        seen << "close " << env.CloseProject() << "\n";
        seen << "uninitialize " << env.Uninitialize() << "\n";
        // Read after Uninitialize, so that output from the closing calls is included as well.
        for (const std::string& line : OutputTexts(env.recorder()))
            seen << "output " << line << "\n";
        return seen.str();
    }
};

TEST_F(ForwarderTest, TheEnvironmentSeesTheSameThroughPellumAsThroughTheProvider) {
    testsupport::Svn svn(sandbox());
    testsupport::Repository repository = testsupport::Repository::Create(svn, Path("repo"));
    repository.Import({{"a.txt", "a\n"}, {"b.txt", "b\n"}}, "project");
    testsupport::WorkingCopy wc = repository.Checkout(Path("wc"), "project");

    // Each library its own fresh copy, so that neither sees the other's process-wide state.
    std::filesystem::path direct = CopyArtifact("liborbel.so", Path("direct"));
    std::filesystem::path forwarder = CopyArtifact("libpellum.so", Path("forwarded"));
    CopyArtifact("liborbel.so", Path("forwarded"));
    // The target is relative and resolves in the link's own folder, so it leads to the liborbel.so
    // copied beside Pellum, not to the one in direct.
    std::filesystem::create_symlink("liborbel.so", Path("forwarded/ZarnikBrindle.so"));

    std::string throughProvider;
    std::string throughPellum;
    {
        StderrCapture capture(Path("direct.txt"));
        throughProvider = Session(direct, wc.Root().string());
        throughProvider += "shown " + capture.Finish();
    }
    {
        StderrCapture capture(Path("forwarded.txt"));
        throughPellum = Session(forwarder, wc.Root().string());
        throughPellum += "shown " + capture.Finish();
    }
    // Equal transcripts would also result if both sessions failed alike, so the direct one is
    // first held to known values.
    EXPECT_NE(throughProvider.find("initialize 0 Zarnik Halvyn 5240f3ff Zarnik Halvyn 8192 8192\n"),
              std::string::npos)
        << throughProvider;
    // The working copy opens as a project.
    EXPECT_NE(throughProvider.find("\nopen 0 [ann]"), std::string::npos) << throughProvider;
    EXPECT_EQ(throughPellum, throughProvider);
}

} // namespace
} // namespace pellumtest
