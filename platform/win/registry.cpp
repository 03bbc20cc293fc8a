/*
 * Serves the Win32-shaped registry calls from hive files by turning each handle into a hive name,
 * a key path and a set of access rights. A call takes the process-wide mutex, resolves its handle,
 * then reads or modifies the hive through regfile and finds the key again by path. No key pointer
 * outlives the call, because the parsed tree is dropped at its end. Value calls share ReadKey and
 * ChangeKey, while opening and creating walk the path themselves and add a handle at the end. The
 * string helpers at the bottom use the public calls and hold no lock of their own.
 */
#include "platform/win/registry.h"

#include "platform/win/registry_hive.h"
#include "platform/win/registry_store.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>
#include <pthread.h>

namespace win {

namespace {

using regfile::Key;
using regfile::KeyPath;

constexpr REGSAM kAllAccess = KEY_ALL_ACCESS;
// The generic bits and kMaximumAllowed all lie outside kAllAccess, so masking a request with
// kAllAccess drops them. They have to be tested on the original request.
constexpr REGSAM kGenericRead = 0x80000000u;
constexpr REGSAM kGenericWrite = 0x40000000u;
constexpr REGSAM kGenericExecute = 0x20000000u;
constexpr REGSAM kGenericAll = 0x10000000u;
constexpr REGSAM kMaximumAllowed = 0x02000000u;

// Tells the two predefined roots from table handles, for which it gives null. The results are
// string literals, so OpenKey can keep the bare pointer without owning it.
const char* HiveName(HKEY h) {
    if (h == HKEY_CURRENT_USER)
        return "HKEY_CURRENT_USER";
    if (h == HKEY_LOCAL_MACHINE)
        return "HKEY_LOCAL_MACHINE";
    return nullptr;
}

// Reduces a request to the key rights that later calls check. The mask also drops the WOW64 flags:
// KEY_WRITE with KEY_WOW64_64KEY is 0x20106 and becomes 0x20006. Generic bits then add their key
// rights, so kGenericRead alone gives 0x20019.
REGSAM EffectiveAccess(REGSAM sam) {
    REGSAM r = sam & kAllAccess;
    if (sam & (kGenericAll | kMaximumAllowed))
        r |= kAllAccess;
    if (sam & (kGenericRead | kGenericExecute))
        r |= KEY_READ;
    if (sam & kGenericWrite)
        r |= KEY_WRITE;
    return r;
}

// What a handle stands for. The path runs from the hive's root, and an empty path is the root
// itself.
struct OpenKey {
    const char* hive = nullptr;
    KeyPath path;
    REGSAM access = 0;
};

// One mutex guards the handle table and every hive access of the process.
// It is held across fork() so that a child never inherits it locked.
struct State {
    std::mutex mutex;
    std::map<uintptr_t, OpenKey> handles;
    // Starting at 0x1000 and stepping by 4 keeps every value a multiple of 4, so none can equal
    // the predefined 0x80000001 or 0x80000002.
    uintptr_t next = 0x1000; // handle values are never reused

    // The first handler runs before fork and takes the mutex; the other two release it in the
    // parent and in the child. Without them, a fork during another thread's call would leave the
    // child with a mutex that nobody unlocks.
    State() {
        pthread_atfork([] { Get().mutex.lock(); }, [] { Get().mutex.unlock(); },
                       [] { Get().mutex.unlock(); });
    }
    static State& Get() {
        // Allocated once and never deleted, so calls made from destructors at program exit still
        // find the mutex and the table.
        static auto* s = new State;
        return *s;
    }
};

// Splits "A\B\C"; one trailing backslash is allowed, empty names are not.
LONG SplitSubKey(LPCSTR subKey, KeyPath& out) {
    out.clear();
    if (!subKey || !*subKey)
        return ERROR_SUCCESS;
    std::string_view s(subKey);
    if (s.back() == '\\')
        s.remove_suffix(1);
    for (;;) {
        const size_t bs = s.find('\\');
        const std::string_view part = s.substr(0, bs);
        // Catches a leading or doubled backslash, and a lone "\", which is empty once its trailing
        // backslash is gone. On failure out may already hold the earlier names, so callers use it
        // only after success.
        if (part.empty())
            return ERROR_BAD_PATHNAME;
        // A key name is a line of the hive file.
        if (part.find_first_of("\r\n") != std::string_view::npos)
            return ERROR_INVALID_PARAMETER;
        out.emplace_back(part);
        if (bs == std::string_view::npos)
            return ERROR_SUCCESS;
        s.remove_prefix(bs + 1);
    }
}

// The key a handle names, with the access it was opened with. Caller holds the mutex.
LONG Resolve(State& s, HKEY h, OpenKey& out) {
    if (const char* hive = HiveName(h)) {
        // A predefined root needs no table entry and carries full access.
        out = OpenKey{hive, {}, kAllAccess};
        return ERROR_SUCCESS;
    }
    auto it = s.handles.find(reinterpret_cast<uintptr_t>(h));
    if (it == s.handles.end())
        return ERROR_INVALID_HANDLE;
    out = it->second;
    return ERROR_SUCCESS;
}

// The handle's key for a call that needs `need` access. Caller holds the mutex.
LONG ResolveFor(State& s, HKEY h, REGSAM need, OpenKey& out) {
    if (LONG rc = Resolve(s, h, out))
        return rc;
    // Every bit of need must be present, not just one. A need of 0 accepts any valid handle.
    return (out.access & need) != need ? ERROR_ACCESS_DENIED : ERROR_SUCCESS;
}

// Walks sub below the key `parent` names, as the hive is now; path receives the
// names as stored. ERROR_FILE_NOT_FOUND when a key on the way is missing.
LONG FindExisting(const OpenKey& parent, const KeyPath& sub, KeyPath& path) {
    // The tree owns the keys that key points into, so it must live until the walk ends. Only
    // copied names leave the function.
    regfile::Tree tree;
    if (LONG rc = regfile::ReadHive(parent.hive, tree))
        return rc;
    const Key* key = regfile::FindKey(*tree, parent.path);
    if (!key)
        return ERROR_KEY_DELETED;
    path = parent.path;
    for (const std::string& part : sub) {
        key = key->FindSubkey(part);
        // At this point path holds the names found so far. A caller that goes on after
        // ERROR_FILE_NOT_FOUND must rebuild it.
        if (!key)
            return ERROR_FILE_NOT_FOUND;
        path.push_back(key->name);
    }
    return ERROR_SUCCESS;
}

// Caller holds the mutex.
HKEY AddHandle(State& s, OpenKey k) {
    const uintptr_t id = s.next;
    s.next += 4;
    s.handles.emplace(id, std::move(k));
    return reinterpret_cast<HKEY>(id);
}

// Runs f on the current content of the handle's key.
template <typename F> LONG ReadKey(HKEY h, REGSAM need, F&& f) {
    State& s = State::Get();
    // Held while f runs. The mutex is not recursive, so f must not call any of the public registry
    // functions.
    std::lock_guard<std::mutex> guard(s.mutex);
    OpenKey k;
    if (LONG rc = ResolveFor(s, h, need, k))
        return rc;
    regfile::Tree tree;
    if (LONG rc = regfile::ReadHive(k.hive, tree))
        return rc;
    const Key* key = regfile::FindKey(*tree, k.path);
    if (!key)
        return ERROR_KEY_DELETED;
    // The key lives in the local tree, so f has to copy out whatever it wants to keep.
    return f(*key);
}

// Runs f on the handle's key within a change of its hive.
template <typename F> LONG ChangeKey(HKEY h, REGSAM need, F&& f) {
    State& s = State::Get();
    std::lock_guard<std::mutex> guard(s.mutex);
    OpenKey k;
    if (LONG rc = ResolveFor(s, h, need, k))
        return rc;
    // The key is looked up inside the change, in the tree being modified, so a key missing by then
    // gives ERROR_KEY_DELETED. f reports through changed whether it altered anything.
    return regfile::ModifyHive(k.hive, [&](Key& root, bool& changed) -> LONG {
        Key* key = regfile::FindKey(root, k.path);
        return key ? f(*key, changed) : ERROR_KEY_DELETED;
    });
}

// Copies name into a caller's buffer of *size characters (zero included).
LONG CopyName(const std::string& name, LPSTR buffer, LPDWORD size) {
    // Equality is too small as well, because the zero needs a place: "Path" has 4 characters and
    // needs a *size of 5. On failure neither the buffer nor *size is touched.
    if (name.size() >= *size)
        return ERROR_MORE_DATA;
    std::memcpy(buffer, name.c_str(), name.size() + 1);
    *size = static_cast<DWORD>(name.size());
    return ERROR_SUCCESS;
}

// Hands out a value's type and data the way RegQueryValueExA does.
LONG CopyData(const regfile::Value& v, LPDWORD type, LPBYTE data, LPDWORD size) {
    // The type is handed out before the size check, so a caller whose buffer is too small still
    // learns it.
    if (type)
        *type = v.type;
    const auto needed = static_cast<DWORD>(v.data.size());
    if (!size)
        return ERROR_SUCCESS;
    // For 5 bytes of data and a *size of 3, nothing is copied, *size becomes 5 and the call gives
    // ERROR_MORE_DATA. With data null this test is skipped and only the size is reported.
    if (data && *size < needed) {
        *size = needed;
        return ERROR_MORE_DATA;
    }
    if (data && needed)
        std::memcpy(data, v.data.data(), needed);
    *size = needed;
    return ERROR_SUCCESS;
}

} // namespace

LONG RegOpenKeyExA(HKEY hKey, LPCSTR lpSubKey, DWORD ulOptions, REGSAM samDesired, PHKEY phkResult) {
    if (!phkResult)
        return ERROR_INVALID_PARAMETER;
    *phkResult = nullptr;
    KeyPath sub;
    if (LONG rc = SplitSubKey(lpSubKey, sub))
        return rc;
    State& s = State::Get();
    std::lock_guard<std::mutex> guard(s.mutex);
    OpenKey parent;
    // Opening asks for no right on the parent handle. The new handle's rights come from samDesired
    // alone, not from the parent's.
    if (LONG rc = ResolveFor(s, hKey, 0, parent))
        return rc;
    KeyPath path;
    if (LONG rc = FindExisting(parent, sub, path))
        return rc;
    *phkResult = AddHandle(s, OpenKey{parent.hive, std::move(path), EffectiveAccess(samDesired)});
    return ERROR_SUCCESS;
}

LONG RegCreateKeyExA(HKEY hKey, LPCSTR lpSubKey, DWORD Reserved, LPSTR lpClass, DWORD dwOptions,
                     REGSAM samDesired, const void* lpSecurityAttributes, PHKEY phkResult,
                     LPDWORD lpdwDisposition) {
    if (!phkResult || !lpSubKey || Reserved != 0)
        return ERROR_INVALID_PARAMETER;
    *phkResult = nullptr;
    KeyPath sub;
    if (LONG rc = SplitSubKey(lpSubKey, sub))
        return rc;
    State& s = State::Get();
    std::lock_guard<std::mutex> guard(s.mutex);
    OpenKey parent;
    // No right is demanded yet, since an existing key may be opened without KEY_CREATE_SUB_KEY.
    // The walk checks that right when it meets a missing key.
    if (LONG rc = ResolveFor(s, hKey, 0, parent))
        return rc;

    bool created = false;
    KeyPath path;
    // Repeats the search from the parent, because another process may have changed the hive since
    // FindExisting read it. If the key has appeared meanwhile, nothing is added and it counts as
    // opened.
    auto walk = [&](Key& root, bool& changed) -> LONG {
        Key* key = regfile::FindKey(root, parent.path);
        if (!key)
            return ERROR_KEY_DELETED;
        // Discards the partial path left by FindExisting; otherwise its names would appear twice.
        path = parent.path;
        for (const std::string& part : sub) {
            bool added = false;
            if (Key* next = key->FindSubkey(part)) {
                key = next;
            } else if (!(parent.access & KEY_CREATE_SUB_KEY)) {
                // The right is the same for the whole walk, so a refusal comes at the first
                // missing key, before anything has been added.
                return ERROR_ACCESS_DENIED;
            } else {
                key = &key->OpenOrAddSubkey(part, &added);
            }
            path.push_back(key->name);
            changed = changed || added;
        }
        // One added key is enough: for "A\B\C" with only A present, B and C are added and the
        // disposition is REG_CREATED_NEW_KEY.
        created = changed;
        return ERROR_SUCCESS;
    };
    // An existing key is only opened, without writing (or needing to write) the hive.
    LONG rc = FindExisting(parent, sub, path);
    // Only a missing key leads to a change of the hive. Other errors, such as ERROR_KEY_DELETED
    // for the parent, go straight back to the caller.
    if (rc == ERROR_FILE_NOT_FOUND)
        rc = regfile::ModifyHive(parent.hive, walk);
    if (rc != ERROR_SUCCESS)
        return rc;
    if (lpdwDisposition)
        *lpdwDisposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
    *phkResult = AddHandle(s, OpenKey{parent.hive, std::move(path), EffectiveAccess(samDesired)});
    return ERROR_SUCCESS;
}

LONG RegCloseKey(HKEY hKey) {
    // The predefined roots are not in the table, so closing one does nothing and succeeds.
    if (HiveName(hKey))
        return ERROR_SUCCESS;
    State& s = State::Get();
    std::lock_guard<std::mutex> guard(s.mutex);
    // Only this handle goes; others opened on the same key stay valid. As values are not reused,
    // closing a handle twice gives ERROR_INVALID_HANDLE.
    return s.handles.erase(reinterpret_cast<uintptr_t>(hKey)) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

LONG RegQueryValueExA(HKEY hKey, LPCSTR lpValueName, LPDWORD lpReserved, LPDWORD lpType, LPBYTE lpData,
                      LPDWORD lpcbData) {
    // A buffer without a size is refused, since CopyData would otherwise report success without
    // filling it.
    if (lpReserved || (lpData && !lpcbData))
        return ERROR_INVALID_PARAMETER;
    const std::string_view name = lpValueName ? lpValueName : "";
    return ReadKey(hKey, KEY_QUERY_VALUE, [&](const Key& key) -> LONG {
        const regfile::Value* v = key.FindValue(name);
        return v ? CopyData(*v, lpType, lpData, lpcbData) : ERROR_FILE_NOT_FOUND;
    });
}

LONG RegSetValueExA(HKEY hKey, LPCSTR lpValueName, DWORD Reserved, DWORD dwType, const BYTE* lpData,
                    DWORD cbData) {
    if (!lpData && cbData)
        return ERROR_INVALID_PARAMETER;
    // The string serves as a byte container, so zeros inside the data are kept. The copy is made
    // before the mutex is taken.
    std::string data(reinterpret_cast<const char*>(lpData), lpData ? cbData : 0);
    const std::string_view name = lpValueName ? lpValueName : "";
    return ChangeKey(hKey, KEY_SET_VALUE, [&](Key& key, bool& changed) -> LONG {
        changed = key.SetValue(name, dwType, std::move(data));
        return ERROR_SUCCESS;
    });
}

LONG RegDeleteValueA(HKEY hKey, LPCSTR lpValueName) {
    const std::string_view name = lpValueName ? lpValueName : "";
    return ChangeKey(hKey, KEY_SET_VALUE, [&](Key& key, bool& changed) -> LONG {
        changed = key.DeleteValue(name);
        // A missing value leaves changed false and gives ERROR_FILE_NOT_FOUND.
        return changed ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
    });
}

LONG RegEnumValueA(HKEY hKey, DWORD dwIndex, LPSTR lpValueName, LPDWORD lpcchValueName, LPDWORD lpReserved,
                   LPDWORD lpType, LPBYTE lpData, LPDWORD lpcbData) {
    if (!lpValueName || !lpcchValueName || lpReserved || (lpData && !lpcbData))
        return ERROR_INVALID_PARAMETER;
    return ReadKey(hKey, KEY_QUERY_VALUE, [&](const Key& key) -> LONG {
        // The index is a position in the hive as read by this call, so a change between two calls
        // can make it stand for another value.
        if (dwIndex >= key.values.size())
            return ERROR_NO_MORE_ITEMS;
        const regfile::Value& v = key.values[dwIndex];
        // On success *lpcchValueName shrinks to the name's length, even if CopyData then gives
        // ERROR_MORE_DATA. A caller must reset it before each call: after "Path" it holds 4, which
        // is too small for the same name.
        if (LONG rc = CopyName(v.name, lpValueName, lpcchValueName))
            return rc;
        return CopyData(v, lpType, lpData, lpcbData);
    });
}

LONG RegQueryInfoKeyA(HKEY hKey, LPSTR lpClass, LPDWORD lpcchClass, LPDWORD lpReserved, LPDWORD lpcSubKeys,
                      LPDWORD lpcbMaxSubKeyLen, LPDWORD lpcbMaxClassLen, LPDWORD lpcValues,
                      LPDWORD lpcbMaxValueNameLen, LPDWORD lpcbMaxValueLen, LPDWORD lpcbSecurityDescriptor,
                      LPFILETIME lpftLastWriteTime) {
    if (lpReserved || (lpClass && !lpcchClass))
        return ERROR_INVALID_PARAMETER;
    return ReadKey(hKey, KEY_QUERY_VALUE, [&](const Key& key) -> LONG {
        // These stay 0 for a key without sub-keys or values. Name lengths leave out the zero, so a
        // buffer for RegEnumValueA needs one character more than the reported maximum.
        size_t maxSub = 0, maxName = 0, maxData = 0;
        for (const Key& sub : key.subkeys)
            maxSub = std::max(maxSub, sub.name.size());
        for (const regfile::Value& v : key.values) {
            maxName = std::max(maxName, v.name.size());
            maxData = std::max(maxData, v.data.size());
        }
        if (lpClass && *lpcchClass)
            *lpClass = '\0';
        if (lpcchClass)
            *lpcchClass = 0;
        if (lpcSubKeys)
            *lpcSubKeys = static_cast<DWORD>(key.subkeys.size());
        if (lpcbMaxSubKeyLen)
            *lpcbMaxSubKeyLen = static_cast<DWORD>(maxSub);
        if (lpcbMaxClassLen)
            *lpcbMaxClassLen = 0;
        if (lpcValues)
            *lpcValues = static_cast<DWORD>(key.values.size());
        if (lpcbMaxValueNameLen)
            *lpcbMaxValueNameLen = static_cast<DWORD>(maxName);
        if (lpcbMaxValueLen)
            *lpcbMaxValueLen = static_cast<DWORD>(maxData);
        if (lpcbSecurityDescriptor)
            *lpcbSecurityDescriptor = 0;
        if (lpftLastWriteTime)
            *lpftLastWriteTime = FILETIME{0, 0};
        return ERROR_SUCCESS;
    });
}

std::optional<std::string> RegistryReadString(HKEY root, const std::string& subKey,
                                              const std::string& valueName) {
    HKEY key = nullptr;
    if (RegOpenKeyExA(root, subKey.c_str(), 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
        return std::nullopt;
    std::optional<std::string> result;
    DWORD type = 0, size = 0;
    // The value may change between asking its size and reading it.
    for (int attempt = 0; attempt < 8; ++attempt) {
        // Passing no buffer asks for the size, and the type is tested before anything is
        // allocated.
        if (RegQueryValueExA(key, valueName.c_str(), nullptr, &type, nullptr, &size) != ERROR_SUCCESS ||
            (type != REG_SZ && type != REG_EXPAND_SZ))
            break;
        std::string data(size, '\0');
        const LONG rc = RegQueryValueExA(key, valueName.c_str(), nullptr, &type,
                                         reinterpret_cast<LPBYTE>(data.data()), &size);
        // The value grew after its size was taken, so both steps are repeated. After eight such
        // rounds the result stays empty.
        if (rc == ERROR_MORE_DATA)
            continue;
        // The type is tested again because the value may have been replaced between the two calls.
        if (rc == ERROR_SUCCESS && (type == REG_SZ || type == REG_EXPAND_SZ)) {
            // The value may also have shrunk, so the unused tail is cut first. Then the text ends
            // at its first zero: 4 stored bytes "abc" and zero give "abc". Without a zero, find
            // returns npos and min keeps the whole length.
            data.resize(size);
            data.resize(std::min(data.size(), data.find('\0')));
            result = std::move(data);
        }
        break;
    }
    RegCloseKey(key);
    return result;
}

LONG RegistryWriteString(HKEY root, const std::string& subKey, const std::string& valueName,
                         const std::string& text) {
    HKEY key = nullptr;
    // KEY_SET_VALUE is all the new handle needs. A failure here leaves no handle to close.
    if (LONG rc = RegCreateKeyExA(root, subKey.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_SET_VALUE,
                                  nullptr, &key, nullptr))
        return rc;
    // The extra byte is the zero that c_str() guarantees. Zeros inside text are stored too, but
    // RegistryReadString stops at the first one.
    const LONG rc =
        RegSetValueExA(key, valueName.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                       static_cast<DWORD>(text.size() + 1));
    RegCloseKey(key);
    return rc;
}

} // namespace win
