// Edit controls: single or multi-line, read-only (also switched at run time), want-return,
// text limit, number-only and letter-case styles, selection and scrolling.
#pragma once

#include "platform/ui/controls/control.h"
#include "platform/ui/wnd.h"

#include <optional>

namespace ui {

class EditControl : public Control {
public:
    using Control::Control;

    const char* Kind() const override { return "edit"; }
    LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam) override;
    void Describe(ControlState& state) const override;
    // What changed of the text since a read of it, for a reader that follows a long log: of the
    // text of `generation`, as long as `length` then, the part from `from` on.
    struct TextPart {
        uint64_t generation = 0;
        size_t from = 0;
    };
    // Describe, the text given from the end of the earlier read when only appends came since;
    // whole (from 0) otherwise.
    TextPart DescribeSince(ControlState& state, uint64_t generation, size_t length) const;
    bool SetText(const std::string& text) override;

    bool Multiline() const { return (Style() & ES_MULTILINE) != 0; }
    bool ReadOnly() const { return (Style() & ES_READONLY) != 0; }
    bool WantReturn() const { return (Style() & ES_WANTRETURN) != 0; }
    void SetReadOnly(bool readOnly);

    void GetSel(int& start, int& end) const;
    // start -1 removes the selection; end -1 means the end of the text.
    void SetSel(int start, int end);
    // Replaces the selection (the program's EM_REPLACESEL): EN_UPDATE and EN_CHANGE follow.
    void ReplaceSel(const std::string& text);
    int LineCount() const;
    void LineScroll(int lines);
    void SetLimit(int limit) { limit_ = limit > 0 ? limit : 0x7FFFFFFE; }

    // What a person does. Each refuses (false, with the reason) what the control would not
    // take: typing into a read-only edit, past the limit, or letters into a number field.
    bool UserSetText(const std::string& text, std::string& why);
    bool UserType(const std::string& text, std::string& why);
    // The Return key in the edit itself: a new line when it wants returns.
    bool UserReturn(std::string& why);
    // A person scrolled the view of the text of `generation` (see DescribeSince) to put the line at
    // its top; a text set anew since has its own view.
    bool UserScroll(int line, uint64_t generation, std::string& why);

private:
    // Inserts typed text at the selection; false when nothing could be inserted.
    bool TypeText(const std::string& typed, std::string& why);
    std::string Adjusted(const std::string& text) const;
    void Changed();
    // Every change of the text but the program's appends forgets the counted lines.
    void TextChanged();
    // The text was changed otherwise than by an append at its end.
    void Rewritten() { ++generation_; }
    void DescribeOwn(ControlState& state) const;

    // The lines counted so far: a log that grows by appends is never counted again whole.
    mutable std::optional<int> lines_;
    int selStart_ = 0;
    int selEnd_ = 0;
    int firstLine_ = 0;
    int limit_ = 32767;
    bool modified_ = false;
    uint64_t generation_ = 0;
};

} // namespace ui

class CEdit : public CWnd {
public:
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
    void SetSel(int start, int end, BOOL noScroll = FALSE);
    void ReplaceSel(LPCSTR text, BOOL canUndo = FALSE);
    BOOL LineScroll(int lines, int chars = 0);
    BOOL SetReadOnly(BOOL readOnly = TRUE);
    void SetLimitText(UINT limit);
};
