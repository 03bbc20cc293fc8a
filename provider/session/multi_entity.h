// The per-folder status cache: for the files of a folder, whether they are on disk, whether
// Subversion knows them, their working-copy revision and the letter case the working copy keeps.
// A folder is loaded completely the first time a path in it is asked about.
#pragma once

#include "provider/core/cstr.h"
#include "provider/core/iroot.h"
#include "provider/core/ordering.h"

#include <map>
#include <set>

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

    void LoadFolder(const char* path);
    // Loads, with one status of the tree below root, those of `folders` (normal forms) not loaded
    // yet that the status finds versioned and on disk, each as a load of its own would; the others
    // are left to loads of their own. Nothing when the status fails.
    void LoadFolders(const CStr& root, const std::set<CStr, PathLess>& folders);

    std::map<CStr, CFolderEntity, PathLess> Folders;

private:
    const CFolderEntity* EntityOf(const char* path, CStr& name);
};

// A new, empty cache counted once for the caller; false for a null out pointer.
bool CreateMultiEntity(IKwCVSMultiEntity** out);
