// Pellum, the forwarder: the SCC exports, each forwarded by name to the provider library beside it.
// It never links the provider.
//
// May use: nothing
#pragma once
