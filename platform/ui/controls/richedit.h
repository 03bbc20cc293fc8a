// Rich edit controls: text with character effects per range (underline, link, bold, italic),
// a selection that can be hidden, an event mask that decides which notifications the parent
// gets, automatic detection of web addresses, and the EN_LINK notification when a link is
// clicked.
//
// Positions count a line break as one character, as the rich edit does: the window text has
// "\r\n" at each break, the control keeps one "\r".
#pragma once

#include "platform/ui/controls/control.h"
#include "platform/ui/wnd.h"

#include <vector>

namespace ui {

class RichEditControl : public Control {
public:
    RichEditControl(HWND hwnd, const CREATESTRUCTA& create);

    const char* Kind() const override { return "rich edit"; }
    bool Counted() const override { return true; }
    LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam) override;
    void Describe(ControlState& state) const override;
    std::string Text() const override;
    bool SetText(const std::string& text) override;

    // The text as the control counts it (one "\r" per line break).
    const std::string& Content() const { return content_; }
    bool ReadOnly() const { return (Style() & ES_READONLY) != 0; }

    void GetSel(LONG& first, LONG& end) const;
    // first -1 removes the selection; end -1 is the end of the text.
    void SetSel(LONG first, LONG end);
    void HideSelection(bool hide) {
        Changing change(*this);
        selectionHidden_ = hide;
    }
    void ReplaceSel(const std::string& text);
    std::string TextRange(LONG first, LONG end) const;

    DWORD SetEventMask(DWORD mask);
    void SetAutoUrlDetect(bool on);

    // SCF_SELECTION, SCF_ALL or SCF_DEFAULT, as EM_SETCHARFORMAT takes them.
    void SetCharFormat(UINT scope, const CHARFORMATA& format);
    void GetCharFormat(UINT scope, CHARFORMATA& format) const;
    // The effects of one character (CFE_*), automatic links included.
    DWORD EffectsAt(LONG position) const;
    // Runs of characters that carry the effect, as [first, end) ranges.
    std::vector<std::pair<int, int>> Runs(DWORD effect) const;

    bool UserSetText(const std::string& text, std::string& why);
    bool UserType(const std::string& text, std::string& why);
    // A click on the character at `position`: EN_LINK (button down, then up) when it is part of
    // a link and the event mask asks for links. False, with the reason, otherwise.
    bool UserClickLink(LONG position, std::string& why);

private:
    void Replace(LONG first, LONG end, const std::string& piece, bool byUser);
    void DetectUrls();
    void Changed();

    std::string content_;
    std::vector<DWORD> effects_;
    std::vector<bool> autoLink_;
    DWORD defaultEffects_ = 0;
    LONG selFirst_ = 0;
    LONG selEnd_ = 0;
    bool selectionHidden_ = false;
    DWORD eventMask_ = 0;
    bool autoUrl_ = false;
    int limit_ = 32767;
    int firstLine_ = 0;
};

} // namespace ui

class CRichEditCtrl : public CWnd {
public:
    DWORD SetEventMask(DWORD mask);
    DWORD GetEventMask() const;
    void SetSel(long first, long end);
    void GetSel(long& first, long& end) const;
    void HideSelection(BOOL hide, BOOL permanent);
    BOOL SetSelectionCharFormat(CHARFORMAT& format);
    CString GetSelText() const;
    BOOL SetAutoURLDetect(BOOL enable = TRUE);
    void LimitText(long limit = 0);
};
