// svn:externals definitions in the older form ("folder [-r REV] URL", one per line) and the tag and
// branch list of the "subclipse:tags" property.
#pragma once

#include "provider/core/cstr.h"
#include "provider/session/session_cache.h"

#include <cstdint>
#include <vector>

struct TagEntry {
    CStr Name;
    int32_t Revision = 0;
    CStr Url;
    bool IsTag = false;
};

// The maximal runs of characters not in delimiters, in order; no empty tokens.
std::vector<CStr> SplitTokens(const CStr& text, const char* delimiters);

// The definitions of an svn:externals value; lines of an unknown form are skipped.
std::vector<ExternalDef> ParseExternals(const CStr& value);

// Merges the lines of a "subclipse:tags" value into tags: of entries with the same name and kind
// the one with the highest revision stays.
void MergeTagLines(const CStr& value, std::vector<TagEntry>& tags);

// Whether externals keep the revision they pin (the option "/SVN/CHECKEXTREV"); read from the
// settings store at each call.
bool ExternalsRevisionsKept();
