// A file's content at a revision, its annotated text, and a working file brought to a revision or
// a revision's content put in another file's place.
#include "platform/win/error.h"
#include "platform/win/files.h"
#include "platform/win/tempname.h"
#include "platform/win/timeapi.h"
#include "provider/core/filepath.h"
#include "provider/core/orbel_cvs.h"
#include "provider/operations/file_work.h"
#include "provider/core/process_state.h"
#include "provider/core/translate.h"
#include "provider/operations/history_text.h"
#include "provider/session/vexor_calls.h"

#include <filesystem>
#include <fstream>
#include <system_error>

namespace {

// The bytes of a content the client gave, zero bytes inside it included.
CStr TakeBytes(BSTR raw) {
    com::_bstr_t held(raw, false);
    if (raw == nullptr)
        return CStr();
    return CStr(std::string(static_cast<const char*>(raw), com::SysStringByteLen(raw)));
}

IVexorStringListPtr ListOf(const char* path) {
    IVexorStringListPtr list;
    CheckVexor(list.CreateInstance(CLSID_VexorStringList));
    CheckVexor(list->Add(ToBstr(path)));
    return list;
}

// The content of pathOrUrl at revision (the working copy's base for "BASE").
CStr CatContent(IVexorClient* client, const char* pathOrUrl, const char* revision) {
    BSTR raw = nullptr;
    const HRESULT hr = client->Cat(ToBstr(pathOrUrl), ToBstr(""), ToBstr(revision), &raw);
    CStr content = TakeBytes(raw);
    CheckVexor(hr);
    return content;
}

// Puts content in target's place: written whole into a new file beside it first, which then
// replaces it in one step, so the target is either the old file or the new one, never a part.
bool ReplaceWithContent(const CStr& target, const CStr& content) {
    namespace fs = std::filesystem;
    const CFilePath place(target);
    std::string fresh;
    if (win::CreateTempFileFrom(place.GetFolder().c_str(), "KwH", (win::timeGetTime() & 0xFFFF) | 1, fresh) ==
        0) {
        SetLastErrorText(CStr(Tr("Cannot create file:")) + " " + place.GetFolder());
        return false;
    }
    bool written = false;
    {
        std::ofstream out(fresh, std::ios::binary | std::ios::trunc);
        out.write(content.data(), static_cast<std::streamsize>(content.size()));
        out.close();
        written = !out.fail();
    }
    std::error_code ec;
    const fs::file_status old = fs::status(target.c_str(), ec);
    const fs::perms mode = fs::exists(old) ? old.permissions() | fs::perms::owner_write
                                           : fs::perms::owner_read | fs::perms::owner_write |
                                                 fs::perms::group_read | fs::perms::others_read;
    if (written)
        fs::permissions(fresh, mode, ec);
    // A read-only target gives way too; it keeps its attribute when it stays.
    const DWORD attributes = win::GetFileAttributesA(target.c_str());
    const bool readOnly =
        attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0;
    if (written && readOnly)
        win::SetFileAttributesA(target.c_str(), attributes & ~FILE_ATTRIBUTE_READONLY);
    if (!written || !win::MoveFileExA(fresh.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING)) {
        if (written && readOnly)
            win::SetFileAttributesA(target.c_str(), attributes);
        win::DeleteFileA(fresh.c_str());
        SetLastErrorText(CStr(Tr("Cannot write file:")) + " " + target);
        return false;
    }
    return true;
}

} // namespace

bool COrbelCvs::Annotate(const char* path, const char* startRevision, const char* endRevision, CStr& text) {
    return WithClient(Client, [&](IVexorClientPtr& client) {
        IVexorBlameList* raw = nullptr;
        CheckVexor(
            client->Blame(ToBstr(path), ToBstr("HEAD"), ToBstr(startRevision), ToBstr(endRevision), &raw));
        IVexorBlameListPtr lines(raw, false);
        LONG count = 0;
        CheckVexor(lines->Count(&count));
        text.Empty();
        for (LONG index = 1; index <= count; ++index) {
            IVexorBlameLine* rawLine = nullptr;
            CheckVexor(lines->Item(index, &rawLine));
            IVexorBlameLinePtr line(rawLine, false);
            LONG revision = -1;
            CheckVexor(line->Revision(&revision));
            BSTR author = nullptr;
            CheckVexor(line->Author(&author));
            const CStr authorText = TakeText(author);
            BSTR lineText = nullptr;
            CheckVexor(line->Text(&lineText));
            text += AnnotatedLine(revision, authorText, TakeBytes(lineText));
        }
    });
}

bool COrbelCvs::ExportRevision(const char* pathOrUrl, const char* revision, CStr& content) {
    return WithClient(Client,
                      [&](IVexorClientPtr& client) { content = CatContent(client, pathOrUrl, revision); });
}

bool COrbelCvs::GetFileVersion(const char* path, const char* revision, const char* target) {
    const CStr file(path != nullptr ? path : "");
    const CStr version(revision != nullptr ? revision : "");
    const auto statusLine = [&] {
        if (Output)
            Output->WriteStatus(
                (CStr(Tr("Get file :")) + " " + file + " " + Tr("for version :") + " " + version).c_str());
    };
    if (target != nullptr) {
        // Only the target changes: the content comes from the client, the working copy is only read.
        statusLine();
        CStr content;
        if (!WithClient(Client, [&](IVexorClientPtr& client) {
                content = CatContent(client, file.c_str(), version.c_str());
            }))
            return false;
        return ReplaceWithContent(target, content);
    }
    return WithClient(Client, [&](IVexorClientPtr& client) {
        IVexorStringListPtr list = ListOf(file.c_str());
        if (!CFilePath(file).Exists()) {
            // The update below brings a missing file back as well; a failed restore is only told.
            const HRESULT hr = client->Restore(list, VARIANT_FALSE);
            if (FAILED(hr)) {
                try {
                    CheckVexor(hr);
                } catch (const com::_com_error& error) {
                    if (Output)
                        Output->WriteWarning(VexorErrorText(error).c_str());
                }
            }
        }
        statusLine();
        IVexorNotifyList* notifications = nullptr;
        CheckVexor(
            client->Update(list, ToBstr(version.c_str()), VARIANT_FALSE, VARIANT_FALSE, &notifications));
        IVexorNotifyListPtr released(notifications, false);
    });
}
