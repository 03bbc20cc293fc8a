/*
 * Keeps an edit control's text and what goes with it: the selection, the first visible line, the
 * modified mark and a cached line count. Typing runs through TypeText, which filters, limits and
 * inserts; the program's SetText and ReplaceSel skip those checks. Each way of changing the text
 * ends in Changed, directly or through TextChanged, once the new state is complete. Rewritten is
 * called whenever the text does more than grow at its end, and DescribeSince relies on the
 * generation to hand a reader only the added tail.
 */
#include "platform/ui/controls/edit.h"

#include <algorithm>
#include <cctype>

namespace ui {

namespace {

std::unique_ptr<Control> MakeEdit(HWND hwnd, const CREATESTRUCTA& create) {
    return std::make_unique<EditControl>(hwnd, create);
}

} // namespace

// Works character by character, so the length never changes and a limit checked beforehand still
// holds. If both styles are set, upper case wins. The unsigned char parameter matters because
// toupper and tolower are undefined for negative values.
std::string EditControl::Adjusted(const std::string& text) const {
    std::string out = text;
    if ((Style() & ES_UPPERCASE) != 0)
        std::transform(out.begin(), out.end(), out.begin(),
                       [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    else if ((Style() & ES_LOWERCASE) != 0)
        std::transform(out.begin(), out.end(), out.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

// For changes that do not keep lines_ up to date themselves; the next LineCount counts again.
// ReplaceSel adjusts the count and calls Changed directly.
void EditControl::TextChanged() {
    lines_.reset();
    Changed();
}

void EditControl::Changed() {
    SendCommand(EN_UPDATE);
    SendCommand(EN_CHANGE);
}

bool EditControl::SetText(const std::string& text) {
    // The comparison uses the adjusted text, as that is the form text_ is stored in. Going from
    // "a" to "ab" counts as growth, from "ab" to "b" as a rewrite.
    std::string adjusted = Adjusted(text);
    // A log set again whole with a line added has only grown.
    if (adjusted.size() < text_.size() || adjusted.compare(0, text_.size(), text_) != 0)
        Rewritten();
    text_ = std::move(adjusted);
    selStart_ = selEnd_ = 0;
    firstLine_ = 0;
    modified_ = false;
    TextChanged();
    return true;
}

void EditControl::SetReadOnly(bool readOnly) {
    DWORD style = Style();
    style = readOnly ? (style | ES_READONLY) : (style & ~static_cast<DWORD>(ES_READONLY));
    win::SetWindowLongA(Hwnd(), GWL_STYLE, static_cast<LONG>(style));
}

void EditControl::GetSel(int& start, int& end) const {
    start = selStart_;
    end = selEnd_;
}

// Keeps 0 <= selStart_ <= selEnd_ <= length, which the replacing code relies on for its iterators
// and offsets. In a text of 5 characters, (0, -1) selects 0-5, (4, 2) becomes 2-4 and (9, 9) puts
// the caret at 5.
void EditControl::SetSel(int start, int end) {
    int length = static_cast<int>(text_.size());
    if (start < 0) {
        // A negative start drops the selection and leaves the caret where the selection ended.
        selStart_ = selEnd_ = std::min(selEnd_, length);
        return;
    }
    if (end < 0 || end > length)
        end = length;
    start = std::min(start, length);
    selStart_ = std::min(start, end);
    selEnd_ = std::max(start, end);
}

void EditControl::ReplaceSel(const std::string& text) {
    std::string piece = Adjusted(text);
    // Adjusting a known count saves scanning a long text on every append. It must happen before
    // the replace, while the old selection can still be read: 3 lines, one line break selected and
    // two in the piece give 3 + 2 - 1 = 4.
    if (lines_) {
        const auto begin = text_.begin() + selStart_;
        *lines_ += static_cast<int>(std::count(piece.begin(), piece.end(), '\n') -
                                    std::count(begin, text_.begin() + selEnd_, '\n'));
    }
    // Only an insertion that starts at the very end is pure growth.
    if (static_cast<size_t>(selStart_) != text_.size())
        Rewritten();
    text_.replace(static_cast<size_t>(selStart_), static_cast<size_t>(selEnd_ - selStart_), piece);
    selStart_ = selEnd_ = selStart_ + static_cast<int>(piece.size());
    Changed();
}

int EditControl::LineCount() const {
    if (!Multiline())
        return 1;
    // Counted on demand and then kept. An empty text has one line, "a\r\nb" has two; long lines
    // are not wrapped.
    if (!lines_)
        lines_ = 1 + static_cast<int>(std::count(text_.begin(), text_.end(), '\n'));
    return *lines_;
}

void EditControl::LineScroll(int lines) {
    if (!Multiline())
        return;
    firstLine_ = std::clamp(firstLine_ + lines, 0, std::max(LineCount() - 1, 0));
}

bool EditControl::TypeText(const std::string& typed, std::string& why) {
    if (ReadOnly()) {
        why = "read-only";
        return false;
    }
    // The piece is built in full first, so a character refused by ES_NUMBER leaves the text
    // untouched. Since '\r' is dropped and '\n' becomes "\r\n", both kinds of line end come out
    // the same.
    std::string piece;
    for (char c : typed) {
        if (c == '\r')
            continue;
        if (c == '\n') {
            if (!Multiline())
                continue;
            piece += "\r\n";
            continue;
        }
        if ((Style() & ES_NUMBER) != 0 && !std::isdigit(static_cast<unsigned char>(c))) {
            why = "only digits can be typed here";
            return false;
        }
        piece += c;
    }
    // Selected characters count as free, since the piece replaces them: limit 10, 8 characters and
    // 3 of them selected leave room for 10 - (8 - 3) = 5.
    int room = limit_ - (static_cast<int>(text_.size()) - (selEnd_ - selStart_));
    if (room < static_cast<int>(piece.size())) {
        // The part that fits is still typed and the call succeeds. Room can be negative when the
        // program has set a text longer than the limit, hence the max.
        piece.resize(static_cast<size_t>(std::max(room, 0)));
        SendCommand(EN_MAXTEXT);
        if (piece.empty()) {
            why = "the text limit of " + std::to_string(limit_) + " characters is reached";
            return false;
        }
    }
    piece = Adjusted(piece);
    if (static_cast<size_t>(selStart_) != text_.size())
        Rewritten();
    text_.replace(static_cast<size_t>(selStart_), static_cast<size_t>(selEnd_ - selStart_), piece);
    selStart_ = selEnd_ = selStart_ + static_cast<int>(piece.size());
    // Set before the notifications, so an EN_CHANGE handler that asks already finds the edit
    // modified.
    modified_ = true;
    TextChanged();
    return true;
}

bool EditControl::UserSetText(const std::string& text, std::string& why) {
    if (ReadOnly()) {
        why = "read-only";
        return false;
    }
    UserFocus();
    std::string old = text_;
    int oldStart = selStart_, oldEnd = selEnd_;
    // Selecting everything makes the typed text replace the old one in a single change. A text
    // over the limit is cut: limit 5 and 8 characters leave the first 5.
    selStart_ = 0;
    selEnd_ = static_cast<int>(text_.size());
    if (text.empty()) {
        Rewritten();
        text_.clear();
        selStart_ = selEnd_ = 0;
        modified_ = true;
        TextChanged();
        return true;
    }
    if (!TypeText(text, why)) {
        // The selection was widened above, and an EN_MAXTEXT handler may have run in between, so
        // text and selection are both put back and the line count is dropped.
        text_ = old;
        Rewritten();
        lines_.reset();
        selStart_ = oldStart;
        selEnd_ = oldEnd;
        return false;
    }
    return true;
}

bool EditControl::UserType(const std::string& text, std::string& why) {
    // Clicking into a field that has not the focus leaves the caret at the end of its text.
    if (win::GetFocus() != Hwnd()) {
        UserFocus();
        selStart_ = selEnd_ = static_cast<int>(text_.size());
    }
    // Each character is a change of its own with its own notifications, and those before a refusal
    // stay: in a digits-only edit "12x" leaves "12" typed, while UserSetText refuses it whole.
    for (char c : text) {
        if (!TypeText(std::string(1, c), why))
            return false;
    }
    return true;
}

bool EditControl::UserReturn(std::string& why) {
    if (!Multiline() || !WantReturn()) {
        why = "the edit does not take the Return key";
        return false;
    }
    return TypeText("\n", why);
}

LRESULT EditControl::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case EM_GETSEL:
        if (wParam != 0)
            *reinterpret_cast<DWORD*>(wParam) = static_cast<DWORD>(selStart_);
        if (lParam != 0)
            *reinterpret_cast<DWORD*>(lParam) = static_cast<DWORD>(selEnd_);
        // The result has only 16 bits for each position; larger ones are exact only through the
        // pointers.
        return MAKELONG(selStart_, selEnd_);
    case EM_SETSEL:
        SetSel(static_cast<int>(static_cast<INT_PTR>(wParam)), static_cast<int>(lParam));
        return 0;
    case EM_REPLACESEL:
        ReplaceSel(lParam != 0 ? reinterpret_cast<const char*>(lParam) : "");
        return 0;
    case EM_LINESCROLL:
        LineScroll(static_cast<int>(lParam));
        return Multiline() ? TRUE : FALSE;
    case EM_SCROLLCARET:
        firstLine_ = std::max(0, static_cast<int>(std::count(text_.begin(), text_.begin() + selEnd_, '\n')));
        return TRUE;
    case EM_GETFIRSTVISIBLELINE:
        return firstLine_;
    case EM_GETLINECOUNT:
        return LineCount();
    case EM_SETREADONLY:
        SetReadOnly(wParam != 0);
        return TRUE;
    case EM_LIMITTEXT:
        SetLimit(static_cast<int>(wParam));
        return 0;
    case EM_GETLIMITTEXT:
        return limit_;
    case EM_GETMODIFY:
        return modified_ ? TRUE : FALSE;
    case EM_SETMODIFY:
        modified_ = wParam != 0;
        return 0;
    case WM_KEYDOWN: {
        std::string why;
        if (wParam == VK_RETURN) {
            UserReturn(why);
        } else if (wParam == VK_BACK && !ReadOnly()) {
            // Without a selection, Backspace first selects the character before the caret, so one
            // erase serves both cases: a caret at 3 removes 2-3 and ends at 2. At position 0
            // nothing happens and nothing is sent.
            if (selStart_ == selEnd_ && selStart_ > 0)
                --selStart_;
            if (selStart_ != selEnd_) {
                Rewritten();
                text_.erase(static_cast<size_t>(selStart_), static_cast<size_t>(selEnd_ - selStart_));
                selEnd_ = selStart_;
                modified_ = true;
                TextChanged();
            }
        }
        return 0;
    }
    case WM_CHAR: {
        std::string why;
        // Return and Backspace also arrive as WM_CHAR codes below 0x20, after WM_KEYDOWN has dealt
        // with them.
        if (wParam >= 0x20)
            TypeText(std::string(1, static_cast<char>(wParam)), why);
        return 0;
    }
    case WM_GETDLGCODE: {
        LRESULT code = DLGC_HASSETSEL | DLGC_WANTCHARS | DLGC_WANTARROWS;
        auto* msg = reinterpret_cast<const MSG*>(lParam);
        // Claims the Return key from the dialog, which would otherwise press its default button.
        // The message pointer is null when the dialog asks in general.
        if (msg != nullptr && msg->message == WM_KEYDOWN && msg->wParam == VK_RETURN && Multiline() &&
            WantReturn())
            code |= DLGC_WANTMESSAGE;
        return code;
    }
    default:
        return Control::Handle(message, wParam, lParam);
    }
}

bool EditControl::UserScroll(int line, uint64_t generation, std::string& why) {
    if (!Multiline()) {
        why = "a single-line edit does not scroll by lines";
        return false;
    }
    // A line number taken from an earlier text may point at something else now, so the caller must
    // pass the generation it read.
    if (generation != generation_) {
        why = "the text was set anew";
        return false;
    }
    firstLine_ = std::clamp(line, 0, std::max(LineCount() - 1, 0));
    SendCommand(EN_VSCROLL);
    return true;
}

void EditControl::Describe(ControlState& state) const {
    Control::Describe(state);
    DescribeOwn(state);
}

EditControl::TextPart EditControl::DescribeSince(ControlState& state, uint64_t generation,
                                                 size_t length) const {
    DescribeFrame(state);
    DescribeOwn(state);
    TextPart part{generation_, 0};
    // A reader holding 100 characters of a text that grew to 130 gets from = 100 and the last 30.
    // If the generation differs, or the length exceeds the text, from stays 0 and the whole text
    // is sent.
    if (generation == generation_ && length <= text_.size())
        part.from = length;
    state.text = text_.substr(part.from);
    return part;
}

void EditControl::DescribeOwn(ControlState& state) const {
    state.readOnly = ReadOnly();
    state.position = firstLine_;
    state.rangeMax = limit_;
    state.detail = std::string(Multiline() ? "multi-line" : "single-line") +
                   (WantReturn() ? ", want return" : "") + ", selection " + std::to_string(selStart_) + "-" +
                   std::to_string(selEnd_);
}

void RegisterEditClass() {
    RegisterControlClass(WC_EDITA, &MakeEdit);
    RegisterWrapperClass(WC_EDITA, []() -> CWnd* { return new CEdit(); });
}

} // namespace ui

BOOL CEdit::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    return CWnd::Create(WC_EDITA, "", style, rect, parent, id);
}

void CEdit::SetSel(int start, int end, BOOL) {
    // Casting through INT_PTR keeps the sign of a negative start, which Handle turns back into an
    // int for SetSel.
    SendMessage(EM_SETSEL, static_cast<WPARAM>(static_cast<INT_PTR>(start)), end);
}

void CEdit::ReplaceSel(LPCSTR text, BOOL canUndo) {
    // A null text is sent as an empty one, which deletes the selection. Handle does not use
    // canUndo.
    SendMessage(EM_REPLACESEL, canUndo, reinterpret_cast<LPARAM>(text != nullptr ? text : ""));
}

BOOL CEdit::LineScroll(int lines, int chars) {
    // The line count travels in lParam and the characters in wParam; Handle reads only the lines.
    // A single-line edit answers FALSE.
    return static_cast<BOOL>(SendMessage(EM_LINESCROLL, static_cast<WPARAM>(chars), lines));
}

BOOL CEdit::SetReadOnly(BOOL readOnly) {
    return static_cast<BOOL>(SendMessage(EM_SETREADONLY, static_cast<WPARAM>(readOnly)));
}

void CEdit::SetLimitText(UINT limit) {
    SendMessage(EM_LIMITTEXT, limit);
}
