// Repository structure made on the user's behalf: folders created below a URL with every missing
// parent on the way, and versioned properties set on a repository folder through a temporary
// working copy of that folder alone.
#include "provider/core/filepath.h"
#include "provider/core/orbel_cvs.h"
#include "provider/core/process_state.h"
#include "provider/core/translate.h"
#include "provider/operations/file_work.h"
#include "provider/session/known_modules.h"
#include "provider/session/putting_back.h"
#include "provider/session/url_text.h"
#include "provider/session/vexor_calls.h"

#include <exception>
#include <vector>

namespace {

bool ParentMissing(HRESULT code) {
    return code == VEXOR_E_PARENT_MISSING || code == DISP_E_EXCEPTION;
}

// The names of name (its components, spelt as parts of a URL) entered below parent where the
// cache already holds the folder they are entered in. The cache holds names as the server lists
// them, so each is entered with its escapes decoded.
void RecordCreated(CStr parent, CStr rest) {
    rest.Replace('\\', '/');
    CLockHolder hold(ProviderLock);
    while (!rest.IsEmpty()) {
        const int slash = rest.Find('/');
        const CStr component = slash < 0 ? rest : rest.Left(slash);
        auto known = KnownModuleCache.find(parent);
        if (known != KnownModuleCache.end())
            known->second.insert(DecodedUrl(component));
        parent = parent + "/" + component;
        rest = slash < 0 ? CStr() : rest.Mid(slash + 1);
    }
}

} // namespace

bool COrbelCvs::CreateModule(const char* parentUrl, const char* name) {
    const CStr parent = parentUrl != nullptr ? parentUrl : "";
    const CStr module = name != nullptr ? name : "";
    CStr target = parent + "/" + module;
    WriteStatusLine(*this, "Creating module : ", target);

    CStr message;
    if (!CommitMessageFor(*this, nullptr, message))
        return false;

    try {
        std::vector<CStr> missing;
        ClientWork work(Client);
        auto makeDir = [&](const CStr& url) {
            work.Add(NormalizeUrl(url.c_str()));
            const HRESULT hr = work->MakeDir(work.List, ToBstr(message.c_str()));
            work.Clear();
            CheckVexor(hr);
        };
        for (;;) {
            try {
                makeDir(target);
                break;
            } catch (const com::_com_error& error) {
                if (!ParentMissing(error.Error())) {
                    SetLastErrorText(VexorErrorDescription(error));
                    return false;
                }
                const int slash = target.ReverseFind('/');
                if (slash < 0) {
                    SetLastErrorText(Tr("Bad SVNURL"));
                    return false;
                }
                missing.push_back(target.Mid(slash + 1));
                target = target.Left(slash);
            }
        }
        // The first folder stands: the ones inside it follow whatever the person presses now.
        const PuttingBack finishing;
        while (!missing.empty()) {
            target = target + "/" + missing.back();
            missing.pop_back();
            makeDir(target);
        }
    } catch (const com::_com_error& error) {
        return ClientFailed(error);
    } catch (const std::exception& error) {
        // Whatever went wrong, the folder is not known to be there.
        SetLastErrorText(error.what());
        return false;
    }

    RecordCreated(NormalizeUrl(parent.c_str()), module);
    return true;
}

bool COrbelCvs::SetRepositoryProperties(const char* folderUrl, const CStrList& names, const CStrList& values,
                                        const char* message) {
    CFilePath folder;
    if (!CreateTempFolder(folder)) {
        SetLastErrorText(Tr("Can't create temporary directory"));
        return false;
    }
    const CStr path = folder.GetPath();
    CStr revision;
    GetRevision(revision);
    const CStr url = NormalizeUrl(folderUrl != nullptr ? folderUrl : "");
    auto work = [&] {
        // The folder alone, none of what it holds: its own properties are all that changes, so
        // a large module costs no more than an empty one.
        const bool checkedOut = WithClient(Client, [&](IVexorClientPtr& client) {
            IVexorFolderCheckoutPtr checkout(client);
            if (!checkout)
                com::_com_issue_error(E_NOINTERFACE);
            CheckVexor(checkout->CheckoutFolderOnly(ToBstr(url.c_str()), ToBstr(path.c_str()),
                                                    ToBstr(revision.c_str())));
        });
        if (!checkedOut)
            return false;
        for (size_t i = 0; i < names.size() && i < values.size(); ++i)
            if (!SetProperty(path.c_str(), names[i].c_str(), values[i].c_str(), false))
                return false;
        return Commit({path}, message, false, false);
    };
    const bool done = work();
    folder.Delete();
    return done;
}
