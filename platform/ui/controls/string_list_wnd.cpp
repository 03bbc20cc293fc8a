#include "platform/ui/controls/string_list_wnd.h"

namespace ui {

int StringListWnd::SendIndexText(UINT message, int index, LPCSTR text) const {
    return static_cast<int>(SendMessage(message, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text)));
}

BOOL StringListWnd::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    return CWnd::Create(messages_->className, "", style, rect, parent, id);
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

int StringListWnd::SelectString(int start, LPCSTR text) {
    return SendIndexText(messages_->selectString, start, text);
}

int StringListWnd::SetItemData(int index, DWORD_PTR data) {
    return static_cast<int>(
        SendMessage(messages_->setItemData, static_cast<WPARAM>(index), static_cast<LPARAM>(data)));
}

DWORD_PTR StringListWnd::GetItemData(int index) const {
    return static_cast<DWORD_PTR>(SendMessage(messages_->getItemData, static_cast<WPARAM>(index)));
}

} // namespace ui
