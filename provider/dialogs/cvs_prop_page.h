// The "SVN executables" page of the options sheet: the GUI program behind "run SCC", and for
// comparing, resolving conflicts and viewing either the built-in editor or an outside program with
// its command line. TortoiseSVN's tools are offered when it is installed.
#pragma once

#include "platform/ui/mfc.h"
#include "provider/core/cstr.h"
#include "provider/core/ikwscc.h"
#include "provider/core/iroot.h"

#include <string>

inline constexpr UINT IDD_SVN_EXECUTABLES_PAGE = 1009;
// Ids need to be unique within one dialog only; 1039, for example, is also a check box on the "SVN
// options" page. Within this page the template also uses plain numbers for its labels and groups,
// among them 1092 to 1097 and 1099, so a new id must avoid those.
inline constexpr int IDC_EXE_DIFF2 = 1017;
inline constexpr int IDC_EXE_DIFF3 = 1018;
inline constexpr int IDC_EXE_CONFPARAM = 1019;
inline constexpr int IDC_EXE_DIFFEXE = 1039;
inline constexpr int IDC_EXE_DIFFTOOL = 1040;
inline constexpr int IDC_EXE_DIFF_BROWSE = 1041;
inline constexpr int IDC_EXE_CONFEXE = 1042;
inline constexpr int IDC_EXE_CONFTOOL = 1043;
inline constexpr int IDC_EXE_CONF_BROWSE = 1044;
inline constexpr int IDC_EXE_LAUNCH = 1045;
inline constexpr int IDC_EXE_LAUNCH_BROWSE = 1046;
inline constexpr int IDC_EXE_VIEWEXE = 1047;
inline constexpr int IDC_EXE_VIEWTOOL = 1048;
inline constexpr int IDC_EXE_VIEW_BROWSE = 1049;
inline constexpr int IDC_EXE_NONMODAL = 1098;
inline constexpr int IDC_EXE_MARKERS = 1100;

class CCvsPropPage : public CPropertyPage {
    DECLARE_DYNCREATE(CCvsPropPage)

public:
    CCvsPropPage();
    ~CCvsPropPage() override;

    static void RegisterTemplate();
    // Ignores path and returns TRUE in every case.
    BOOL SetContext(IKwScc* context, const char* path);

protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    BOOL OnApply() override;

    void OnCompareToolChanged();
    void OnConflictToolChanged();
    void OnViewToolChanged();
    void OnBrowseCompare();
    void OnBrowseConflict();
    void OnBrowseLaunch();
    void OnBrowseViewer();
    void OnChanged();

    DECLARE_MESSAGE_MAP()

private:
    void FillToolList(CComboBox& list);
    void EnableCompareFields(bool editable);
    void EnableConflictFields(bool editable);
    void EnableViewerFields(bool editable);
    // Shared by the four browse buttons; target is changed only when a file is chosen.
    void Browse(std::string& target);
    CStr Read(const char* path, const char* defaultText);

    CEdit Diff2Ctrl;
    CEdit Diff3Ctrl;
    CButton ViewBrowseCtrl;
    CEdit ViewExeCtrl;
    CComboBox ViewToolCtrl;
    CComboBox DiffToolCtrl;
    CComboBox ConfToolCtrl;
    CButton DiffBrowseCtrl;
    CButton ConfBrowseCtrl;
    CEdit ConfExeCtrl;
    CEdit DiffExeCtrl;

    // Holds the characters that the property sheet's title pointer refers to.
    CStr Title;
    // The strings mirror the edit fields and are current only after UpdateData(TRUE).
    std::string ConfExe;
    std::string LaunchExe;
    std::string DiffExe;
    std::string ViewExe;
    std::string Diff2;
    std::string Diff3;
    std::string ConfParam;
    // -1 means no selection, until OnInitDialog loads the stored index.
    int ConfTool = -1;
    int DiffTool = -1;
    int ViewTool = -1;
    int NonModal = 0;
    int RestoreMarkers = 0;
    RootPtr<IKwScc> Context;
    // Both paths are filled in OnInitDialog; an empty one means that no path was found, and hides
    // the matching offer.
    CStr TortoiseMergePath;
    CStr TortoiseProcPath;
};
