/*
 * Walks a folder tree depth first and fills the caller's two maps, folder modes and file states.
 * In each folder the rule file is looked at first, then the working copy's database records, then
 * the entries of the directory listing, where older administrative folders turn up. The inherited
 * flag and the record pointer are passed down by value, so what a folder sets reaches the folders
 * below it but not its siblings. A stop request is looked at on entry to each folder and ends
 * every level of the walk.
 */
#include "monitor/folder_scan.h"

#include "monitor/entries.h"
#include "monitor/scan_progress.h"
#include "monitor/settings_flags.h"
#include "platform/win/handle.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cstring>
#include <memory>
#include <string_view>

namespace tillet {

namespace {

enum class Rule { None, SkipTree, SkipFolder, CheckTree, CheckFolder };

// Only the start of the text is compared, so a line end or further lines after the word do no
// harm.
Rule RuleAt(std::string_view text) {
    auto starts = [&](std::string_view word) { return text.substr(0, word.size()) == word; };
    if (starts("skip-tree"))
        return Rule::SkipTree;
    if (starts("skip-folder"))
        return Rule::SkipFolder;
    if (starts("check-tree"))
        return Rule::CheckTree;
    if (starts("check-folder"))
        return Rule::CheckFolder;
    return Rule::None;
}

// Whether a listed entry is a folder, never through a link.
bool IsFolder(const struct dirent& entry, const std::string& path) {
    // Some file systems do not give the type in the listing; only then is the entry itself looked
    // at.
    if (entry.d_type != DT_UNKNOWN)
        return entry.d_type == DT_DIR;
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

struct Walk {
    ScanContext& context;
    FileStates& states;
    FolderModes& modes;

    void Record(const std::string& folder, const EntriesResult& entries) {
        for (const auto& [name, state] : entries)
            states[folder + name] = state;
    }

    // Returns false when the stop request ended the walk.
    bool Scan(const std::string& folder, bool inherited, const WcRecords* wc) {
        if (context.StopRequested())
            return false;
        // With InversLogic set, a folder is skipped unless a rule checks it or it lies below a
        // check-tree rule.
        bool skipFolder = SettingsFlags().InversLogic.load() && !inherited;
        bool ruleFound = false;
        // Applies a rule word; true when it ends the scan of this folder.
        auto apply = [&](Rule rule) {
            switch (rule) {
            case Rule::SkipTree:
                modes[folder] = SkipTree;
                return true;
            case Rule::SkipFolder:
                skipFolder = true;
                break;
            case Rule::CheckTree:
                // This changes the parameter of the running call, which is then handed to the
                // subfolders.
                inherited = true;
                skipFolder = false;
                break;
            case Rule::CheckFolder:
                skipFolder = false;
                break;
            case Rule::None:
                break;
            }
            return false;
        };

        std::string text;
        if (!inherited && ReadWholeFile(folder + ".zarnikprops", text)) {
            std::string_view marker = "zarnik:tillet=";
            size_t at = text.find(marker);
            // Neither marker contains the other, so the spelling with two colons needs a search of
            // its own.
            if (at == std::string::npos) {
                marker = "zarnik::tillet=";
                at = text.find(marker);
            }
            if (at != std::string::npos) {
                // Set even when the word after the marker matches no rule: the marker alone keeps
                // the folder property from being read.
                ruleFound = true;
                if (apply(RuleAt(std::string_view(text).substr(at + marker.size()))))
                    return true;
            }
        }

        // A working copy of today's format: its database at its root holds the records of all its
        // folders, which have no administrative folder of their own.
        std::string databaseAdmin = DatabaseAdminDir(folder);
        // A database here replaces the records handed down, for this folder and everything below,
        // so a working copy nested in another uses its own.
        if (!databaseAdmin.empty())
            wc = context.Records().ForRoot(folder, databaseAdmin);
        if (wc != nullptr && wc->HasFolder(folder)) {
            if (!inherited && !ruleFound) {
                auto rule = wc->rules.find(folder);
                if (rule != wc->rules.end() && apply(RuleAt(rule->second)))
                    return true;
            }
            if (skipFolder) {
                modes[folder] = SkipFolder;
            } else {
                modes[folder] = inherited ? CheckTree : CheckFolder;
                auto files = wc->files.find(folder);
                if (files != wc->files.end())
                    Record(folder, files->second);
            }
        }

        // The listing in the file system's own order; the kind of each entry as the listing gives
        // it, so that no entry needs a look of its own. A link is never a folder: none is entered.
        std::unique_ptr<DIR, int (*)(DIR*)> listing(::opendir(folder.c_str()), ::closedir);
        // A folder that cannot be listed ends only its own scan; true lets the walk go on with its
        // siblings.
        if (!listing)
            return true;
        while (const struct dirent* entry = ::readdir(listing.get())) {
            const char* name = entry->d_name;
            if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0)
                continue;
            std::string sub = folder + name;
            if (!IsFolder(*entry, sub))
                continue;
            FolderCounter().fetch_add(1);
            bool isCvs = std::strcmp(name, "CVS") == 0;
            bool isSvn = std::strcmp(name, ".svn") == 0 || std::strcmp(name, "_svn") == 0;
            // The database's own administrative folder is passed over, so that no old-format
            // entries file in it is read over the records.
            if (isSvn && name == databaseAdmin)
                continue; // read through libsvn above
            if (isSvn && !inherited && !ruleFound && ReadWholeFile(sub + "/dir-prop-base", text)) {
                size_t at = text.find("zarnik:tillet");
                // The value stands two lines after the name. In "K 13\nzarnik:tillet\nV
                // 9\nskip-tree\n" the first call goes from the name to "V 9" and the second to
                // "skip-tree". Text that ends too early gives -1 through both calls.
                long value = at == std::string::npos
                                 ? -1
                                 : NextLineStart(NextLineStart(static_cast<long>(at), text), text);
                if (value >= 0 && apply(RuleAt(std::string_view(text).substr(static_cast<size_t>(value)))))
                    return true;
            }
            // Any other folder is walked in turn; administrative folders are read below but never
            // entered.
            if (!isCvs && !isSvn) {
                if (!Scan(sub + "/", inherited, wc))
                    return false;
                continue;
            }
            // A skipped folder still gets its mode, but its entries file is not read and no states
            // are recorded.
            if (skipFolder) {
                modes[folder] = SkipFolder;
                continue;
            }
            modes[folder] = inherited ? CheckTree : CheckFolder;
            if (ReadWholeFile(sub + (isCvs ? "/Entries" : "/entries"), text))
                Record(folder, isCvs ? ParseCvsEntries(text) : ParseSvnEntries(text));
        }
        return true;
    }
};

} // namespace

bool ScanContext::StopRequested() {
    // A zero timeout only polls the event. Without a stop event the scan runs to its end.
    if (!stopped_ && stop_ != nullptr && win::WaitForSingleObject(stop_, 0) == WAIT_OBJECT_0)
        stopped_ = true;
    return stopped_;
}

bool ScanFolder(ScanContext& context, const std::string& folder, FileStates& states, FolderModes& modes,
                bool inherited) {
    Walk walk{context, states, modes};
    // The starting folder may lie below the root that holds its database, so its records are
    // looked up here; further down they are handed on or taken by ForRoot.
    return walk.Scan(folder, inherited, context.Records().ForFolder(folder));
}

} // namespace tillet
