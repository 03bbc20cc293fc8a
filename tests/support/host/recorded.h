// What an environment's recorder received, of one kind and from a position on: a test takes
// RecordCount() before a step and reads what the step brought, as scc-host prints it.
#pragma once

#include "host/records.h"

#include <cstddef>
#include <variant>
#include <vector>

namespace providertest {

template <typename T> std::vector<T> Recorded(const host::Recorder& recorder, size_t from = 0) {
    std::vector<T> out;
    for (const host::Record& record : recorder.RecordsFrom(from))
        if (const T* entry = std::get_if<T>(&record))
            out.push_back(*entry);
    return out;
}

} // namespace providertest
