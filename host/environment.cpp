/*
 * Plays the part of a development environment towards a source control provider: each method
 * fetches one export, builds the arguments in the form the SCC API expects, makes the call and
 * copies the outputs into a result. The contexts form a stack: Initialize pushes one, Uninitialize
 * pops it, and calls that take a context get the newest, or null when there is none. Each call is
 * bracketed by a CallScope, so the recorder can tell which callbacks belong to it. Output values
 * start as kStatusNotWritten where a provider might leave them alone, and arrays get one spare
 * element.
 */
#include "host/environment.h"

#include "host/parent_window.h"

#include <stdexcept>

namespace host {
namespace {

// Names as the environment hands them over: an array of pointers to its own texts, followed by a null
// that no count includes (so the array is never a null pointer, even when it is empty).
class NameArray {
public:
    // Copies the names first and takes the pointers afterwards: they point into texts_, which must
    // not grow or move from then on. Two names give a Count of 2 and three pointers, the last one
    // null.
    explicit NameArray(const std::vector<std::string>& names) : texts_(names) {
        for (std::string& text : texts_)
            pointers_.push_back(text.data());
        pointers_.push_back(nullptr);
        // The same addresses once more as LPCSTR, because an LPSTR* does not convert to an
        // LPCSTR*. Both arrays lead to the same texts.
        constPointers_.assign(pointers_.begin(), pointers_.end());
    }
    // A copy would hold pointers into the texts of the first object and dangle once that is gone.
    NameArray(const NameArray&) = delete;
    NameArray& operator=(const NameArray&) = delete;
    LONG Count() const { return static_cast<LONG>(texts_.size()); }
    LPCSTR* Const() { return constPointers_.data(); }
    // For the one export that takes LPSTR*, SccCheckin. A provider that writes through it changes
    // this object's copies, not the caller's strings.
    LPSTR* Mutable() { return pointers_.data(); }
    // The pointers in the form the recorder matches QueryInfoEx records against.
    const std::vector<LPCSTR>* ForRecorder() const { return &constPointers_; }

private:
    std::vector<std::string> texts_;
    std::vector<LPSTR> pointers_;
    std::vector<LPCSTR> constPointers_;
};

// An in/out text buffer of exactly the published size, so that a provider writing past it is caught by
// the sanitizer rather than by chance.
class TextBuffer {
public:
    // `size` includes the terminating zero: with a size of 10, nine characters fit and ten throw.
    // The check comes before any call, so a text that is too long never reaches the provider cut
    // short.
    TextBuffer(size_t size, const std::string& initial, const char* what) : data_(size, '\0') {
        if (initial.size() >= size)
            throw std::invalid_argument(std::string(what) + " is longer than " + std::to_string(size - 1) +
                                        " characters");
        // No terminator is written, since the vector starts out filled with zeros and at least one
        // is left behind the text.
        initial.copy(data_.data(), initial.size());
    }
    LPSTR Data() { return data_.data(); }
    // Stops at the end of the buffer as well as at a zero, so a provider that filled it without a
    // terminator causes no read beyond it.
    std::string Text() const {
        size_t end = 0;
        while (end < data_.size() && data_[end] != '\0')
            ++end;
        return std::string(data_.data(), end);
    }

private:
    std::vector<char> data_;
};

// Tells an absent comment (null) from an empty one (""). The pointer leads into `comment`, which
// must live until the call is over.
LPCSTR CommentText(const Comment& comment) {
    return comment.present ? comment.text.c_str() : nullptr;
}

// Brackets one SCC call for the recorder, also when the call throws.
class CallScope {
public:
    // `names` must outlive the scope, since the recorder is given a pointer into it. The callers
    // declare the NameArray first, so it is destroyed last.
    CallScope(Recorder& recorder, const NameArray* names = nullptr) : recorder_(recorder) {
        recorder_.BeginCall(names != nullptr ? names->ForRecorder() : nullptr);
    }
    // Runs after the result has been taken, also where a method returns the provider's answer
    // directly.
    ~CallScope() { recorder_.EndCall(); }
    CallScope(const CallScope&) = delete;
    CallScope& operator=(const CallScope&) = delete;

private:
    Recorder& recorder_;
};

} // namespace

// The window made here is the parent handed to each export that takes one. No context exists until
// Initialize succeeds.
Environment::Environment(Provider& provider) : provider_(provider), window_(MakeParentWindow()) {}

// The contexts end before the window goes, because the provider was given that window and may
// still use it while it shuts down.
Environment::~Environment() {
    CloseAll();
    DestroyParentWindow(window_);
}

// The newest context, or null when there is none. The callers do not stop at null: the provider
// gets it and has to answer for itself.
LPVOID Environment::Context() const {
    return contexts_.empty() ? nullptr : contexts_.back().context;
}

// The pointer is good only until the stack of contexts changes, so it is fetched anew where it is
// needed.
Environment::ContextEntry* Environment::Current() {
    return contexts_.empty() ? nullptr : &contexts_.back();
}

// Speaks of the newest context only; an older one further down may have a project open too.
bool Environment::ProjectOpen() const {
    return !contexts_.empty() && contexts_.back().projectOpen;
}

// The pointer GetCommandOptions stored for `command` in the current context, null when none was
// fetched. SCC_COMMAND_OPTIONS itself is still a valid index, as the comparison shows.
LPCMDOPTS Environment::OptionsFor(LONG command) const {
    if (contexts_.empty() || command < 0 || command > SCC_COMMAND_OPTIONS)
        return nullptr;
    return contexts_.back().commandOptions[static_cast<size_t>(command)];
}

LPCMDOPTS Environment::CommandOptions(LONG command) const {
    return OptionsFor(command);
}

// Ends the contexts from the newest to the oldest. Each round removes one, through Uninitialize or
// through the catch, so the loop comes to an end.
void Environment::CloseAll() {
    // An environment going away must not throw; a provider without these exports has nothing to end.
    while (!contexts_.empty()) {
        try {
            // An error result from the close is ignored and the context is ended all the same; an
            // exception skips Uninitialize for this context.
            if (contexts_.back().projectOpen)
                CloseProject();
            Uninitialize();
        } catch (const std::exception&) {
            // Uninitialize pops as its last step, so when it throws the context is still there and
            // has to be dropped here.
            contexts_.pop_back();
        }
    }
}

// Needs no context, so it can be asked before Initialize.
LONG Environment::GetVersion() {
    // The export is fetched before the scope opens, here and in the other methods; if that throws,
    // the recorder has seen no call.
    auto fn = provider_.SccGetVersion();
    CallScope scope(recorder_);
    return fn();
}

// Adds a context on top of those already there, which makes it the one later calls use; the former
// one is current again after Uninitialize.
InitializeResult Environment::Initialize(const std::string& callerName) {
    auto fn = provider_.SccInitialize();
    InitializeResult out;
    TextBuffer name(SCC_NAME_SIZE, "", "provider name");
    TextBuffer label(SCC_AUXLABEL_SIZE, "", "aux path label");
    {
        // The block ends the recorded call before the outputs are read. The methods that still
        // have work to do after the call follow the same pattern.
        CallScope scope(recorder_);
        out.result = fn(&out.context, window_, callerName.c_str(), name.Data(), &out.caps, label.Data(),
                        &out.checkoutCommentLen, &out.commentLen);
    }
    out.sccName = name.Text();
    out.auxPathLabel = label.Text();
    // A result without a context is not put on the stack, even when it reports success. A new
    // entry starts with no project open and no options fetched.
    if (!IS_SCC_ERROR(out.result) && out.context != nullptr)
        contexts_.push_back({out.context, false, {}});
    return out;
}

// Works without a context as well: the provider is then called with null and nothing is popped.
SCCRTN Environment::Uninitialize() {
    auto fn = provider_.SccUninitialize();
    SCCRTN result;
    {
        CallScope scope(recorder_);
        result = fn(Context());
    }
    // The environment lets go of the context whatever the provider answered.
    if (!contexts_.empty())
        contexts_.pop_back();
    return result;
}

// The provider may rewrite the user, project and auxiliary texts, so they travel in buffers of
// full size and are read back. A text too long for its buffer throws before the call.
OpenProjectResult Environment::OpenProject(const ProjectTexts& texts, const Comment& comment, LONG flags) {
    auto fn = provider_.SccOpenProject();
    TextBuffer user(SCC_USER_SIZE, texts.user, "user name");
    TextBuffer project(SCC_PRJPATH_SIZE, texts.projName, "project name");
    TextBuffer aux(SCC_AUXPATH_SIZE, texts.auxPath, "aux project path");
    OpenProjectResult out;
    {
        CallScope scope(recorder_);
        out.result = fn(Context(), window_, user.Data(), project.Data(), texts.localPath.c_str(), aux.Data(),
                        CommentText(comment), recorder_.TextOutProc(), flags);
    }
    // localPath is an input to this export, so it goes back as it came in.
    out.texts = {user.Text(), project.Text(), texts.localPath, aux.Text()};
    // Only SCC_OK counts as open. A result that is no error but something else leaves the flag as
    // it was, which is stricter than the test in CloseProject.
    if (out.result == SCC_OK && Current() != nullptr)
        Current()->projectOpen = true;
    return out;
}

// After an error the project still counts as open, so CloseAll tries to close it again.
SCCRTN Environment::CloseProject() {
    auto fn = provider_.SccCloseProject();
    SCCRTN result;
    {
        CallScope scope(recorder_);
        result = fn(Context());
    }
    if (!IS_SCC_ERROR(result) && Current() != nullptr)
        Current()->projectOpen = false;
    return result;
}

// The provider writes its pointer straight into the current context's slot for `command`, where
// later calls find it through OptionsFor. Fetching the options of SCC_COMMAND_GET, for example,
// makes the next Get pass them.
SCCRTN Environment::GetCommandOptions(LONG command) {
    auto fn = provider_.SccGetCommandOptions();
    ContextEntry* entry = Current();
    // Takes the pointer when there is no context or `command` has no slot; the provider is still
    // called, but its pointer is dropped on return.
    LPCMDOPTS scratch = nullptr;
    // On a second fetch the slot still holds the earlier pointer, and the provider sees it.
    LPCMDOPTS* options = entry != nullptr && command >= 0 && command <= SCC_COMMAND_OPTIONS
                             ? &entry->commandOptions[static_cast<size_t>(command)]
                             : &scratch;
    CallScope scope(recorder_);
    return fn(Context(), window_, command, options);
}

// Hands the value over without keeping it; nothing in the environment changes.
SCCRTN Environment::SetOption(LONG option, LONG value) {
    auto fn = provider_.SccSetOption();
    CallScope scope(recorder_);
    return fn(Context(), option, value);
}

// This export wants options for each file, so the one value is repeated.
SCCRTN Environment::Add(const std::vector<std::string>& files, const Comment& comment, LONG perFileOptions) {
    auto fn = provider_.SccAdd();
    NameArray names(files);
    // The spare element keeps data() from being null for an empty list. Two files give three equal
    // entries, with a count of 2.
    std::vector<LONG> options(files.size() + 1, perFileOptions);
    CallScope scope(recorder_, &names);
    return fn(Context(), window_, names.Count(), names.Const(), CommentText(comment), options.data(),
              OptionsFor(SCC_COMMAND_ADD));
}

// The list belongs to the provider, so its texts are copied into strings before they are returned.
AddFromSccResult Environment::AddFromScc() {
    auto fn = provider_.SccAddFromScc();
    AddFromSccResult out;
    LONG count = 0;
    LPCSTR* list = nullptr;
    {
        CallScope scope(recorder_);
        out.result = fn(Context(), window_, &count, &list);
    }
    // Read whatever the result was. A null list gives no files even with a positive count, and a
    // null entry becomes an empty name, so the positions stay the same.
    for (LONG i = 0; list != nullptr && i < count; ++i)
        out.files.emplace_back(list[i] != nullptr ? list[i] : "");
    return out;
}

// Passes the writable pointers, as this export declares its names LPSTR*.
SCCRTN Environment::Checkin(const std::vector<std::string>& files, const Comment& comment, LONG options) {
    auto fn = provider_.SccCheckin();
    NameArray names(files);
    CallScope scope(recorder_, &names);
    return fn(Context(), window_, names.Count(), names.Mutable(), CommentText(comment), options,
              OptionsFor(SCC_COMMAND_CHECKIN));
}

// Options fetched earlier for the checkout command go along; without a fetch the provider gets
// null.
SCCRTN Environment::Checkout(const std::vector<std::string>& files, const Comment& comment, LONG options) {
    auto fn = provider_.SccCheckout();
    NameArray names(files);
    CallScope scope(recorder_, &names);
    return fn(Context(), window_, names.Count(), names.Const(), CommentText(comment), options,
              OptionsFor(SCC_COMMAND_CHECKOUT));
}

// There is no comment to pass: undoing a checkout records nothing that would carry one.
SCCRTN Environment::Uncheckout(const std::vector<std::string>& files, LONG options) {
    auto fn = provider_.SccUncheckout();
    NameArray names(files);
    CallScope scope(recorder_, &names);
    return fn(Context(), window_, names.Count(), names.Const(), options, OptionsFor(SCC_COMMAND_UNCHECKOUT));
}

// One file as a plain string, so the recorder is given no name array for this call.
SCCRTN Environment::Diff(const std::string& file, LONG options) {
    auto fn = provider_.SccDiff();
    CallScope scope(recorder_);
    return fn(Context(), window_, file.c_str(), options, OptionsFor(SCC_COMMAND_DIFF));
}

// Folders have no option slot of their own here; the ones fetched for SCC_COMMAND_DIFF serve both.
SCCRTN Environment::DirDiff(const std::string& folder, LONG options) {
    auto fn = provider_.SccDirDiff();
    CallScope scope(recorder_);
    return fn(Context(), window_, folder.c_str(), options, OptionsFor(SCC_COMMAND_DIFF));
}

// The names live until the method returns, so the provider can rely on the pointers during the
// call and no longer.
SCCRTN Environment::Get(const std::vector<std::string>& files, LONG options) {
    auto fn = provider_.SccGet();
    NameArray names(files);
    CallScope scope(recorder_, &names);
    return fn(Context(), window_, names.Count(), names.Const(), options, OptionsFor(SCC_COMMAND_GET));
}

// Unlike Get, it passes neither a window nor command options. The names are gone once this
// returns, so a provider that goes on working must have copied them.
SCCRTN Environment::BackgroundGet(const std::vector<std::string>& files, LONG options, LONG operationId) {
    auto fn = provider_.SccBackgroundGet();
    NameArray names(files);
    CallScope scope(recorder_, &names);
    return fn(Context(), names.Count(), names.Const(), options, operationId);
}

// Takes the files as one list, so a history of several files is a single call for the provider.
SCCRTN Environment::History(const std::vector<std::string>& files, LONG options) {
    auto fn = provider_.SccHistory();
    NameArray names(files);
    CallScope scope(recorder_, &names);
    return fn(Context(), window_, names.Count(), names.Const(), options, OptionsFor(SCC_COMMAND_HISTORY));
}

// The provider's properties of one file; ProviderProperties below calls another export, without a
// file.
SCCRTN Environment::Properties(const std::string& file) {
    auto fn = provider_.SccProperties();
    CallScope scope(recorder_);
    return fn(Context(), window_, file.c_str());
}

// The comment and the options of the remove command go along, as for Checkin.
SCCRTN Environment::Remove(const std::vector<std::string>& files, const Comment& comment, LONG options) {
    auto fn = provider_.SccRemove();
    NameArray names(files);
    CallScope scope(recorder_, &names);
    return fn(Context(), window_, names.Count(), names.Const(), CommentText(comment), options,
              OptionsFor(SCC_COMMAND_REMOVE));
}

// Uses the options of SCC_COMMAND_REMOVE, as Remove does. The folders go through the same
// NameArray as files.
SCCRTN Environment::RemoveDir(const std::vector<std::string>& folders, const Comment& comment, LONG options) {
    auto fn = provider_.SccRemoveDir();
    NameArray names(folders);
    CallScope scope(recorder_, &names);
    return fn(Context(), window_, names.Count(), names.Const(), CommentText(comment), options,
              OptionsFor(SCC_COMMAND_REMOVE));
}

// Tells the provider about the rename; nothing is renamed on disk by this method itself.
SCCRTN Environment::Rename(const std::string& oldName, const std::string& newName) {
    auto fn = provider_.SccRename();
    CallScope scope(recorder_);
    return fn(Context(), window_, oldName.c_str(), newName.c_str());
}

// Passes no options; an empty selection arrives as a count of 0 with a non-null array.
SCCRTN Environment::RunScc(const std::vector<std::string>& files) {
    auto fn = provider_.SccRunScc();
    NameArray names(files);
    CallScope scope(recorder_, &names);
    return fn(Context(), window_, names.Count(), names.Const());
}

// The user and auxiliary path may come back changed, so they are buffers; the destination is input
// only.
AddFilesFromSccResult Environment::AddFilesFromScc(const std::string& user, const std::string& auxPath,
                                                   const std::vector<std::string>& files,
                                                   const std::string& destination, const Comment& comment) {
    auto fn = provider_.SccAddFilesFromSCC();
    TextBuffer userBuffer(SCC_USER_SIZE, user, "user name");
    TextBuffer auxBuffer(SCC_AUXPATH_SIZE, auxPath, "aux project path");
    NameArray names(files);
    // Filled with a marker, so an entry the provider skipped can be told from a FALSE it wrote.
    // The spare element keeps the pointer non-null for an empty list.
    std::vector<BOOL> results(files.size() + 1, static_cast<BOOL>(kStatusNotWritten));
    AddFilesFromSccResult out;
    {
        CallScope scope(recorder_, &names);
        out.result = fn(Context(), window_, userBuffer.Data(), auxBuffer.Data(), names.Count(), names.Const(),
                        destination.c_str(), CommentText(comment), results.data());
    }
    out.user = userBuffer.Text();
    out.auxPath = auxBuffer.Text();
    // Leaves out the spare element: three files use four elements in the call and return three.
    out.results.assign(results.begin(), results.begin() + static_cast<std::ptrdiff_t>(files.size()));
    return out;
}

// Returns one status for each file, in the order of the names, whatever the result says.
StatusResult Environment::QueryInfo(const std::vector<std::string>& files) {
    auto fn = provider_.SccQueryInfo();
    NameArray names(files);
    StatusResult out;
    // The marker shows which states the provider did not write. The spare element is in place
    // during the call and removed afterwards.
    out.status.assign(files.size() + 1, kStatusNotWritten);
    {
        CallScope scope(recorder_, &names);
        out.result = fn(Context(), names.Count(), names.Const(), out.status.data());
    }
    // Safe for an empty list too, since the vector then still holds the spare element.
    out.status.pop_back();
    return out;
}

// As QueryInfo, but the provider can also report through the recorder's callback. The recorder
// matches those reports against the very pointers passed here, which is why the scope gets the
// names.
StatusResult Environment::QueryInfoEx(const std::vector<std::string>& files) {
    auto fn = provider_.SccQueryInfoEx();
    NameArray names(files);
    StatusResult out;
    out.status.assign(files.size() + 1, kStatusNotWritten);
    {
        CallScope scope(recorder_, &names);
        out.result = fn(Context(), names.Count(), names.Const(), out.status.data(),
                        Recorder::QueryInfoExProc(), recorder_.CallerData());
    }
    out.status.pop_back();
    return out;
}

// The same steps as QueryInfo with folders for names, through an export of its own.
StatusResult Environment::DirQueryInfo(const std::vector<std::string>& folders) {
    auto fn = provider_.SccDirQueryInfo();
    NameArray names(folders);
    StatusResult out;
    out.status.assign(folders.size() + 1, kStatusNotWritten);
    {
        CallScope scope(recorder_, &names);
        out.result = fn(Context(), names.Count(), names.Const(), out.status.data());
    }
    out.status.pop_back();
    return out;
}

// Asks for one event; `remaining` is the provider's own count, and calling again for the others is
// up to the caller.
EventResult Environment::GetEvents() {
    auto fn = provider_.SccGetEvents();
    TextBuffer file(MAX_PATH, "", "event file");
    EventResult out;
    // Both numbers start as the marker, because a provider with nothing to report may leave them
    // unwritten.
    out.status = kStatusNotWritten;
    out.remaining = kStatusNotWritten;
    {
        CallScope scope(recorder_);
        out.result = fn(Context(), file.Data(), &out.status, &out.remaining);
    }
    out.file = file.Text();
    return out;
}

// The answers arrive during the call through the recorder's callback; the return value carries the
// result code alone.
SCCRTN Environment::QueryChanges(const std::vector<std::string>& files) {
    auto fn = provider_.SccQueryChanges();
    NameArray names(files);
    CallScope scope(recorder_, &names);
    return fn(Context(), names.Count(), names.Const(), Recorder::QueryChangesProc(), recorder_.CallerData());
}

// `withStatus` chooses between a real status array and a null pointer, so a provider can be tried
// with both.
StatusResult Environment::PopulateList(LONG command, const std::vector<std::string>& files, LONG options,
                                       bool withStatus) {
    auto fn = provider_.SccPopulateList();
    NameArray names(files);
    StatusResult out;
    if (withStatus)
        out.status.assign(files.size() + 1, kStatusNotWritten);
    {
        CallScope scope(recorder_, &names);
        // The provider's additions and removals go to the recorder's callback. Without status the
        // null goes out and out.status stays empty.
        out.result = fn(Context(), command, names.Count(), names.Const(), Recorder::PopulateProc(),
                        recorder_.CallerData(), withStatus ? out.status.data() : nullptr, options);
    }
    if (withStatus)
        out.status.pop_back();
    return out;
}

// As PopulateList for folders, but without a command and without a status array.
SCCRTN Environment::PopulateDirList(const std::vector<std::string>& folders, LONG options) {
    auto fn = provider_.SccPopulateDirList();
    NameArray names(folders);
    CallScope scope(recorder_, &names);
    return fn(Context(), names.Count(), names.Const(), Recorder::PopulateDirProc(), recorder_.CallerData(),
              options);
}

// Returns one value for each file; those still equal to kStatusNotWritten were not answered.
ValuesResult Environment::EnumChangedFiles(const std::vector<std::string>& files) {
    auto fn = provider_.SccEnumChangedFiles();
    NameArray names(files);
    ValuesResult out;
    out.values.assign(files.size() + 1, kStatusNotWritten);
    {
        CallScope scope(recorder_, &names);
        out.result = fn(Context(), window_, names.Count(), names.Const(), out.values.data());
    }
    out.values.pop_back();
    return out;
}

// Goes through a BOOL of its own, since the export wants an LPBOOL and the result keeps another
// type; the marker survives the conversion back when nothing was written.
ValueResult Environment::GetExtendedCapabilities(LONG capability) {
    auto fn = provider_.SccGetExtendedCapabilities();
    ValueResult out;
    BOOL supported = static_cast<BOOL>(kStatusNotWritten);
    {
        CallScope scope(recorder_);
        out.result = fn(Context(), capability, &supported);
    }
    out.value = supported;
    return out;
}

// The export takes a pointer to LONG, so the provider writes straight into the result and no copy
// is needed after the call.
ValueResult Environment::GetUserOption(LONG option) {
    auto fn = provider_.SccGetUserOption();
    ValueResult out;
    out.value = kStatusNotWritten;
    CallScope scope(recorder_);
    out.result = fn(Context(), option, &out.value);
    return out;
}

// Follows GetExtendedCapabilities: a marked BOOL for the call, copied to the result once the scope
// has closed.
ValueResult Environment::IsMultiCheckoutEnabled() {
    auto fn = provider_.SccIsMultiCheckoutEnabled();
    ValueResult out;
    BOOL enabled = static_cast<BOOL>(kStatusNotWritten);
    {
        CallScope scope(recorder_);
        out.result = fn(Context(), &enabled);
    }
    out.value = enabled;
    return out;
}

// The provider answers in BOOLs and the result holds other values, so the answers are gathered
// apart and copied over.
ValuesResult Environment::WillCreateSccFile(const std::vector<std::string>& files) {
    auto fn = provider_.SccWillCreateSccFile();
    NameArray names(files);
    std::vector<BOOL> answers(files.size() + 1, static_cast<BOOL>(kStatusNotWritten));
    ValuesResult out;
    {
        CallScope scope(recorder_, &names);
        out.result = fn(Context(), names.Count(), names.Const(), answers.data());
    }
    // Copies files.size() elements, which leaves the spare one behind.
    out.values.assign(answers.begin(), answers.begin() + static_cast<std::ptrdiff_t>(files.size()));
    return out;
}

// Here the local path is an output as well, unlike in OpenProject, so it gets a buffer of
// MAX_PATH. All four texts are read back after the call.
ProjPathResult Environment::GetProjPath(const ProjectTexts& texts, bool allowChangePath) {
    auto fn = provider_.SccGetProjPath();
    TextBuffer user(SCC_USER_SIZE, texts.user, "user name");
    TextBuffer project(SCC_PRJPATH_SIZE, texts.projName, "project name");
    TextBuffer local(MAX_PATH, texts.localPath, "local path");
    TextBuffer aux(SCC_AUXPATH_SIZE, texts.auxPath, "aux project path");
    ProjPathResult out;
    // Shows whether the provider set the flag at all, apart from TRUE and FALSE.
    out.isNew = static_cast<BOOL>(kStatusNotWritten);
    {
        CallScope scope(recorder_);
        out.result = fn(Context(), window_, user.Data(), project.Data(), local.Data(), aux.Data(),
                        allowChangePath ? TRUE : FALSE, &out.isNew);
    }
    out.texts = {user.Text(), project.Text(), local.Text(), aux.Text()};
    return out;
}

// The parent path and the new name are inputs and are passed as they are. The path of the
// sub-project comes back in a buffer that starts empty, so an empty text means the provider wrote
// none.
SubProjectResult Environment::CreateSubProject(const std::string& user, const std::string& parentProjPath,
                                               const std::string& subProjName, const std::string& auxPath) {
    auto fn = provider_.SccCreateSubProject();
    TextBuffer userBuffer(SCC_USER_SIZE, user, "user name");
    TextBuffer auxBuffer(SCC_AUXPATH_SIZE, auxPath, "aux project path");
    TextBuffer subPath(SCC_PRJPATH_SIZE, "", "sub-project path");
    SubProjectResult out;
    {
        CallScope scope(recorder_);
        out.result = fn(Context(), window_, userBuffer.Data(), parentProjPath.c_str(), subProjName.c_str(),
                        auxBuffer.Data(), subPath.Data());
    }
    out.user = userBuffer.Text();
    out.auxPath = auxBuffer.Text();
    out.subProjPath = subPath.Text();
    return out;
}

// The counterpart of CreateSubProject: from a project path to that of its parent, with the same
// treatment of user and auxiliary path.
ParentProjectResult Environment::GetParentProjectPath(const std::string& user, const std::string& projPath,
                                                      const std::string& auxPath) {
    auto fn = provider_.SccGetParentProjectPath();
    TextBuffer userBuffer(SCC_USER_SIZE, user, "user name");
    TextBuffer auxBuffer(SCC_AUXPATH_SIZE, auxPath, "aux project path");
    TextBuffer parent(SCC_PRJPATH_SIZE, "", "parent project path");
    ParentProjectResult out;
    {
        CallScope scope(recorder_);
        out.result =
            fn(Context(), window_, userBuffer.Data(), projPath.c_str(), auxBuffer.Data(), parent.Data());
    }
    out.user = userBuffer.Text();
    out.auxPath = auxBuffer.Text();
    out.parentProjPath = parent.Text();
    return out;
}

// The export takes no context, so a batch is not tied to the current one. Nothing here remembers
// that it was begun.
SCCRTN Environment::BeginBatch() {
    auto fn = provider_.SccBeginBatch();
    CallScope scope(recorder_);
    return fn();
}

// Can be called without a BeginBatch before it; the provider then has to deal with that.
SCCRTN Environment::EndBatch() {
    auto fn = provider_.SccEndBatch();
    CallScope scope(recorder_);
    return fn();
}

// The export takes nothing and returns nothing, so what it did shows only in what the recorder
// saw.
void Environment::ProviderProperties() {
    auto fn = provider_.PSccProperties();
    CallScope scope(recorder_);
    fn();
}

// The version text is copied out of its buffer whatever the result was; it is empty when the
// provider wrote nothing.
TestModeResult Environment::TestSetTestMode() {
    auto fn = provider_.TestSetTestMode();
    TextBuffer version(TEST_VERSION_TEXT_SIZE, "", "version text");
    TestModeResult out;
    {
        CallScope scope(recorder_);
        out.result = fn(version.Data());
    }
    out.version = version.Text();
    return out;
}

// Splits the options into three parallel arrays. One option gives a count of 1 and two elements in
// each array, the second being null, null and 0.
int Environment::TestSetOptions(const std::vector<TestOption>& options) {
    auto fn = provider_.TestSetOptions();
    std::vector<LPCSTR> paths;
    std::vector<LPCSTR> values;
    std::vector<int> operations;
    for (const TestOption& option : options) {
        // Points into the caller's options and copies no text, which holds because `options`
        // outlives the call.
        paths.push_back(option.path.c_str());
        values.push_back(option.value.c_str());
        operations.push_back(option.operation);
    }
    // Closes the arrays with an element the count leaves out, so none of them is a null pointer
    // when there are no options.
    paths.push_back(nullptr);
    values.push_back(nullptr);
    operations.push_back(0);
    CallScope scope(recorder_);
    return fn(static_cast<int>(options.size()), paths.data(), values.data(), operations.data());
}

// Needs neither a context nor arguments, and the answer goes back as the provider gave it.
int Environment::TestClearGlobSettings() {
    auto fn = provider_.TestClearGlobSettings();
    CallScope scope(recorder_);
    return fn();
}

} // namespace host
