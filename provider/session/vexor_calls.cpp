/*
 * Wraps the Vexor component's COM calls so that callers deal in smart pointers, CStr texts and
 * thrown errors. CreateVexorClient and HoldWorkingCopies absorb failures, by a null client or by
 * doing nothing, while StatusTextsInOrder passes each result through CheckVexor and throws.
 */
#include "provider/session/vexor_calls.h"

#include "components/components.h"

#include <cstdio>

IVexorClientPtr CreateVexorClient() {
    // Naming the components' library keeps it loaded, so its classes are registered.
    components::Registered();
    com::_com_ptr_t<IUnknown> unknown;
    if (FAILED(com::CoCreateInstance(CLSID_VexorClient, nullptr, CLSCTX_ALL, IID_IUnknown,
                                     reinterpret_cast<void**>(&unknown))) ||
        !unknown)
        return nullptr;
    IVexorClientPtr client;
    // If OleRun fails, client is still null from its construction, so both failures give a null
    // result.
    if (SUCCEEDED(com::OleRun(unknown)) &&
        FAILED(unknown->QueryInterface(IVexorClient::ComInterfaceId, reinterpret_cast<void**>(&client))))
        client = nullptr;
    return client;
}

void HoldWorkingCopies(IVexorClient* client, bool hold) {
    if (client == nullptr)
        return;
    IVexorWcHoldPtr holder;
    // The hold is optional: a client without this interface is left as it is.
    if (FAILED(client->QueryInterface(IVexorWcHold::ComInterfaceId, reinterpret_cast<void**>(&holder))) ||
        !holder)
        return;
    // Nothing to report: the client then simply opens its working copies for each read.
    if (FAILED(holder->HoldWorkingCopyContext(hold ? VARIANT_TRUE : VARIANT_FALSE)))
        com::SetErrorInfo(0, nullptr);
}

CStr VexorErrorText(const com::_com_error& error) {
    char code[16];
    // The unsigned cast fits "%X"; a 32-bit code takes at most eight digits, as in 80004005, so
    // the buffer suffices.
    std::snprintf(code, sizeof code, "%X", static_cast<unsigned>(error.Error()));
    CStr description = VexorErrorDescription(error);
    if (description.IsEmpty())
        description = error.ErrorMessage();
    return CStr("COM.Vexor.Error, HRESULT=0x") + code + "\r\n" + description;
}

CStr VexorErrorDescription(const com::_com_error& error) {
    com::_bstr_t description = error.Description();
    const char* text = description;
    return CStr(text);
}

com::_bstr_t ToBstr(const char* text) {
    return com::_bstr_t(text != nullptr ? text : "");
}

CStr FromBstr(BSTR text) {
    // Frees nothing: the BSTR stays with the caller.
    return CStr(text != nullptr ? static_cast<const char*>(text) : "");
}

void CheckVexor(HRESULT hr) {
    // Success codes other than S_OK, such as S_FALSE, pass without an exception.
    if (FAILED(hr))
        com::check(hr);
}

std::vector<std::pair<CStr, CStr>> StatusTextsInOrder(IVexorStatus* status) {
    IVexorStringList* rawPaths = nullptr;
    CheckVexor(status->Paths(&rawPaths));
    // false takes over the reference the call handed out instead of adding one. Owning it before
    // the next call means a throw there still releases it.
    IVexorStringListPtr paths(rawPaths, false);
    IVexorStatusTextMap* rawTexts = nullptr;
    CheckVexor(status->Texts(&rawTexts));
    IVexorStatusTextMapPtr texts(rawTexts, false);
    LONG count = 0;
    CheckVexor(paths->Count(&count));
    std::vector<std::pair<CStr, CStr>> reported;
    // The component's lists count from 1, so the last index is count itself.
    for (LONG i = 1; i <= count; ++i) {
        com::_bstr_t path;
        CheckVexor(paths->Item(i, path.GetAddress()));
        com::_bstr_t text;
        // Texts are looked up by path, not by position; the order comes from the path list alone.
        CheckVexor(texts->Item(path, text.GetAddress()));
        reported.emplace_back(FromBstr(path), FromBstr(text));
    }
    return reported;
}
