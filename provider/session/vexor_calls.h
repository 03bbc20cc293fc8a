// Small helpers for calling the Vexor component: making a client, the error text of a failed
// call, and texts to and from BSTR.
#pragma once

#include "components/vexor/vexor.h"
#include "platform/com/com.h"
#include "provider/core/cstr.h"

#include <utility>
#include <vector>

// A new client (created, run, asked for IVexorClient); null when any step fails.
IVexorClientPtr CreateVexorClient();

// Within a call the client's reads share one working-copy context instead of opening the working
// copies again for each; between calls every working copy is opened afresh, so one replaced on disk
// meanwhile is seen as it now is. Holds are counted by the client, so nested calls balance.
void HoldWorkingCopies(IVexorClient* client, bool hold);

// "COM.Vexor.Error, HRESULT=0x<code>\r\n<description>", the system's text for the code standing in
// for an empty description.
CStr VexorErrorText(const com::_com_error& error);

// The error's description alone, empty when it has none.
CStr VexorErrorDescription(const com::_com_error& error);

// Owns a BSTR made from a text.
com::_bstr_t ToBstr(const char* text);
// The text of a BSTR (empty for null).
CStr FromBstr(BSTR text);

// Throws the COM error of a failed call, with the thread's error object.
void CheckVexor(HRESULT hr);

// The paths a status reported, in the client's order, each with its status text. A failing call
// is thrown as its COM error.
std::vector<std::pair<CStr, CStr>> StatusTextsInOrder(IVexorStatus* status);
