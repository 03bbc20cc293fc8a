/*
 * Turns each list call into a window message whose number comes from the table given at
 * construction, so one body serves both kinds of control. The table is kept by pointer and must
 * outlive the wrapper; results come back narrowed to int, with error values such as -1 intact.
 */
#include "platform/ui/controls/string_list_wnd.h"

namespace ui {

int StringListWnd::SendIndexText(UINT message, int index, LPCSTR text) const {
    // The cast sign-extends, so an index of -1 (append, or search from the first item) is still -1
    // when read back as an int.
    return static_cast<int>(SendMessage(message, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text)));
}

int StringListWnd::AddString(LPCSTR text) {
    return static_cast<int>(SendMessage(messages_->addString, 0, reinterpret_cast<LPARAM>(text)));
}

int StringListWnd::InsertString(int index, LPCSTR text) {
    return SendIndexText(messages_->insertString, index, text);
}

int StringListWnd::DeleteString(UINT index) {
    return static_cast<int>(SendMessage(messages_->deleteString, index));
}

void StringListWnd::ResetContent() {
    SendMessage(messages_->resetContent);
}

int StringListWnd::GetCount() const {
    return static_cast<int>(SendMessage(messages_->getCount));
}

int StringListWnd::GetCurSel() const {
    return static_cast<int>(SendMessage(messages_->getCurSel));
}

int StringListWnd::SetCurSel(int index) {
    return static_cast<int>(SendMessage(messages_->setCurSel, static_cast<WPARAM>(index)));
}

int StringListWnd::FindString(int start, LPCSTR text) const {
    return SendIndexText(messages_->findString, start, text);
}

int StringListWnd::FindStringExact(int start, LPCSTR text) const {
    return SendIndexText(messages_->findStringExact, start, text);
}

} // namespace ui
