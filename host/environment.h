// The development environment as a provider sees it: one SCC context at a time (a stack, for tests of
// several), a parent window, the callbacks, and one method per export that builds the arguments the way
// an environment does (buffers of the published sizes, arrays of names) and hands back what came out.
#pragma once

#include "host/provider.h"
#include "host/records.h"

#include <array>
#include <string>
#include <vector>

namespace host {

// A status element the provider did not write keeps this value.
inline constexpr LONG kStatusNotWritten = static_cast<LONG>(0x80A5A5A5u);

struct InitializeResult {
    SCCRTN result = 0;
    LPVOID context = nullptr;
    std::string sccName;
    LONG caps = 0;
    std::string auxPathLabel;
    LONG checkoutCommentLen = 0;
    LONG commentLen = 0;
};

// The texts of a project binding; those in in/out buffers come back as the provider left them.
struct ProjectTexts {
    std::string user;
    std::string projName;
    std::string localPath;
    std::string auxPath;
};

struct OpenProjectResult {
    SCCRTN result = 0;
    ProjectTexts texts; // after the call
};

struct StatusResult {
    SCCRTN result = 0;
    std::vector<LONG> status; // kStatusNotWritten where the provider wrote nothing
};

struct EventResult {
    SCCRTN result = 0;
    std::string file;
    LONG status = 0;
    LONG remaining = 0;
};

struct ValueResult {
    SCCRTN result = 0;
    LONG value = 0;
};

struct ValuesResult {
    SCCRTN result = 0;
    std::vector<LONG> values;
};

struct ProjPathResult {
    SCCRTN result = 0;
    ProjectTexts texts;
    BOOL isNew = FALSE;
};

struct SubProjectResult {
    SCCRTN result = 0;
    std::string user;
    std::string auxPath;
    std::string subProjPath;
};

struct ParentProjectResult {
    SCCRTN result = 0;
    std::string user;
    std::string auxPath;
    std::string parentProjPath;
};

struct AddFilesFromSccResult {
    SCCRTN result = 0;
    std::string user;
    std::string auxPath;
    std::vector<BOOL> results;
};

struct AddFromSccResult {
    SCCRTN result = 0;
    std::vector<std::string> files; // the list the provider handed out
};

struct TestModeResult {
    int result = 0;
    std::string version;
};

// One entry for TestSetOptions: operation 0 set, 1 erase, 2 append, 3 remove.
struct TestOption {
    int operation = 0;
    std::string path;
    std::string value;
};

// A comment the environment may pass or not (null).
struct Comment {
    bool present = false;
    std::string text;
    static Comment None() { return {}; }
    static Comment Of(std::string text) { return {true, std::move(text)}; }
};

class Environment {
public:
    // Every call goes to `provider`, which must outlive the environment.
    explicit Environment(Provider& provider);
    // Closes an open project and uninitialises every context still open, as an environment does when it
    // shuts down.
    ~Environment();
    Environment(const Environment&) = delete;
    Environment& operator=(const Environment&) = delete;

    // The main window the environment passes to the provider: tests call exports with it themselves
    // and check what the provider's boxes were owned by.
    HWND WindowForTesting() const { return window_; }
    Recorder& recorder() { return recorder_; }
    void SetAnswers(const Answers& answers) { recorder_.SetAnswers(answers); }

    // The current context (null before SccInitialize and after the last SccUninitialize), and how many
    // are open.
    LPVOID Context() const;
    size_t OpenContexts() const { return contexts_.size(); }
    bool ProjectOpen() const;
    // SccCloseProject when a project is open, then SccUninitialize, for every context, latest first.
    void CloseAll();

    // ---- housekeeping
    LONG GetVersion();
    // A successful call pushes the new context, which becomes the current one.
    InitializeResult Initialize(const std::string& callerName);
    // Uninitialises the current context (the call goes out even without one: the provider sees null).
    SCCRTN Uninitialize();
    OpenProjectResult OpenProject(const ProjectTexts& texts, const Comment& comment, LONG flags);
    SCCRTN CloseProject();
    // The provider's record is kept per command and passed to that command's later calls.
    SCCRTN GetCommandOptions(LONG command);
    LPCMDOPTS CommandOptions(LONG command) const;
    SCCRTN SetOption(LONG option, LONG value);

    // ---- file operations
    SCCRTN Add(const std::vector<std::string>& files, const Comment& comment, LONG perFileOptions);
    AddFromSccResult AddFromScc();
    SCCRTN Checkin(const std::vector<std::string>& files, const Comment& comment, LONG options);
    SCCRTN Checkout(const std::vector<std::string>& files, const Comment& comment, LONG options);
    SCCRTN Uncheckout(const std::vector<std::string>& files, LONG options);
    SCCRTN Diff(const std::string& file, LONG options);
    SCCRTN DirDiff(const std::string& folder, LONG options);
    SCCRTN Get(const std::vector<std::string>& files, LONG options);
    SCCRTN BackgroundGet(const std::vector<std::string>& files, LONG options, LONG operationId);
    SCCRTN History(const std::vector<std::string>& files, LONG options);
    SCCRTN Properties(const std::string& file);
    SCCRTN Remove(const std::vector<std::string>& files, const Comment& comment, LONG options);
    SCCRTN RemoveDir(const std::vector<std::string>& folders, const Comment& comment, LONG options);
    SCCRTN Rename(const std::string& oldName, const std::string& newName);
    SCCRTN RunScc(const std::vector<std::string>& files);
    AddFilesFromSccResult AddFilesFromScc(const std::string& user, const std::string& auxPath,
                                          const std::vector<std::string>& files,
                                          const std::string& destination, const Comment& comment);

    // ---- status
    StatusResult QueryInfo(const std::vector<std::string>& files);
    StatusResult QueryInfoEx(const std::vector<std::string>& files);
    StatusResult DirQueryInfo(const std::vector<std::string>& folders);
    EventResult GetEvents();
    SCCRTN QueryChanges(const std::vector<std::string>& files);
    // withStatus false passes no status array (the result's status is then empty).
    StatusResult PopulateList(LONG command, const std::vector<std::string>& files, LONG options,
                              bool withStatus);
    SCCRTN PopulateDirList(const std::vector<std::string>& folders, LONG options);
    ValuesResult EnumChangedFiles(const std::vector<std::string>& files);

    // ---- capabilities and small questions
    ValueResult GetExtendedCapabilities(LONG capability);
    ValueResult GetUserOption(LONG option);
    ValueResult IsMultiCheckoutEnabled();
    ValuesResult WillCreateSccFile(const std::vector<std::string>& files);

    // ---- project binding
    ProjPathResult GetProjPath(const ProjectTexts& texts, bool allowChangePath);
    SubProjectResult CreateSubProject(const std::string& user, const std::string& parentProjPath,
                                      const std::string& subProjName, const std::string& auxPath);
    ParentProjectResult GetParentProjectPath(const std::string& user, const std::string& projPath,
                                             const std::string& auxPath);
    SCCRTN BeginBatch();
    SCCRTN EndBatch();

    // ---- the provider's own exports
    void ProviderProperties(); // PSccProperties
    TestModeResult TestSetTestMode();
    int TestSetOptions(const std::vector<TestOption>& options);
    int TestClearGlobSettings();

private:
    struct ContextEntry {
        LPVOID context = nullptr;
        bool projectOpen = false;
        std::array<LPCMDOPTS, SCC_COMMAND_OPTIONS + 1> commandOptions{};
    };

    ContextEntry* Current();
    LPCMDOPTS OptionsFor(LONG command) const;

    Provider& provider_;
    Recorder recorder_;
    HWND window_ = nullptr;
    std::vector<ContextEntry> contexts_;
};

} // namespace host
