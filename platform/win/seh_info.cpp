// Names of exception codes and the module that holds an address.
#include "platform/win/seh.h"

#include <dlfcn.h>
#include <link.h>
#include <unistd.h>

#include <climits>

namespace win {

namespace {

struct CodeName {
    DWORD code;
    const char* name;
};

// Searched from the top with an exact match on the code, so order matters only for duplicates. A
// code missing here is named "Unknown" by both ExceptionCodeName and StructuredException::what.
constexpr CodeName kCodeNames[] = {
    {EXCEPTION_GUARD_PAGE, "Guard Page"},
    {EXCEPTION_DATATYPE_MISALIGNMENT, "Datatype Misalignment"},
    {EXCEPTION_BREAKPOINT, "Breakpoint"},
    {EXCEPTION_SINGLE_STEP, "Single Step"},
    {EXCEPTION_ACCESS_VIOLATION, "Access Violation"},
    {EXCEPTION_IN_PAGE_ERROR, "In Page Error"},
    {EXCEPTION_INVALID_HANDLE, "Invalid Handle"},
    {EXCEPTION_ILLEGAL_INSTRUCTION, "Illegal Instruction"},
    {EXCEPTION_NONCONTINUABLE_EXCEPTION, "Non-continuable Exception"},
    {EXCEPTION_INVALID_DISPOSITION, "Invalid Disposition"},
    {EXCEPTION_ARRAY_BOUNDS_EXCEEDED, "Array Bounds Exceeded"},
    {EXCEPTION_FLT_DENORMAL_OPERAND, "Float Denormal Operand"},
    {EXCEPTION_FLT_DIVIDE_BY_ZERO, "Floating Point Divide by Zero"},
    {EXCEPTION_FLT_INEXACT_RESULT, "Floating Point Inexact Result"},
    {EXCEPTION_FLT_INVALID_OPERATION, "Floating Point Invalid Operation"},
    {EXCEPTION_FLT_OVERFLOW, "Floating Point Overflow"},
    {EXCEPTION_FLT_STACK_CHECK, "Floating Point Stack Check"},
    {EXCEPTION_FLT_UNDERFLOW, "Floating Point Underflow"},
    {EXCEPTION_INT_DIVIDE_BY_ZERO, "Integer Division by Zero"},
    {EXCEPTION_INT_OVERFLOW, "Integer Overflow"},
    {EXCEPTION_PRIV_INSTRUCTION, "Privileged Instruction"},
    {EXCEPTION_STACK_OVERFLOW, "Stack Overflow"},
};

// The load address of the program itself: dladdr names it after argv[0], which may be relative.
int FindProgram(struct dl_phdr_info* info, size_t, void* data) {
    auto* base = static_cast<uintptr_t*>(data);
    // Stays UINTPTR_MAX when there is no PT_LOAD segment; the base then becomes 0, which matches
    // no module, as LocateAddress has already turned away a null dli_fbase.
    uintptr_t lowest = UINTPTR_MAX;
    for (int i = 0; i < info->dlpi_phnum; ++i)
        if (info->dlpi_phdr[i].p_type == PT_LOAD && info->dlpi_phdr[i].p_vaddr < lowest)
            lowest = info->dlpi_phdr[i].p_vaddr;
    // Rounds down to a page start so the result compares equal to dladdr's dli_fbase. With
    // 4096-byte pages, dlpi_addr 0 and a lowest segment at 0x400040 give 0x400000.
    const uintptr_t page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
    *base = lowest == UINTPTR_MAX ? 0 : (info->dlpi_addr + lowest) & ~(page - 1);
    // A nonzero return ends the walk, so no later library overwrites the base.
    return 1; // the program comes first
}

std::string ProgramPath() {
    char buffer[PATH_MAX];
    // readlink adds no terminator, so the string is built from the returned length. A failure (-1)
    // gives an empty string, which LocateAddress turns into "Unknown?".
    ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    return n > 0 ? std::string(buffer, static_cast<size_t>(n)) : std::string();
}

} // namespace

const char* ExceptionCodeName(DWORD code) {
    for (const CodeName& entry : kCodeNames)
        if (entry.code == code)
            return entry.name;
    return "Unknown";
}

// Returns a string literal, so nothing is allocated and the pointer outlives the exception.
const char* StructuredException::what() const noexcept {
    return ExceptionCodeName(code_);
}

ModuleLocation LocateAddress(ULONG_PTR address) {
    ModuleLocation location;
    // When no module is found the caller gets the raw address back as the offset.
    location.Offset = address;
    Dl_info info{};
    if (address == 0 || dladdr(reinterpret_cast<void*>(address), &info) == 0 || !info.dli_fbase) {
        location.Module = "Unknown?";
        return location;
    }
    const auto base = reinterpret_cast<uintptr_t>(info.dli_fbase);
    // For example, address 0x7f0000001234 in a module loaded at 0x7f0000000000 gives 0x1234.
    location.Offset = address - base;
    uintptr_t programBase = 0;
    dl_iterate_phdr(FindProgram, &programBase);
    if (base == programBase || !info.dli_fname || !*info.dli_fname)
        location.Module = ProgramPath();
    else
        location.Module = info.dli_fname;
    // Reached when the program's path could not be read; Offset is still relative to the module
    // here, unlike in the early return above.
    if (location.Module.empty())
        location.Module = "Unknown?";
    return location;
}

} // namespace win
