/*
 * Holds one process-wide entry in an atomic pointer; a later install replaces the earlier one.
 */
#include "provider/core/choose_revision_seam.h"

#include <atomic>

namespace {

std::atomic<ChooseRevisionEntry> Installed{nullptr};

} // namespace

void InstallChooseRevisionDialog(ChooseRevisionEntry entry) {
    Installed.store(entry);
}

ChooseRevisionEntry ChooseRevisionDialog() {
    return Installed.load();
}
