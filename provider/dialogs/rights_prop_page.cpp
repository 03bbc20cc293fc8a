/*
 * Shows the plug-in's and the Subversion client's version texts on a property page. Init stores
 * the client's text in ClientVersion, and DoDataExchange moves it into the read-only field when
 * the window is created. The plug-in's own version skips that path: OnInitDialog writes it
 * straight to its label.
 */
#include "provider/dialogs/rights_prop_page.h"

#include "provider/core/orbel_app.h"
#include "provider/core/translate.h"

IMPLEMENT_DYNCREATE(CRightsPropPage, CPropertyPage)

void CRightsPropPage::RegisterTemplate() {
    using namespace ui::rc;
    ui::DialogTemplate t;
    t.id = IDD_ABOUT_PAGE;
    t.caption = "About (copyrights)";
    t.fontFace = "MS Sans Serif";
    t.fontSize = 8;
    t.cx = 310;
    t.cy = 306;
    t.style = WS_CHILD | WS_CAPTION | DS_SETFONT;
    t.controls = {
        GroupBox("Halvyn integrator legality", -1, 4, 2, 302, 60),
        CText("", IDC_ABOUT_VERSION, 12, 14, 286, 42),
        GroupBox("SVN legality", -1, 4, 66, 302, 150),
        EditText(IDC_ABOUT_CLIENT_VERSION, 12, 78, 286, 132, ES_MULTILINE | ES_READONLY | WS_VSCROLL),
        GroupBox("Diff/Conflict editor legality", -1, 4, 220, 302, 82),
        CText("The built-in conflict editor and the comparison programs are free software;\n"
              "GNU diffutils compare the files and rebuild the conflict markers.",
              -1, 12, 232, 286, 64),
    };
    ui::RegisterTemplate(t);
}

CRightsPropPage::CRightsPropPage() : CPropertyPage(IDD_ABOUT_PAGE) {}

CRightsPropPage::~CRightsPropPage() = default;

BOOL CRightsPropPage::Init(IKwScc* context, const char*) {
    CStr version;
    // A null context and a failed call both leave version empty, which selects the fallback text
    // below. Emptying it also drops whatever a failed call had written.
    if (context != nullptr && !context->GetClientVersion(version))
        version.Empty();
    if (version.empty()) {
        // A missing version changes only the text: the result is still TRUE.
        ClientVersion = Tr("Can not retrieve svn version");
        return TRUE;
    }
    // A multiline edit control breaks lines at CR LF, so "a\nb" has to become "a\r\nb".
    version.Replace("\n", "\r\n");
    version.Replace("\t", " ");
    ClientVersion = version;
    return TRUE;
}

void CRightsPropPage::DoDataExchange(CDataExchange* dx) {
    CPropertyPage::DoDataExchange(dx);
    DDX_Text(dx, IDC_ABOUT_CLIENT_VERSION, ClientVersion);
}

BOOL CRightsPropPage::OnInitDialog() {
    // The base call runs the data exchange that fills the client version field, so ClientVersion
    // must be set by now.
    CPropertyPage::OnInitDialog();
    const std::string text = std::string("Zarnik Halvyn plug-in version ") + GetModuleVersionText() +
                             "\r\nCopyright (C) Zarnik Software. All rights reserved.\r\n"
                             "Send error reports and feature requests to the Zarnik Software issue tracker.";
    SetDlgItemText(IDC_ABOUT_VERSION, text.c_str());
    return TRUE;
}
