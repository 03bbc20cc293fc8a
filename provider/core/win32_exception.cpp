/*
 * Turns structured exceptions into C++ exceptions and tells where they happened. Install and
 * Uninstall share a count per thread, so both calls of a pair must run on the same thread.
 */
#include "provider/core/win32_exception.h"

namespace {

// Per thread: the installations in force and the translator that was there before the first.
struct ThreadTranslator {
    int Depth = 0;
    _se_translator_function Previous = nullptr;
};

thread_local ThreadTranslator t_translator;

} // namespace

void Win32Exception::Translate(unsigned int code, EXCEPTION_POINTERS* pointers) {
    ULONG_PTR address = 0;
    // Without an exception record the address stays 0.
    if (pointers != nullptr && pointers->ExceptionRecord != nullptr)
        address = reinterpret_cast<ULONG_PTR>(pointers->ExceptionRecord->ExceptionAddress);
    throw Win32Exception(code, address);
}

bool Win32Exception::Install() {
    _se_translator_function previous = win::_set_se_translator(&Win32Exception::Translate);
    // A nested call gets Translate itself back as the previous translator; keeping that would lose
    // the one to restore.
    if (t_translator.Depth++ == 0)
        t_translator.Previous = previous;
    return true;
}

void Win32Exception::Uninstall() {
    // An Uninstall without an Install does nothing, so the count cannot fall below zero.
    if (t_translator.Depth <= 0)
        return;
    if (--t_translator.Depth == 0) {
        win::_set_se_translator(t_translator.Previous);
        t_translator.Previous = nullptr;
    }
}

int Win32Exception::InstallDepthForTesting() {
    return t_translator.Depth;
}

const char* Win32Exception::GetName() const {
    return win::ExceptionCodeName(static_cast<DWORD>(Code));
}

CStr Win32Exception::GetModule() const {
    return CStr(win::LocateAddress(Address).Module);
}

ULONG_PTR Win32Exception::GetOffset() const {
    return win::LocateAddress(Address).Offset;
}
