// The property dialog: adds a versioned property to one file or changes the value of one, and
// commits that change on OK, so it is in the repository when the dialog closes. A failure is
// shown and the dialog stays open.
#pragma once

#include "platform/ui/mfc.h"
#include "provider/core/cstr.h"
#include "provider/core/ikwscc.h"

inline constexpr UINT IDD_PROP_ADD = 1030;
inline constexpr int IDC_PROP_NAME_LABEL = 1091;
inline constexpr int IDC_PROP_VALUE_GROUP = 1092;
inline constexpr int IDC_PROP_PATH_LABEL = 1093;
inline constexpr int IDC_PROP_VALUE_LABEL = 1094;
inline constexpr int IDC_PROP_NAME = 1103;
inline constexpr int IDC_PROP_FROM_FILE = 1108;
inline constexpr int IDC_PROP_BROWSE = 1109;
inline constexpr int IDC_PROP_FILE = 1110;
inline constexpr int IDC_PROP_VALUE = 1111;

class CPropAddDlg : public CDialog {
public:
    explicit CPropAddDlg(CWnd* parent = nullptr);
    ~CPropAddDlg() override;

    static void RegisterTemplate();

    // False when there is no context or no target. name empty: a new property. The context is
    // the caller's, which outlives the dialog.
    bool Init(IKwScc* context, const CStr& target, const CStr& name);

    CStr FilePathText;
    CStr ValueText;

protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnFromFile();
    void OnBrowse();

    DECLARE_MESSAGE_MAP()

private:
    void ShowError(const CStr& text);

    CComboBox NameCtrl;
    CEdit ValueCtrl;
    CStr Target;
    IKwScc* Context = nullptr;
    CStr EditedName;
};
