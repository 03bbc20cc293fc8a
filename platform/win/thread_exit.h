// A thread may end inside a call of ours: pthread_exit (or a cancellation) unwinds its stack with
// the exception abi::__forced_unwind, which a handler may see but never keep (the C library aborts
// the process when one is swallowed). Every catch (...) on such a path lets it pass first:
//
//     } catch (abi::__forced_unwind&) {
//         throw;
//     } catch (...) {
//
// That exception is no C++ object (it is bound at a null address), so a function holding such a
// handler is marked ZARNIK_PASSES_THREAD_EXIT, which keeps the sanitizer's null check out of it.
#pragma once

#include <cxxabi.h>

#define ZARNIK_PASSES_THREAD_EXIT __attribute__((no_sanitize("null")))
