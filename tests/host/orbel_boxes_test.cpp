// scc-host against the real provider outside test mode: the provider's boxes reach the host's own
// driver, which prints them in the transcript with the answer the script's rule gave.
#include "tests/host/host_fixture.h"
#include "tests/host/host_process.h"
#include "tests/support/artifacts.h"
#include "tests/support/files.h"
#include "tests/support/runner.h"
#include "tests/support/svn.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Checks how message boxes raised during a script are answered and written to the transcript. The
// first test runs the same failing checkout under three settings and picks each call's block out
// of the output by its script line, then looks at the box lines inside it. The second feeds
// malformed answer rules and expects them to be refused with the line number and the reason.
class OrbelBoxesTest : public testsupport::SandboxTest {};

using hosttest::BlockOf;

// Keeps the transcript's order; rfind with position 0 tests for a prefix without searching the
// rest of the line.
std::vector<std::string> BoxLines(const std::vector<std::string>& block) {
    std::vector<std::string> boxes;
    for (const std::string& line : block)
        if (line.rfind("  box ", 0) == 0)
            boxes.push_back(line);
    return boxes;
}

// The size check has to come first: with a longer end the unsigned subtraction would wrap, and
// compare would throw out_of_range.
bool EndsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

TEST_F(OrbelBoxesTest, AFailingOperationsSvnErrorBoxIsPrintedWithItsAnswer) {
    testsupport::Svn svn(sandbox());
    testsupport::Repository repository = testsupport::Repository::Create(svn, Path("repo"));
    repository.Import({{"a.txt", "a\n"}}, "project");
    testsupport::WorkingCopy wc = repository.Checkout(Path("wc"), "project");

    // The trailing remarks are part of what BlockOf looks up, and they make three otherwise equal
    // checkout lines distinct. Order matters too: the cancel rule stays in force from its line on,
    // and test mode comes last because it silences the boxes.
    auto script = Path("boxes.scc");
    testsupport::WriteFile(script, "initialize \"Box Test\"\n"
                                   "open-project u p \"$WC\" \"\"\n"
                                   "checkout \"$WC/missing.txt\" # the default rule\n"
                                   "answer-boxes cancel\n"
                                   "checkout \"$WC/missing.txt\" # a button the box lacks\n"
                                   "test-set-test-mode\n"
                                   "checkout \"$WC/missing.txt\" # test mode shows nothing\n");
    testsupport::RunOptions options;
    options.env = {{"WC", wc.Root().string()}};
    testsupport::RunResult r = hosttest::RunOrbelScript(script, options);
    // A checkout that fails with -15 still leaves the host's exit code at 0; the failure shows in
    // the transcript's result line.
    ASSERT_EQ(r.exitCode, 0) << r.Describe();
    // Nothing reaches the dialog layer's default driver, which would say so on stderr.
    EXPECT_EQ(r.err.find("headless driver"), std::string::npos) << r.err;

    std::vector<std::string> first = BlockOf(r.out, "checkout \"$WC/missing.txt\" # the default rule");
    std::vector<std::string> boxes = BoxLines(first);
    // ASSERT rather than EXPECT, since boxes[0] is read next and must exist.
    ASSERT_EQ(boxes.size(), 1u) << r.out;
    EXPECT_EQ(boxes[0].rfind("  box \"SVN error\": \"", 0), 0u) << boxes[0];
    EXPECT_TRUE(EndsWith(boxes[0], "; buttons \"OK\" (default) -> ok \"OK\"")) << boxes[0];
    EXPECT_EQ(first.back(), "  result: -15 SCC_E_NONSPECIFICERROR") << r.out;

    // The box offers just OK, so the cancel rule can't be met and the default button answers, with
    // the reason added to the line.
    boxes = BoxLines(BlockOf(r.out, "checkout \"$WC/missing.txt\" # a button the box lacks"));
    ASSERT_EQ(boxes.size(), 1u) << r.out;
    EXPECT_TRUE(EndsWith(boxes[0], "-> ok \"OK\" (the box has no button for cancel: its default answers)"))
        << boxes[0];

    EXPECT_TRUE(BoxLines(BlockOf(r.out, "checkout \"$WC/missing.txt\" # test mode shows nothing")).empty())
        << r.out;
}

TEST_F(OrbelBoxesTest, AnUnknownAnswerIsAScriptError) {
    auto script = Path("bad.scc");
    // One faulty command per script line, matching the :1: to :4: prefixes below. All four are
    // reported in a single run, so reading goes on after a bad line. In the first, the message
    // names "maybe" and not "yes".
    testsupport::WriteFile(script, "answer-boxes yes maybe\nanswer-dialog 1036 later\nanswer-dialog 1036\n"
                                   "dialog 1036 type 1121 \"a\" press 1\n");
    testsupport::RunResult r =
        testsupport::RunProgram({hosttest::SccHostProgram().string(), "--provider",
                                 hosttest::FakeProviderPath().string(), script.string()});
    EXPECT_EQ(r.exitCode, 2) << r.Describe();
    EXPECT_NE(r.err.find(":1: unknown box answer 'maybe' (default|ok|cancel|"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(":2: answer-dialog takes ok or cancel"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(":3: usage: answer-dialog RESOURCE-ID ANSWER"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(":4: unknown dialog step 'press' (type|set-text|"), std::string::npos) << r.err;
}

} // namespace
