// The file chooser: the environment asked for the history of several files, and history is shown
// for one; the person picks it.
#pragma once

#include "platform/ui/mfc.h"
#include "provider/core/cstr.h"

#include <vector>

inline constexpr UINT IDD_FILE_CHOOSER = 1014;
inline constexpr int IDC_FILE_CHOOSER_TEXT = 1090;
inline constexpr int IDC_FILE_CHOOSER_LIST = 1026;

class CFileChooserDlg : public CDialog {
public:
    explicit CFileChooserDlg(CWnd* parent = nullptr);

    // In: the candidates, in the environment's order. Out after IDOK: the chosen one.
    std::vector<CStr> Files;
    CStr Chosen;

    // The template of resource 1014, registered with the dialog layer.
    static void RegisterTemplate();

protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    void OnOK() override;

private:
    CListCtrl FileList;
};
