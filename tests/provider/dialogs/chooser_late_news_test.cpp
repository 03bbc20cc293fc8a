// The removed and renamed file questions in-process, with the queues in view: what the folder watcher
// queues while a question is open was never shown, so the question's answer leaves it queued, and the
// monitor worker asks about it next.
#include "provider/dialogs/chooser_dlg.h"
#include "tests/provider/dialogs/chooser_queues_fixture.h"
#include "tests/support/files.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <optional>
#include <ostream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Checks what happens to news that reaches the removed and renamed queues while a question about
// earlier news is still open. A script compares the dialog's list, changes files on disk from
// inside the dialog, waits until the watcher has queued the change, and only then answers. The
// first two tests call DoModal themselves and look at what stays queued; the later ones hand both
// choosers to the monitor worker through SetMonitorChoosers, so leftover news can open a second
// dialog. For those, the scripts must be registered before the first file is touched.
struct AnswerCase {
    const char* name;
    bool ok; // the work with OK and the second OK closing; else Cancel
};

void PrintTo(const AnswerCase& row, std::ostream* out) {
    *out << row.name;
}

const AnswerCase kAnswers[] = {{"AnsweredWithOk", true}, {"Cancelled", false}};

// Keeps the order of the tree, and the callers compare whole vectors, so a list with the right
// items in another order fails.
std::vector<std::string> TreeTexts(const ui::WindowState& shown) {
    std::vector<std::string> texts;
    for (const ui::TreeItemState& item : shown.Find(IDC_CHOOSER_TREE)->tree)
        texts.push_back(item.text);
    return texts;
}

class ChooserQueuesTest : public providertest::InProcessChooserTest {
protected:
    std::string Item(const std::string& rel) { return wc().Path(rel).generic_string(); }
    // Known to the environment, so the watcher reports what happens to them.
    static void Know(const std::vector<std::string>& paths) {
        CLockHolder hold(ProviderLock);
        for (const std::string& path : paths)
            KnownPaths.insert(path);
    }
    // Hands back a copy, so callers compare and poll without holding ProviderLock and the watcher
    // can go on queueing between two polls.
    static std::set<std::string> Removals() {
        CLockHolder hold(ProviderLock);
        return {RemovedSet.begin(), RemovedSet.end()};
    }
    static std::map<std::string, std::string> Renames() {
        CLockHolder hold(ProviderLock);
        return {RenamedMap.begin(), RenamedMap.end()};
    }
    std::set<std::string> SettledRemovals() {
        const PathSet settled = InProcessChooserTest::SettledRemovals(wc().Root());
        return {settled.begin(), settled.end()};
    }
    std::string ListedInRepository() { return svn().Run({"ls", "-R", repo().Url()}); }
    // The rest of a showing's script: the person's answer, the work with OK and the second OK
    // closing it, or Cancel.
    static void Answer(testui::Script& script, bool ok) {
        // These steps go at the end of the script, so Answer has to be called after the
        // expectations and waits are in it and before it goes to OnDialog.
        if (ok)
            script.SetText(IDC_CHOOSER_COMMENT, "changed outside").Click(IDOK).Click(IDOK);
        else
            script.Click(IDCANCEL);
    }
};

class ChooserLateNewsTest : public ChooserQueuesTest, public ::testing::WithParamInterface<AnswerCase> {
protected:
    void Answer(testui::Script& script) { ChooserQueuesTest::Answer(script, GetParam().ok); }
};

// a and sub are listed, b arrives late and unseen, and c lies inside the listed sub. Either answer
// has to clear a, sub and c and leave b.
TEST_P(ChooserLateNewsTest, ARemovalQueuedWhileTheRemovedQuestionIsOpenStaysQueued) {
    OpenProject(repo().Url());
    const std::string a = Item("a.txt");
    const std::string b = Item("b.txt");
    const std::string sub = Item("sub");
    const std::string c = Item("sub/c.txt");
    // b is made known although it still exists, so that the watcher reports its deletion later;
    // sub/c.txt is left out, so the first round queues just a and sub.
    Know({a, b, sub});
    std::filesystem::remove(a);
    std::filesystem::remove_all(sub);
    ASSERT_EQ(SettledRemovals(), (std::set<std::string>{a, sub}));
    const std::string before = ListedInRepository();

    testui::Script script;
    script
        .Expect(
            [&](const ui::WindowState& shown) {
                return TreeTexts(shown) == std::vector<std::string>{a, sub};
            },
            "the removals queued before it opened")
        .Do([&](HWND) {
            std::filesystem::remove(b);
            // Late news of a file of the listed folder: the folder stands for it.
            CLockHolder hold(ProviderLock);
            // Put in by hand because the path is not in KnownPaths. The lock ends with this
            // lambda, before the next step calls Removals(), which takes it again.
            RemovedSet.insert(c);
        })
        .WaitUntil([&](HWND) { return Removals().count(b) != 0; },
                   "the watcher queues the file deleted meanwhile");
    Answer(script);
    driver().OnDialog(IDD_REMOVED_CHOOSER, script);
    CRemovedChooserDlg dialog;
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);

    // Cancel clears the listed items as well: what was declined does not stay queued.
    EXPECT_EQ(Removals(), std::set<std::string>{b});
    EXPECT_EQ(SettledRemovals(), std::set<std::string>{b}) << "nothing else comes back";
    // After OK a.txt and sub are gone from the repository while b.txt is still there, though
    // deleted on disk, because its removal was not part of the question.
    EXPECT_EQ(ListedInRepository(), GetParam().ok ? "b.txt\n" : before);
}

TEST_P(ChooserLateNewsTest, ARenameQueuedWhileTheRenamedQuestionIsOpenStaysQueued) {
    OpenProject(repo().Url());
    const std::string a = Item("a.txt");
    const std::string b = Item("b.txt");
    const std::string sub = Item("sub");
    Know({a, b, sub});
    std::filesystem::rename(a, Item("a2.txt"));
    std::filesystem::rename(sub, Item("sub2"));
    ASSERT_TRUE(sessiontest::WaitUntil([&] { return Renames().size() == 2; }));
    ASSERT_EQ(Renames(), (std::map<std::string, std::string>{{a, Item("a2.txt")}, {sub, Item("sub2")}}));
    const std::string before = ListedInRepository();

    testui::Script script;
    script
        .Expect(
            [&](const ui::WindowState& shown) {
                return TreeTexts(shown) == std::vector<std::string>{a + "  -->>  " + Item("a2.txt"),
                                                                    sub + "  -->>  " + Item("sub2")};
            },
            "the renames queued before it opened")
        .Do([&](HWND) {
            std::filesystem::rename(b, Item("b2.txt"));
            // Late news of a file of the listed folder: the folder stands for it.
            CLockHolder hold(ProviderLock);
            RenamedMap[Item("sub/c.txt")] = Item("sub2/c.txt");
        })
        .WaitUntil([&](HWND) { return Renames().count(b) != 0; },
                   "the watcher queues the file renamed meanwhile");
    Answer(script);
    driver().OnDialog(IDD_RENAMED_CHOOSER, script);
    CRenamedChooserDlg dialog;
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);

    EXPECT_EQ(Renames(), (std::map<std::string, std::string>{{b, Item("b2.txt")}}));
    EXPECT_EQ(ListedInRepository(), GetParam().ok ? "a2.txt\nb.txt\nsub2/\nsub2/c.txt\n" : before);
}

INSTANTIATE_TEST_SUITE_P(Answer, ChooserLateNewsTest, ::testing::ValuesIn(kAnswers),
                         [](const ::testing::TestParamInfo<AnswerCase>& info) {
                             return std::string(info.param.name);
                         });

struct FollowedCase {
    const char* name;
    bool deleted; // else renamed on
    bool ok;      // both questions answered with OK and the second OK; else Cancel
};

void PrintTo(const FollowedCase& row, std::ostream* out) {
    *out << row.name;
}

const FollowedCase kFollowedCases[] = {
    {"RenamedOnAnsweredWithOk", false, true},
    {"RenamedOnCancelled", false, false},
    {"DeletedAnsweredWithOk", true, true},
    {"DeletedCancelled", true, false},
};

class ChooserFollowsNewNameTest : public ChooserQueuesTest,
                                  public ::testing::WithParamInterface<FollowedCase> {
protected:
    void Answer(testui::Script& script) { ChooserQueuesTest::Answer(script, GetParam().ok); }
    // Counts closed dialogs of either kind, since the follow-up question may come from another
    // chooser than the first.
    size_t Ended() {
        size_t ended = 0;
        for (const ui::DialogRecord& record : driver().Dialogs())
            ended += record.ended ? 1 : 0;
        return ended;
    }
};

// The file goes from a to s before the question, then on to t or away altogether during it. The
// first answer, even OK, must change nothing in the repository, since s is gone by then; the
// second question carries the real change.
TEST_P(ChooserFollowsNewNameTest, AListedFileRenamedOnOrDeletedWhileAskedIsAskedAboutNextAsItNowIs) {
    const std::string a = Item("a.txt");
    const std::string s = Item("s.txt");
    const std::string t = Item("t.txt");
    const bool deleted = GetParam().deleted;
    const long before = repo().Head();
    const std::string listedBefore = ListedInRepository();
    // Both choosers are needed: a rename followed by a deletion moves from the rename queue to the
    // removal queue.
    SetMonitorChoosers({&ShowRenamedChooser, &ShowRemovedChooser});
    OpenProject(repo().Url());
    Know({a});

    testui::Script first;
    first
        .Expect(
            [&](const ui::WindowState& shown) {
                return TreeTexts(shown) == std::vector<std::string>{a + "  -->>  " + s};
            },
            "the rename as the watcher saw it")
        .Do([&](HWND) {
            if (deleted)
                std::filesystem::remove(s);
            else
                std::filesystem::rename(s, t);
        })
        .WaitUntil(
            [&](HWND) {
                // The queues go by a, the name the repository knows: a deleted s becomes a removal
                // of a, and s renamed to t becomes a to t, not s to t.
                return deleted ? Removals() == std::set<std::string>{a} && Renames().empty()
                               : Renames() == std::map<std::string, std::string>{{a, t}};
            },
            "the watcher follows the listed file under its new name");
    Answer(first);
    driver().OnDialog(IDD_RENAMED_CHOOSER, first);
    const std::vector<std::string> now{deleted ? a : a + "  -->>  " + t};
    testui::Script next;
    next.Expect([&](const ui::WindowState& shown) { return TreeTexts(shown) == now; },
                "the file as it now is");
    Answer(next);
    // In the cases renamed on, this is a second script for the same dialog and serves its second
    // showing.
    driver().OnDialog(deleted ? IDD_REMOVED_CHOOSER : IDD_RENAMED_CHOOSER, next);
    // Comes after both scripts are in place, because the worker can open the dialog as soon as the
    // watcher reports this rename.
    std::filesystem::rename(a, s);
    ASSERT_TRUE(sessiontest::WaitUntil([&] {
        // Two closed dialogs and empty queues are required together: after the first dialog alone
        // the file as it now is would still be queued.
        return Ended() == 2 && Renames().empty() && Removals().empty();
    })) << "the file as it now is was never asked about";

    if (GetParam().ok) {
        // One commit from two questions answered with OK: the first finds s missing and commits
        // nothing.
        EXPECT_EQ(repo().Head(), before + 1);
        EXPECT_EQ(ListedInRepository(),
                  deleted ? "b.txt\nsub/\nsub/c.txt\n" : "b.txt\nsub/\nsub/c.txt\nt.txt\n");
        // The commit must delete a.txt and, when the file was renamed on, add t.txt as a copy of
        // a.txt, so that the history carries across both renames.
        const std::string head = svn().Run({"log", "-v", "-q", "-r", "HEAD", repo().Url()});
        EXPECT_NE(head.find("D /a.txt"), std::string::npos) << head;
        if (!deleted)
            EXPECT_NE(head.find("A /t.txt (from /a.txt:"), std::string::npos) << head;
        EXPECT_EQ(wc().Status(), "");
    } else {
        // Declined: the repository and the working copy stay as the person left them.
        EXPECT_EQ(repo().Head(), before);
        EXPECT_EQ(ListedInRepository(), listedBefore);
        // '!' is missing but still versioned and '?' is unversioned: neither a deletion nor an
        // addition has been scheduled.
        EXPECT_EQ(wc().Status("a.txt").substr(0, 1), "!");
        if (!deleted)
            EXPECT_EQ(wc().Status("t.txt").substr(0, 1), "?");
    }
    EXPECT_FALSE(std::filesystem::exists(s));
    EXPECT_EQ(std::filesystem::exists(t), !deleted);
}

INSTANTIATE_TEST_SUITE_P(Cases, ChooserFollowsNewNameTest, ::testing::ValuesIn(kFollowedCases),
                         [](const ::testing::TestParamInfo<FollowedCase>& info) {
                             return std::string(info.param.name);
                         });

// The file is renamed away and back: the queue is empty while the dialog still lists a to s, so OK
// works from a stale list and must notice that s is gone.
TEST_F(ChooserQueuesTest, AListedFileRenamedBackWhileAskedLeavesNothingToCommitAndNothingToAsk) {
    const std::string a = Item("a.txt");
    const std::string s = Item("s.txt");
    const long before = repo().Head();
    SetMonitorChoosers({&ShowRenamedChooser, &ShowRemovedChooser});
    OpenProject(repo().Url());
    Know({a});

    std::string log;
    driver().OnDialog(IDD_RENAMED_CHOOSER,
                      testui::Script()
                          .Expect(
                              [&](const ui::WindowState& shown) {
                                  return TreeTexts(shown) == std::vector<std::string>{a + "  -->>  " + s};
                              },
                              "the rename as the watcher saw it")
                          .Do([&](HWND) { std::filesystem::rename(s, a); })
                          .WaitUntil([&](HWND) { return Renames().empty(); }, "the watcher follows it back")
                          .SetText(IDC_CHOOSER_COMMENT, "changed outside")
                          .Click(IDOK)
                          .Expect(
                              [&](const ui::WindowState& shown) {
                                  // Read while the dialog is still open, between the OK that does
                                  // the work and the one that closes it.
                                  log = shown.Find(IDC_CHOOSER_LOG)->text;
                                  return true;
                              },
                              "the log after the work")
                          .Click(IDOK));
    std::filesystem::rename(a, s);
    ASSERT_TRUE(sessiontest::WaitUntil(
        [&] { return driver().Dialogs().size() == 1 && driver().Dialogs()[0].ended; }));

    EXPECT_NE(log.find("the new name no longer exists:  " + s), std::string::npos) << log;
    EXPECT_EQ(SettledRemovals(), std::set<std::string>{});
    EXPECT_EQ(Renames(), (std::map<std::string, std::string>{}));
    EXPECT_EQ(repo().Head(), before);
    EXPECT_EQ(wc().Status(), "");
    EXPECT_EQ(driver().Dialogs().size(), 1u) << "nothing more is asked";
}

// The lines of `svn status` that show an item missing.
std::vector<std::string> MissingLines(const std::string& status) {
    std::vector<std::string> lines;
    std::istringstream in(status);
    for (std::string line; std::getline(in, line);)
        if (!line.empty() && line[0] == '!')
            lines.push_back(line);
    return lines;
}

TEST_F(ChooserQueuesTest, FilesDeletedWhileTheQuestionIsOpenAreAskedAboutNextAndRemovedAsWell) {
    std::vector<std::string> first;
    std::vector<std::string> later;
    for (const char* name : {"a1.txt", "a2.txt", "a3.txt", "b1.txt", "b2.txt", "b3.txt"}) {
        wc().AddFile(name, std::string(name) + "\n");
        (name[0] == 'a' ? first : later).push_back(Item(name));
    }
    wc().Commit("files");
    // Taken after the setup commit, so the two removals are before + 1 and before + 2.
    const long before = repo().Head();
    SetMonitorChoosers({&ShowRenamedChooser, &ShowRemovedChooser});
    OpenProject(repo().Url());
    Know(first);
    Know(later);

    driver().OnDialog(IDD_REMOVED_CHOOSER,
                      testui::Script()
                          .Expect([&](const ui::WindowState& shown) { return TreeTexts(shown) == first; },
                                  "the files deleted first")
                          .Do([&](HWND) {
                              for (const std::string& path : later)
                                  std::filesystem::remove(path);
                          })
                          .WaitUntil(
                              [&](HWND) {
                                  // One snapshot per poll, so the three lookups see the queue at
                                  // the same moment and the lock is taken once.
                                  const std::set<std::string> queued = Removals();
                                  return std::all_of(
                                      later.begin(), later.end(),
                                      [&](const std::string& path) { return queued.count(path) != 0; });
                              },
                              "the watcher queues the files deleted meanwhile")
                          .SetText(IDC_CHOOSER_COMMENT, "first")
                          .Click(IDOK)
                          .Click(IDOK));
    driver().OnDialog(IDD_REMOVED_CHOOSER,
                      testui::Script()
                          .Expect([&](const ui::WindowState& shown) { return TreeTexts(shown) == later; },
                                  "the files deleted meanwhile")
                          .SetText(IDC_CHOOSER_COMMENT, "later")
                          .Click(IDOK)
                          .Click(IDOK));
    // The files go one at a time, yet the first script expects all three in one list, so the
    // worker has to gather them before it asks.
    for (const std::string& path : first)
        std::filesystem::remove(path);
    EXPECT_TRUE(sessiontest::WaitUntil([&] { return repo().Head() == before + 2 && Removals().empty(); }))
        << "the question about the files deleted meanwhile never came";

    EXPECT_EQ(svn().Run({"ls", repo().Url()}), "a.txt\nb.txt\nsub/\n");
    EXPECT_EQ(MissingLines(wc().Status()), std::vector<std::string>{});
    // before + 1 is the commit of the first question. -q leaves out the log message, so the
    // searches look at the paths and not at the comment.
    const std::string own = svn().Run({"log", "-v", "-q", "-r", std::to_string(before + 1), repo().Url()});
    for (const char* name : {"a1.txt", "a2.txt", "a3.txt"})
        EXPECT_NE(own.find(std::string("D /") + name), std::string::npos) << own;
    // b1.txt was already queued when that commit was made, so its absence shows that the first OK
    // kept to its list.
    EXPECT_EQ(own.find("b1.txt"), std::string::npos) << own;
}

} // namespace
