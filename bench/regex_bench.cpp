// Scanning commit messages for issue-tracker ids, as the commit dialog and the
// history dialog do for every message they show.
#include "platform/regex/regex.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

const char* const kIssuePart = "[Ii]ssues?:?(\\s*(,|and)?\\s*#\\d+)+";
const char* const kIdInPart = "(\\d+)";
const char* const kOneStep = "[Ii]ssue #?(\\d+)";

// A message of about the given size: mostly prose, an issue reference every few lines.
std::string LongMessage(std::size_t bytes) {
    std::string text;
    for (int line = 0; text.size() < bytes; ++line) {
        switch (line % 5) {
        case 0:
            text += "Reworked the cache of the status view so that large folders refresh at once.\n";
            break;
        case 1:
            text += "This fixes issues #" + std::to_string(line) + ", #" + std::to_string(line + 1) +
                    " and #" + std::to_string(line + 2) + "\r\n";
            break;
        case 2:
            text +=
                "Renamed a few helpers; no change in behaviour (see issue " + std::to_string(line) + ").\n";
            break;
        case 3:
            text += "\xc3\x89t\xc3\xa9 notes: r" + std::to_string(line) + " keeps the old layout.\n";
            break;
        default:
            text += "Issue: #" + std::to_string(line) + "\n";
            break;
        }
    }
    return text;
}

// Each scan walks the text with repeated searches from the end of the last match, as the
// provider's issue-id scan does. Each search checks the UTF-8 of the rest of the text, so a walk
// grows with the square of the length: the sizes stay at those of real messages.
void OneStep(benchmark::State& state) {
    std::string text = LongMessage(static_cast<std::size_t>(state.range(0)));
    regex::rpattern pat(kOneStep, regex::MULTILINE);
    std::size_t ids = 0;
    for (auto _ : state) {
        ids = 0;
        regex::match_results m;
        regex::match_status status = regex::match_status::no_match;
        for (std::size_t p = 0;
             (status = pat.search(text, m, p)) == regex::match_status::matched && m.rlength() > 0;
             p = m.rend())
            ids += m.rlength(1) > 0;
        if (status == regex::match_status::limit_exceeded || status == regex::match_status::failed) {
            state.SkipWithError("the scan was stopped");
            break;
        }
        benchmark::DoNotOptimize(ids);
    }
    state.counters["ids"] = static_cast<double>(ids);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}

// The two-step scan: the first expression finds the issue parts, the second the ids inside each,
// each inner search bounded by its part.
void TwoSteps(benchmark::State& state) {
    std::string text = LongMessage(static_cast<std::size_t>(state.range(0)));
    regex::rpattern issues(kIssuePart, regex::MULTILINE);
    regex::rpattern numbers(kIdInPart, regex::MULTILINE);
    std::size_t ids = 0;
    for (auto _ : state) {
        ids = 0;
        regex::match_results part;
        regex::match_results id;
        regex::match_status status = regex::match_status::no_match;
        for (std::size_t p = 0;
             (status = issues.search(text, part, p)) == regex::match_status::matched && part.rlength() > 0;
             p = part.rend()) {
            for (std::size_t q = part.rstart();
                 numbers.search(text, id, q, part.rend() - q) == regex::match_status::matched &&
                 id.rlength() > 0;
                 q = id.rend())
                ++ids;
        }
        if (status == regex::match_status::limit_exceeded || status == regex::match_status::failed) {
            state.SkipWithError("the scan was stopped");
            break;
        }
        benchmark::DoNotOptimize(ids);
    }
    state.counters["ids"] = static_cast<double>(ids);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}

// Compiling is part of every scan, since the expressions are read from properties each time.
void CompileBoth(benchmark::State& state) {
    for (auto _ : state) {
        regex::rpattern issues(kIssuePart, regex::MULTILINE);
        regex::rpattern numbers(kIdInPart, regex::MULTILINE);
        benchmark::DoNotOptimize(issues);
        benchmark::DoNotOptimize(numbers);
    }
}

// How long a runaway expression holds the caller before the limit stops it.
void RunawayStopped(benchmark::State& state) {
    regex::rpattern pat("(a+)+$");
    std::string text = std::string(36, 'a') + "!";
    for (auto _ : state) {
        regex::match_results m;
        if (pat.search(text, m) != regex::match_status::limit_exceeded) {
            state.SkipWithError("the limit did not stop the search");
            break;
        }
    }
}

BENCHMARK(OneStep)->Arg(4 << 10)->Arg(64 << 10);
BENCHMARK(TwoSteps)->Arg(4 << 10)->Arg(64 << 10);
BENCHMARK(CompileBoth);
BENCHMARK(RunawayStopped)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
