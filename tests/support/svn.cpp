/*
 * Drives the svn command-line tools for tests. Svn holds a configuration folder and optional
 * credentials, and its commands go through CommandLine and Try to RunProgram, with Run throwing on
 * failure. Repository and WorkingCopy each keep an Svn of their own and translate relative paths
 * into URLs or file system targets before calling it. Revision numbers are read from svn's English
 * messages, so the fixed locale from SvnToolEnv is essential.
 */
#include "tests/support/svn.h"

#include "tests/support/sandbox.h"

#include <stdlib.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <regex>
#include <system_error>

namespace fs = std::filesystem;

namespace testsupport {
namespace {

// Characters svn keeps as they are in a URL path; everything else is percent-encoded.
bool UrlSafe(unsigned char c) {
    return std::isalnum(c) || std::strchr("!$&'()*+,-./:;=@_~", c) != nullptr;
}

// Works byte by byte, so "a b%" becomes "a%20b%25" and each byte of a UTF-8 sequence gets its own
// escape.
std::string EncodePath(std::string_view path) {
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    for (char ch : path) {
        auto c = static_cast<unsigned char>(ch);
        // strchr also finds the terminating zero of its list, so a zero byte has to be excluded
        // separately.
        if (c != 0 && UrlSafe(c)) {
            out += ch;
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

std::string StripLineEnd(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    return text;
}

// Repository::Create links this program in as a hook; its exit status of 0 means the change is
// allowed.
fs::path TrueProgram() {
    for (const char* candidate : {"/bin/true", "/usr/bin/true"}) {
        if (::access(candidate, X_OK) == 0)
            return candidate;
    }
    throw std::runtime_error("no \"true\" program for the revision property hook");
}

} // namespace

std::string FileUrl(const fs::path& path) {
    fs::path absolute = fs::absolute(path).lexically_normal();
    std::string text = absolute.generic_string();
    // lexically_normal keeps a trailing separator for "dir/"; a URL has none.
    while (text.size() > 1 && text.back() == '/')
        text.pop_back();
    return "file://" + EncodePath(text);
}

std::string JoinUrl(std::string_view base, std::string_view rel) {
    std::string url(base);
    while (!url.empty() && url.back() == '/')
        url.pop_back();
    if (!rel.empty()) {
        // Called for its check alone; the result is not used.
        CheckedRelative(rel);
        std::string_view trimmed = rel;
        while (!trimmed.empty() && trimmed.back() == '/')
            trimmed.remove_suffix(1);
        url += "/" + EncodePath(trimmed);
    }
    return url;
}

std::vector<std::pair<std::string, std::optional<std::string>>> SvnToolEnv() {
    // ParseCommittedRevision needs untranslated messages. LANGUAGE is removed because gettext can
    // prefer it to the locale when it picks a translation.
    return {{"LC_ALL", "C.UTF-8"}, {"LANGUAGE", std::nullopt}};
}

std::string RunTool(const std::vector<std::string>& argv) {
    RunOptions options;
    options.env = SvnToolEnv();
    return RunProgramChecked(argv, options).out;
}

// Returns 0 when the output names no revision, as after a commit that found nothing to commit.
// "Committed revision 42." gives 42.
long ParseCommittedRevision(const std::string& svnOutput) {
    static const std::regex pattern(R"(Committed revision (\d+)\.)");
    std::smatch match;
    if (!std::regex_search(svnOutput, match, pattern))
        return 0;
    return std::stol(match[1].str());
}

// --- Svn ---

Svn::Svn(const Sandbox& sandbox) : Svn(sandbox.SvnConfigDir()) {}

Svn::Svn(fs::path configDir) : configDir_(std::move(configDir)) {}

// Returns a changed copy and leaves this object alone. The password is dropped because it belonged
// to the previous user.
Svn Svn::WithUser(std::string user) const {
    Svn copy = *this;
    copy.user_ = std::move(user);
    copy.password_.reset();
    return copy;
}

Svn Svn::WithCredentials(std::string user, std::string password) const {
    Svn copy = *this;
    copy.user_ = std::move(user);
    copy.password_ = std::move(password);
    return copy;
}

Svn Svn::Anonymous() const {
    Svn copy = *this;
    copy.user_.reset();
    copy.password_.reset();
    return copy;
}

// For {"commit", "--", "x"} and user u the result is svn commit --non-interactive --config-dir DIR
// --username u -- x. Without --non-interactive svn could stop to ask for credentials.
std::vector<std::string> Svn::CommandLine(const std::vector<std::string>& args) const {
    if (args.empty())
        throw std::invalid_argument("svn: no subcommand");
    // Global options right after the subcommand, so a "--" among args still ends options.
    std::vector<std::string> argv{"svn", args[0], "--non-interactive", "--config-dir", configDir_.string()};
    if (user_) {
        argv.insert(argv.end(), {"--username", *user_});
    }
    if (password_) {
        // With --no-auth-cache the password given here is not saved for later commands.
        argv.insert(argv.end(), {"--password", *password_, "--no-auth-cache"});
    }
    argv.insert(argv.end(), args.begin() + 1, args.end());
    return argv;
}

RunResult Svn::Try(const std::vector<std::string>& args, const RunOptions& options) const {
    RunOptions withEnv = options;
    auto env = SvnToolEnv();
    // Inserted in front because Spawn lets the last change of a variable win, so a caller's own
    // LC_ALL overrides this one.
    withEnv.env.insert(withEnv.env.begin(), env.begin(), env.end());
    return testsupport::RunProgram(CommandLine(args), withEnv);
}

std::string Svn::Run(const std::vector<std::string>& args, const RunOptions& options) const {
    RunResult result = Try(args, options);
    if (!result.Ok())
        throw CommandFailed(std::move(result));
    return result.out;
}

std::string Svn::Status(const std::string& target, const std::vector<std::string>& extra) const {
    std::vector<std::string> args{"status"};
    args.insert(args.end(), extra.begin(), extra.end());
    // After "--" a target that begins with a dash is not taken for an option.
    args.insert(args.end(), {"--", target});
    return Run(args);
}

std::string Svn::InfoItem(const std::string& target, const std::string& item) const {
    // svn ends the item with a line break, which would spoil comparisons with a plain value.
    return StripLineEnd(Run({"info", "--show-item", item, "--", target}));
}

std::string Svn::Log(const std::string& target, const std::vector<std::string>& extra) const {
    std::vector<std::string> args{"log"};
    args.insert(args.end(), extra.begin(), extra.end());
    args.insert(args.end(), {"--", target});
    return Run(args);
}

std::string Svn::PropGet(const std::string& name, const std::string& target) const {
    // With --no-newline the output is the stored value as it is, so a line break at its end
    // belongs to the property.
    return Run({"propget", "--no-newline", "--", name, target});
}

void Svn::PropSet(const std::string& name, const std::string& value, const std::string& target) const {
    Run({"propset", "--", name, value, target});
}

long Svn::Commit(const std::vector<std::string>& targets, const std::string& message) const {
    // Without --force-log svn refuses a message that happens to be the name of an existing file.
    std::vector<std::string> args{"commit", "--force-log", "-m", message, "--"};
    // With no targets svn falls back to the current folder, so callers should pass at least one.
    args.insert(args.end(), targets.begin(), targets.end());
    return ParseCommittedRevision(Run(args));
}

void Svn::Update(const std::string& target) const {
    Run({"update", "--", target});
}

void Svn::Add(const std::string& target) const {
    // With --parents, unversioned folders above the target are added too.
    Run({"add", "--parents", "--", target});
}

void Svn::Lock(const std::string& target, const std::string& comment) const {
    std::vector<std::string> args{"lock"};
    if (!comment.empty())
        args.insert(args.end(), {"--force-log", "-m", comment});
    args.insert(args.end(), {"--", target});
    Run(args);
}

void Svn::Unlock(const std::string& target) const {
    Run({"unlock", "--", target});
}

void Svn::Checkout(const std::string& url, const fs::path& path) const {
    Run({"checkout", "--", url, path.string()});
}

std::string Svn::Cat(const std::string& target) const {
    return Run({"cat", "--", target});
}

// --- Repository ---

Repository::Repository(Svn svn, fs::path path) : svn_(std::move(svn)), path_(std::move(path)) {}

// Only records the absolute path; nothing is run, so a wrong path shows up at the first command
// that uses it.
Repository Repository::Existing(const Svn& svn, const fs::path& path) {
    return Repository(svn, fs::absolute(path).lexically_normal());
}

Repository Repository::Create(const Svn& svn, const fs::path& path, const RepositoryOptions& options) {
    fs::path absolute = fs::absolute(path).lexically_normal();
    if (absolute.has_parent_path())
        fs::create_directories(absolute.parent_path());
    RunTool({"svnadmin", "create", "--fs-type", "fsfs", absolute.string()});
    Repository repo(svn, absolute);
    // Subversion rejects revision property changes unless this hook exists and succeeds.
    if (options.allowRevpropChanges)
        fs::create_symlink(TrueProgram(), absolute / "hooks" / "pre-revprop-change");
    if (options.layout == Layout::Standard) {
        // One mkdir on several URLs is one commit, so a repository with the standard layout starts
        // at revision 1 and one without it at 0.
        svn.Run({"mkdir", "--force-log", "-m", "standard layout", "--", repo.Url("trunk"),
                 repo.Url("branches"), repo.Url("tags")});
    }
    return repo;
}

std::string Repository::Url(std::string_view rel) const {
    return JoinUrl(FileUrl(path_), rel);
}

long Repository::Head() const {
    // svnlook reads the repository folder directly, without a URL or credentials. stol stops at
    // the line break after the number.
    return std::stol(RunTool({"svnlook", "youngest", path_.string()}));
}

// Writes the tree to a temporary folder, imports that folder's contents below rel in one commit
// and returns the new revision. The folder is removed on success and on failure alike.
long Repository::Import(const Tree& tree, std::string_view rel, const std::string& message) const {
    auto tmp = GetEnv("TMPDIR");
    std::string templ = ((tmp && !tmp->empty()) ? fs::path(*tmp) : fs::path("/tmp")) / "zarnik-import-XXXXXX";
    if (!::mkdtemp(templ.data()))
        throw std::system_error(errno, std::generic_category(), "mkdtemp " + templ);
    fs::path staging = templ;
    try {
        WriteTree(staging, tree);
        // --no-ignore: a tree the test describes is imported whole, "*.o" and all.
        std::string out = svn_.Run(
            {"import", "--no-ignore", "--force-log", "-m", message, "--", staging.string(), Url(rel)});
        RemoveTree(staging);
        return ParseCommittedRevision(out);
    } catch (...) {
        RemoveTree(staging);
        throw;
    }
}

WorkingCopy Repository::Checkout(const fs::path& path, std::string_view rel) const {
    // Made absolute so that the working copy stays valid if the process changes its current
    // folder.
    fs::path absolute = fs::absolute(path).lexically_normal();
    svn_.Checkout(Url(rel), absolute);
    return WorkingCopy(absolute, svn_);
}

// --- WorkingCopy ---

WorkingCopy::WorkingCopy(fs::path root, Svn svn) : root_(std::move(root)), svn_(std::move(svn)) {}

// An empty rel means the root of the working copy and skips the check that other paths go through.
fs::path WorkingCopy::Path(std::string_view rel) const {
    if (rel.empty())
        return root_;
    return root_ / CheckedRelative(rel);
}

std::string WorkingCopy::Target(std::string_view rel) const {
    return Path(rel).string();
}

void WorkingCopy::Write(std::string_view rel, std::string_view content) const {
    WriteFile(Path(rel), content);
}

std::string WorkingCopy::Read(std::string_view rel) const {
    return ReadFile(Path(rel));
}

std::string WorkingCopy::Status(std::string_view rel, const std::vector<std::string>& extra) const {
    return svn_.Status(Target(rel), extra);
}

std::string WorkingCopy::InfoItem(const std::string& item, std::string_view rel) const {
    return svn_.InfoItem(Target(rel), item);
}

std::string WorkingCopy::Log(std::string_view rel, const std::vector<std::string>& extra) const {
    return svn_.Log(Target(rel), extra);
}

std::string WorkingCopy::PropGet(const std::string& name, std::string_view rel) const {
    return svn_.PropGet(name, Target(rel));
}

void WorkingCopy::PropSet(const std::string& name, const std::string& value, std::string_view rel) const {
    svn_.PropSet(name, value, Target(rel));
}

long WorkingCopy::Commit(const std::string& message, std::string_view rel) const {
    return svn_.Commit({Target(rel)}, message);
}

// All the paths go into a single svn commit and so into one revision, where separate calls would
// make one each.
long WorkingCopy::Commit(const std::string& message, const std::vector<std::string>& rels) const {
    std::vector<std::string> targets;
    for (const auto& rel : rels)
        targets.push_back(Target(rel));
    return svn_.Commit(targets, message);
}

void WorkingCopy::Update(std::string_view rel) const {
    svn_.Update(Target(rel));
}

// The file has to exist before svn add can schedule it. Nothing reaches the repository until a
// Commit.
void WorkingCopy::AddFile(std::string_view rel, std::string_view content) const {
    Write(rel, content);
    svn_.Add(Target(rel));
}

void WorkingCopy::Lock(std::string_view rel, const std::string& comment) const {
    svn_.Lock(Target(rel), comment);
}

void WorkingCopy::Unlock(std::string_view rel) const {
    svn_.Unlock(Target(rel));
}

// The new copy takes over svn_, and with it the same user and configuration, but has its own
// folder and state, so a test can let two copies diverge.
WorkingCopy WorkingCopy::CheckoutAnother(const fs::path& path) const {
    fs::path absolute = fs::absolute(path).lexically_normal();
    svn_.Checkout(Url(), absolute);
    return WorkingCopy(absolute, svn_);
}

} // namespace testsupport
