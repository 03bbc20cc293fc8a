// Brask's own wrappers of the Vexor calls it makes: each raw call's failure is thrown as a COM
// error carrying the code and the error description.
#pragma once

#include "components/vexor/vexor.h"

#include <utility>
#include <string>
#include <vector>

namespace brask {

// Makes a client object by its class id and asks it for IVexorClient; the failure code and no
// client when anything fails.
HRESULT CreateVexor(IVexorClientPtr& client);

// IVexorClient4 of the client; empty when the client has none (E_NOINTERFACE). Any other
// failure is thrown.
IVexorClient4Ptr QueryClient4(IVexorClient* client);

// Option 0: the administrative folder name for the process.
void SetAdminName(IVexorClient* client, const std::string& name);

// The status of a folder and its immediate children, unchanged items included; ignored items
// too when asked.
IVexorStatusPtr FolderStatus(IVexorClient* client, const std::string& folder, bool withIgnored);

// The status of a whole tree: only what differs from the repository (ignored items included),
// externals left out.
IVexorStatusPtr TreeStatus(IVexorClient* client, const std::string& folder);

// The reported paths, in order.
std::vector<std::string> PathsOf(IVexorStatus* status);

// The status text of a reported path.
std::string TextOf(IVexorStatus* status, const std::string& path);

// Every reported path with its status text, in order.
std::vector<std::pair<std::string, std::string>> PathTexts(IVexorStatus* status);

// The status text of the path asked for (reported first); empty when nothing was reported.
std::string OwnText(IVexorStatus* status);

} // namespace brask
