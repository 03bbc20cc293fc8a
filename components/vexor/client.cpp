/*
 * Builds the client object around one libsvn context and turns libsvn's callbacks into COM events.
 * Create starts libsvn before the constructor makes the pool, the context and the credential
 * baton, and registers the client itself as each callback's baton. During an operation Client::Run
 * points call_ at that call's CallState, where the callbacks read the log message and leave
 * notifications, lock failures and working-copy paths. Those paths later tell FreeLocksLeftByCall
 * where to look when a call fails or its thread ends. The detail functions turn COM arguments into
 * libsvn's types and libsvn's values into result data.
 */
#include "components/vexor/client.h"

#include "components/common/svn_input.h"
#include "components/common/svn_runtime.h"
#include "platform/win/thread_exit.h"

#include <apr_strings.h>
#include <svn_config.h>
#include <svn_dirent_uri.h>
#include <svn_hash.h>
#include <svn_path.h>
#include <svn_time.h>
#include <svn_version.h>
#include <svn_wc.h>

#include <cstring>
#include <limits>

namespace vexor {

namespace {

constexpr auto kIdleInterval = std::chrono::milliseconds(50);

// A byte count outside LONG's range becomes the nearest limit instead of wrapping; the -1 that
// libsvn gives for an unknown total passes through unchanged.
LONG Clamped(apr_off_t value) {
    constexpr apr_off_t top = std::numeric_limits<LONG>::max();
    constexpr apr_off_t bottom = std::numeric_limits<LONG>::min();
    return static_cast<LONG>(value > top ? top : (value < bottom ? bottom : value));
}

// The folder that holds a canonical absolute path.
std::string ParentFolder(const char* path) {
    const std::string text(path);
    const size_t slash = text.rfind('/');
    // "/wc/a" gives "/wc"; "/wc" has its only slash at 0, where substr would give an empty text,
    // so the root is returned instead.
    return slash == std::string::npos || slash == 0 ? std::string("/") : text.substr(0, slash);
}

} // namespace

void CallState::NoteWcPaths(const apr_array_header_t* targets) {
    for (int i = 0; i < targets->nelts; ++i)
        NoteWcPath(APR_ARRAY_IDX(targets, i, const char*));
}

void CallState::NoteWcPath(const char* path) {
    // Only absolute local paths are of use later, when the folders above them are searched for
    // locks; a null, a URL or a relative path is dropped.
    if (path != nullptr && !svn_path_is_url(path) && svn_dirent_is_absolute(path))
        wcPaths.insert(path);
}

svn_config_t* WcConfigOf(svn_client_ctx_t* ctx) {
    return ctx->config != nullptr
               ? static_cast<svn_config_t*>(svn_hash_gets(ctx->config, SVN_CONFIG_CATEGORY_CONFIG))
               : nullptr;
}

svn_error_t* CallWcContext::Open(apr_pool_t* pool) {
    // If this fails, SVN_ERR returns before wc_ctx is touched, so the client context keeps the
    // working-copy context it had.
    SVN_ERR(svn_wc_context_create(&fresh_, WcConfigOf(ctx_), pool, pool));
    ctx_->wc_ctx = fresh_;
    return SVN_NO_ERROR;
}

CallWcContext::~CallWcContext() {
    // fresh_ is set by Open alone. A borrowed context therefore stays open here for its owner, and
    // only the client context's pointer to it is taken back.
    if (fresh_ != nullptr)
        svn_error_clear(svn_wc_context_destroy(fresh_));
    ctx_->wc_ctx = saved_;
}

HRESULT Client::Create(IUnknown** out) {
    if (out == nullptr)
        return E_POINTER;
    *out = nullptr;
    std::string why;
    // This must come before the constructor, which creates an APR pool and calls libsvn straight
    // away.
    if (!components::EnsureSvnStarted(&why))
        return components::ReportFailure(E_FAIL, "Cannot start Subversion: " + why, "Vexor", IID_NULL);
    Client* client = nullptr;
    try {
        client = new Client();
    } catch (const components::Failure& f) {
        return components::ReportFailure(f.hr(), f.what(), "Vexor", IID_NULL);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    *out = client->GetUnknown();
    (*out)->AddRef();
    return S_OK;
}

Client::Client() : events_(static_cast<IConnectionPointContainer*>(this), com::uuidof<IVexorClientEvents>()) {
    pool_ = svn_pool_create(nullptr);
    // The user's configuration folder gets its usual files, as the svn program makes them;
    // libsvn expects the credential cache's folders to exist. Failure is harmless.
    svn_error_clear(svn_config_ensure(nullptr, pool_));
    apr_hash_t* config = nullptr;
    if (svn_error_t* err = svn_config_get_config(&config, nullptr, pool_)) {
        // An unreadable configuration must not make the client unusable: libsvn's defaults stand.
        svn_error_clear(err);
        // With a null configuration, the credential baton below and WcConfigOf later both pass
        // null on to what they call.
        config = nullptr;
    }
    ForbidPlaintextPasswords(config, pool_);
    if (svn_error_t* err = svn_client_create_context2(&ctx_, config, pool_)) {
        // The code and the text are taken while the error still exists. The pool is destroyed by
        // hand because a constructor that throws never gets its destructor run.
        HRESULT hr = components::HresultOfError(err);
        std::string text = components::ErrorChainText(err);
        svn_error_clear(err);
        svn_pool_destroy(pool_);
        throw components::Failure(hr, "Cannot make a Subversion client: " + text);
    }
    auth_ = MakeAuthBaton(&authSource_,
                          config != nullptr
                              ? static_cast<svn_config_t*>(svn_hash_gets(config, SVN_CONFIG_CATEGORY_CONFIG))
                              : nullptr,
                          pool_);
    ctx_->auth_baton = auth_;
    ctx_->notify_func2 = OnNotify;
    ctx_->notify_baton2 = this;
    ctx_->cancel_func = OnCancelCheck;
    ctx_->cancel_baton = this;
    ctx_->progress_func = OnProgress;
    ctx_->progress_baton = this;
    ctx_->log_msg_func3 = OnLogMessage;
    ctx_->log_msg_baton3 = this;
    ctx_->client_name = "zarnik-vexor";
    held_ = std::make_unique<HeldWcContext>(pool_);
}

Client::~Client() {
    // Members are destroyed only after this body. Without the reset, the shared context would be
    // closed after the pool that is the parent of its own had gone.
    held_.reset();
    svn_pool_destroy(pool_);
}

HRESULT Client::Report(HRESULT hr, const std::string& text) const {
    return components::ReportFailure(hr, text, "Vexor", com::uuidof<IVexorClient>());
}

// Compares the attached context's id and generation with those of the last call and forgets the
// remembered credentials when either differs. Both are needed, since two contexts may stand at the
// same generation. If context 3 was seen at generation 1 and a LogonUser moves it to 2, the next
// call forgets. A released context is detached and counts as id 0, generation 0, which is also the
// starting state, so a client that never attached one forgets nothing.
void Client::SyncCredentials() {
    std::shared_ptr<logon::AuthContext> context = authSource_.Attached();
    if (context && context->Released()) {
        authSource_.Attach(nullptr);
        context.reset();
    }
    unsigned generation = context ? context->Generation() : 0;
    LONG id = context ? context->id() : 0;
    if (id == seenContext_ && generation == seenGeneration_)
        return;
    seenContext_ = id;
    seenGeneration_ = generation;
    svn_error_clear(svn_auth_forget_credentials(auth_, nullptr, nullptr, pool_));
}

// --- events ---

svn_error_t* Client::OnCancelCheck(void* baton) {
    auto* self = static_cast<Client*>(baton);
    // Idle is raised before the flag is read, so a handler that calls Cancel stops the operation
    // at this same check. Cancel does not go through Run and is therefore allowed inside a
    // handler.
    self->RaiseIdle();
    const CallState* call = self->call_;
    if (self->cancelled_.load() && (call == nullptr || !call->committed))
        return svn_error_create(SVN_ERR_CANCELLED, nullptr, "The operation was cancelled");
    return SVN_NO_ERROR;
}

ZARNIK_PASSES_THREAD_EXIT void Client::RaiseIdle() {
    CallState* call = call_;
    if (call == nullptr || events_.SinkCount() == 0)
        return;
    auto now = std::chrono::steady_clock::now();
    // The first check of a call raises Idle at once, as idleRaised is still false. After that, if
    // a handler ended at 100 ms, a check at 130 ms is passed over and one at 150 ms raises the
    // next.
    if (call->idleRaised && now - call->lastIdle < kIdleInterval)
        return;
    call->idleRaised = true;
    call->lastIdle = now;
    try {
        events_.Fire(VEXOR_EVENT_IDLE,
                     {com::_variant_t(static_cast<IDispatch*>(static_cast<IVexorClient4*>(this)))});
    } catch (abi::__forced_unwind&) {
        // A sink ended the thread (pthread_exit): it unwinds through libsvn's frames to the call.
        throw;
    } catch (...) {
        // A sink's failure never breaks the operation.
    }
    // The handler may have run a while; the next Idle is measured from its end.
    call->lastIdle = std::chrono::steady_clock::now();
}

ZARNIK_PASSES_THREAD_EXIT void Client::OnNotify(void* baton, const svn_wc_notify_t* notify,
                                                apr_pool_t* pool) {
    try {
        static_cast<Client*>(baton)->RaiseNotify(*notify);
    } catch (abi::__forced_unwind&) {
        // The forced unwind of pthread_exit has to be rethrown, as glibc aborts the process when a
        // handler swallows it. Other exceptions end here, because this callback has no error to
        // return to libsvn.
        throw;
    } catch (...) {
    }
}

void Client::RaiseNotify(const svn_wc_notify_t& n) {
    NotifyData d;
    if (n.path != nullptr && *n.path != '\0')
        d.path = n.path;
    else if (n.url != nullptr)
        d.path = n.url;
    d.action = n.action;
    d.kind = n.kind;
    d.contentState = n.content_state;
    d.propState = n.prop_state;
    d.lockState = n.lock_state;
    // Any revision number that libsvn counts as invalid reaches the event's receiver as -1.
    d.revision = SVN_IS_VALID_REVNUM(n.revision) ? static_cast<LONG>(n.revision) : -1;
    if (n.mime_type != nullptr)
        d.mimeType = n.mime_type;
    if (n.err != nullptr) {
        d.errorCode = n.err->apr_err;
        d.errorText = components::ErrorChainText(n.err);
    }
    CallState* call = call_;
    // A folder is noted itself, anything else by its parent: a file "/wc/a/b.txt" adds "/wc/a".
    // Notifications without an absolute path, such as those for URLs, add nothing.
    if (call != nullptr && n.path != nullptr && svn_dirent_is_absolute(n.path))
        call->wcPaths.insert(n.kind == svn_node_dir ? std::string(n.path) : ParentFolder(n.path));
    if (call != nullptr &&
        (n.action == svn_wc_notify_failed_lock || n.action == svn_wc_notify_failed_unlock) &&
        call->lockFailureCode == 0) {
        // The code doubles as the mark that a failure was noted, so it gets a nonzero fallback
        // when libsvn gave no error, and later failures leave the first one standing. This has to
        // happen before d is moved into the notification object below, since its path and error
        // text are read here.
        call->lockFailureCode = n.err != nullptr ? n.err->apr_err : SVN_ERR_FS_PATH_ALREADY_LOCKED;
        call->lockFailureText =
            !d.errorText.empty()
                ? d.errorText
                : (n.action == svn_wc_notify_failed_lock ? "Cannot lock " : "Cannot unlock ") + d.path;
    }
    com::_com_ptr_t<IVexorNotifyInfo> info = MakeNotifyInfo(std::move(d));
    if (call != nullptr && call->collectNotifications)
        call->notifications.push_back(info);
    if (events_.SinkCount() != 0)
        events_.Fire(VEXOR_EVENT_WCNOTIFY,
                     {com::_variant_t(static_cast<IDispatch*>(info.GetInterfacePtr()))});
}

ZARNIK_PASSES_THREAD_EXIT void Client::OnProgress(apr_off_t progress, apr_off_t total, void* baton,
                                                  apr_pool_t* pool) {
    auto* self = static_cast<Client*>(baton);
    if (self->events_.SinkCount() == 0)
        return;
    try {
        self->events_.Fire(VEXOR_EVENT_WCPROGRESS,
                           {com::_variant_t(Clamped(progress)), com::_variant_t(Clamped(total))});
    } catch (abi::__forced_unwind&) {
        throw;
    } catch (...) {
    }
}

svn_error_t* Client::OnLogMessage(const char** message, const char** tmpFile, const apr_array_header_t* items,
                                  void* baton, apr_pool_t* pool) {
    auto* self = static_cast<Client*>(baton);
    *tmpFile = nullptr;
    // The message is copied into libsvn's pool. It is never null, even when no call is running,
    // because libsvn takes a null message as a wish to abandon the commit; an empty one lets it go
    // on.
    CallState* call = self->call_;
    *message = apr_pstrdup(pool, call != nullptr ? call->logMessage.c_str() : "");
    return SVN_NO_ERROR;
}

// --- connection points ---

HRESULT Client::EnumConnectionPoints(IEnumConnectionPoints** out) {
    if (out != nullptr)
        *out = nullptr;
    return E_NOTIMPL;
}

HRESULT Client::FindConnectionPoint(REFIID iid, IConnectionPoint** out) {
    return com::ConnectionPoint::Find(iid, out, {&events_});
}

// --- methods without libsvn work ---

HRESULT Client::GetVersion(VARIANT reserved1, VARIANT reserved2, BSTR* version) {
    if (version == nullptr)
        return Report(E_POINTER, "GetVersion: no place for the result was given");
    const svn_version_t* v = svn_client_version();
    std::string text = std::to_string(v->major) + "." + std::to_string(v->minor) + "." +
                       std::to_string(v->patch) + (v->tag != nullptr ? v->tag : "");
    *version = com::BstrFromString(text);
    return S_OK;
}

HRESULT Client::AttachAuthContext(LONG id, LONG* attachedId) {
    if (attachedId == nullptr)
        return Report(E_POINTER, "AttachAuthContext: no place for the result was given");
    *attachedId = 0;
    // Id 0 makes a new context, and any other id must name a live one. Credentials remembered from
    // the previous context are not dropped here but by SyncCredentials, at the start of the next
    // call that works with libsvn.
    std::shared_ptr<logon::AuthContext> context =
        id == 0 ? logon::AuthStore::Instance().Create() : logon::AuthStore::Instance().Find(id);
    if (!context)
        return Report(E_INVALIDARG, "Authentication context " + std::to_string(id) +
                                        " does not exist (it was released or never made)");
    authSource_.Attach(context);
    *attachedId = context->id();
    return S_OK;
}

HRESULT Client::Cancel() {
    // No mutex is taken, so another thread can cancel while Run holds the call mutex. Run clears
    // the flag once it has that mutex, so a cancel given earlier does not stop the call that
    // follows.
    cancelled_.store(true);
    return S_OK;
}

HRESULT Client::SetOption(LONG option, VARIANT value) {
    // Going through Run keeps options from changing under a running call and turns a thrown
    // failure into an error object. WcUse::None skips the credential check and opens no
    // working-copy context.
    return Run(
        com::uuidof<IVexorClient>(),
        [&](CallState& call) -> svn_error_t* {
            com::_variant_t v(value);
            switch (option) {
            case VEXOR_OPTION_ADMIN_DIR: {
                std::string name = components::TextArg(static_cast<com::_bstr_t>(v));
                std::string why;
                if (!components::SetAdminDirName(name, &why))
                    components::Fail(E_INVALIDARG, "SetOption 0: " + why);
                // A shared context found its working copies under the old name.
                held_->Drop();
                return SVN_NO_ERROR;
            }
            case VEXOR_OPTION_FIXED:
                fixedOption_ = static_cast<bool>(v);
                return SVN_NO_ERROR;
            case VEXOR_OPTION_USER_NAME: {
                std::string name =
                    components::OptionalText(static_cast<com::_bstr_t>(v), "SetOption 2 (user name)");
                // Setting the same name again changes nothing and keeps the remembered
                // credentials. A new name is copied into the client's pool because the credential
                // baton keeps only the pointer; an empty name removes the parameter.
                if (name != userName_) {
                    userName_ = name;
                    svn_auth_set_parameter(auth_, SVN_AUTH_PARAM_DEFAULT_USERNAME,
                                           name.empty() ? nullptr : apr_pstrdup(pool_, name.c_str()));
                    // Credentials remembered for the previous user must not be offered for this one.
                    svn_error_clear(svn_auth_forget_credentials(auth_, nullptr, nullptr, pool_));
                }
                return SVN_NO_ERROR;
            }
            case VEXOR_OPTION_NO_AUTH_CACHE:
                noAuthCache_ = static_cast<bool>(v);
                // libsvn looks at whether this parameter is present, not at its text, so null is
                // what turns the option off.
                svn_auth_set_parameter(auth_, SVN_AUTH_PARAM_NO_AUTH_CACHE, noAuthCache_ ? "" : nullptr);
                return SVN_NO_ERROR;
            default:
                components::Fail(E_INVALIDARG, "SetOption: there is no option " + std::to_string(option));
            }
        },
        WcUse::None);
}

// --- shared helpers ---

namespace detail {

std::vector<std::string> ReadList(IVexorStringList* list, std::string_view what) {
    if (list == nullptr)
        components::Fail(E_POINTER, std::string(what) + ": no list was given");
    LONG count = 0;
    com::check(list->Count(&count));
    std::vector<std::string> items;
    // A negative count reserves nothing and also skips the loop, whose indexes start at 1.
    items.reserve(static_cast<std::size_t>(count > 0 ? count : 0));
    for (LONG i = 1; i <= count; ++i) {
        com::_bstr_t item;
        com::check(list->Item(i, item.GetAddress()));
        items.push_back(item.str());
    }
    return items;
}

// Turns each text into a canonical URL or path, the form libsvn's functions demand, and fails on a
// kind the caller does not allow. Where both kinds are allowed they still cannot be mixed: three
// texts with one URL give urls = 1, neither 0 nor 3, and the call fails. An empty list gives an
// empty array.
apr_array_header_t* TargetArray(const std::vector<std::string>& texts, std::string_view what,
                                apr_pool_t* pool, bool urlsAllowed, bool pathsAllowed) {
    apr_array_header_t* array = apr_array_make(pool, static_cast<int>(texts.size()), sizeof(const char*));
    int urls = 0;
    for (const std::string& text : texts) {
        const char* target = nullptr;
        if (components::LooksLikeUrl(text)) {
            if (!urlsAllowed)
                components::Fail(E_INVALIDARG, std::string(what) + ": " + components::QuotedForMessage(text) +
                                                   " is a URL where a working-copy path is needed");
            target = components::CanonicalUrl(text, what, pool);
            ++urls;
        } else {
            if (!pathsAllowed)
                components::Fail(E_INVALIDARG, std::string(what) + ": " + components::QuotedForMessage(text) +
                                                   " is not a URL");
            target = components::CanonicalPath(text, what, pool);
        }
        APR_ARRAY_PUSH(array, const char*) = target;
    }
    if (urls != 0 && urls != static_cast<int>(texts.size()))
        components::Fail(E_INVALIDARG,
                         std::string(what) + ": URLs and local paths cannot be mixed in one call");
    return array;
}

svn_opt_revision_t RevisionFor(const std::string& text, const char* target,
                               svn_opt_revision_kind localDefault, std::string_view what, apr_pool_t* pool) {
    svn_opt_revision_t rev = components::ParseRevision(text, what, pool);
    // A URL has no working copy to take a default from, so localDefault applies to paths only.
    if (components::IsUnspecified(rev))
        rev.kind = svn_path_is_url(target) ? svn_opt_revision_head : localDefault;
    return rev;
}

svn_opt_revision_t HeadWhenEmpty(const std::string& text, std::string_view what, apr_pool_t* pool) {
    svn_opt_revision_t rev = components::ParseRevision(text, what, pool);
    if (components::IsUnspecified(rev))
        rev.kind = svn_opt_revision_head;
    return rev;
}

std::string HumanDate(apr_time_t when, apr_pool_t* pool) {
    // Zero stands for no date, as in a lock that does not expire; formatting it would show 1970.
    if (when == 0)
        return {};
    return svn_time_to_human_cstring(when, pool);
}

std::string HumanDateFromText(const char* text, apr_pool_t* pool) {
    if (text == nullptr || *text == '\0')
        return {};
    apr_time_t when = 0;
    if (svn_error_t* err = svn_time_from_cstring(&when, text, pool)) {
        svn_error_clear(err);
        // A date that cannot be parsed is handed back as it stands, so the caller still sees what
        // was recorded.
        return text;
    }
    return HumanDate(when, pool);
}

void FreeLocksLeftByCall(svn_client_ctx_t* ctx, const std::set<std::string>& paths,
                         std::optional<CallWcContext>& wc, apr_pool_t* pool) noexcept {
    std::map<std::string, bool> held;
    // Asks once per folder whether this context itself holds a lock covering it, and remembers the
    // answer. If the question fails, "here" stays FALSE and the folder counts as not covered.
    auto ours = [&](const char* dir) {
        auto [at, fresh] = held.emplace(dir, false);
        if (fresh) {
            svn_boolean_t here = FALSE;
            svn_error_clear(svn_wc_locked2(&here, nullptr, ctx->wc_ctx, dir, pool));
            at->second = here != FALSE;
        }
        return at->second;
    };
    // Up from each path: a folder this context's locks cover whose parent they do not, or which is
    // a working copy's root (a nested one has a database, and locks, of its own), is a lock's root.
    std::set<std::string> roots;
    // Paths often share parents. When a walk meets a folder already visited it stops, because the
    // earlier walk has gone on from there to the top.
    std::set<std::string> walked;
    for (const std::string& path : paths) {
        for (const char* dir = path.c_str(); walked.insert(dir).second; dir = svn_dirent_dirname(dir, pool)) {
            const bool top = svn_dirent_is_root(dir, std::strlen(dir));
            // With a lock on "/wc" and the path "/wc/a/b", the folders b and a are covered and so
            // are their parents, so neither is a root; "/wc" is covered but "/" is not, so "/wc"
            // is. An uncovered folder does not end the walk, as a folder further up may be
            // covered.
            if (ours(dir)) {
                svn_boolean_t wcRoot = FALSE;
                svn_error_clear(svn_wc_check_root(&wcRoot, nullptr, nullptr, ctx->wc_ctx, dir, pool));
                if (top || wcRoot || !ours(svn_dirent_dirname(dir, pool)))
                    roots.insert(dir);
            }
            if (top)
                break;
        }
    }
    // The call's database handle goes first: its open transaction, if any, is rolled back, and it
    // no longer counts the locks as its own.
    wc.reset();
    // Each root gets a context of its own, and a failure at one does not keep the others from
    // being freed.
    for (const std::string& root : roots) {
        svn_wc_context_t* fresh = nullptr;
        if (svn_error_t* err = svn_wc_context_create(&fresh, WcConfigOf(ctx), pool, pool)) {
            svn_error_clear(err);
            continue;
        }
        // TRUE lets the cleanup break the recorded locks, which this new context does not own; the
        // other optional cleanup steps are off. No cancel function is passed, so the cancel that
        // ended the call cannot stop its cleanup as well.
        svn_error_clear(svn_wc_cleanup4(fresh, root.c_str(), TRUE, FALSE, FALSE, FALSE, nullptr, nullptr,
                                        nullptr, nullptr, pool));
        svn_error_clear(svn_wc_context_destroy(fresh));
    }
}

svn_error_t* IgnoreCommit(const svn_commit_info_t* info, void* baton, apr_pool_t* pool) {
    return SVN_NO_ERROR;
}

svn_error_t* NoteCommitted(const svn_commit_info_t* info, void* baton, apr_pool_t* pool) {
    static_cast<CallState*>(baton)->committed = true;
    return SVN_NO_ERROR;
}

std::optional<LockData> LockFrom(const svn_lock_t* lock, apr_pool_t* pool) {
    if (lock == nullptr)
        return std::nullopt;
    LockData d;
    // libsvn may leave these texts null, and a std::string cannot be made from a null pointer, so
    // they become empty. A lock without an expiry date gets an empty "expires" through HumanDate.
    d.path = lock->path != nullptr ? lock->path : "";
    d.token = lock->token != nullptr ? lock->token : "";
    d.owner = lock->owner != nullptr ? lock->owner : "";
    d.comment = lock->comment != nullptr ? lock->comment : "";
    d.created = HumanDate(lock->creation_date, pool);
    d.expires = HumanDate(lock->expiration_date, pool);
    return d;
}

} // namespace detail

namespace {

// Static initialisation hands the registry Client::Create; the constructor is private, so clients
// are made through that factory.
com::ClassRegistration registration(CLSID_VexorClient, "Vexor.Client", Client::Create);

} // namespace

} // namespace vexor
