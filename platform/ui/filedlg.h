// The open and save file dialogs, shown through the current driver.
//
// The filter is the framework's form ("Text files (*.txt)|*.txt|All files|*.*||"). A name chosen
// without an extension gets the default extension. With OFN_FILEMUSTEXIST a missing file is not
// accepted; saving over an existing file with OFN_OVERWRITEPROMPT asks "<name> already exists.
// Do you want to replace it?" first, and No cancels.
#pragma once

#include "platform/ui/wnd.h"

#define OFN_READONLY 0x00000001
#define OFN_OVERWRITEPROMPT 0x00000002
#define OFN_HIDEREADONLY 0x00000004
#define OFN_NOCHANGEDIR 0x00000008
#define OFN_ALLOWMULTISELECT 0x00000200
#define OFN_PATHMUSTEXIST 0x00000800
#define OFN_FILEMUSTEXIST 0x00001000
#define OFN_CREATEPROMPT 0x00002000
#define OFN_EXPLORER 0x00080000
#define OFN_NODEREFERENCELINKS 0x00100000

class CFileDialog {
public:
    CFileDialog(BOOL openFileDialog, LPCSTR defaultExt = nullptr, LPCSTR fileName = nullptr,
                DWORD flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, LPCSTR filter = nullptr,
                CWnd* parent = nullptr);

    // IDOK with a path chosen, IDCANCEL otherwise.
    INT_PTR DoModal();
    CString GetPathName() const;

    struct {
        DWORD Flags = 0;
        std::string lpstrTitle;
        std::string lpstrInitialDir;
    } m_ofn;

private:
    bool open_;
    std::string defaultExt_;
    std::string fileName_;
    std::string filter_;
    CWnd* parent_;
    std::string chosen_;
};
