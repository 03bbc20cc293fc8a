/*
 * Keeps one error object per thread, so that a failing method can leave a description beside its
 * HRESULT. ReportError creates an object, fills it through ICreateErrorInfo, asks the same object
 * for IErrorInfo and stores that in the thread's slot; GetErrorInfo later takes it out and leaves
 * the slot empty. The slot needs no lock because it is thread_local, while the object guards its
 * fields with a mutex, since a reference to it can be passed to another thread.
 */
#include "platform/com/errorinfo.h"

#include "platform/com/comptr.h"
#include "platform/com/object.h"

#include <mutex>
#include <new>
#include <string>

namespace com {

namespace {

class ErrorObject final : public Object<IErrorInfo, ICreateErrorInfo> {
public:
    HRESULT GetGUID(::GUID* guid) override {
        if (guid == nullptr)
            return E_INVALIDARG;
        std::lock_guard lock(mutex_);
        *guid = guid_;
        return S_OK;
    }
    HRESULT GetSource(BSTR* out) override { return Get(source_, out); }
    HRESULT GetDescription(BSTR* out) override { return Get(description_, out); }
    HRESULT GetHelpFile(BSTR* out) override { return Get(helpFile_, out); }
    HRESULT GetHelpContext(DWORD* context) override {
        if (context == nullptr)
            return E_INVALIDARG;
        std::lock_guard lock(mutex_);
        *context = helpContext_;
        return S_OK;
    }

    HRESULT SetGUID(REFGUID guid) override {
        std::lock_guard lock(mutex_);
        guid_ = guid;
        return S_OK;
    }
    HRESULT SetSource(LPOLESTR text) override { return Set(source_, text); }
    HRESULT SetDescription(LPOLESTR text) override { return Set(description_, text); }
    HRESULT SetHelpFile(LPOLESTR text) override { return Set(helpFile_, text); }
    HRESULT SetHelpContext(DWORD context) override {
        std::lock_guard lock(mutex_);
        helpContext_ = context;
        return S_OK;
    }

private:
    // The text is copied into the new BSTR under the lock, so a concurrent Set cannot change the
    // buffer halfway through.
    HRESULT Get(const std::string& field, BSTR* out) {
        if (out == nullptr)
            return E_INVALIDARG;
        std::lock_guard lock(mutex_);
        *out = SysAllocStringLen(field.data(), static_cast<UINT>(field.size()));
        return *out == nullptr ? E_OUTOFMEMORY : S_OK;
    }
    // A null text clears the field. Growing the string can throw, and callers expect an HRESULT,
    // so bad_alloc is turned into one here.
    HRESULT Set(std::string& field, LPOLESTR text) {
        try {
            std::lock_guard lock(mutex_);
            field = text == nullptr ? "" : text;
            return S_OK;
        } catch (const std::bad_alloc&) {
            return E_OUTOFMEMORY;
        }
    }

    std::mutex mutex_;
    ::GUID guid_ = GUID_NULL;
    std::string source_;
    std::string description_;
    std::string helpFile_;
    DWORD helpContext_ = 0;
};

// The thread's error object; released when the thread ends.
thread_local _com_ptr_t<IErrorInfo> tErrorInfo;

} // namespace

HRESULT CreateErrorInfo(ICreateErrorInfo** out) {
    if (out == nullptr)
        return E_INVALIDARG;
    *out = nullptr;
    try {
        auto object = MakeObject<ErrorObject>();
        // QueryInterface adds the caller's reference; the local pointer then drops its own on
        // return, which leaves the count at 1.
        return object->QueryInterface(IID_ICreateErrorInfo, reinterpret_cast<void**>(out));
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}

HRESULT SetErrorInfo(ULONG reserved, IErrorInfo* info) {
    if (reserved != 0)
        return E_INVALIDARG;
    tErrorInfo = info;
    return S_OK;
}

HRESULT GetErrorInfo(ULONG reserved, IErrorInfo** out) {
    if (out == nullptr)
        return E_INVALIDARG;
    *out = nullptr;
    if (reserved != 0)
        return E_INVALIDARG;
    *out = tErrorInfo.Detach();
    // Detach gave up the slot's reference without releasing it, so the caller now owns it and a
    // second call finds nothing.
    return *out != nullptr ? S_OK : S_FALSE;
}

HRESULT ReportError(HRESULT hr, const char* description, const char* source, REFIID iid) {
    _com_ptr_t<ICreateErrorInfo> create;
    // Failing to make the object must not hide the original failure, so the caller still gets hr.
    if (FAILED(CreateErrorInfo(&create)))
        return hr;
    create->SetGUID(iid);
    // The setters only read the text and keep a copy, so the strings need not outlive this call; a
    // null source becomes an empty field.
    create->SetDescription(const_cast<LPOLESTR>(description));
    create->SetSource(const_cast<LPOLESTR>(source));
    _com_ptr_t<IErrorInfo> info(create);
    if (info)
        SetErrorInfo(0, info);
    return hr;
}

} // namespace com
