// The registry, shaped like the Win32 calls, kept in text files.
//
// HKEY_CURRENT_USER and HKEY_LOCAL_MACHINE are each one file in .reg style
// (see registry_hive.h), HKEY_CURRENT_USER.reg and HKEY_LOCAL_MACHINE.reg in
// the folder named by ZARNIK_REGISTRY_DIR, else $XDG_CONFIG_HOME/zarnik-registry,
// else ~/.config/zarnik-registry. The folder is looked up again on every call.
//
// Every call reads the hive afresh under an advisory lock on "<hive>.lock",
// so another process's changes are seen at once; a change rewrites the whole
// hive into a temporary file of the same folder and renames it over the hive.
// An open HKEY names a key by its path, not a copy of it. While the key is
// missing from the file (another program took it out), calls through the
// handle give ERROR_KEY_DELETED.
//
// A hive that cannot be parsed is moved aside to "<hive>.corrupt-<time>"; the
// call that found it gives ERROR_REGISTRY_CORRUPT, what happened is written
// once to stderr, and the hive starts empty.
// When it cannot be moved aside every call gives ERROR_REGISTRY_CORRUPT and
// the file is left alone.
//
// Key and value names compare without regard to letter case and keep the case
// they were created with. Values enumerate in the order they were created.
// All calls are thread-safe.
#pragma once

#include "platform/win/error.h"
#include "platform/win/types.h"

#include <optional>
#include <string>
#include <utility>

typedef DWORD REGSAM;

#define HKEY_CURRENT_USER (reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(0x80000001u)))
#define HKEY_LOCAL_MACHINE (reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(0x80000002u)))

// Value types.
#define REG_NONE 0u
#define REG_SZ 1u
#define REG_EXPAND_SZ 2u
#define REG_BINARY 3u
#define REG_DWORD 4u
#define REG_MULTI_SZ 7u
#define REG_QWORD 11u

// Access rights of an opened key. Generic rights and MAXIMUM_ALLOWED map to
// the key rights as on Windows; the WOW64 view flags are accepted and ignored.
#define KEY_QUERY_VALUE 0x0001u
#define KEY_SET_VALUE 0x0002u
#define KEY_CREATE_SUB_KEY 0x0004u
#define KEY_ENUMERATE_SUB_KEYS 0x0008u
#define KEY_NOTIFY 0x0010u
#define KEY_CREATE_LINK 0x0020u
#define KEY_WOW64_64KEY 0x0100u
#define KEY_WOW64_32KEY 0x0200u
#define KEY_READ 0x20019u
#define KEY_EXECUTE KEY_READ
#define KEY_WRITE 0x20006u
#define KEY_ALL_ACCESS 0xF003Fu

// Options of RegCreateKeyExA (a volatile key is kept like any other here).
#define REG_OPTION_NON_VOLATILE 0u
#define REG_OPTION_VOLATILE 1u

// Dispositions of RegCreateKeyExA.
#define REG_CREATED_NEW_KEY 1u
#define REG_OPENED_EXISTING_KEY 2u

namespace win {

// Opens an existing key; a missing one gives ERROR_FILE_NOT_FOUND and nothing
// is created. A null or empty sub-key opens a new handle to hKey's key.
LONG RegOpenKeyExA(HKEY hKey, LPCSTR lpSubKey, DWORD ulOptions, REGSAM samDesired, PHKEY phkResult);

// Opens a key, creating it and any missing keys above it. The disposition
// tells REG_CREATED_NEW_KEY from REG_OPENED_EXISTING_KEY. Creating needs
// KEY_CREATE_SUB_KEY on hKey. The security attributes are not used.
LONG RegCreateKeyExA(HKEY hKey, LPCSTR lpSubKey, DWORD Reserved, LPSTR lpClass, DWORD dwOptions,
                     REGSAM samDesired, const void* lpSecurityAttributes, PHKEY phkResult,
                     LPDWORD lpdwDisposition);

LONG RegCloseKey(HKEY hKey);

// An opened key owned by one object: closed when the owner goes.
class UniqueKey {
public:
    UniqueKey() = default;
    UniqueKey(const UniqueKey&) = delete;
    UniqueKey& operator=(const UniqueKey&) = delete;
    ~UniqueKey() { Close(); }

    // Where an opening call puts the key it opens.
    HKEY* Out() { return &key_; }
    HKEY Get() const { return key_; }
    void Close() {
        if (key_ != nullptr)
            RegCloseKey(std::exchange(key_, nullptr));
    }

private:
    HKEY key_ = nullptr;
};

// Type and data of a value. With lpData null, *lpcbData receives the size;
// a buffer too small gives ERROR_MORE_DATA and the size needed. REG_SZ sizes
// count the terminating zero as stored. A null or empty name is the key's
// default value.
LONG RegQueryValueExA(HKEY hKey, LPCSTR lpValueName, LPDWORD lpReserved, LPDWORD lpType, LPBYTE lpData,
                      LPDWORD lpcbData);

// Stores exactly cbData bytes: a REG_SZ is passed with its zero (strlen + 1).
LONG RegSetValueExA(HKEY hKey, LPCSTR lpValueName, DWORD Reserved, DWORD dwType, const BYTE* lpData,
                    DWORD cbData);

LONG RegDeleteValueA(HKEY hKey, LPCSTR lpValueName);

// The value at dwIndex: *lpcchValueName holds the buffer's size in characters
// with room for the zero and receives the name's length without it. The end
// gives ERROR_NO_MORE_ITEMS.
LONG RegEnumValueA(HKEY hKey, DWORD dwIndex, LPSTR lpValueName, LPDWORD lpcchValueName, LPDWORD lpReserved,
                   LPDWORD lpType, LPBYTE lpData, LPDWORD lpcbData);

// Counts and longest lengths (names in characters without the zero, data in
// bytes) of a key's sub-keys and values. Keys have no class and no write time
// here: the class is empty, the time zero.
LONG RegQueryInfoKeyA(HKEY hKey, LPSTR lpClass, LPDWORD lpcchClass, LPDWORD lpReserved, LPDWORD lpcSubKeys,
                      LPDWORD lpcbMaxSubKeyLen, LPDWORD lpcbMaxClassLen, LPDWORD lpcValues,
                      LPDWORD lpcbMaxValueNameLen, LPDWORD lpcbMaxValueLen, LPDWORD lpcbSecurityDescriptor,
                      LPFILETIME lpftLastWriteTime);

// Conveniences over the calls above.
// A REG_SZ or REG_EXPAND_SZ value up to its first zero; nothing when the key
// or value is missing or of another type.
std::optional<std::string> RegistryReadString(HKEY root, const std::string& subKey,
                                              const std::string& valueName);
// Creates the key as needed and stores text as REG_SZ with its zero.
LONG RegistryWriteString(HKEY root, const std::string& subKey, const std::string& valueName,
                         const std::string& text);

} // namespace win
