// The operations part: the source-control work of the session object: change and status queries,
// properties and revision properties, repository URLs, module roots and the known lists, and the
// operations on files and folders (check-out, check-in, add, get, remove, rename, ...).
//
// May use: platform components provider/core provider/session
#pragma once
