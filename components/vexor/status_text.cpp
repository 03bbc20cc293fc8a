/*
 * Turns one libsvn status record into the fixed-width line of text that stands for it. StatusText
 * builds on StatusColumns, which fills eight one-character columns from the record's states, flags
 * and locks, and then appends revisions and author for versioned items. Both read the record
 * through in.status without a null check, so the caller must set it. Nothing is kept between
 * calls.
 */
#include "components/vexor/status_text.h"

#include <charconv>
#include <cstring>
#include <string_view>

namespace vexor {

namespace {

char StateLetter(svn_wc_status_kind kind) {
    switch (kind) {
    case svn_wc_status_none:
    case svn_wc_status_normal:
        return ' ';
    case svn_wc_status_added:
        return 'A';
    case svn_wc_status_missing:
    case svn_wc_status_incomplete:
        return '!';
    case svn_wc_status_deleted:
        return 'D';
    case svn_wc_status_replaced:
        return 'R';
    case svn_wc_status_modified:
        return 'M';
    case svn_wc_status_conflicted:
        return 'C';
    case svn_wc_status_obstructed:
        return '~';
    case svn_wc_status_ignored:
        return 'I';
    case svn_wc_status_external:
        return 'X';
    case svn_wc_status_unversioned:
    default:
        return '?';
    }
}

// The item's state as svn shows it: the text's own state when the node state is only
// "modified" or "conflicted" (which may come from the properties), and an unversioned victim
// of a tree conflict as missing.
svn_wc_status_kind CombinedState(const svn_client_status_t& s) {
    // An item with only a property edit has node state modified but text state normal, so column 0
    // stays blank and column 1 shows "M".
    switch (s.node_status) {
    case svn_wc_status_conflicted:
        if (!s.versioned && s.conflicted)
            return svn_wc_status_missing;
        return s.text_status;
    case svn_wc_status_modified:
        return s.text_status;
    default:
        return s.node_status;
    }
}

// The revision columns are eight wide, right-aligned, as "%8ld" writes them (a wider number
// widens its column).
constexpr size_t kRevisionWidth = 8;

void AppendRightAligned(std::string& text, std::string_view item) {
    // The test also keeps the unsigned subtraction from wrapping: "120" gets five blanks, a
    // nine-digit number none.
    if (item.size() < kRevisionWidth)
        text.append(kRevisionWidth - item.size(), ' ');
    text += item;
}

void AppendRevision(std::string& text, svn_revnum_t revision) {
    char digits[24];
    // to_chars writes no terminating null, so the length comes from end; 24 characters hold any
    // 64-bit value with its sign.
    auto [end, ec] = std::to_chars(digits, digits + sizeof digits, static_cast<long>(revision));
    AppendRightAligned(text,
                       std::string_view(digits, ec == std::errc() ? static_cast<size_t>(end - digits) : 0));
}

} // namespace

char LockLetter(const svn_lock_t* mine, const svn_lock_t* theirs, bool serverAsked) {
    if (!serverAsked)
        return mine != nullptr ? 'K' : ' ';
    if (theirs != nullptr) {
        if (mine != nullptr) {
            const char* own = mine->token != nullptr ? mine->token : "";
            const char* other = theirs->token != nullptr ? theirs->token : "";
            // Tokens are compared by content, a null one counting as empty; a different token in
            // the repository means the lock held here was taken over.
            return std::string_view(own) == other ? 'K' : 'T';
        }
        return 'O';
    }
    // The server was asked and reported no lock, so one still recorded here is broken.
    return mine != nullptr ? 'B' : ' ';
}

std::string StatusColumns(const StatusTextInput& in) {
    const svn_client_status_t& s = *in.status;
    // For historic reasons svn shows no property state for an added item.
    svn_wc_status_kind props = s.node_status == svn_wc_status_added ? svn_wc_status_none : s.prop_status;
    // Starting with eight blanks makes every index written below valid.
    std::string text(8, ' ');
    text[0] = StateLetter(CombinedState(s));
    text[1] = StateLetter(props);
    text[2] = s.wc_is_locked ? 'L' : ' ';
    text[3] = s.copied ? '+' : ' ';
    text[4] = s.switched ? 'S' : (s.file_external ? 'X' : ' ');
    text[5] = LockLetter(s.lock, s.repos_lock, in.serverAsked);
    text[6] = in.treeConflicted ? 'C' : ' ';
    text[7] = s.repos_node_status != svn_wc_status_none ? '*' : ' ';
    return text;
}

std::string StatusText(const StatusTextInput& in) {
    std::string text = StatusColumns(in);
    const svn_client_status_t& s = *in.status;
    // An unversioned item ends here, with exactly eight characters.
    if (!s.versioned)
        return text;
    const char* author = s.changed_author != nullptr ? s.changed_author : "?";
    text.reserve(text.size() + 3 * (kRevisionWidth + 1) + std::strlen(author));
    text += ' ';
    // For a modified item at revision 120, last changed in 98 by ann, the columns are followed by
    // "      120       98 ann".
    if (s.copied || !SVN_IS_VALID_REVNUM(s.revision))
        AppendRightAligned(text, "-");
    else
        AppendRevision(text, s.revision);
    text += ' ';
    if (SVN_IS_VALID_REVNUM(s.changed_rev))
        AppendRevision(text, s.changed_rev);
    else
        AppendRightAligned(text, "?");
    text += ' ';
    text += author;
    return text;
}

} // namespace vexor
