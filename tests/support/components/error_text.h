// What a component left as the calling thread's error description.
#pragma once

#include "platform/com/com.h"

#include <string>

namespace componentstest {

// The thread's error description (and clears it).
inline std::string TakeErrorText() {
    IErrorInfo* info = nullptr;
    if (com::GetErrorInfo(0, &info) != S_OK || info == nullptr)
        return {};
    BSTR text = nullptr;
    info->GetDescription(&text);
    std::string out = com::StringFromBstr(text);
    com::SysFreeString(text);
    info->Release();
    return out;
}

} // namespace componentstest
