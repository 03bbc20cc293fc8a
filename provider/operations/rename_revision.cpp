/*
 * Gets an item to a single working revision before a move, and takes scheduled moves back out of
 * the working copy's records. Both entry points obtain the client through SessionClient, turn its
 * status into StatusItem records with ReadStatus, and decide from the letters at fixed columns of
 * each item's text. BringToOneRevision judges every item first and updates only when none stands
 * in the way. UndoScheduledMoves keeps the moves whose new path still carries history and reverts
 * them in one call. Client errors travel as COM exceptions up to these two functions, which turn
 * them into a false result.
 */
#include "provider/operations/rename_revision.h"

#include "provider/core/filepath.h"
#include "provider/core/iroot.h"
#include "provider/core/orbel_cvs.h"
#include "provider/core/process_state.h"
#include "provider/core/translate.h"
#include "provider/operations/file_work.h"
#include "provider/session/vexor_calls.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <string>

namespace {

constexpr LONG kIncomingDeleted = 6;
constexpr LONG kIncomingReplaced = 7;
// The same number as kIncomingReplaced, but from another set of values: this one is compared with
// a notification's ContentState and PropState, the other with a status entry's Kind.
constexpr LONG kContentConflicted = 7;

// One reported item of the status with the server asked.
struct StatusItem {
    CStr Path;
    CStr Text;
    // Filled from the client only for an out-of-date item; the starting 1 equals neither
    // kIncomingDeleted nor kIncomingReplaced, so other items never look like a deletion.
    LONG Incoming = 1;
};

bool StartsWith(const CStr& text, const CStr& prefix) {
    return text.compare(0, prefix.size(), prefix) == 0;
}

// Changed here: the item or its properties, an unversioned item or a missing one alike.
bool ChangedHere(const StatusItem& item) {
    return StatusColumn(item.Text, 0) != ' ' || StatusColumn(item.Text, 1) != ' ';
}

// A conflict can show in any of three columns, counted from 0, so an item whose first two columns
// are blank may still be in conflict through column 6.
bool InConflict(const StatusItem& item) {
    return StatusColumn(item.Text, 0) == 'C' || StatusColumn(item.Text, 1) == 'C' ||
           StatusColumn(item.Text, 6) == 'C';
}

bool OutOfDate(const StatusItem& item) {
    return StatusColumn(item.Text, 7) == '*';
}

// The working revision after the eight columns; -1 for an unversioned, added or copied item.
long WorkingRevision(const StatusItem& item) {
    // The field takes characters 9 to 16, so a text shorter than 17 has no full field. With "
    // 12" there, the first non-blank is at 6 and the result is 12; a field that is blank or starts
    // with a non-digit gives -1.
    if (item.Text.size() < 17)
        return -1;
    const CStr field = item.Text.substr(9, 8);
    const size_t digits = field.find_first_not_of(' ');
    if (digits == CStr::npos || field[digits] < '0' || field[digits] > '9')
        return -1;
    return std::strtol(field.c_str() + digits, nullptr, 10);
}

// Why the update must not run, or empty when it can bring no conflict.
CStr WhyItCouldConflict(const std::vector<StatusItem>& items) {
    for (const StatusItem& item : items) {
        // Tested before OutOfDate, so a conflict anywhere below the path stops the update, even on
        // an item the repository has not changed.
        if (InConflict(item))
            return CStr(Tr("it is in conflict:")) + "  " + item.Path;
        if (!OutOfDate(item))
            continue;
        if (ChangedHere(item))
            return CStr(Tr("the repository changed what is changed here:")) + "  " + item.Path;
        if (item.Incoming == kIncomingDeleted || item.Incoming == kIncomingReplaced)
            return CStr(Tr("the repository deletes or replaces:")) + "  " + item.Path;
        // The slash limits the match to what lies below: "a/lib/" matches "a/lib/x" but not the
        // neighbour "a/lib2/x".
        const CStr inside = item.Path + "/";
        for (const StatusItem& below : items)
            if (StartsWith(below.Path, inside) && ChangedHere(below))
                return CStr(Tr("the repository changed the folder of what is changed here:")) + "  " +
                       below.Path;
    }
    return CStr();
}

// Pairs each status text with its path, in the order StatusTextsInOrder gives. The entry object is
// fetched just for items marked out of date, since only their incoming kind is ever looked at. The
// smart pointers are built with false because they take over the reference the client handed out.
std::vector<StatusItem> ReadStatus(IVexorStatus* status) {
    IVexorStatusEntryMap* rawEntries = nullptr;
    CheckVexor(status->Entries(&rawEntries));
    IVexorStatusEntryMapPtr entries(rawEntries, false);
    std::vector<StatusItem> items;
    for (const auto& [path, text] : StatusTextsInOrder(status)) {
        StatusItem item{path, text};
        if (OutOfDate(item)) {
            IVexorStatusEntry* rawEntry = nullptr;
            CheckVexor(entries->Item(ToBstr(path.c_str()), &rawEntry));
            IVexorStatusEntryPtr entry(rawEntry, false);
            CheckVexor(entry->Kind(&item.Incoming));
        }
        items.push_back(std::move(item));
    }
    return items;
}

// The client of the session: the dialog's session is the provider's own.
IVexorClient* SessionClient(IKwScc& session, RootPtr<COrbelCvs>& held) {
    // The returned pointer is borrowed from held, so the caller must keep held alive as long as
    // the client is in use; both callers declare it first. A session without the interface ends in
    // a thrown E_NOINTERFACE.
    COrbelCvs* found = nullptr;
    if (!session.GetInterface(IID_COrbelCvs, reinterpret_cast<void**>(&found)))
        found = nullptr;
    held = RootPtr<COrbelCvs>::Adopt(found);
    if (!held)
        com::_com_issue_error(E_NOINTERFACE);
    return held->Client;
}

// The update to revision; what went wrong in it (a conflict it left after all), or empty.
CStr UpdateTo(IVexorClient* client, const CStr& path, LONG revision) {
    ClientWork work(client);
    work.Add(path);
    IVexorNotifyList* raw = nullptr;
    CheckVexor(
        work->Update(work.List, ToBstr(std::to_string(revision).c_str()), VARIANT_TRUE, VARIANT_TRUE, &raw));
    IVexorNotifyListPtr notifications(raw, false);
    // Stays 0 when the client hands back no list, which then counts as an update with nothing to
    // report.
    LONG count = 0;
    if (notifications)
        CheckVexor(notifications->Count(&count));
    // The list is numbered from 1. The first notification with an error code or a conflict in
    // content or properties decides the answer, and its error text goes before the conflict
    // wording.
    for (LONG i = 1; i <= count; ++i) {
        IVexorNotifyInfo* rawInfo = nullptr;
        CheckVexor(notifications->Item(i, &rawInfo));
        IVexorNotifyInfoPtr info(rawInfo, false);
        LONG code = 0;
        CheckVexor(info->ErrorCode(&code));
        LONG content = 0;
        LONG properties = 0;
        CheckVexor(info->ContentState(&content));
        CheckVexor(info->PropState(&properties));
        if (code == 0 && content != kContentConflicted && properties != kContentConflicted)
            continue;
        com::_bstr_t text;
        CheckVexor(info->ErrorText(text.GetAddress()));
        com::_bstr_t at;
        CheckVexor(info->Path(at.GetAddress()));
        return code != 0 ? FromBstr(text) : CStr(Tr("The update left a conflict:")) + "  " + FromBstr(at);
    }
    return CStr();
}

} // namespace

bool BringToOneRevision(IKwScc& session, const CStr& path) {
    try {
        RootPtr<COrbelCvs> held;
        IVexorClientPtr client(SessionClient(session, held));
        IVexorStatus* raw = nullptr;
        CheckVexor(client->Status(ToBstr(path.c_str()), VARIANT_TRUE, ToBstr(""), VARIANT_TRUE, VARIANT_TRUE,
                                  VARIANT_FALSE, VARIANT_TRUE, &raw));
        IVexorStatusPtr status(raw, false);
        LONG against = -1;
        CheckVexor(status->Revision(&against));
        const std::vector<StatusItem> items = ReadStatus(status);
        // These starting values make lowest >= highest hold when no item has a revision. Revisions
        // 12 and 15 give 12 >= 15, which is false, so the update goes ahead; 12 alone gives 12 >=
        // 12 and nothing needs doing.
        long lowest = LONG_MAX;
        long highest = -1;
        bool outOfDate = false;
        for (const StatusItem& item : items) {
            outOfDate = outOfDate || OutOfDate(item);
            const long revision = WorkingRevision(item);
            // Items without a revision are passed over; counting their -1 would pull lowest down
            // and make an added file look like a second revision.
            if (revision >= 0) {
                lowest = std::min(lowest, revision);
                highest = std::max(highest, revision);
            }
        }
        if (!outOfDate && lowest >= highest)
            return true;
        // Judged over the whole list before anything is updated, so a refusal here leaves the
        // working copy untouched.
        const CStr why = WhyItCouldConflict(items);
        if (!why.empty()) {
            SetLastErrorText(CStr(Tr("It cannot be brought to one revision without a conflict, since ")) +
                             why);
            return false;
        }
        // The revision the status was compared against: what was judged is what arrives.
        const CStr failed = UpdateTo(client, path, against);
        // Done before failed is looked at, because an update that reports a conflict has still
        // changed the working copy.
        ForgetFolder(*held.get(), path);
        ForgetFolder(*held.get(), CFilePath(path).GetFolder());
        if (!failed.empty()) {
            SetLastErrorText(failed);
            return false;
        }
    } catch (const com::_com_error& error) {
        return ClientFailed(error);
    }
    return true;
}

bool UndoScheduledMoves(IKwScc& session, const std::vector<std::pair<CStr, CStr>>& moves,
                        std::vector<std::pair<CStr, CStr>>& undone) {
    undone.clear();
    try {
        RootPtr<COrbelCvs> held;
        ClientWork work(SessionClient(session, held));
        for (const auto& move : moves) {
            // A move whose commit landed is no longer scheduled: its new path is no copy any more.
            IVexorStatus* raw = nullptr;
            CheckVexor(work->Status(ToBstr(move.second.c_str()), VARIANT_FALSE, ToBstr(""), VARIANT_TRUE,
                                    VARIANT_FALSE, VARIANT_FALSE, VARIANT_TRUE, &raw));
            IVexorStatusPtr status(raw, false);
            const std::vector<StatusItem> items = ReadStatus(status);
            // Column 3 of the new path's own item carries the '+' of an addition with history;
            // without it, or with no item at all, the move is left out of both the revert and
            // undone.
            if (items.empty() || StatusColumn(items.front().Text, 3) != '+')
                continue;
            // Both ends go into the same list, so the addition at the new path and the deletion at
            // the old one are reverted together.
            work.Add(move.second);
            work.Add(move.first);
            undone.push_back(move);
        }
        if (work.Empty())
            return true;
        // Asks the client for a second interface; the pointer is null when the client lacks it,
        // and the throw then comes before anything is reverted.
        IVexorKeepLocalPtr keepLocal(work.Client);
        if (!keepLocal)
            com::_com_issue_error(E_NOINTERFACE);
        CheckVexor(keepLocal->RevertKeepLocal(work.List, VARIANT_TRUE));
        for (const auto& move : undone) {
            ForgetFolder(*held.get(), CFilePath(move.first).GetFolder());
            ForgetFolder(*held.get(), CFilePath(move.second).GetFolder());
        }
    } catch (const com::_com_error& error) {
        // The list was filled while collecting, before the revert ran, so it is emptied here to
        // keep the caller from taking those moves as undone.
        undone.clear();
        return ClientFailed(error);
    }
    return true;
}
