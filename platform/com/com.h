// The whole COM layer: include this to use or implement COM objects.
//
// Naming: the types, interfaces, constants and macros that Windows headers declare globally
// (GUID, IUnknown, IDispatch, BSTR, VARIANT, S_OK, IID_IUnknown, VT_BSTR, SUCCEEDED, ...) are
// global here too; every function of the run time (com::CoCreateInstance, com::SysAllocString,
// com::VariantClear, com::GetErrorInfo, ...), the wrapper classes (com::_bstr_t,
// com::_variant_t, com::_com_ptr_t, com::_com_error) and the layer's own helpers
// (com::Object, com::ConnectionPoint, com::check) are in namespace com.
//
// May use: platform/win
#pragma once

#include "platform/com/bstr.h"
#include "platform/com/comerror.h"
#include "platform/com/comptr.h"
#include "platform/com/connection.h"
#include "platform/com/dispatch.h"
#include "platform/com/errorinfo.h"
#include "platform/com/guid.h"
#include "platform/com/hresult.h"
#include "platform/com/object.h"
#include "platform/com/runtime.h"
#include "platform/com/unknown.h"
#include "platform/com/variant.h"
