// The wizard's two pages: the operation and the folder, then the log.
#pragma once

#include "platform/ui/mfc.h"

class CFirstPage : public CPropertyPage {
public:
    CFirstPage();

    CEdit m_folder;
    CComboBox m_operation;

    BOOL OnSetActive() override;

protected:
    void DoDataExchange(CDataExchange* dx) override;
    void OnBrowse();
    DECLARE_MESSAGE_MAP()
};

class CSecondPage : public CPropertyPage {
public:
    CSecondPage();

    CEdit m_log;

    BOOL OnSetActive() override;

protected:
    void DoDataExchange(CDataExchange* dx) override;
};

namespace brask {
// The shell's folder chooser owned by the window; empty when the user cancelled.
std::string BrowseForFolder(CWnd* owner);
} // namespace brask
