// The COM error that call wrappers throw for a failed HRESULT, carrying the code and the error
// object that the failing method left on the thread (its description and source).
#pragma once

#include "platform/com/bstr.h"
#include "platform/com/errorinfo.h"
#include "platform/com/hresult.h"

#include <string>

namespace com {

// Not derived from std::exception, like its Windows model: handlers catch it by name or by "...".
class _com_error {
public:
    // Holds `info` with its own reference (fAddRef) or takes over the caller's (not fAddRef).
    explicit _com_error(HRESULT hr, IErrorInfo* info = nullptr, bool fAddRef = false) noexcept;
    // Throwing needs a copy constructor, though the copy is elided.
    _com_error(const _com_error& other) noexcept;
    _com_error& operator=(const _com_error&) = delete;
    ~_com_error();

    HRESULT Error() const noexcept { return hr_; }
    // The error object with a reference for the caller, or null.
    IErrorInfo* ErrorInfo() const noexcept;

    // From the error object; empty without one.
    _bstr_t Description() const;

    // The system's message for the code (com::HResultText), never empty. The pointer lives as
    // long as this object.
    const char* ErrorMessage() const;

private:
    HRESULT hr_;
    IErrorInfo* info_;
    mutable std::string message_;
};

// Throws _com_error(hr) without error information.
[[noreturn]] void _com_issue_error(HRESULT hr);

// Throws _com_error(hr) with the thread's error object when `object` says (ISupportErrorInfo)
// that its interface `iid` sets one; what a generated wrapper does after a failed raw call.
[[noreturn]] void _com_issue_errorex(HRESULT hr, IUnknown* object, REFIID iid);

// Throws _com_error with the thread's error object when `hr` failed; otherwise gives `hr` back
// (so S_FALSE can still be told from S_OK).
HRESULT check(HRESULT hr);

// As check, with the ISupportErrorInfo test of _com_issue_errorex.
HRESULT check(HRESULT hr, IUnknown* object, REFIID iid);

} // namespace com
