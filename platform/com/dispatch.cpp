/*
 * Helpers for both ends of IDispatch::Invoke: one reads a positional argument converted to a
 * wanted type, the other frees exception texts.
 */
#include "platform/com/dispatch.h"

namespace com {

HRESULT DispGetParam(const DISPPARAMS* params, UINT position, VARTYPE vt, VARIANT* result, UINT* argErr) {
    if (params == nullptr || result == nullptr)
        return E_INVALIDARG;
    VariantInit(result);
    if (position >= params->cArgs)
        return DISP_E_PARAMNOTFOUND;
    // rgvarg is reversed: of three arguments, position 0 is at index 2.
    UINT index = params->cArgs - 1 - position;
    HRESULT hr = VariantChangeType(result, &params->rgvarg[index], 0, vt);
    // Other failures leave *argErr untouched.
    if (FAILED(hr) && argErr != nullptr &&
        (hr == DISP_E_TYPEMISMATCH || hr == DISP_E_OVERFLOW || hr == DISP_E_BADVARTYPE))
        *argErr = index;
    return hr;
}

void ClearExcepInfo(EXCEPINFO* info) {
    if (info == nullptr)
        return;
    SysFreeString(info->bstrSource);
    SysFreeString(info->bstrDescription);
    SysFreeString(info->bstrHelpFile);
    *info = EXCEPINFO{};
}

} // namespace com
