#include "components/common/svn_error.h"

#include "components/common/svn_hresult.h"

#include <atomic>
#include <cstdio>
#include <vector>

namespace components {

namespace {

std::atomic<Scrubber> InstalledScrubber{nullptr};

} // namespace

void SetScrubber(Scrubber scrubber) {
    InstalledScrubber.store(scrubber);
}

std::string ErrorChainText(svn_error_t* err) {
    std::vector<std::string> lines;
    for (const svn_error_t* e = err != nullptr ? svn_error_purge_tracing(err) : nullptr; e != nullptr;
         e = e->child) {
        char buffer[1024];
        const char* message = svn_err_best_message(e, buffer, sizeof buffer);
        char code[16];
        std::snprintf(code, sizeof code, "E%06d: ", static_cast<int>(e->apr_err));
        std::string line = std::string(code) + (message != nullptr ? message : "");
        if (lines.empty() || lines.back() != line)
            lines.push_back(std::move(line));
    }
    std::string text;
    for (const std::string& line : lines) {
        if (!text.empty())
            text += '\n';
        text += line;
    }
    return Scrubbed(std::move(text));
}

HRESULT HresultOfError(const svn_error_t* err) {
    for (const svn_error_t* e = err; e != nullptr; e = e->child) {
        HRESULT hr = HresultFromSvnCode(static_cast<int>(e->apr_err));
        if (hr != E_FAIL)
            return hr;
    }
    return E_FAIL;
}

std::string Scrubbed(std::string text) {
    Scrubber scrubber = InstalledScrubber.load();
    return scrubber != nullptr ? scrubber(std::move(text)) : text;
}

HRESULT ReportFailure(HRESULT hr, const std::string& description, const char* source, REFIID iid) {
    return com::ReportError(hr, Scrubbed(description).c_str(), source, iid);
}

HRESULT ReportSvnError(svn_error_t* err, const char* source, REFIID iid) {
    HRESULT hr = HresultOfError(err);
    std::string text = ErrorChainText(err);
    svn_error_clear(err);
    return com::ReportError(hr, text.c_str(), source, iid);
}

} // namespace components
