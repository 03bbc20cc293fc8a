#include "cleanup/wizard.h"

#include "cleanup/cleanup_run.h"
#include "cleanup/resource.h"

namespace {

// The box's text, then what failed and what the walk left, one line each.
std::string WithDetails(std::string box, const brask::CleanupRun& run) {
    if (!run.failure.empty())
        box += "\n" + run.failure;
    for (const std::string& line : run.notDeleted)
        box += "\n" + line;
    return box;
}

} // namespace

// clang-format off
BEGIN_MESSAGE_MAP(CpsWizard, CPropertySheet)
    ON_COMMAND(ID_WIZNEXT, &CpsWizard::OnWizNext)
END_MESSAGE_MAP()
// clang-format on

CpsWizard::CpsWizard() {
    brask::RegisterTemplates();
    m_nSheetId = IDD_BRASK_WIZARD;
    AddPage(&m_first);
    AddPage(&m_second);
    m_hIcon = ui::LoadIconResource(IDR_MAINFRAME);
}

BOOL CpsWizard::OnInitDialog() {
    BOOL result = CPropertySheet::OnInitDialog();
    m_first.m_operation.AddString("Cleanup working folder");
    m_first.m_operation.SetCurSel(0);
    CenterWindow();
    SetIcon(m_hIcon, TRUE);
    SetIcon(m_hIcon, FALSE);
    return result;
}

void CpsWizard::OnWizNext() {
    CString typed;
    m_first.m_folder.GetWindowText(typed);
    const std::string text = typed.c_str();
    if (text.empty()) {
        MessageBox("Please, choose folder.", "Error", MB_ICONERROR | MB_OK);
        return;
    }
    brask::CleanupRun run = brask::RunCleanup(brask::FolderFromText(text));
    switch (run.outcome) {
    case brask::CleanupRun::NoClient:
        MessageBox((text + "Cannot create Vexor").c_str(), "Error", MB_ICONERROR | MB_OK);
        return;
    case brask::CleanupRun::NotWorkingCopy:
        MessageBox(WithDetails(text + " is not working copy", run).c_str(), "Error", MB_ICONERROR | MB_OK);
        return;
    case brask::CleanupRun::Failed:
        MessageBox(WithDetails(text + " Error", run).c_str(), "Error", MB_ICONERROR | MB_OK);
        return;
    case brask::CleanupRun::Done:
        break;
    }
    SetActivePage(&m_second);
    m_second.m_log.SetWindowText(run.log.c_str());
    MessageBox(" Work finished.", "Message", MB_OK);
}
