// Session operations whose bodies are not built yet answer through here: each fails the way its
// callers expect (false, or FrameFailure where it answers nothing) with LastErrorText
// saying so. A part that builds an operation removes it from its pending_*.cpp file.
#pragma once

// Sets LastErrorText and gives false.
bool NotAvailableYet(const char* operation);
// Sets LastErrorText and throws FrameFailure.
[[noreturn]] void ThrowNotAvailableYet(const char* operation);
