/*
 * Shows the open or save chooser through the current driver and turns its answer into a path the
 * program can use. DoModal gathers the constructor's settings and m_ofn into a request, waits for
 * the driver, then normalises the first path and checks it against the disk as the flags ask. A
 * path that passes is stored in chosen_, where GetPathName finds it.
 */
#include "platform/ui/filedlg.h"

#include "platform/ui/driver.h"
#include "platform/ui/modal_wait.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/shown_window.h"

#include <sys/stat.h>

namespace {

bool Exists(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0;
}

std::string NamePart(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace

CFileDialog::CFileDialog(BOOL openFileDialog, LPCSTR defaultExt, LPCSTR fileName, DWORD flags, LPCSTR filter,
                         CWnd* parent)
    : open_(openFileDialog != FALSE), defaultExt_(defaultExt != nullptr ? defaultExt : ""),
      fileName_(fileName != nullptr ? fileName : ""), filter_(filter != nullptr ? filter : ""),
      parent_(parent) {
    m_ofn.Flags = flags;
}

INT_PTR CFileDialog::DoModal() {
    ui::FileRequest request;
    request.owner = ui::SafeHwnd(parent_);
    if (request.owner == nullptr)
        request.owner = win::GetActiveWindow();
    request.open = open_;
    request.title = !m_ofn.lpstrTitle.empty() ? m_ofn.lpstrTitle : (open_ ? "Open" : "Save As");
    request.defaultExt = defaultExt_;
    request.fileName = fileName_;
    request.filter = filter_;
    request.initialDir = m_ofn.lpstrInitialDir;
    request.flags = m_ofn.Flags;
    // Cleared before asking, so that after a cancelled second run GetPathName gives an empty
    // string, not the earlier path.
    chosen_.clear();

    std::vector<std::string> paths;
    {
        ui::ShownWindow shown(request.owner != nullptr ? win::GetAncestor(request.owner, GA_ROOT) : nullptr);
        request.window = shown.Window();
        ui::ModalWait waiting;
        paths = ui::CurrentDriver()->ChooseFiles(request);
        if (shown.Closed())
            paths.clear();
    }
    if (paths.empty())
        return IDCANCEL;
    // One name is chosen; a chooser that gave more gives the first.
    std::string path = std::move(paths.front());
    // Done before anything looks at the name, since NamePart splits at '/' alone.
    for (char& c : path) {
        if (c == '\\')
            c = '/';
    }
    // The dot is looked for in the last component alone: with "txt", "/data.d/report" becomes
    // "/data.d/report.txt", while "/data/notes.md" stays. This precedes the existence checks
    // because they must test the final name.
    if (!defaultExt_.empty() && NamePart(path).find('.') == std::string::npos)
        path += "." + defaultExt_;
    if (open_ && (m_ofn.Flags & OFN_FILEMUSTEXIST) != 0 && !Exists(path)) {
        ui::ReportFault("the open file dialog was given \"" + path + "\", which does not exist");
        return IDCANCEL;
    }
    if (!open_ && (m_ofn.Flags & OFN_OVERWRITEPROMPT) != 0 && Exists(path)) {
        int answer =
            ui::MessageBox(request.owner, NamePart(path) + " already exists.\nDo you want to replace it?",
                           request.title, MB_YESNO | MB_ICONWARNING);
        if (answer != IDYES)
            return IDCANCEL;
    }
    chosen_ = std::move(path);
    return IDOK;
}

CString CFileDialog::GetPathName() const {
    return CString(chosen_);
}
