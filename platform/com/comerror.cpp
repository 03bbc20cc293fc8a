#include "platform/com/comerror.h"

#include <utility>

namespace com {

_com_error::_com_error(HRESULT hr, IErrorInfo* info, bool fAddRef) noexcept : hr_(hr), info_(info) {
    if (info_ != nullptr && fAddRef)
        info_->AddRef();
}

_com_error::_com_error(const _com_error& other) noexcept : hr_(other.hr_), info_(other.info_) {
    if (info_ != nullptr)
        info_->AddRef();
}

_com_error& _com_error::operator=(const _com_error& other) noexcept {
    if (this != &other) {
        if (other.info_ != nullptr)
            other.info_->AddRef();
        if (info_ != nullptr)
            info_->Release();
        hr_ = other.hr_;
        info_ = other.info_;
        message_.clear();
    }
    return *this;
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
    return _bstr_t(text, false);
}

} // namespace

_bstr_t _com_error::Description() const {
    return TextOf(info_, &IErrorInfo::GetDescription);
}

_bstr_t _com_error::Source() const {
    return TextOf(info_, &IErrorInfo::GetSource);
}

_bstr_t _com_error::HelpFile() const {
    return TextOf(info_, &IErrorInfo::GetHelpFile);
}

::GUID _com_error::GUID() const {
    ::GUID guid = GUID_NULL;
    if (info_ != nullptr && FAILED(info_->GetGUID(&guid)))
        guid = GUID_NULL;
    return guid;
}

DWORD _com_error::HelpContext() const {
    DWORD context = 0;
    if (info_ != nullptr && FAILED(info_->GetHelpContext(&context)))
        context = 0;
    return context;
}

const char* _com_error::ErrorMessage() const {
    if (message_.empty())
        message_ = HResultText(hr_);
    return message_.c_str();
}

HRESULT _com_error::WCodeToHRESULT(WORD wCode) noexcept {
    return wCode >= 0xFE00 ? ZARNIK_HR(0x8004FFFFu) : ZARNIK_HR(0x80040200u + wCode);
}

WORD _com_error::HRESULTToWCode(HRESULT hr) noexcept {
    ULONG u = static_cast<ULONG>(hr);
    return u >= 0x80040200u && u <= 0x8004FFFFu ? static_cast<WORD>(u - 0x80040200u) : 0;
}

void _com_issue_error(HRESULT hr) {
    throw _com_error(hr);
}

void _com_issue_errorex(HRESULT hr, IUnknown* object, REFIID iid) {
    IErrorInfo* info = nullptr;
    if (object != nullptr) {
        ISupportErrorInfo* support = nullptr;
        if (SUCCEEDED(object->QueryInterface(IID_ISupportErrorInfo, reinterpret_cast<void**>(&support)))) {
            if (support->InterfaceSupportsErrorInfo(iid) == S_OK && GetErrorInfo(0, &info) != S_OK)
                info = nullptr;
            support->Release();
        }
    }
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
