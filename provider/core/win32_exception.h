// Win32Exception: a structured exception (a fault signal) as the exports catch it. The exports
// install Win32Exception::Translate as their thread's translator around their work, so a fault in
// the work arrives in their handlers as this object.
#pragma once

#include "platform/win/seh.h"
#include "platform/win/types.h"
#include "provider/core/cstr.h"

#include <cstdint>

class Win32Exception {
public:
    Win32Exception(uint64_t code, ULONG_PTR address) : Code(code), Address(address) {}
    // A fault that reached a frame without the provider's translator.
    explicit Win32Exception(const win::StructuredException& fault)
        : Code(fault.Code()), Address(fault.Address()) {}

    // The translator: throws a Win32Exception with the code and the faulting address.
    [[noreturn]] static void Translate(unsigned int code, EXCEPTION_POINTERS* pointers);
    // Installs the translator on the calling thread. Installations nest per thread: only the
    // outermost keeps the translator that was in force before it, and only the matching outermost
    // Uninstall puts it back.
    static bool Install();
    static void Uninstall();
    // How many installations of the calling thread are in force.
    static int InstallDepthForTesting();

    // "Access Violation", ...; "Unknown" for other codes.
    const char* GetName() const;
    // The full file name of the module that holds Address, "Unknown?" when none.
    CStr GetModule() const;
    // Address minus the module's load address.
    ULONG_PTR GetOffset() const;

    uint64_t Code;
    ULONG_PTR Address;
};

// One installation of the translator on the calling thread, undone on every way out of the scope.
class TranslatorScope {
public:
    TranslatorScope() : installed_(Win32Exception::Install()) {}
    ~TranslatorScope() {
        if (installed_)
            Win32Exception::Uninstall();
    }
    TranslatorScope(const TranslatorScope&) = delete;
    TranslatorScope& operator=(const TranslatorScope&) = delete;

private:
    bool installed_;
};
