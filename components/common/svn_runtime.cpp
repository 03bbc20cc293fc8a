#include "components/common/svn_runtime.h"

#include <apr_allocator.h>
#include <apr_general.h>
#include <svn_dso.h>
#include <svn_error.h>
#include <svn_fs.h>
#include <svn_pools.h>
#include <svn_ra.h>
#include <svn_utf.h>
#include <svn_wc.h>

#include <atomic>
#include <mutex>

namespace components {

namespace {

struct Runtime {
    std::once_flag once;
    bool started = false;
    std::string failure;
    apr_allocator_t* allocator = nullptr;
    apr_pool_t* pool = nullptr;

    // Guards the administrative folder name against operations starting meanwhile.
    std::mutex admMutex;
    std::atomic<bool> used{false};
    std::string admName = ".svn";
};

Runtime& TheRuntime() {
    // Never destroyed: libsvn's state must outlive every static destructor that might still
    // release a client.
    static Runtime* runtime = new Runtime;
    return *runtime;
}

std::string TextOf(svn_error_t* err) {
    char buffer[512];
    std::string text = svn_err_best_message(err, buffer, sizeof buffer);
    svn_error_clear(err);
    return text;
}

void Start(Runtime& rt) {
    if (apr_status_t status = apr_initialize(); status != APR_SUCCESS) {
        char buffer[256];
        rt.failure = std::string("Cannot start APR: ") + apr_strerror(status, buffer, sizeof buffer);
        return;
    }
    if (svn_error_t* err = svn_dso_initialize2()) {
        rt.failure = "Cannot start Subversion's module loader: " + TextOf(err);
        return;
    }
    // Kept here (not only inside the pool's own memory) so leak checkers see it is in use.
    rt.allocator = svn_pool_create_allocator(TRUE);
    rt.pool = apr_allocator_owner_get(rt.allocator);
    // Texts are UTF-8 throughout this system whatever the process's locale, so libsvn must not
    // convert paths to a "C" locale's ASCII.
    svn_utf_initialize2(TRUE, rt.pool);
    svn_error_set_malfunction_handler(svn_error_raise_on_malfunction);
    if (svn_error_t* err = svn_fs_initialize(rt.pool)) {
        rt.failure = "Cannot start Subversion's file-system layer: " + TextOf(err);
        return;
    }
    if (svn_error_t* err = svn_ra_initialize(rt.pool)) {
        rt.failure = "Cannot start Subversion's repository access: " + TextOf(err);
        return;
    }
    rt.started = true;
}

} // namespace

bool EnsureSvnStarted(std::string* why) {
    Runtime& rt = TheRuntime();
    std::call_once(rt.once, [&rt] { Start(rt); });
    if (!rt.started && why != nullptr)
        *why = rt.failure;
    return rt.started;
}

apr_pool_t* ProcessPool() {
    EnsureSvnStarted(nullptr);
    return TheRuntime().pool;
}

void NoteSvnUse() {
    Runtime& rt = TheRuntime();
    if (rt.used.load(std::memory_order_acquire))
        return;
    std::lock_guard lock(rt.admMutex);
    rt.used.store(true, std::memory_order_release);
}

bool SetAdminDirName(const std::string& name, std::string* why) {
    if (name != ".svn" && name != "_svn") {
        *why = "The administrative folder name must be \".svn\" or \"_svn\", not \"" + name + "\".";
        return false;
    }
    if (!EnsureSvnStarted(why))
        return false;
    Runtime& rt = TheRuntime();
    std::lock_guard lock(rt.admMutex);
    if (name == rt.admName)
        return true;
    if (rt.used.load(std::memory_order_acquire)) {
        *why = "The administrative folder name can only be chosen before the first Subversion operation "
               "of the process; it stays \"" +
               rt.admName + "\".";
        return false;
    }
    if (svn_error_t* err = svn_wc_set_adm_dir(name.c_str(), rt.pool)) {
        *why = TextOf(err);
        return false;
    }
    rt.admName = name;
    return true;
}

} // namespace components
