// The one-value editor: a single line of text under a caption its caller chooses (a revision's
// author or date).
#pragma once

#include "platform/ui/mfc.h"
#include "provider/core/cstr.h"

inline constexpr UINT IDD_EDIT_PARAM = 1037;
inline constexpr int IDC_EDIT_PARAM_VALUE = 1131;

class CEditParam : public CDialog {
public:
    explicit CEditParam(CWnd* parent = nullptr);

    void SetValue(const CStr& value) { Value = value; }
    void GetValue(CStr& value) const { value = Value; }

    // The window title, already translated; empty shows an empty title.
    CStr Caption;

    // The template of resource 1037, registered with the dialog layer.
    static void RegisterTemplate();

protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    void OnOK() override;

private:
    CEdit ValueEdit;
    CStr Value;
};
