// The framework wrapper calls that list boxes and combo boxes share: each forwards to the
// control's message, which the two kinds name differently (LB_ADDSTRING, CB_ADDSTRING, ...).
#pragma once

#include "platform/ui/wnd.h"

namespace ui {

struct StringListMessages {
    UINT addString;
    UINT insertString;
    UINT deleteString;
    UINT resetContent;
    UINT getCount;
    UINT getCurSel;
    UINT setCurSel;
    UINT findString;
    UINT findStringExact;
};

class StringListWnd : public CWnd {
public:
    int AddString(LPCSTR text);
    int InsertString(int index, LPCSTR text);
    int DeleteString(UINT index);
    void ResetContent();
    int GetCount() const;
    int GetCurSel() const;
    int SetCurSel(int index);
    int FindString(int start, LPCSTR text) const;
    int FindStringExact(int start, LPCSTR text) const;

protected:
    explicit StringListWnd(const StringListMessages& messages) : messages_(&messages) {}

private:
    int SendIndexText(UINT message, int index, LPCSTR text) const;

    const StringListMessages* messages_;
};

} // namespace ui
