// An environment's context opened on a loaded provider with a text-out procedure of the test's own,
// and exports called on host threads of their own, which a test may end inside a call
// (pthread_exit from its text-out procedure) as a C library's thread would end.
#pragma once

#include "host/provider.h"

#include "scc/scc.h"

#include <gtest/gtest.h>

#include <pthread.h>

#include <atomic>
#include <cstdio>
#include <ctime>
#include <functional>
#include <string>

namespace providertest {

// One export called on a host thread of its own.
struct HostCall {
    std::function<SCCRTN()> run;
    std::atomic<bool> returned{false};
    SCCRTN result = 0;
};

inline void* RunHostCall(void* argument) {
    auto* call = static_cast<HostCall*>(argument);
    call->result = call->run();
    call->returned.store(true);
    return nullptr;
}

// Runs the call on a new thread (told to `started` once it exists) and waits for the thread's end;
// false when it did not end in time.
inline bool RunOnHostThread(HostCall& call, const std::function<void(pthread_t)>& started = {}) {
    pthread_t thread{};
    if (pthread_create(&thread, nullptr, &RunHostCall, &call) != 0)
        return false;
    if (started)
        started(thread);
    timespec deadline{};
    clock_gettime(CLOCK_REALTIME, &deadline);
    deadline.tv_sec += 120;
    return pthread_timedjoin_np(thread, nullptr, &deadline) == 0;
}

// Initialises a context without a window (the environment's own thread waits for the calling
// threads meanwhile) and opens the project "project" at `local`, bound to `aux`, writing its output
// to `textOut`. Null (with the test failed) when either call fails.
inline LPVOID OpenContext(host::Provider& provider, const std::string& local, const std::string& aux,
                          LPTEXTOUTPROC textOut) {
    LPVOID context = nullptr;
    char name[SCC_NAME_LEN + 1] = {};
    char label[SCC_AUXLABEL_LEN + 1] = {};
    LONG caps = 0, checkoutLen = 0, commentLen = 0;
    if (provider.SccInitialize()(&context, nullptr, "Zarnik Test Host", name, &caps, label, &checkoutLen,
                                 &commentLen) != SCC_OK) {
        ADD_FAILURE() << "SccInitialize failed";
        return nullptr;
    }
    char user[SCC_USER_LEN + 1] = "tester";
    char project[SCC_PRJPATH_LEN + 1] = "project";
    std::string path = local;
    char auxPath[SCC_AUXPATH_LEN + 1] = {};
    snprintf(auxPath, sizeof auxPath, "%s", aux.c_str());
    if (provider.SccOpenProject()(context, nullptr, user, project, path.data(), auxPath, "", textOut, 0) !=
        SCC_OK) {
        ADD_FAILURE() << "SccOpenProject failed";
        provider.SccUninitialize()(context);
        return nullptr;
    }
    return context;
}

} // namespace providertest
