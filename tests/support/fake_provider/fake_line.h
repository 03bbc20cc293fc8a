/* The fake provider's call line (see fake_provider.h): what the generated exports record of each call,
 * and the pieces the answers share. */
#ifndef ZARNIK_TESTS_FAKE_LINE_H
#define ZARNIK_TESTS_FAKE_LINE_H

#include "fake_provider.h"

#include <stdint.h>

/* One call being recorded: its widened arguments and its log line. */
typedef struct FakeLine {
    FakeCall call;
    char text[8192];
    size_t len;
    int logged;
} FakeLine;

/* The context and options record the fake hands out, known again when they come back. */
extern const char FakeContext[];
extern const char FakeOptions[];

void FakeBegin(FakeLine* line, const char* name);
/* The next argument, widened: FAKE_POINTER for pointers, FAKE_VALUE for integers and enumerations. */
void FakeArg(FakeLine* line, uint64_t widened);
#define FAKE_POINTER(x) ((uint64_t)(uintptr_t)(x))
#define FAKE_VALUE(x) ((uint64_t)(int64_t)(x))
/* Writes the line into the log and keeps the call as the last one. */
void FakeEnd(FakeLine* line);

/* The next argument of the log line. */
void FakeLogText(FakeLine* line, const char* text);
void FakeLogTexts(FakeLine* line, LONG count, const char* const* names);
void FakeLogNumber(FakeLine* line, int64_t value);
void FakeLogHex(FakeLine* line, LONG value);
void FakeLogHexes(FakeLine* line, LONG count, const LONG* values);
void FakeLogContext(FakeLine* line, const void* context);
void FakeLogWindow(FakeLine* line, HWND window);
void FakeLogOut(FakeLine* line, const void* out);
void FakeLogOptions(FakeLine* line, const void* options);
/* Function pointers cannot become object pointers in ISO C: only whether there is one. */
void FakeLogFn(FakeLine* line, int present);

/* The result named for this export in FAKE_PROVIDER_RESULTS, else the given default. */
LONG FakeResult(const char* name, LONG fallback);

#endif
