/*
 * Keeps one process-wide entry in an atomic, so installing and reading may happen on different
 * threads.
 */
#include "provider/core/module_tree_seam.h"

#include <atomic>

namespace {

std::atomic<ModuleTreeEntry> Installed{nullptr};

} // namespace

void InstallModuleTreeDialog(ModuleTreeEntry entry) {
    Installed.store(entry);
}

ModuleTreeEntry ModuleTreeDialog() {
    return Installed.load();
}
