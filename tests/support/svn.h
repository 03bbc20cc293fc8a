// Subversion fixtures on the real command-line client: repositories, working copies and a
// runner for svn subcommands that never reads the user's configuration and never asks.
#pragma once

#include "tests/support/files.h"
#include "tests/support/runner.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace testsupport {

class Sandbox;

// file:// URL of a local path: "file://" + the absolute path (three slashes in all), with the
// characters a URL cannot hold percent-encoded.
std::string FileUrl(const std::filesystem::path& path);
// base + "/" + rel (rel percent-encoded); base alone for an empty rel.
std::string JoinUrl(std::string_view base, std::string_view rel);

// Runs svn with --non-interactive and the sandbox's configuration folder on every command.
// A user given here goes on every command as --username; a password as --password with
// --no-auth-cache, so nothing is ever stored.
class Svn {
public:
    explicit Svn(const Sandbox& sandbox);
    explicit Svn(std::filesystem::path configDir);

    Svn WithUser(std::string user) const;
    Svn WithCredentials(std::string user, std::string password) const;
    Svn Anonymous() const;

    const std::optional<std::string>& user() const { return user_; }
    const std::filesystem::path& configDir() const { return configDir_; }

    // The full argument vector for "svn <args...>".
    std::vector<std::string> CommandLine(const std::vector<std::string>& args) const;
    // Runs and returns the result whatever the exit status.
    RunResult Try(const std::vector<std::string>& args, const RunOptions& options = {}) const;
    // Runs and returns stdout; throws CommandFailed (command line, exit code, stderr) on failure.
    std::string Run(const std::vector<std::string>& args, const RunOptions& options = {}) const;

    // --- common requests; targets are paths or URLs ---
    std::string Status(const std::string& target, const std::vector<std::string>& extra = {}) const;
    // "svn info --show-item <item>" without the line end.
    std::string InfoItem(const std::string& target, const std::string& item) const;
    std::string Log(const std::string& target, const std::vector<std::string>& extra = {}) const;
    std::string PropGet(const std::string& name, const std::string& target) const;
    void PropSet(const std::string& name, const std::string& value, const std::string& target) const;
    // Returns the committed revision, or 0 when there was nothing to commit.
    long Commit(const std::vector<std::string>& targets, const std::string& message) const;
    void Update(const std::string& target) const;
    void Add(const std::string& target) const;
    void Lock(const std::string& target, const std::string& comment = {}) const;
    void Unlock(const std::string& target) const;
    void Checkout(const std::string& url, const std::filesystem::path& path) const;
    std::string Cat(const std::string& target) const;

private:
    std::filesystem::path configDir_;
    std::optional<std::string> user_;
    std::optional<std::string> password_;
};

// The environment the fixtures run Subversion programs with: messages in English, file names
// read as UTF-8.
std::vector<std::pair<std::string, std::optional<std::string>>> SvnToolEnv();

// Runs svnadmin/svnlook (or any other Subversion tool) checked, returning stdout.
std::string RunTool(const std::vector<std::string>& argv);

// A revision number from "Committed revision N." (or "Imported ..."); 0 when there is none.
long ParseCommittedRevision(const std::string& svnOutput);

class WorkingCopy;

enum class Layout { Empty, Standard };

struct RepositoryOptions {
    Layout layout = Layout::Empty;
    // Installs a pre-revprop-change hook that accepts every change (log message edits).
    bool allowRevpropChanges = false;
};

class Repository {
public:
    // svnadmin create --fs-type fsfs at path; with Layout::Standard, trunk, branches and tags
    // are made in revision 1.
    static Repository Create(const Svn& svn, const std::filesystem::path& path,
                             const RepositoryOptions& options = {});
    // A repository already at path (one copied from a shared fixture, say).
    static Repository Existing(const Svn& svn, const std::filesystem::path& path);

    const std::filesystem::path& Path() const { return path_; }
    std::string Url(std::string_view rel = {}) const;
    // Youngest revision (svnlook youngest).
    long Head() const;

    // Imports tree into the folder rel of the repository (created as needed); returns the
    // revision.
    long Import(const Tree& tree, std::string_view rel = {}, const std::string& message = "import") const;
    // Checks out rel of the repository into path.
    WorkingCopy Checkout(const std::filesystem::path& path, std::string_view rel = {}) const;

    const Svn& svn() const { return svn_; }

private:
    Repository(Svn svn, std::filesystem::path path);
    Svn svn_;
    std::filesystem::path path_;
};

class WorkingCopy {
public:
    WorkingCopy(std::filesystem::path root, Svn svn);

    const std::filesystem::path& Root() const { return root_; }
    // Root()/rel; empty rel is the root itself.
    std::filesystem::path Path(std::string_view rel = {}) const;
    const Svn& svn() const { return svn_; }
    // The same working copy driven as another user.
    WorkingCopy As(const Svn& svn) const { return WorkingCopy(root_, svn); }

    void Write(std::string_view rel, std::string_view content) const;
    std::string Read(std::string_view rel) const;

    std::string Status(std::string_view rel = {}, const std::vector<std::string>& extra = {}) const;
    std::string InfoItem(const std::string& item, std::string_view rel = {}) const;
    std::string Log(std::string_view rel = {}, const std::vector<std::string>& extra = {}) const;
    std::string PropGet(const std::string& name, std::string_view rel = {}) const;
    void PropSet(const std::string& name, const std::string& value, std::string_view rel = {}) const;
    // Commits rel (the whole working copy when empty); returns the new revision.
    long Commit(const std::string& message, std::string_view rel = {}) const;
    long Commit(const std::string& message, const std::vector<std::string>& rels) const;
    void Update(std::string_view rel = {}) const;
    // Writes the file and schedules it for addition.
    void AddFile(std::string_view rel, std::string_view content) const;
    void Lock(std::string_view rel, const std::string& comment = {}) const;
    void Unlock(std::string_view rel) const;
    std::string Url() const { return InfoItem("url"); }

    // A second working copy of the same URL at path.
    WorkingCopy CheckoutAnother(const std::filesystem::path& path) const;

private:
    std::string Target(std::string_view rel) const;
    std::filesystem::path root_;
    Svn svn_;
};

} // namespace testsupport
