#include "platform/ui/filedlg.h"

#include "platform/ui/driver.h"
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
    chosen_.clear();

    std::vector<std::string> paths;
    {
        ui::ShownWindow shown(request.owner != nullptr ? win::GetAncestor(request.owner, GA_ROOT) : nullptr);
        request.window = shown.Window();
        paths = ui::CurrentDriver()->ChooseFiles(request);
        if (shown.Closed())
            paths.clear();
    }
    if (paths.empty())
        return IDCANCEL;
    if ((m_ofn.Flags & OFN_ALLOWMULTISELECT) == 0)
        paths.resize(1);
    for (std::string& path : paths) {
        for (char& c : path) {
            if (c == '\\')
                c = '/';
        }
        std::string name = NamePart(path);
        if (!defaultExt_.empty() && name.find('.') == std::string::npos)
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
    }
    chosen_ = std::move(paths);
    return IDOK;
}

CString CFileDialog::GetPathName() const {
    return chosen_.empty() ? CString() : CString(chosen_.front());
}

CString CFileDialog::GetFileName() const {
    return CString(NamePart(GetPathName()));
}

CString CFileDialog::GetFileExt() const {
    std::string name = NamePart(GetPathName());
    size_t dot = name.rfind('.');
    return dot == std::string::npos ? CString() : CString(name.substr(dot + 1));
}

CString CFileDialog::GetFileTitle() const {
    std::string name = NamePart(GetPathName());
    size_t dot = name.rfind('.');
    return CString(dot == std::string::npos ? name : name.substr(0, dot));
}

CString CFileDialog::GetFolderPath() const {
    std::string path = GetPathName();
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? CString() : CString(path.substr(0, slash == 0 ? 1 : slash));
}

POSITION CFileDialog::GetStartPosition() const {
    return chosen_.empty() ? nullptr : reinterpret_cast<POSITION>(static_cast<UINT_PTR>(1));
}

CString CFileDialog::GetNextPathName(POSITION& position) const {
    auto index = reinterpret_cast<UINT_PTR>(position);
    if (index == 0 || index > chosen_.size())
        return CString();
    position = index < chosen_.size() ? reinterpret_cast<POSITION>(index + 1) : nullptr;
    return CString(chosen_[index - 1]);
}
