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

void OneStep(benchmark::State& state) {
    std::string text = LongMessage(static_cast<std::size_t>(state.range(0)));
    regex::rpattern pat(kOneStep, regex::MULTILINE);
    std::size_t ids = 0;
    for (auto _ : state) {
        ids = 0;
        regex::match_iterator it(pat, text);
        regex::match_results m;
        while (it.next(m))
            ids += m.rlength(1) > 0;
        if (it.status() != regex::match_status::no_match) {
            state.SkipWithError(it.error().c_str());
            break;
        }
        benchmark::DoNotOptimize(ids);
    }
    state.counters["ids"] = static_cast<double>(ids);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}

// The two-step scan: the first expression finds the issue parts, the second the
// ids inside each. The outer walk uses match_iterator (the text is checked once);
// the inner searches are bounded by their part.
void TwoSteps(benchmark::State& state) {
    std::string text = LongMessage(static_cast<std::size_t>(state.range(0)));
    regex::rpattern issues(kIssuePart, regex::MULTILINE);
    regex::rpattern numbers(kIdInPart, regex::MULTILINE);
    std::size_t ids = 0;
    for (auto _ : state) {
        ids = 0;
        regex::match_iterator parts(issues, text);
        regex::match_results part;
        regex::match_results id;
        while (parts.next(part) && part.rlength() > 0) {
            for (std::size_t q = part.rstart();
                 numbers.search(text, id, q, part.rend() - q) == regex::match_status::matched &&
                 id.rlength() > 0;
                 q = id.rend())
                ++ids;
        }
        if (parts.status() == regex::match_status::limit_exceeded ||
            parts.status() == regex::match_status::failed) {
            state.SkipWithError(parts.error().c_str());
            break;
        }
        benchmark::DoNotOptimize(ids);
    }
    state.counters["ids"] = static_cast<double>(ids);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}

// The same scan with the outer loop as repeated searches from the last end: each
// search checks the UTF-8 of the rest of the text, so this grows with the square
// of the length. It shows why long texts are walked with match_iterator.
void TwoStepsRepeatedSearch(benchmark::State& state) {
    std::string text = LongMessage(static_cast<std::size_t>(state.range(0)));
    regex::rpattern issues(kIssuePart, regex::MULTILINE);
    regex::rpattern numbers(kIdInPart, regex::MULTILINE);
    std::size_t ids = 0;
    for (auto _ : state) {
        ids = 0;
        regex::match_results part;
        regex::match_results id;
        for (std::size_t p = 0;
             issues.search(text, part, p) == regex::match_status::matched && part.rlength() > 0;
             p = part.rend()) {
            for (std::size_t q = part.rstart();
                 numbers.search(text, id, q, part.rend() - q) == regex::match_status::matched &&
                 id.rlength() > 0;
                 q = id.rend())
                ++ids;
        }
        if (part.status() == regex::match_status::limit_exceeded ||
            part.status() == regex::match_status::failed) {
            state.SkipWithError(part.error().c_str());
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
        benchmark::DoNotOptimize(issues.group_count() + numbers.group_count());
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

BENCHMARK(OneStep)->Arg(4 << 10)->Arg(64 << 10)->Arg(1 << 20);
BENCHMARK(TwoSteps)->Arg(4 << 10)->Arg(64 << 10)->Arg(1 << 20);
BENCHMARK(TwoStepsRepeatedSearch)->Arg(4 << 10)->Arg(64 << 10);
BENCHMARK(CompileBoth);
BENCHMARK(RunawayStopped)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
