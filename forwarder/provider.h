// Pellum's one link to the provider library "ZarnikBrindle.so" in Pellum's own folder.
#pragma once

namespace pellum {

struct ProviderEntry {
    void* address = nullptr; // the provider's export, null when there is none
    bool providerLoaded = false;
};

// Loads the provider at the first call (again at each call until a load succeeds; a loaded provider
// is never closed) and looks the export up by name, on every call.
ProviderEntry FindProviderExport(const char* name);

} // namespace pellum
