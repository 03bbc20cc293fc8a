// The wizard: the two pages, and Next running the clean-up.
#pragma once

#include "cleanup/pages.h"

class CpsWizard : public CPropertySheet {
public:
    CpsWizard();

    CFirstPage m_first;
    CSecondPage m_second;

protected:
    BOOL OnInitDialog() override;
    void OnWizNext();
    DECLARE_MESSAGE_MAP()

private:
    HICON m_hIcon = nullptr;
};
