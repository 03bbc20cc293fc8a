// The auxiliary project path this provider hands to the environment: the repository URL, then
// "|user:" and the user name, then "|rev:" and the revision; and the environment's text buffers.
#pragma once

#include "platform/win/types.h"
#include "provider/core/cstr.h"

#include <cstddef>
#include <map>

// The key under which ParseAuxProjPath puts the first part, the URL.
inline constexpr const char* kAuxProjKey = "AuxProj";

// Splits text at "|": the first part (even an empty one) goes under "AuxProj"; every further part
// is a key, ":" and a value split at its first ":". A part without ":" or beginning with ":" is
// ignored; a key given twice keeps its last value.
void ParseAuxProjPath(const CStr& text, std::map<CStr, CStr>& parts);

// The value under key, empty when there is none.
CStr AuxProjPart(const std::map<CStr, CStr>& parts, const char* key);

// url "|user:" user, then "|rev:" revision when withRevision.
CStr MakeAuxProjPath(const CStr& url, const CStr& user, const CStr* revision);

// Copies text into an environment's buffer of size bytes (its terminating zero included), never
// past its end; a longer text is cut. Nothing for a null buffer or a size of 0.
void CopyToEnvBuffer(LPSTR buffer, size_t size, const CStr& text);
