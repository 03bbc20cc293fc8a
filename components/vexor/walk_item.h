// One item of a status walk as its reader gets it, made from libsvn's status of the item.
#pragma once

#include "components/vexor/vexor.h"

#include <svn_client.h>

#include <string>

namespace vexor::detail {

// Fills item, its Text pointing into text, from the status s; shown is false for what `svn status`
// leaves out (nothing there and nothing coming), and item is then left as it was.
svn_error_t* WalkItemOf(const svn_client_status_t& s, svn_client_ctx_t* ctx, bool serverAsked,
                        std::string& text, VexorStatusItem& item, bool& shown, apr_pool_t* pool);

// The error of a walk whose reader failed an item.
svn_error_t* ReaderEndedWalk();

} // namespace vexor::detail
