/*
 * Shows and stores the provider's Subversion options, going through the IKwScc context for each
 * setting. The table SvnOptionCheckBoxes pairs a check box with its setting and default, and its
 * index links it to Checks, so data exchange, loading in OnInitDialog and saving in OnApply all
 * walk the same rows. SetContext has to run before the page's window is created, because
 * OnInitDialog reads the settings from that context; without one the page shows defaults and saves
 * nothing. Edits to the page's controls stay in the window until OnApply writes them back.
 */
#include "provider/dialogs/cvs2_prop_page.h"

#include "platform/win/find.h"
#include "platform/win/module.h"
#include "provider/core/process_state.h"
#include "provider/core/translate.h"
#include "provider/dialogs/progress_settings_dlg.h"

#include <cctype>
#include <cstdlib>

// A row's position is its index in Checks, and OnApply takes the last row to be the one for
// removing local changes, so new rows go before it. The size 21 is repeated in the header for the
// table and for Checks; with fewer rows than that the rest would be zero-filled, and OnInitDialog
// would build a text from a null Default. A null Text means that the template already carries the
// caption.
const std::array<OptionCheckBox, 21> SvnOptionCheckBoxes = {{
    {1037, "Enable online/offline background check procedure", "/SVN/AUTOONLINE", "1"},
    {1049, "Enable file rename monitoring", "/SVN/RENAMEMONITOR", "0"},
    {1050, "Enable file remove monitoring", "/SVN/REMOVEMONITOR", "0"},
    {1053, "Use \"_svn\" sandboxes for compatibility with VS .NET WEB projects", "/SVN/NET_NET", "0"},
    {1054, "Don't use cached authentication, always request it", "/SVN/NOTUSEAUTHCACHE", "0"},
    {1055, "Don't show repository graph in the History dialog", "/SVN/NOTSHOWGRAF", "0"},
    {1311, "Check revisions for svn:externals", "/SVN/CHECKEXTREV", "0"},
    {1051, "Checkout files readonly (requires usage of ZarnikTillet when other clients are used)",
     "/SVN/CHECKOUTREADONLY", "1"},
    {1042, nullptr, "/SVN/SERVERSTATUS", "0"},
    {1052, "When file is locked on checkout, mark it also as locally checked out", "/SVN/CHECKOUTLOCKED",
     "1"},
    {1058, "svn lock is in effect for file", "/CONSIDER/LOCK", "1"},
    {1057, "file is modified (may be externaly)", "/CONSIDER/MOD", "1"},
    {1056, "file is locally marked as checked out by IDE", "/CONSIDER/IDE", "1"},
    {1059, "Use workaround for \"Advanced Get...\" dialog in VS 2005 (see help for details)",
     "/SVN/FAKESTATUS", "0"},
    {1038, "Launch conflict editor right after file update if conflict occurs (get rid of conflict markers)",
     "/SVN/LAUNCHCONFLICT", "1"},
    {1039, "Reserved checkout mode (explicitly restrict checkout of edited file)", "/SVN/RESERVEDCHECKOUT",
     "0"},
    {1040, "Use reserved checkout mode for binary files (cannot be mergable)", "/SVN/RESERVEDBINARY", "1"},
    {1041, "Set svn:need-lock attribute for newly added files", "/SVN/SETNEEDSLOCK", "0"},
    {1043, "Update files before checkout (incompatible with offline mode)", "/SVN/UPDATECHECKOUT", "0"},
    {1044, "Update binary files (cannot be mergable) before checkout", "/SVN/UPDATEBINARYCHECKOUT", "1"},
    {IDC_OPT_REMOVE_LOCAL, "Remove local changes when updating files before (undo) checkout",
     "/SVN/REMOVELOCFILEBEFORECHECKOUT", "0"},
}};

// Run-time creation uses the default constructor, which has no room for a context; that is why
// SetContext is a separate step.
IMPLEMENT_DYNCREATE(CCvs2PropPage, CPropertyPage)

void CCvs2PropPage::RegisterTemplate() {
    using namespace ui::rc;
    ui::DialogTemplate t;
    t.id = IDD_SVN_OPTIONS_PAGE;
    t.caption = "SVN options";
    t.fontFace = "MS Sans Serif";
    t.fontSize = 8;
    t.cx = 310;
    t.cy = 423;
    t.style = WS_CHILD | WS_CAPTION | DS_SETFONT;
    // The boxes start without text because OnInitDialog fills in the translated captions from the
    // table. Box 1042 is written out below with its own text, since its row has none. A new row in
    // the table needs a control here as well, or the data exchange finds no window for its id.
    auto box = [](int id, int y) { return AutoCheckBox("", id, 12, y, 290, 10); };
    t.controls = {
        GroupBox("Misc", 1091, 4, 2, 302, 142),
        box(1037, 12),
        box(1049, 24),
        box(1050, 36),
        box(1053, 48),
        box(1054, 60),
        box(1055, 72),
        box(1311, 84),
        LText("When should commit messages be explicitly requested :", 1122, 12, 98, 180, 8),
        ComboBox(IDC_OPT_ASKMESSAGE, 196, 96, 100, 60, CBS_DROPDOWNLIST | WS_VSCROLL),
        LText("Language :", 1097, 12, 114, 60, 8),
        ComboBox(IDC_OPT_LANGUAGE, 76, 112, 80, 80, CBS_DROPDOWNLIST | WS_VSCROLL),
        PushButton("Progress Dialog Settings...", IDC_OPT_PROGRESS_SETTINGS, 176, 112, 120, 14),
        GroupBox("File status definition", 1139, 4, 148, 302, 108),
        box(1051, 158),
        AutoCheckBox("Always check server for file status (enhanced status information)", 1042, 12, 170, 290,
                     10),
        box(1052, 182),
        LText("Consider that files are checked out when :", 1140, 12, 196, 290, 8),
        box(1058, 208),
        box(1057, 220),
        box(1056, 232),
        box(1059, 244),
        GroupBox("Conflicts", 1094, 4, 260, 302, 26),
        box(1038, 271),
        GroupBox("Concurrent edit", 1095, 4, 290, 302, 50),
        box(1039, 300),
        box(1040, 312),
        box(1041, 324),
        GroupBox("Compatibility", 1096, 4, 344, 302, 50),
        box(1043, 354),
        box(1044, 366),
        box(IDC_OPT_REMOVE_LOCAL, 378),
    };
    ui::RegisterTemplate(t);
}

CCvs2PropPage::CCvs2PropPage() : CPropertyPage(IDD_SVN_OPTIONS_PAGE), Title(Tr("SVN options")) {
    // The flag makes the sheet take the tab's text from pszTitle instead of the template's
    // caption. The pointer leads into Title, so that member must stay unchanged for as long as the
    // sheet may read it.
    m_psp.dwFlags |= PSP_USETITLE;
    m_psp.pszTitle = Title.c_str();
}

CCvs2PropPage::~CCvs2PropPage() = default;

// The second argument is ignored and the result is TRUE even for a null context, which the other
// methods test for before use.
BOOL CCvs2PropPage::SetContext(IKwScc* context, const char*) {
    Context = RootPtr<IKwScc>(context);
    return TRUE;
}

void CCvs2PropPage::DoDataExchange(CDataExchange* dx) {
    CPropertyPage::DoDataExchange(dx);
    DDX_Control(dx, IDC_OPT_ASKMESSAGE, AskMessageCtrl);
    DDX_Control(dx, IDC_OPT_LANGUAGE, LanguageCtrl);
    // Runs in both directions: UpdateData(FALSE) sets the boxes from Checks, UpdateData(TRUE)
    // reads them back.
    for (size_t i = 0; i < SvnOptionCheckBoxes.size(); ++i)
        DDX_Check(dx, SvnOptionCheckBoxes[i].Id, Checks[i]);
}

// clang-format off
BEGIN_MESSAGE_MAP(CCvs2PropPage, CPropertyPage)
    ON_BN_CLICKED(1037, &CCvs2PropPage::OnChanged)
    ON_BN_CLICKED(1049, &CCvs2PropPage::OnChanged)
    ON_BN_CLICKED(1050, &CCvs2PropPage::OnChanged)
    ON_BN_CLICKED(1053, &CCvs2PropPage::OnChanged)
    ON_BN_CLICKED(1054, &CCvs2PropPage::OnChanged)
    ON_BN_CLICKED(1055, &CCvs2PropPage::OnChanged)
    ON_BN_CLICKED(1311, &CCvs2PropPage::OnChanged)
    ON_BN_CLICKED(1051, &CCvs2PropPage::OnChanged)
    ON_BN_CLICKED(1042, &CCvs2PropPage::OnChanged)
    ON_BN_CLICKED(1052, &CCvs2PropPage::OnChanged)
    ON_BN_CLICKED(1058, &CCvs2PropPage::OnChanged)
    ON_BN_CLICKED(1057, &CCvs2PropPage::OnChanged)
    ON_BN_CLICKED(1056, &CCvs2PropPage::OnChanged)
    ON_BN_CLICKED(1059, &CCvs2PropPage::OnChanged)
    ON_BN_CLICKED(1038, &CCvs2PropPage::OnChanged)
    ON_BN_CLICKED(1039, &CCvs2PropPage::OnChanged)
    ON_BN_CLICKED(1040, &CCvs2PropPage::OnChanged)
    ON_BN_CLICKED(1041, &CCvs2PropPage::OnChanged)
    ON_BN_CLICKED(1043, &CCvs2PropPage::OnChanged)
    ON_BN_CLICKED(1044, &CCvs2PropPage::OnChanged)
    ON_CBN_SELCHANGE(IDC_OPT_ASKMESSAGE, &CCvs2PropPage::OnChanged)
    ON_CBN_SELCHANGE(IDC_OPT_LANGUAGE, &CCvs2PropPage::OnChanged)
    ON_BN_CLICKED(IDC_OPT_PROGRESS_SETTINGS, &CCvs2PropPage::OnProgressSettings)
END_MESSAGE_MAP()
// clang-format on

BOOL CCvs2PropPage::OnInitDialog() {
    // The base call runs the first data exchange, which attaches the two combo boxes to their
    // windows. Adding strings before it would act on controls without a window.
    CPropertyPage::OnInitDialog();
    for (size_t i = 0; i < SvnOptionCheckBoxes.size(); ++i) {
        // The default from the table is what the box shows when there is no context. The
        // comparison is strict: "1" ticks the box, while "0", "yes" or an empty text clears it.
        CStr value = SvnOptionCheckBoxes[i].Default;
        if (Context)
            Context->GetOption(SvnOptionCheckBoxes[i].Setting, value);
        Checks[i] = value == "1" ? 1 : 0;
    }

    AskMessageCtrl.AddString(Tr("never"));
    AskMessageCtrl.AddString(Tr("when empty"));
    AskMessageCtrl.AddString(Tr("always"));
    CStr ask = "1";
    if (Context)
        Context->GetOption("/SVN/ASKMESSAGE", ask);
    // The list index is the stored number, so the three strings must keep their order. Text that
    // is no number gives 0, "never"; a stored "3" is out of range and leaves the list without a
    // selection.
    const int askIndex = std::atoi(ask.c_str());
    AskMessageCtrl.SetCurSel(askIndex >= 0 && askIndex <= 2 ? askIndex : -1);

    FillLanguages();

    // The first exchange ran before the settings were loaded, so a second one is needed to bring
    // Checks onto the boxes.
    UpdateData(FALSE);
    SetWindowText(Tr("SVN options"));
    for (const OptionCheckBox& box : SvnOptionCheckBoxes)
        if (box.Text != nullptr)
            SetDlgItemText(box.Id, Tr(box.Text));
    SetDlgItemText(1091, Tr("Misc"));
    SetDlgItemText(1122, Tr("When should commit messages be explicitly requested:"));
    SetDlgItemText(1097, Tr("Language:"));
    SetDlgItemText(1139, Tr("File status definition"));
    SetDlgItemText(1140, Tr("Consider that files are checked out when :"));
    SetDlgItemText(1094, Tr("Conflicts"));
    SetDlgItemText(1095, Tr("Concurrent edit"));
    SetDlgItemText(1096, Tr("Compatibility"));
    return TRUE;
}

void CCvs2PropPage::FillLanguages() {
    // The catalogues' folder beside the library: each entry is a language, a bare two-letter one
    // standing for its main country.
    const std::string pattern = win::ModuleFolder(ModuleHandle) + "/locale/*";
    WIN32_FIND_DATAA found{};
    HANDLE find = win::FindFirstFileA(pattern.c_str(), &found);
    if (find != INVALID_HANDLE_VALUE) {
        do {
            std::string name = found.cFileName;
            if (name == "." || name == "..")
                continue;
            // The settings use the long form, so "de" becomes "de_DE"; a name of another length,
            // such as "pt_BR", is listed as it is.
            if (name.size() == 2) {
                std::string upper = name;
                // The cast to unsigned char matters because toupper is undefined for negative
                // values other than EOF, which a plain char can hold.
                for (char& c : upper)
                    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
                name += "_" + upper;
            }
            LanguageCtrl.AddString(name.c_str());
        } while (win::FindNextFileA(find, &found));
        win::FindClose(find);
    }
    // A missing or empty folder still leaves one language to choose.
    if (LanguageCtrl.GetCount() == 0)
        LanguageCtrl.AddString("en_US");
    // FindString compares beginnings without regard to case, so a stored "de" selects "de_DE".
    // When nothing matches it returns -1, which leaves the list without a selection.
    CStr language = "en_US";
    if (Context)
        Context->GetOption("/LANG", language);
    // From the second entry onwards, wrapping round to the first.
    LanguageCtrl.SetCurSel(LanguageCtrl.FindString(0, language.c_str()));
}

void CCvs2PropPage::OnChanged() {
    SetModified(TRUE);
}

void CCvs2PropPage::OnProgressSettings() {
    // The dialog gets the context itself, and its result is not looked at here, so closing it does
    // not mark this page as changed.
    CProgressSettingsDlg dialog(Context.get(), this);
    dialog.DoModal();
}

BOOL CCvs2PropPage::OnApply() {
    // Checks still holds the values from loading until this call reads the boxes; the combo boxes
    // are not part of it and are asked directly below.
    UpdateData(TRUE);
    if (Context) {
        for (size_t i = 0; i < SvnOptionCheckBoxes.size(); ++i)
            Context->SetOption(SvnOptionCheckBoxes[i].Setting, Checks[i] != 0 ? "1" : "0");
        // Relies on the removal option being the table's last row, index 20 of 21.
        const size_t removeLocal = SvnOptionCheckBoxes.size() - 1;
        // Unchecking also forgets the "Forever" answer of the question before a check-out.
        if (Checks[removeLocal] == 0)
            Context->SetOption("/SVN/REMOVELOCFILEBEFORECHECKOUT_4EVR", "0");
        CString language;
        if (LanguageCtrl.GetCurSel() >= 0)
            LanguageCtrl.GetLBText(LanguageCtrl.GetCurSel(), language);
        Context->SetOption("/LANG", language.c_str());
        const int ask = AskMessageCtrl.GetCurSel();
        // Mirrors the order of the strings added in OnInitDialog. Index 0 and a list without a
        // selection, -1, both store "0".
        Context->SetOption("/SVN/ASKMESSAGE", ask == 1 ? "1" : ask == 2 ? "2" : "0");
    }
    return CPropertyPage::OnApply();
}
