/*
 * Turns an HRESULT into a message. A fixed table of known codes is searched first; a code without
 * an entry gets a text built from its number, in one of two forms depending on its range. The
 * function changes no shared state, so threads can call it at the same time.
 */
#include "platform/com/hresult.h"

#include <cstdio>

namespace com {

std::string HResultText(HRESULT hr) {
    struct Entry {
        HRESULT code;
        const char* text;
    };
    static const Entry kTexts[] = {
        {S_OK, "The operation completed successfully."},
        {S_FALSE, "The operation completed with a negative answer."},
        {E_UNEXPECTED, "Unexpected failure."},
        {E_NOTIMPL, "The function is not implemented."},
        {E_NOINTERFACE, "The object does not support the requested interface."},
        {E_POINTER, "A required pointer is missing or invalid."},
        {E_ABORT, "The operation was aborted."},
        {E_FAIL, "Unspecified failure."},
        {E_ACCESSDENIED, "Access is denied."},
        {E_HANDLE, "The handle is invalid."},
        {E_OUTOFMEMORY, "There is not enough memory to complete the operation."},
        {E_INVALIDARG, "One or more arguments are invalid."},
        {RPC_E_CHANGED_MODE, "The thread was already initialised with another threading model."},
        {DISP_E_UNKNOWNINTERFACE, "Unknown interface."},
        {DISP_E_MEMBERNOTFOUND, "The member was not found."},
        {DISP_E_PARAMNOTFOUND, "A parameter was not found."},
        {DISP_E_TYPEMISMATCH, "The types do not match."},
        {DISP_E_UNKNOWNNAME, "Unknown name."},
        {DISP_E_NONAMEDARGS, "Named arguments are not supported."},
        {DISP_E_BADVARTYPE, "The variant type is not supported."},
        {DISP_E_EXCEPTION, "An exception occurred in the called member."},
        {DISP_E_OVERFLOW, "The value is out of range."},
        {DISP_E_BADINDEX, "The index is out of range."},
        {DISP_E_BADPARAMCOUNT, "The number of parameters is wrong."},
        {DISP_E_PARAMNOTOPTIONAL, "A required parameter is missing."},
        {CLASS_E_NOAGGREGATION, "The class cannot be created as part of an aggregate."},
        {CLASS_E_CLASSNOTAVAILABLE, "The class is not available."},
        {REGDB_E_CLASSNOTREG, "The class is not registered."},
        {CONNECT_E_NOCONNECTION, "There is no such connection."},
        {CO_E_NOTINITIALIZED, "COM has not been initialised on this thread (CoInitialize was not called)."},
        {CO_E_CLASSSTRING, "The class string is not valid."},
    };
    // Entries win over the numbered forms below, so a code added to the table is no longer worded
    // by its number.
    for (const Entry& e : kTexts)
        if (e.code == hr)
            return e.text;
    // The longest text, "Unknown error 0x" with eight hex digits, takes 25 bytes with its
    // terminator.
    char buf[48];
    // HRESULT is signed and failures are negative, so the range test and the subtraction use the
    // unsigned value. 0x80040205 gives "IDispatch error #5", and 0x80070002 gives "Unknown error
    // 0x80070002". 0x80040200 itself has a table entry, so the range starts one above it.
    ULONG u = static_cast<ULONG>(hr);
    // Interface-specific codes have no system text; they are numbered from 0x80040200.
    if (u >= 0x80040201u && u <= 0x8004FFFFu)
        std::snprintf(buf, sizeof buf, "IDispatch error #%u", static_cast<unsigned>(u - 0x80040200u));
    else
        std::snprintf(buf, sizeof buf, "Unknown error 0x%X", static_cast<unsigned>(u));
    return buf;
}

} // namespace com
