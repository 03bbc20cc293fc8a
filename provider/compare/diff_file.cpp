// IKwScc::DiffFile: whether a working file differs from its repository version, by the size of
// the textual difference the client writes.
#include "provider/core/filepath.h"
#include "provider/core/orbel_cvs.h"
#include "provider/core/process_state.h"
#include "provider/core/translate.h"
#include "provider/session/vexor_calls.h"

namespace {

// A folder of this process's own for the difference, removed with what is in it when the scope
// ends. The output file is a name inside it that does not exist yet, so a client that writes
// nothing leaves nothing to measure, and nobody else can have put a file there.
class DiffOutput {
public:
    DiffOutput() {
        if (CreateTempFolder(folder_)) {
            made_ = true;
            file_ = folder_;
            file_.Append("difference.txt");
        }
    }
    ~DiffOutput() {
        if (made_)
            RemoveFolderTree(folder_.GetPath().c_str());
    }
    DiffOutput(const DiffOutput&) = delete;
    DiffOutput& operator=(const DiffOutput&) = delete;

    bool Made() const { return made_; }
    const CFilePath& File() const { return file_; }

private:
    CFilePath folder_;
    CFilePath file_;
    bool made_ = false;
};

} // namespace

bool COrbelCvs::DiffFile(const CStr& path, bool /*ignoreCase*/, bool ignoreWhiteSpace, bool* differs) {
    const CStr options = ignoreWhiteSpace ? "-w" : "";
    CStr revision = "HEAD";
    // A folder that an svn:externals definition pins is compared at the pinned revision.
    GetExternalsRevision(CFilePath(path).GetFolder().c_str(), revision);

    DiffOutput output;
    if (!output.Made()) {
        SetLastErrorText(Tr("Cannot create a temporary file"));
        return false;
    }
    try {
        IVexorClientPtr client(Client);
        if (!client)
            com::_com_issue_error(E_POINTER);
        CheckVexor(client->Diff(ToBstr(options.c_str()), ToBstr(path.c_str()), ToBstr(revision.c_str()),
                                ToBstr(path.c_str()), nullptr, ToBstr(output.File().GetPath().c_str()),
                                nullptr, nullptr, VARIANT_FALSE, VARIANT_FALSE, VARIANT_FALSE, VARIANT_TRUE));
    } catch (const com::_com_error& error) {
        SetLastErrorText(VexorErrorText(error));
        return false;
    }
    // A difference file that cannot be examined counts as a difference.
    const bool hasDifference = output.File().GetSize() != 0;
    if (differs != nullptr)
        *differs = hasDifference;
    return true;
}
