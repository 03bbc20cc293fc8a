/*
 * Turns failed HRESULTs into thrown _com_error objects that hold a counted reference to the
 * thread's error object, if there is one. The check functions hand success codes back; on failure
 * they fetch the error object, either directly or after asking the called object whether it
 * reports errors for that interface, and pass the reference on to the exception.
 */
#include "platform/com/comerror.h"

#include <utility>

namespace com {

_com_error::_com_error(HRESULT hr, IErrorInfo* info, bool fAddRef) noexcept : hr_(hr), info_(info) {
    if (info_ != nullptr && fAddRef)
        info_->AddRef();
}

// The cached message_ is not copied; the copy builds its own when asked.
_com_error::_com_error(const _com_error& other) noexcept : hr_(other.hr_), info_(other.info_) {
    if (info_ != nullptr)
        info_->AddRef();
}

_com_error::~_com_error() {
    if (info_ != nullptr)
        info_->Release();
}

IErrorInfo* _com_error::ErrorInfo() const noexcept {
    if (info_ != nullptr)
        info_->AddRef();
    return info_;
}

namespace {

_bstr_t TextOf(IErrorInfo* info, HRESULT (IErrorInfo::*getter)(BSTR*)) {
    BSTR text = nullptr;
    if (info == nullptr || FAILED((info->*getter)(&text)))
        return _bstr_t();
    // The getter's text belongs to its caller, so the wrapper takes it over without copying.
    return _bstr_t(text, false);
}

} // namespace

_bstr_t _com_error::Description() const {
    return TextOf(info_, &IErrorInfo::GetDescription);
}

const char* _com_error::ErrorMessage() const {
    if (message_.empty())
        message_ = HResultText(hr_);
    return message_.c_str();
}

void _com_issue_error(HRESULT hr) {
    throw _com_error(hr);
}

void _com_issue_errorex(HRESULT hr, IUnknown* object, REFIID iid) {
    IErrorInfo* info = nullptr;
    if (object != nullptr) {
        ISupportErrorInfo* support = nullptr;
        if (SUCCEEDED(object->QueryInterface(IID_ISupportErrorInfo, reinterpret_cast<void**>(&support)))) {
            // Compared with S_OK because S_FALSE, the answer for "no", would also pass SUCCEEDED.
            if (support->InterfaceSupportsErrorInfo(iid) == S_OK && GetErrorInfo(0, &info) != S_OK)
                info = nullptr;
            support->Release();
        }
    }
    // The reference from GetErrorInfo moves into the exception, hence no AddRef.
    throw _com_error(hr, info, false);
}

HRESULT check(HRESULT hr) {
    if (SUCCEEDED(hr))
        return hr;
    IErrorInfo* info = nullptr;
    if (GetErrorInfo(0, &info) != S_OK)
        info = nullptr;
    throw _com_error(hr, info, false);
}

HRESULT check(HRESULT hr, IUnknown* object, REFIID iid) {
    if (SUCCEEDED(hr))
        return hr;
    _com_issue_errorex(hr, object, iid);
}

} // namespace com
