// The difference dialog's versions: the lists a person picks from, and a chosen version made into a
// file a tool can open. Repository versions come from the client's cat (the base included), written
// into a new temporary folder of their own, so nothing is made beside the person's file.
#include "provider/compare/scc_diff_dialog.h"
#include "provider/core/process_state.h"
#include "provider/core/translate.h"
#include "provider/operations/history_records.h"

#include <fcntl.h>
#include <unistd.h>

namespace {

void AddVersion(CComboBox& list, VersionChoices& choices, const CStr& text, const VersionChoice* choice) {
    const int index = list.AddString(text.c_str());
    if (index >= 0 && choice != nullptr)
        choices[index] = *choice;
}

bool IsRevisionNumber(const CStr& version) {
    if (version.empty())
        return false;
    for (char c : version)
        if (c < '0' || c > '9')
            return false;
    return true;
}

// Writes the bytes into a new file; false (with the file gone) when it cannot be made or written.
bool WriteNewFile(const CStr& path, const CStr& content) {
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    size_t done = 0;
    bool ok = true;
    while (ok && done < content.size()) {
        const ssize_t written = write(fd, content.data() + done, content.size() - done);
        if (written > 0)
            done += static_cast<size_t>(written);
        else
            ok = false;
    }
    if (close(fd) != 0)
        ok = false;
    if (!ok)
        unlink(path.c_str());
    return ok;
}

} // namespace

void CSccDiffDialog::FillVersions(const char* path, CComboBox* list, VersionChoices* choices,
                                  bool withHistory) {
    const CStr file(path != nullptr ? path : "");
    const auto add = [&](const CStr& text, const VersionChoice* choice) {
        if (list != nullptr) {
            if (choices != nullptr)
                AddVersion(*list, *choices, text, choice);
            else
                list->AddString(text.c_str());
            return;
        }
        // All three lists at once, under the index the first list gave the item.
        const int index = FirstVersionCombo.AddString(text.c_str());
        SecondVersionCombo.AddString(text.c_str());
        AncestorVersionCombo.AddString(text.c_str());
        if (index >= 0 && choice != nullptr) {
            FirstChoices[index] = *choice;
            SecondChoices[index] = *choice;
            AncestorChoices[index] = *choice;
        }
    };

    const bool isUrl = IsUrl(file);
    const bool online = Context && Context->IsOnline(false, CStr());
    HistoryMap history;
    if (online && withHistory && !Context->GetFileHistory(file.c_str(), history, false, false, 0, "HEAD")) {
        if (!isUrl && CFilePath(file).Exists()) {
            const VersionChoice base{"LOCALBASE", CFilePath(file).GetPath()};
            add(Tr("\"Local pre checkout\" version (LOCALBASE)"), &base);
        } else {
            add(Tr("Offline mode or error, diff unavailable"), nullptr);
        }
        return;
    }
    if (!isUrl) {
        const VersionChoice local{"LOCAL", file};
        add(Tr("\"Local\" version (LOCAL)"), &local);
    }
    const VersionChoice head{"HEAD", file};
    add(Tr("Most recent repository version (HEAD)"), &head);
    if (!isUrl) {
        const VersionChoice base{"LOCALBASE", CFilePath(file).GetPath()};
        add(Tr("\"Local pre checkout\" version (LOCALBASE)"), &base);
    }
    for (auto entry = history.rbegin(); entry != history.rend(); ++entry) {
        const CHistoryEntry& logged = entry->second;
        const CStr text = "V:" + logged.Revision + " ( " + logged.Author + " ) -= " + logged.Date + " =- ";
        const VersionChoice revision{logged.Revision, logged.Path};
        add(text, &revision);
    }
}

Fetched CSccDiffDialog::FetchVersion(const char* path, const char* version, CFilePath& out) {
    const CStr file(path != nullptr ? path : "");
    const CStr wanted(version != nullptr ? version : "");
    if (wanted == "LOCAL") {
        out.SetPath(file.c_str());
        return Fetched::LocalFile;
    }
    if (!Context) {
        SetLastErrorText(Tr("No session to fetch the version with."));
        return Fetched::Failed;
    }

    // What the client is asked for: the working file's base, or the repository's file at a revision.
    CStr source;
    CStr revision;
    CStr name;
    if (wanted == "LOCALBASE") {
        const CFilePath local(file);
        source = local.GetPath();
        revision = "BASE";
        name = local.GetName();
    } else if (wanted == "HEAD" || IsRevisionNumber(wanted)) {
        revision = wanted;
        if (IsUrl(file)) {
            source = file;
            name = file.Mid(file.ReverseFind('/') + 1);
        } else {
            const CFilePath local(file);
            CStr folderUrl;
            if (!Context->GetUrlOfPath(local.GetFolder().c_str(), folderUrl))
                return Fetched::Failed;
            name = local.GetName();
            source = folderUrl + "/" + name;
        }
    } else {
        SetLastErrorText(Tr("No version of the file is chosen."));
        return Fetched::Failed;
    }
    if (name.empty()) {
        SetLastErrorText(CStr(Tr("Not a file:")) + " " + file);
        return Fetched::Failed;
    }

    // A failed fetch is a failure: an empty copy would be compared as if it were the version.
    CStr content;
    if (!Context->ExportRevision(source.c_str(), revision.c_str(), content))
        return Fetched::Failed;

    CFilePath folder;
    if (!CreateTempFolder(folder)) {
        SetLastErrorText(Tr("Can't create temporary directory"));
        return Fetched::Failed;
    }
    const CStr copy = folder.GetPath() + "/" + wanted + "_" + name;
    if (!WriteNewFile(copy, content)) {
        folder.Delete();
        SetLastErrorText(CStr(Tr("Cannot write file:")) + " " + copy);
        return Fetched::Failed;
    }
    out.SetPath(copy.c_str());
    return Fetched::TemporaryCopy;
}
