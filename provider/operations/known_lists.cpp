// The remembered lists of repository roots and modules (/SVN/KNOWNROOTS, /SVN/KNOWNMODULES), and
// the splitting of a URL into a known root and a module.
#include "platform/win/registry.h"
#include "provider/core/orbel_cvs.h"
#include "provider/core/process_state.h"
#include "provider/core/settings.h"
#include "provider/session/known_modules.h"

#include <algorithm>
#include <set>
#include <vector>

namespace {

// The lists keep the older settings root: one sub-key per list, "/" of its name turned into "\".
CStr ListKey(const char* name) {
    CStr list(name);
    list.Replace('/', '\\');
    return CStr(LegacySettingsRoot) + list;
}

} // namespace

bool COrbelCvs::GetOptionList(const char* name, CStrList& items) {
    if (name == nullptr)
        return false;
    if (TestMode) {
        CStr text;
        if (!FindTestSetting(name, text))
            return false;
        items.clear();
        // Every item is followed by ";"; what follows the last ";" is no item.
        size_t start = 0;
        for (size_t end = text.find(';'); end != CStr::npos; end = text.find(';', start)) {
            items.emplace_back(text.substr(start, end - start));
            start = end + 1;
        }
        return true;
    }

    win::UniqueKey key;
    if (win::RegOpenKeyExA(HKEY_CURRENT_USER, ListKey(name).c_str(), 0, KEY_READ, key.Out()) != ERROR_SUCCESS)
        return false;
    DWORD longestName = 0;
    DWORD longestData = 0;
    if (win::RegQueryInfoKeyA(key.Get(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                              &longestName, &longestData, nullptr, nullptr) != ERROR_SUCCESS)
        return false;
    std::vector<char> valueName(static_cast<size_t>(longestName) + 1);
    std::vector<BYTE> data(static_cast<size_t>(longestData) + 1);
    LONG answer = ERROR_SUCCESS;
    int grown = 0;
    DWORD index = 0;
    for (;;) {
        DWORD nameLength = static_cast<DWORD>(valueName.size());
        DWORD dataLength = static_cast<DWORD>(data.size());
        DWORD type = 0;
        answer = win::RegEnumValueA(key.Get(), index, valueName.data(), &nameLength, nullptr, &type,
                                    data.data(), &dataLength);
        if (answer == ERROR_MORE_DATA && grown < 16) {
            // Another process stored a longer value since the key was measured.
            valueName.resize(valueName.size() * 2);
            data.resize(data.size() * 2);
            ++grown;
            continue;
        }
        if (answer != ERROR_SUCCESS)
            break;
        grown = 0;
        ++index;
        if (type != REG_SZ)
            continue;
        // The stored text ends at its zero, or at the length the registry reports.
        const auto* text = reinterpret_cast<const char*>(data.data());
        const size_t length = std::min<size_t>(dataLength, data.size());
        items.emplace_back(CStr(std::string(text, std::find(text, text + length, '\0'))));
    }
    return answer == ERROR_NO_MORE_ITEMS;
}

bool COrbelCvs::SetOptionList(const char* name, const CStrList& items) {
    if (name == nullptr)
        return false;
    if (TestMode) {
        CStr text;
        for (const CStr& item : items)
            text += item + ";";
        return WriteSetting(name, text);
    }

    win::UniqueKey key;
    if (win::RegCreateKeyExA(HKEY_CURRENT_USER, ListKey(name).c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                             KEY_ALL_ACCESS, nullptr, key.Out(), nullptr) != ERROR_SUCCESS)
        return false;
    DWORD longestName = 0;
    if (win::RegQueryInfoKeyA(key.Get(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                              &longestName, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
        return false;
    // The new list is written first and only then do the values it no longer needs go, so a write
    // that fails half-way leaves the old items beside the new ones rather than an empty list.
    std::set<CStr> written;
    bool complete = true;
    int number = 0;
    for (const CStr& item : items) {
        if (item.IsEmpty())
            continue;
        const CStr valueNumber = std::to_string(number++);
        if (win::RegSetValueExA(key.Get(), valueNumber.c_str(), 0, REG_SZ,
                                reinterpret_cast<const BYTE*>(item.c_str()),
                                static_cast<DWORD>(item.size() + 1)) != ERROR_SUCCESS)
            complete = false;
        written.insert(valueNumber);
    }
    if (!complete)
        return false;
    // Every other value goes, whatever its name or type; the names are taken first, since
    // deleting while enumerating would skip some.
    // Measured again: the numbers just written may be longer than any name the key held.
    if (win::RegQueryInfoKeyA(key.Get(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                              &longestName, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
        return false;
    std::vector<CStr> names;
    std::vector<char> valueName(static_cast<size_t>(longestName) + 1);
    for (DWORD index = 0;; ++index) {
        DWORD nameLength = static_cast<DWORD>(valueName.size());
        if (win::RegEnumValueA(key.Get(), index, valueName.data(), &nameLength, nullptr, nullptr, nullptr,
                               nullptr) != ERROR_SUCCESS)
            break;
        names.emplace_back(CStr(valueName.data(), static_cast<int>(nameLength)));
    }
    for (const CStr& old : names)
        if (written.count(old) == 0)
            win::RegDeleteValueA(key.Get(), old.c_str());
    return true;
}

bool COrbelCvs::SplitKnownRoot(CStr& url, CStr& module) {
    url += "/";
    CStrList roots;
    GetOptionList("/SVN/KNOWNROOTS", roots);
    // The first root in stored order that occurs wins, even when a later one is longer.
    for (const CStr& root : roots) {
        const int at = url.Find((root + "/").c_str());
        if (at < 0)
            continue;
        if (root.IsEmpty())
            return false;
        CStr rest = url.Mid(at + root.GetLength() + 1);
        if (!rest.IsEmpty() && rest.back() == '/')
            rest.pop_back();
        module = rest;
        url = root;
        return true;
    }
    return false;
}

void COrbelCvs::AddKnownModule(const CStr& url) {
    const int slash = url.ReverseFind('/');
    if (slash < 0)
        return;
    const CStr root = url.Left(slash);
    const CStr module = url.Mid(slash + 1);
    CLockHolder hold(ProviderLock);
    // Only a root whose modules were listed already learns a name; none is started here.
    auto entry = KnownModuleCache.find(root);
    if (entry != KnownModuleCache.end())
        entry->second.insert(module);
}
