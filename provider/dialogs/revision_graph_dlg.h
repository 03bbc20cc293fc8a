// The window that shows the revision graph of one repository item, with the URL field to show
// another.
#pragma once

#include "platform/ui/mfc.h"
#include "provider/core/cstr.h"
#include "provider/core/ikwscc.h"
#include "provider/core/iroot.h"

inline constexpr UINT IDD_REVISION_GRAPH = 1062;
inline constexpr int IDC_GRAPH_URL_LABEL = 1136;
inline constexpr int IDC_GRAPH_URL = 1130;
inline constexpr int IDC_GRAPH_REFRESH = 1131;
inline constexpr int IDC_GRAPH_TREE = 1132;

class CRevisionGraphDlg : public CDialog {
public:
    explicit CRevisionGraphDlg(CWnd* parent = nullptr);

    // Storing a session takes a reference and releases the one held before.
    void SetSession(IKwScc* session);

    // The URL whose graph is shown.
    CStr GraphUrl;

    static void RegisterTemplate();

protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    void OnUrlChange();
    void OnSetUrl();

    DECLARE_MESSAGE_MAP()

private:
    void Build();

    RootPtr<IKwScc> Session;
    CTreeCtrl GraphTree;
    CEdit UrlEdit;
    CImageList Images;
};
