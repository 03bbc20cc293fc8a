// Subversion's errors as the components report them: an HRESULT that carries the error code
// and a description made of the error chain's messages.
#pragma once

#include "platform/com/com.h"

#include <svn_error.h>

#include <stdexcept>
#include <string>

namespace components {

// The chain's messages, one line each: "E160013: File not found: revision 3, path '/a'".
// Tracing links and repeated lines are left out; secrets known to the logon component are
// masked. Does not clear the error.
std::string ErrorChainText(svn_error_t* err);

// The HRESULT for an error: the first Subversion code of the chain, as HresultFromSvnCode gives
// it (E_FAIL when the chain holds only system errors).
HRESULT HresultOfError(const svn_error_t* err);

// Masks secrets in a text meant for people, through the scrubber that the component which knows
// the secrets (logon) installs when its library is loaded.
std::string Scrubbed(std::string text);
using Scrubber = std::string (*)(std::string text);
void SetScrubber(Scrubber scrubber);

// Sets the thread's error object (description scrubbed) and gives `hr` back.
HRESULT ReportFailure(HRESULT hr, const std::string& description, const char* source, REFIID iid);

// Reports the error (and clears it).
HRESULT ReportSvnError(svn_error_t* err, const char* source, REFIID iid);

// Thrown by argument checks; the call's frame reports it.
class Failure : public std::runtime_error {
public:
    Failure(HRESULT hr, const std::string& text) : std::runtime_error(text), hr_(hr) {}
    HRESULT hr() const noexcept { return hr_; }

private:
    HRESULT hr_;
};

[[noreturn]] inline void Fail(HRESULT hr, const std::string& text) {
    throw Failure(hr, text);
}

} // namespace components
