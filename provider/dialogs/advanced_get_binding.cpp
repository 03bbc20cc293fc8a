// The repository binding of the advanced get dialog: read from the module properties of the
// repository, predicted from the trunk, tags and branches layout where missing, confirmed, checked
// and stored back as properties.
#include "provider/core/busy_guard.h"
#include "provider/core/filepath.h"
#include "provider/core/process_state.h"
#include "provider/core/translate.h"
#include "provider/core/url_name.h"
#include "provider/dialogs/advanced_get_dlg.h"
#include "provider/dialogs/binding_dlgs.h"
#include "provider/session/externals.h"
#include "provider/session/url_text.h"

// Modules are kept as a person reads and types them, with the names the server lists (escapes
// decoded), so that two spellings of one folder compare equal; each is escaped again to join the
// repository's URL.
CStr GetLatestPropertiDlg::StripRepositoryUrl(const CStr& url) const {
    // A URL outside the repository and the repository's root itself both give the empty module, so
    // callers cannot tell the two apart. With the root ".../repo", ".../repo/App%20One" gives
    // "/App One".
    const int prefix = RootPrefixLength(url, RepositoryUrl);
    return prefix < 0 || prefix >= url.GetLength() ? CStr() : DecodedUrl(url.Mid(prefix));
}

// The way back from StripRepositoryUrl. The module must start with "/", as nothing is put between
// it and the repository's URL.
CStr GetLatestPropertiDlg::ModuleUrl(const CStr& module) const {
    return RepositoryUrl + UrlPathOfName(module);
}

// Cuts text at the marker and ends it with the replacement, dropping what followed:
// "/App/trunk/Lib" with "/trunk" and "/tags" gives "/App/tags". When it gives false, result is
// untouched.
bool GetLatestPropertiDlg::ReplaceModuleTail(const CStr& text, const CStr& marker, const CStr& replacement,
                                             CStr& result) {
    const int at = text.Find(marker.c_str());
    if (at < 0)
        return false;
    const int after = at + marker.GetLength();
    // The marker has to end with a path part: "/trunk" does not count in "/App/trunk2".
    if (after < text.GetLength() && text[after] != '/')
        return false;
    result = text.Left(at) + replacement;
    return true;
}

CStr GetLatestPropertiDlg::PredictModule(const CStr& rootModule, bool tags) {
    const CStr tail = tags ? "/tags" : "/branches";
    CStr result;
    // The first marker that fits decides: for tags, "/App/branches/v2" holds neither "/trunk" nor
    // "/tags", so "/branches" is replaced and the result is "/App/tags".
    for (const char* marker : {"/trunk", "/tags", "/branches"})
        if (ReplaceModuleTail(rootModule, marker, tail, result))
            return result;
    // Without a marker the folder is predicted beside the root's last part: "/App/Main" gives
    // "/App/tags", and "/App" gives "/tags".
    const int slash = rootModule.ReverseFind('/');
    if (slash >= 0)
        return rootModule.Left(slash) + tail;
    return rootModule;
}

CStr GetLatestPropertiDlg::PredictRootModule(const CStr& localPath, const CStr& url,
                                             const CStr& repositoryRoot) {
    CStr path = localPath;
    CStr current = url;
    while (!path.IsEmpty()) {
        CFilePath split(path);
        const CStr parent = split.GetFolder();
        const CStr name = split.GetName();
        // A parent equal to the path itself would keep the loop running forever.
        if (parent.IsEmpty() || parent == path || !Context->IsControlled(parent.c_str()))
            break;
        CStr parentUrl;
        if (!Context->GetUrlOfPath(parent.c_str(), parentUrl))
            break;
        // The two URLs may escape the same characters differently: compared as decoded texts.
        const CStr parentText = DecodedUrl(parentUrl);
        const CStr currentText = DecodedUrl(current);
        // The length test must come first: it makes sure that a character follows the parent's
        // text, so the index in the last test is in range.
        if (parentText.GetLength() + 1 >= currentText.GetLength() ||
            currentText.Left(parentText.GetLength()) != parentText ||
            currentText[parentText.GetLength()] != '/')
            break;
        // The URL's last part must also be the local folder's name, so a folder checked out under
        // another name, or from deeper in the repository, ends the climb.
        if (currentText.Mid(parentText.GetLength() + 1) != name)
            break;
        path = parent;
        current = parentUrl;
    }
    const int prefix = RootPrefixLength(current, repositoryRoot);
    return prefix < 0 ? CStr() : DecodedUrl(current.Mid(prefix));
}

// Needs RepositoryUrl to be set. A root found in the repository is known and unchanged; a
// predicted one is unknown and changed, which makes ConfirmPredictedBinding ask about it and
// SaveBinding offer to store it.
void GetLatestPropertiDlg::DetermineBinding(const CStr& localPath, const CStr& projectUrl) {
    CStr folderUrl;
    CStr value;
    Context->FindModuleRoot(projectUrl, "HEAD", folderUrl, value);
    RootModule = StripRepositoryUrl(folderUrl);
    if (!RootModule.IsEmpty()) {
        RootKnown = true;
        RootChanged = false;
    } else {
        RootModule = PredictRootModule(localPath, projectUrl, RepositoryUrl);
        RootKnown = false;
        RootChanged = true;
    }
    // The stored main module is taken only if it still resolves in the repository; otherwise the
    // root module stands in for it.
    MainModule =
        !value.IsEmpty() && Context->ResolveModuleUrl(ModuleUrl(value).c_str(), nullptr) ? value : RootModule;
    RefreshBinding();
}

bool GetLatestPropertiDlg::ReadBindingProperty(const CStr& module, bool tags, CStr& value) {
    value.Empty();
    if (Context->GetProperty(ModuleUrl(module).c_str(), tags ? "halvyn:tags" : "halvyn:branches", "", "HEAD",
                             false, value))
        return true;
    // A failed read may have left something in value. RefreshBinding ignores the result and goes
    // by whether the text is empty.
    value.Empty();
    return false;
}

void GetLatestPropertiDlg::RefreshBinding() {
    // The names of another main module's tracking list never stay offered.
    TagPaths.clear();
    BranchPaths.clear();
    if (RootModule.IsEmpty()) {
        TagsModule.Empty();
        TagsKnown = TagsChanged = false;
        BranchesModule.Empty();
        BranchesKnown = BranchesChanged = false;
        return;
    }
    auto refresh = [&](bool tags, CStr& module, bool& known, bool& changed) {
        ReadBindingProperty(RootModule, tags, module);
        if (!module.IsEmpty()) {
            // A property read from a root that is itself a prediction is no more confirmed than
            // that root.
            known = RootKnown;
            changed = false;
        } else {
            module = PredictModule(RootModule, tags);
            known = false;
            changed = true;
        }
    };
    refresh(true, TagsModule, TagsKnown, TagsChanged);
    refresh(false, BranchesModule, BranchesKnown, BranchesChanged);
    // Stays as the answer when the tracking list cannot be read, even if the root is the main
    // module.
    CurrentBranchTag = Tr("undefined");
    std::vector<TagEntry> entries;
    if (Context->GetTags(ModuleUrl(MainModule).c_str(), entries)) {
        for (const TagEntry& entry : entries)
            (entry.IsTag ? TagPaths : BranchPaths)[entry.Name] = entry.Url;
        if (RootModule == MainModule)
            CurrentBranchTag = Tr("** Main **");
        // Runs after the test for the main module, so a tracked entry for the root replaces "**
        // Main **" as the current name.
        for (const TagEntry& entry : entries) {
            if (entry.Url == RootModule) {
                CurrentBranchTag = CStr(entry.IsTag ? Tr("tag: ") : Tr("branch: ")) + entry.Name;
                break;
            }
        }
    }
    // Set after the tracked entries, so it replaces a branch of the same name. It also means that
    // the branch list has at least one name whenever there is a root.
    BranchPaths[Tr("** Main **")] = MainModule;
}

void GetLatestPropertiDlg::OnSelectRootModule() {
    UpdateData(TRUE);
    CAskModuleRootDlg ask(nullptr);
    ask.Context = Context;
    ask.RepositoryUrl = RepositoryUrl;
    ask.Module = RootModule;
    if (ask.DoModal() != IDOK)
        return;
    // Picking the same module again confirms it but leaves RootChanged alone, so a predicted root
    // is still offered for saving.
    RootKnown = true;
    if (ask.Module == RootModule)
        return;
    RootModule = ask.Module;
    RootChanged = true;
    CStr value;
    // The main module is read anew from the chosen root, under the same rule as in
    // DetermineBinding: it must be set and must resolve.
    MainModule = Context->GetModuleProperty(ModuleUrl(RootModule).c_str(), "", value) && !value.IsEmpty() &&
                         Context->ResolveModuleUrl(ModuleUrl(value).c_str(), nullptr)
                     ? value
                     : RootModule;
    RefreshBinding();
    if (AdvancedOptions == 0)
        CopySource = RootModule;
    // RefreshKindControls begins by reading the controls back into the members, so the new modules
    // must be written out first or the old ones would return.
    UpdateData(FALSE);
    RefreshKindControls();
}

void GetLatestPropertiDlg::OnSelectTagsModule() {
    OnSelectModule(true);
}

void GetLatestPropertiDlg::OnSelectBranchesModule() {
    OnSelectModule(false);
}

void GetLatestPropertiDlg::OnSelectModule(bool tags) {
    UpdateData(TRUE);
    if (RootModule.IsEmpty()) {
        MessageBox("Please select \"Unified root MODULE\" first.", Tr("Info"), MB_OK | MB_ICONINFORMATION);
        return;
    }
    // A reference to the member, so the assignment below changes the dialog's own binding.
    CStr& module = tags ? TagsModule : BranchesModule;
    CAskTagsDirDlg ask(nullptr);
    ask.Context = Context;
    ask.RepositoryUrl = RepositoryUrl;
    ask.RootModule = RootModule;
    ask.Module = module;
    ask.ForTags = tags;
    if (ask.DoModal() != IDOK)
        return;
    (tags ? TagsKnown : BranchesKnown) = true;
    if (ask.Module == module)
        return;
    module = ask.Module;
    (tags ? TagsChanged : BranchesChanged) = true;
    UpdateData(FALSE);
    RefreshKindControls();
}

// Names just the parts that are not known yet and asks nothing when all three are. An answer other
// than Yes gives false, and OnOK then leaves the dialog open.
bool GetLatestPropertiDlg::ConfirmPredictedBinding() {
    if (RootKnown && TagsKnown && BranchesKnown)
        return true;
    CStr text = Tr("Halvyn plug-in had predicted following values for Repository binding:\n\n");
    if (!RootKnown)
        text += CStr(Tr("Unified root MODULE in repository:\t")) + RootModule + "\n";
    if (!TagsKnown)
        text += CStr(Tr("Default MODULE for tags:\t\t")) + TagsModule + "\n";
    if (!BranchesKnown)
        text += CStr(Tr("Default MODULE for branches:\t")) + BranchesModule + "\n";
    text += "\n";
    text +=
        Tr("In most cases these values are the best choice.\nHowever if your configuration differs with "
           "suggested values this is last chance reconfigure the binding.\n\nDo you agree to use predicted "
           "values for Repository Binding?");
    return MessageBox(text.c_str(), Tr("Plug-in predicted repository bindings were not changed"),
                      MB_YESNO | MB_ICONINFORMATION) == IDYES;
}

// Offers to create wanted modules that do not resolve. An empty module is passed over here, so the
// caller has to refuse it first, as OnOK does.
bool GetLatestPropertiDlg::ValidateModules(bool checkTags, bool checkBranches) {
    CBusyGuard busy(*this);
    CStrList invalid;
    auto check = [&](bool wanted, const CStr& module) {
        if (wanted && !module.IsEmpty() && !Context->ResolveModuleUrl(ModuleUrl(module).c_str(), nullptr))
            invalid.push_back(module);
    };
    check(checkTags, TagsModule);
    check(checkBranches, BranchesModule);
    if (invalid.empty())
        return true;
    const bool one = invalid.size() == 1;
    CStr text =
        CStr(one ? Tr("The following MODULE is not valid:") : Tr("The following MODULES are not valid:")) +
        "\n\n";
    for (const CStr& module : invalid)
        text += module + "\n";
    text += "\n";
    text += one ? Tr("Do you want to create this module?") : Tr("Do you want to create this modules?");
    if (MessageBox(text.c_str(), Tr("Question"), MB_YESNO | MB_ICONQUESTION) != IDYES)
        return false;
    // The first failure ends the loop; modules created before it stay in the repository.
    for (const CStr& module : invalid) {
        // Mid(1) drops the module's leading "/", since the repository's URL is passed separately.
        if (!Context->CreateModule(RepositoryUrl.c_str(), UrlPathOfName(module.Mid(1)).c_str())) {
            MessageBox((CStr(Tr("Can't create MODULE ")) + module + ":\n" + GetLastErrorText()).c_str(),
                       nullptr, MB_OK | MB_ICONWARNING);
            return false;
        }
    }
    return true;
}

// Gives true when OnOK may go on: nothing changed, saving was declined, no row was ticked or the
// properties were written. Closing the question another way, or a failed write, gives false.
bool GetLatestPropertiDlg::SaveBinding() {
    CStrList items;
    CStrList names;
    CStrList values;
    auto offer = [&](bool changed, const CStr& item, const char* name, const CStr& value) {
        if (!changed)
            return;
        items.push_back(item);
        names.push_back(name);
        values.push_back(value);
    };
    // The property on the root holds the main module, not the root: DetermineBinding reads it back
    // as MainModule.
    offer(RootChanged, Tr("Unified root MODULE in repository"), "halvyn:module", MainModule);
    offer(TagsChanged, Tr("Default MODULE for tags"), "halvyn:tags", TagsModule);
    offer(BranchesChanged, Tr("Default MODULE for branches"), "halvyn:branches", BranchesModule);
    if (items.empty())
        return true;
    CSaveBindingDlg save(nullptr);
    save.Items = items;
    const INT_PTR answer = save.DoModal();
    if (answer == IDC_SAVE_BINDING_DONT_SAVE)
        return true;
    if (answer != IDC_SAVE_BINDING_SAVE)
        return false;
    // Goes backwards so that erasing a row does not shift those still to be visited. A row without
    // an entry in Checked counts as unticked.
    for (size_t i = items.size(); i-- > 0;) {
        if (i < save.Checked.size() && save.Checked[i] != 0)
            continue;
        names.erase(names.begin() + static_cast<std::ptrdiff_t>(i));
        values.erase(values.begin() + static_cast<std::ptrdiff_t>(i));
    }
    if (names.empty())
        return true;
    CBusyGuard busy(*this);
    const CStr url = ModuleUrl(RootModule);
    if (Context->SetRepositoryProperties(url.c_str(), names, values,
                                         Tr("Unified root MODULE properties set by Zarnik SVN plugin.")))
        return true;
    MessageBox((CStr(Tr("Can't set properties on ")) + url + "\n" + GetLastErrorText()).c_str(), nullptr,
               MB_OK | MB_ICONWARNING);
    return false;
}
