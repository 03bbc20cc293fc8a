/*
 * Models a rich edit control as a string with a single "\r" for each line break, plus two vectors
 * of the same length: effects_ for formatting that was set, autoLink_ for addresses that were
 * detected. Text changes go through SetText or Replace, which resize all three and end in Changed,
 * where links are found again and the parent is notified as the event mask allows. Handle serves
 * window messages, while the User methods act as a person would and can refuse with a reason. Most
 * CRichEditCtrl methods just send the matching message.
 */
#include "platform/ui/controls/richedit.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace ui {

namespace {

// Effects outside this mask are ignored when a format is set and not reported when it is read. The
// CFM_ and CFE_ bits of these effects have equal values, so one mask serves both dwMask and
// dwEffects.
constexpr DWORD kEffectMask =
    CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE | CFM_STRIKEOUT | CFM_PROTECTED | CFM_LINK;

// "\r\n" and "\n" become the control's single "\r".
std::string ToContent(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        // c was read before the index moves, so a pair adds its '\r' and skips the '\n'; a lone
        // '\r' stays. "a\r\nb\nc" becomes "a\rb\rc".
        if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            ++i;
        out += c == '\n' ? '\r' : c;
    }
    return out;
}

std::string ToWindowText(const std::string& content) {
    std::string out;
    out.reserve(content.size() + content.size() / 16);
    for (char c : content) {
        if (c == '\r')
            out += "\r\n";
        else
            out += c;
    }
    return out;
}

bool StartsAt(const std::string& text, size_t at, const char* prefix) {
    size_t n = std::strlen(prefix);
    if (at + n > text.size())
        return false;
    for (size_t i = 0; i < n; ++i) {
        // Only the text is lowered, so prefix must be given in lower case. The cast is needed
        // because std::tolower is undefined for negative char values.
        if (std::tolower(static_cast<unsigned char>(text[at + i])) != prefix[i])
            return false;
    }
    return true;
}

bool EndsUrl(char c) {
    return std::isspace(static_cast<unsigned char>(c)) || c == '<' || c == '>' || c == '"' || c == '\r';
}

std::unique_ptr<Control> MakeRichEdit(HWND hwnd, const CREATESTRUCTA& create) {
    return std::make_unique<RichEditControl>(hwnd, create);
}

} // namespace

RichEditControl::RichEditControl(HWND hwnd, const CREATESTRUCTA& create) : Control(hwnd, create) {
    // The text given at creation is converted directly, without Changed, so it sends no
    // notification and starts with no links marked.
    content_ = ToContent(text_);
    effects_.assign(content_.size(), 0);
    autoLink_.assign(content_.size(), false);
}

std::string RichEditControl::Text() const {
    return ToWindowText(content_);
}

// Links are detected before the notifications go out, so a handler that asks about them sees the
// new text's links. The three character arrays must already have equal lengths here.
void RichEditControl::Changed() {
    Changing change(*this);
    if (autoUrl_)
        DetectUrls();
    if ((eventMask_ & ENM_UPDATE) != 0)
        SendCommand(EN_UPDATE);
    if ((eventMask_ & ENM_CHANGE) != 0)
        SendCommand(EN_CHANGE);
}

// Drops all formatting set on single characters and moves the selection and the scroll position to
// the start. Neither the text limit nor read-only is checked here or in Replace; the User methods
// do that for typed input.
bool RichEditControl::SetText(const std::string& text) {
    Changing change(*this);
    content_ = ToContent(text);
    effects_.assign(content_.size(), defaultEffects_);
    autoLink_.assign(content_.size(), false);
    selFirst_ = selEnd_ = 0;
    firstLine_ = 0;
    Changed();
    return true;
}

void RichEditControl::GetSel(LONG& first, LONG& end) const {
    first = selFirst_;
    end = selEnd_;
}

void RichEditControl::SetSel(LONG first, LONG end) {
    Changing change(*this);
    auto length = static_cast<LONG>(content_.size());
    // A negative first collapses the selection to its end: 3-7 becomes 7-7, whatever end was
    // passed.
    if (first < 0) {
        selFirst_ = selEnd_ = std::min(selEnd_, length);
        return;
    }
    // A negative end means the end of the text, so (0, -1) selects everything. Reversed bounds are
    // swapped below: in ten characters, (5, 2) selects 2-5.
    if (end < 0 || end > length)
        end = length;
    first = std::min(first, length);
    selFirst_ = std::min(first, end);
    selEnd_ = std::max(first, end);
}

// Needs 0 <= first <= end <= content_.size() and does not check it; callers pass the selection or
// the whole text. The caret ends up behind the inserted piece.
void RichEditControl::Replace(LONG first, LONG end, const std::string& piece, bool byUser) {
    Changing change(*this);
    std::string inserted = ToContent(piece);
    // New text takes the look of the character before it, so typing after bold stays bold.
    // CFE_LINK is dropped so that a link set by format does not grow with what is typed behind it.
    DWORD carried = first > 0 ? (effects_[static_cast<size_t>(first - 1)] & ~static_cast<DWORD>(CFE_LINK))
                              : defaultEffects_;
    content_.replace(static_cast<size_t>(first), static_cast<size_t>(end - first), inserted);
    // effects_ gets the same cut and insertion as content_. Putting "X" over 2-4 of "abcdef"
    // leaves "abXef" and five entries in each; a mismatch would shift formatting onto other
    // characters.
    effects_.erase(effects_.begin() + first, effects_.begin() + end);
    effects_.insert(effects_.begin() + first, inserted.size(), carried);
    // The old flags no longer line up with the text. Changed fills them again if detection is on.
    autoLink_.assign(content_.size(), false);
    selFirst_ = selEnd_ = first + static_cast<LONG>(inserted.size());
    (void)byUser;
    Changed();
}

void RichEditControl::ReplaceSel(const std::string& text) {
    Changing change(*this);
    Replace(selFirst_, selEnd_, text, false);
}

std::string RichEditControl::TextRange(LONG first, LONG end) const {
    auto length = static_cast<LONG>(content_.size());
    if (end < 0 || end > length)
        end = length;
    // The clamp relies on end being settled first. Reversed bounds give an empty string here,
    // where SetSel would swap them.
    first = std::clamp<LONG>(first, 0, end);
    return content_.substr(static_cast<size_t>(first), static_cast<size_t>(end - first));
}

DWORD RichEditControl::SetEventMask(DWORD mask) {
    Changing change(*this);
    DWORD previous = eventMask_;
    eventMask_ = mask;
    return previous;
}

void RichEditControl::SetAutoUrlDetect(bool on) {
    Changing change(*this);
    autoUrl_ = on;
    // Switching detection off removes only detected links; those set through SetCharFormat live in
    // effects_ and stay.
    autoLink_.assign(content_.size(), false);
    if (on)
        DetectUrls();
}

void RichEditControl::DetectUrls() {
    Changing change(*this);
    static const char* const kStarts[] = {"http://", "https://", "ftp://", "file://",
                                          "mailto:", "news:",    "www."};
    autoLink_.assign(content_.size(), false);
    size_t i = 0;
    while (i < content_.size()) {
        // A prefix counts only at the start of a word, so "news:" inside "oldnews:" is passed
        // over. The '(' lets an address in brackets be found.
        bool wordStart = i == 0 || EndsUrl(content_[i - 1]) || content_[i - 1] == '(';
        bool found = false;
        if (wordStart) {
            for (const char* start : kStarts) {
                if (StartsAt(content_, i, start)) {
                    found = true;
                    break;
                }
            }
        }
        if (!found) {
            ++i;
            continue;
        }
        // For "(news:abc)," the word found at 1 runs through the comma; the comma and the bracket
        // are then cut, leaving 1-9 marked, end excluded.
        size_t end = i;
        while (end < content_.size() && !EndsUrl(content_[end]))
            ++end;
        // Trailing punctuation closes a sentence, not the address.
        while (end > i && std::strchr(".,;:!?)'", content_[end - 1]) != nullptr)
            --end;
        std::fill(autoLink_.begin() + static_cast<long>(i), autoLink_.begin() + static_cast<long>(end), true);
        // Resumes behind the marked part; i + 1 guarantees that the loop moves on.
        i = std::max(end, i + 1);
    }
}

void RichEditControl::SetCharFormat(UINT scope, const CHARFORMATA& format) {
    Changing change(*this);
    DWORD mask = format.dwMask & kEffectMask;
    // Bits outside the mask keep their value. With bold and italic in dwMask and only bold in
    // dwEffects, bold goes on, italic goes off and underline is untouched.
    auto apply = [&](DWORD& effects) { effects = (effects & ~mask) | (format.dwEffects & mask); };
    if ((scope & SCF_ALL) != 0) {
        for (DWORD& e : effects_)
            apply(e);
        // The default changes too, so text put in at position 0 or by a later SetText gets the
        // same look.
        apply(defaultEffects_);
    } else if ((scope & SCF_SELECTION) != 0) {
        for (LONG i = selFirst_; i < selEnd_; ++i)
            apply(effects_[static_cast<size_t>(i)]);
    } else {
        apply(defaultEffects_);
    }
}

void RichEditControl::GetCharFormat(UINT scope, CHARFORMATA& format) const {
    format.dwMask = kEffectMask;
    // With nothing selected, SCF_SELECTION reports the character before the caret, the one Replace
    // copies from, or the default at position 0.
    if ((scope & SCF_SELECTION) == 0 || selFirst_ >= selEnd_) {
        format.dwEffects = (scope & SCF_SELECTION) != 0 && selFirst_ > 0
                               ? effects_[static_cast<size_t>(selFirst_ - 1)]
                               : defaultEffects_;
        return;
    }
    DWORD first = effects_[static_cast<size_t>(selFirst_)];
    // Starts with every effect and loses each one in which some character differs from the first.
    // For a bold character followed by a bold italic one, bold stays in dwMask and italic leaves
    // it, telling the caller that italic is mixed.
    DWORD same = kEffectMask;
    for (LONG i = selFirst_; i < selEnd_; ++i)
        same &= ~(effects_[static_cast<size_t>(i)] ^ first);
    format.dwMask = same;
    format.dwEffects = first;
}

// Merges set and detected links, so callers need not know which kind they met. Positions outside
// the text give 0.
DWORD RichEditControl::EffectsAt(LONG position) const {
    if (position < 0 || static_cast<size_t>(position) >= content_.size())
        return 0;
    DWORD e = effects_[static_cast<size_t>(position)];
    if (autoLink_[static_cast<size_t>(position)])
        e |= CFE_LINK;
    return e;
}

std::vector<std::pair<int, int>> RichEditControl::Runs(DWORD effect) const {
    std::vector<std::pair<int, int>> runs;
    int start = -1;
    // Goes one step past the last character, where on is false, so a run reaching the end of the
    // text is closed too. Pairs exclude their end: characters 2, 3 and 4 give (2, 5).
    for (size_t i = 0; i <= content_.size(); ++i) {
        bool on = i < content_.size() && (EffectsAt(static_cast<LONG>(i)) & effect) != 0;
        if (on && start < 0)
            start = static_cast<int>(i);
        if (!on && start >= 0) {
            runs.emplace_back(start, static_cast<int>(i));
            start = -1;
        }
    }
    return runs;
}

bool RichEditControl::UserSetText(const std::string& text, std::string& why) {
    Changing change(*this);
    if (ReadOnly()) {
        why = "read-only";
        return false;
    }
    UserFocus();
    std::string content = ToContent(text);
    // Measured after conversion, so a "\r\n" counts as one character. Focus has already moved by
    // now, even if the text is refused.
    if (static_cast<int>(content.size()) > limit_) {
        why = "the text limit of " + std::to_string(limit_) + " characters is reached";
        return false;
    }
    Replace(0, static_cast<LONG>(content_.size()), content, true);
    return true;
}

bool RichEditControl::UserType(const std::string& text, std::string& why) {
    Changing change(*this);
    if (ReadOnly()) {
        why = "read-only";
        return false;
    }
    // Without the focus, typing starts at the end of the text and any earlier selection is given
    // up; with it, the current selection is replaced.
    if (win::GetFocus() != Hwnd()) {
        UserFocus();
        selFirst_ = selEnd_ = static_cast<LONG>(content_.size());
    }
    for (char c : text) {
        // Selected characters are about to go, so they do not count. The test runs for each
        // character: with a limit of 5 and "abcd" present, typing "xy" keeps the 'x' and then
        // returns false.
        if (static_cast<int>(content_.size()) - (selEnd_ - selFirst_) >= limit_) {
            why = "the text limit of " + std::to_string(limit_) + " characters is reached";
            return false;
        }
        Replace(selFirst_, selEnd_, std::string(1, c), true);
    }
    return true;
}

bool RichEditControl::UserClickLink(LONG position, std::string& why) {
    Changing change(*this);
    if ((EffectsAt(position) & CFE_LINK) == 0) {
        why = "no link at position " + std::to_string(position);
        return false;
    }
    if ((eventMask_ & ENM_LINK) == 0) {
        why = "the control does not report links (no ENM_LINK in its event mask)";
        return false;
    }
    // Widens the position to the whole unbroken stretch of link characters, since EN_LINK reports
    // a range and not the point clicked.
    LONG first = position;
    while (first > 0 && (EffectsAt(first - 1) & CFE_LINK) != 0)
        --first;
    LONG end = position;
    while (static_cast<size_t>(end) < content_.size() && (EffectsAt(end) & CFE_LINK) != 0)
        ++end;
    // Both halves of the click are sent with the same range, since a parent may act on either the
    // press or the release.
    for (UINT mouse : {static_cast<UINT>(WM_LBUTTONDOWN), static_cast<UINT>(WM_LBUTTONUP)}) {
        ENLINK link{};
        link.msg = mouse;
        link.chrg = CHARRANGE{first, end};
        SendNotify(link.nmhdr, EN_LINK);
    }
    return true;
}

LRESULT RichEditControl::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case EM_EXGETSEL:
        if (lParam != 0)
            *reinterpret_cast<CHARRANGE*>(lParam) = CHARRANGE{selFirst_, selEnd_};
        return 0;
    case EM_EXSETSEL: {
        if (lParam != 0) {
            const auto* r = reinterpret_cast<const CHARRANGE*>(lParam);
            SetSel(r->cpMin, r->cpMax);
        }
        return selEnd_;
    }
    case EM_GETSEL:
        if (wParam != 0)
            *reinterpret_cast<DWORD*>(wParam) = static_cast<DWORD>(selFirst_);
        if (lParam != 0)
            *reinterpret_cast<DWORD*>(lParam) = static_cast<DWORD>(selEnd_);
        // MAKELONG keeps 16 bits of each position; beyond 65535 only the pointers or EM_EXGETSEL
        // give the full values.
        return MAKELONG(selFirst_, selEnd_);
    case EM_SETSEL:
        // wParam is unsigned, so it passes through INT_PTR to bring a -1 back as negative, which
        // SetSel treats specially.
        SetSel(static_cast<LONG>(static_cast<INT_PTR>(wParam)), static_cast<LONG>(lParam));
        return 0;
    case EM_REPLACESEL:
        ReplaceSel(lParam != 0 ? reinterpret_cast<const char*>(lParam) : "");
        return 0;
    case EM_HIDESELECTION:
        HideSelection(wParam != 0);
        return 0;
    case EM_SETEVENTMASK:
        return static_cast<LRESULT>(SetEventMask(static_cast<DWORD>(lParam)));
    case EM_GETEVENTMASK:
        return static_cast<LRESULT>(eventMask_);
    case EM_SETCHARFORMAT:
        if (lParam != 0)
            SetCharFormat(static_cast<UINT>(wParam), *reinterpret_cast<const CHARFORMATA*>(lParam));
        return TRUE;
    case EM_GETCHARFORMAT: {
        if (lParam == 0)
            return 0;
        auto* format = reinterpret_cast<CHARFORMATA*>(lParam);
        GetCharFormat(static_cast<UINT>(wParam), *format);
        return static_cast<LRESULT>(format->dwMask);
    }
    case EM_GETSELTEXT: {
        std::string text = TextRange(selFirst_, selEnd_);
        if (lParam != 0) {
            // The message carries no buffer size, so the caller's buffer must have room for the
            // selection and the closing null.
            std::memcpy(reinterpret_cast<char*>(lParam), text.c_str(), text.size() + 1);
        }
        return static_cast<LRESULT>(text.size());
    }
    case EM_GETTEXTRANGE: {
        if (lParam == 0)
            return 0;
        auto* range = reinterpret_cast<TEXTRANGEA*>(lParam);
        std::string text = TextRange(range->chrg.cpMin, range->chrg.cpMax);
        if (range->lpstrText != nullptr)
            std::memcpy(range->lpstrText, text.c_str(), text.size() + 1);
        return static_cast<LRESULT>(text.size());
    }
    case EM_AUTOURLDETECT:
        SetAutoUrlDetect(wParam != 0);
        return 0;
    case EM_SETREADONLY: {
        DWORD style = Style();
        style = wParam != 0 ? (style | ES_READONLY) : (style & ~static_cast<DWORD>(ES_READONLY));
        win::SetWindowLongA(Hwnd(), GWL_STYLE, static_cast<LONG>(style));
        return TRUE;
    }
    case EM_LIMITTEXT:
    case EM_EXLIMITTEXT: {
        auto limit = static_cast<int>(message == EM_EXLIMITTEXT ? lParam : static_cast<LPARAM>(wParam));
        // Zero or less selects a default, which depends on the message. EM_EXLIMITTEXT brings its
        // value in lParam, EM_LIMITTEXT in wParam.
        limit_ = limit > 0 ? limit : (message == EM_EXLIMITTEXT ? 32767 : 0x7FFFFFFE);
        return 0;
    }
    case EM_GETLIMITTEXT:
        return limit_;
    case EM_GETLINECOUNT:
        // Counts line breaks, not wrapped lines; empty text is one line.
        return 1 + static_cast<LRESULT>(std::count(content_.begin(), content_.end(), '\r'));
    case EM_LINESCROLL: {
        auto lines = 1 + static_cast<int>(std::count(content_.begin(), content_.end(), '\r'));
        firstLine_ = std::clamp(firstLine_ + static_cast<int>(lParam), 0, std::max(lines - 1, 0));
        return TRUE;
    }
    case EM_GETFIRSTVISIBLELINE:
        return firstLine_;
    case WM_GETDLGCODE: {
        LRESULT code = DLGC_HASSETSEL | DLGC_WANTCHARS | DLGC_WANTARROWS;
        auto* msg = reinterpret_cast<const MSG*>(lParam);
        // Enter is claimed only when both styles are set; otherwise the dialog may use it for its
        // default button. lParam is null when the query concerns no particular key.
        if (msg != nullptr && msg->message == WM_KEYDOWN && msg->wParam == VK_RETURN &&
            (Style() & (ES_MULTILINE | ES_WANTRETURN)) == (ES_MULTILINE | ES_WANTRETURN))
            code |= DLGC_WANTMESSAGE;
        return code;
    }
    case WM_KEYDOWN: {
        std::string why;
        if (wParam == VK_RETURN &&
            (Style() & (ES_MULTILINE | ES_WANTRETURN)) == (ES_MULTILINE | ES_WANTRETURN))
            UserType("\n", why);
        return 0;
    }
    case WM_CHAR: {
        std::string why;
        // Control characters are dropped. Enter also arrives as a WM_CHAR of 0x0D after its
        // WM_KEYDOWN, and would otherwise break the line twice.
        if (wParam >= 0x20)
            UserType(std::string(1, static_cast<char>(wParam)), why);
        return 0;
    }
    default:
        return Control::Handle(message, wParam, lParam);
    }
}

void RichEditControl::Describe(ControlState& state) const {
    Control::Describe(state);
    state.readOnly = ReadOnly();
    state.position = firstLine_;
    // Runs count each line break as one character, so after every break they fall one further
    // behind offsets into Text(), which has "\r\n".
    state.underlines = Runs(CFE_UNDERLINE);
    state.links = Runs(CFE_LINK);
    state.detail = "selection " + std::to_string(selFirst_) + "-" + std::to_string(selEnd_) +
                   (selectionHidden_ ? " (hidden)" : "") + (autoUrl_ ? ", detects addresses" : "");
}

void RegisterRichEditClasses() {
    // All three class names share one factory and one wrapper type, so a window behaves the same
    // under each of them.
    RegisterControlClass(RICHEDIT_CLASS10A, &MakeRichEdit);
    RegisterWrapperClass(RICHEDIT_CLASS10A, []() -> CWnd* { return new CRichEditCtrl(); });
    RegisterControlClass(RICHEDIT_CLASSA, &MakeRichEdit);
    RegisterWrapperClass(RICHEDIT_CLASSA, []() -> CWnd* { return new CRichEditCtrl(); });
    RegisterControlClass(MSFTEDIT_CLASS, &MakeRichEdit);
    RegisterWrapperClass(MSFTEDIT_CLASS, []() -> CWnd* { return new CRichEditCtrl(); });
}

} // namespace ui

DWORD CRichEditCtrl::SetEventMask(DWORD mask) {
    return static_cast<DWORD>(SendMessage(EM_SETEVENTMASK, 0, static_cast<LPARAM>(mask)));
}

DWORD CRichEditCtrl::GetEventMask() const {
    return static_cast<DWORD>(SendMessage(EM_GETEVENTMASK));
}

void CRichEditCtrl::SetSel(long first, long end) {
    CHARRANGE range{static_cast<LONG>(first), static_cast<LONG>(end)};
    SendMessage(EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&range));
}

void CRichEditCtrl::GetSel(long& first, long& end) const {
    // Zeroed first, so both results are 0 if nothing fills the range.
    CHARRANGE range{};
    SendMessage(EM_EXGETSEL, 0, reinterpret_cast<LPARAM>(&range));
    first = range.cpMin;
    end = range.cpMax;
}

void CRichEditCtrl::HideSelection(BOOL hide, BOOL) {
    SendMessage(EM_HIDESELECTION, static_cast<WPARAM>(hide));
}

BOOL CRichEditCtrl::SetSelectionCharFormat(CHARFORMAT& format) {
    return static_cast<BOOL>(SendMessage(EM_SETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&format)));
}

CString CRichEditCtrl::GetSelText() const {
    // Reads from the control object, because EM_GETSELTEXT would need a buffer sized beforehand.
    return ui::WithControlOr<ui::RichEditControl>(m_hWnd, CString(), [](ui::RichEditControl& c) {
        LONG first = 0, end = 0;
        c.GetSel(first, end);
        return CString(c.TextRange(first, end));
    });
}

BOOL CRichEditCtrl::SetAutoURLDetect(BOOL enable) {
    SendMessage(EM_AUTOURLDETECT, static_cast<WPARAM>(enable));
    return TRUE;
}

void CRichEditCtrl::LimitText(long limit) {
    // A limit of 0 therefore becomes 32767 in the handler.
    SendMessage(EM_EXLIMITTEXT, 0, limit);
}
