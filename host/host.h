// The stand-in for a development environment: loads a provider with dlopen and supplies the
// window, the callbacks and the output an environment gives; scc-host runs scripts of SCC calls.
// It never links a provider.
//
// May use: platform
#pragma once
