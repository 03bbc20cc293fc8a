// The per-folder status cache: for the files of a folder, whether they are on disk, whether
// Subversion knows them, their working-copy revision and the letter case the working copy keeps.
// A folder is loaded completely the first time a path in it is asked about.
#pragma once

#include "components/vexor/vexor.h"
#include "provider/core/cstr.h"
#include "provider/core/iroot.h"
#include "provider/core/ordering.h"
#include "provider/session/status_tree_root.h"

#include <map>
#include <set>
#include <utility>
#include <vector>

class IKwCVSMultiEntity : public IRoot {
public:
    virtual bool ForgetFolder(const char* folder) = 0;
    virtual bool IsOnDisk(const char* path) = 0;
    virtual bool HasEntry(const char* path) = 0;
    virtual bool GetStatusText(const char* path, CStr& text) = 0;
    virtual bool GetStoredName(const char* path, CStr& name) = 0;
    virtual ~IKwCVSMultiEntity() = default;
};

class CCVSMultiEntity : public IKwCVSMultiEntity {
public:
    class CFolderEntity {
    public:
        CFolderEntity() = default;
        // Moved into the cache once loaded: its maps hold a folder's every item.
        CFolderEntity(const CFolderEntity&) = default;
        CFolderEntity(CFolderEntity&&) noexcept = default;
        CFolderEntity& operator=(const CFolderEntity&) = default;
        CFolderEntity& operator=(CFolderEntity&&) noexcept = default;
        virtual ~CFolderEntity() = default;
        // Loads the items of the folder of path; false after a failure (what was read stays).
        virtual bool Load(const char* path);
        virtual bool GetStatusText(const char* name, CStr& text) const;
        virtual bool IsOnDisk(const char* name) const;
        virtual bool HasEntry(const char* name) const;
        virtual bool GetStoredName(const char* name, CStr& stored) const;

        // In a folder that is not a working copy: the entry of path itself when it is a working
        // copy's root, asked once per path.
        bool LoadRootEntry(const char* path);

        // name -> working-copy revision in decimal; the key keeps the client's spelling.
        std::map<CStr, CStr, PathLess> FolderEntries;
        std::set<CStr, PathLess> DiskNames;
        // False when the folder is not a working copy; RootsAsked: the paths looked at in it.
        bool FolderVersioned = true;
        std::set<CStr, PathLess> RootsAsked;
    };

    bool GetInterface(int32_t, void** out) override {
        if (out != nullptr)
            *out = nullptr;
        return false;
    }
    void OnRelease(int32_t) override {}
    void OnAddRef(int32_t) override {}

    bool ForgetFolder(const char* folder) override;
    bool IsOnDisk(const char* path) override;
    bool HasEntry(const char* path) override;
    bool GetStatusText(const char* path, CStr& text) override;
    bool GetStoredName(const char* path, CStr& name) override;

    // What one status of a tree reports of the items of the folders wanted: for each folder, the
    // working-copy revisions of its own row and its items', by name, the first reported of a name
    // kept, as a folder's own load keeps it.
    class FolderItems final : public IVexorStatusReader {
    public:
        explicit FolderItems(std::set<CStr, PathLess> wanted) : Wanted(std::move(wanted)) {}
        HRESULT Item(const VexorStatusItem& item) override;

        static constexpr LONG kFolderKind = 2;
        const std::set<CStr, PathLess> Wanted;
        std::set<CStr, PathLess> Versioned;
        std::map<CStr, std::map<CStr, CStr, PathLess>, PathLess> Entries;

    private:
        // The wanted folder the last item was in (its items mostly come one after another), or none.
        CStr LastFolder;
        std::map<CStr, CStr, PathLess>* LastEntries = nullptr;
    };

    void LoadFolder(const char* path);
    // Loads, with one status of the tree below root, those of `folders` (normal forms) not loaded
    // yet that the status finds versioned and on disk, each as a load of its own would; the others
    // are left to loads of their own. Nothing when the status fails.
    // The files on disk of a folder found in `listed` are moved from there: it was listed just now.
    void LoadFolders(const CStr& root, const std::set<CStr, PathLess>& folders,
                     FolderFileNames* listed = nullptr);
    // Those of `folders` not loaded yet.
    std::set<CStr, PathLess> WantedOf(const std::set<CStr, PathLess>& folders) const;
    // Loads the folders wanted from what a whole status of a tree handed over (any status of it
    // that gives every versioned item, externals left out), as LoadFolders would from its own;
    // what items read of them is moved from there. `onDisk`, sorted, names folders this call has
    // just found on disk, folders and no links: they are not looked at again.
    void LoadFolders(FolderItems& items, FolderFileNames* listed = nullptr,
                     const std::vector<CStr>* onDisk = nullptr);

    std::map<CStr, CFolderEntity, PathLess> Folders;

private:
    const CFolderEntity* EntityOf(const char* path, CStr& name);
};

// A new, empty cache counted once for the caller; false for a null out pointer.
bool CreateMultiEntity(IKwCVSMultiEntity** out);
