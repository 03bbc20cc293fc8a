/*
 * Turns the environment's raw arrays of names into lists the exports own, and rejects bad arrays
 * with a reason in LastErrorText and a thrown FrameFailure. NamesFromEnvironment checks and
 * copies; CanonicalNames builds on it and lets an installed hook load folder data before the names
 * are respelled. The remaining checks serve exports that use the environment's arrays in place.
 */
#include "provider/core/export_names.h"

#include "provider/core/process_state.h"
#include "provider/core/scc_frame.h"
#include "provider/core/translate.h"

#include <atomic>
#include <cstring>

namespace {
std::atomic<FolderCachesHook> InstalledFolderCachesHook{nullptr};
}

void SetFolderCachesHook(FolderCachesHook hook) {
    InstalledFolderCachesHook.store(hook);
}

CStrList NamesFromEnvironment(LONG count, const LPCSTR* names) {
    CStrList list;
    // This comes before the null check, so a count of zero or less gives an empty list whatever
    // the pointer is.
    if (count <= 0)
        return list;
    if (names == nullptr) {
        SetLastErrorText(Tr("The environment passed no file names."));
        throw FrameFailure{};
    }
    // Every byte of the environment's array and names is read once before anything of ours is
    // allocated: a fault on its memory unwinds the frame without running destructors, so it must
    // come while there is nothing to free.
    for (LONG i = 0; i < count; ++i) {
        if (names[i] == nullptr) {
            SetLastErrorText(Tr("The environment passed no file names."));
            throw FrameFailure{};
        }
        // volatile keeps the otherwise unused strlen, and with it the read of the bytes, from
        // being optimised away.
        volatile size_t length = std::strlen(names[i]);
        (void)length;
    }
    list.reserve(static_cast<size_t>(count));
    for (LONG i = 0; i < count; ++i)
        list.emplace_back(names[i]);
    return list;
}

CStrList CanonicalNames(IKwScc& session, LONG count, const LPCSTR* names, bool listAlways, bool forGet) {
    CStrList list = NamesFromEnvironment(count, names);
    // Declared outside the if so that it lives until the loop has respelled the last name.
    std::unique_ptr<FolderCachesScope> loaded;
    if (FolderCachesHook hook = InstalledFolderCachesHook.load())
        loaded = hook(session, list, forGet);
    for (CStr& name : list)
        session.CanonicalizePath(name, listAlways ? 1 : 0);
    return list;
}

void RequireResultArray(const void* array, LONG count) {
    if (array == nullptr && count > 0) {
        SetLastErrorText(Tr("The environment passed no array for the results."));
        throw FrameFailure{};
    }
}

LPCSTR EnvironmentName(const LPCSTR* names, LONG index) {
    if (names == nullptr || names[index] == nullptr) {
        SetLastErrorText(Tr("The environment passed no file names."));
        throw FrameFailure{};
    }
    return names[index];
}
