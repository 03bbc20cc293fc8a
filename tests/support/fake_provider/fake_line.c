/* The fake provider's call line (see fake_line.h). */
#include "fake_line.h"

#include <pthread.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

const char FakeContext[] = FAKE_CONTEXT_TEXT;
const char FakeOptions[] = "fake options";

/* Guards the log, its length, the last call and the call count below. A FakeLine belongs to the
   thread that records it, so building one needs no lock. */
static pthread_mutex_t g_lock = PTHREAD_MUTEX_INITIALIZER;
static char g_log[1 << 16];
static size_t g_logLen;
static FakeCall g_last;
static int32_t g_calls;

/* Adds formatted text at the end of the line and cuts what does not fit. vsnprintf returns the
   length it wanted to write, not what it wrote, so len is pulled back afterwards: at len 8190,
   five characters write one plus the zero, len becomes 8195 and is set to 8191. From then on
   further text is dropped. */
static void Append(FakeLine* line, const char* format, ...) {
    va_list list;
    if (line->len >= sizeof line->text - 1)
        return;
    va_start(list, format);
    int n = vsnprintf(line->text + line->len, sizeof line->text - line->len, format, list);
    va_end(list);
    if (n > 0)
        line->len += (size_t)n;
    if (line->len > sizeof line->text - 1)
        line->len = sizeof line->text - 1;
}

void FakeBegin(FakeLine* line, const char* name) {
    memset(&line->call, 0, sizeof line->call);
    /* Copies at most 31 characters; the memset above supplies the closing zero. */
    strncpy(line->call.name, name, sizeof line->call.name - 1);
    line->len = 0;
    line->logged = 0;
    Append(line, "%s(", name);
}

void FakeArg(FakeLine* line, uint64_t widened) {
    /* Arguments past FAKE_MAX_ARGS are counted but not stored, so argCount can be larger than the
       number of valid entries in args. */
    if (line->call.argCount < FAKE_MAX_ARGS)
        line->call.args[line->call.argCount] = widened;
    ++line->call.argCount;
}

void FakeEnd(FakeLine* line) {
    Append(line, ")");
    pthread_mutex_lock(&g_lock);
    /* The 2 covers the newline and the closing zero. A line that does not fit is left out whole,
       yet its call still becomes the last one and is counted. */
    if (g_logLen + line->len + 2 < sizeof g_log) {
        memcpy(g_log + g_logLen, line->text, line->len);
        g_logLen += line->len;
        g_log[g_logLen++] = '\n';
        g_log[g_logLen] = '\0';
    }
    g_last = line->call;
    ++g_calls;
    pthread_mutex_unlock(&g_lock);
}

void FakeProviderLastCall(FakeCall* last, int32_t* callCount) {
    pthread_mutex_lock(&g_lock);
    *last = g_last;
    *callCount = g_calls;
    pthread_mutex_unlock(&g_lock);
}

/* The log is emptied even when buf was too small, so the part that was cut is lost. A result of
   size or more tells the caller that this happened. With size 0 buf is not touched. */
size_t FakeProviderTakeLog(char* buf, size_t size) {
    pthread_mutex_lock(&g_lock);
    size_t length = g_logLen;
    if (size > 0) {
        size_t copy = length < size - 1 ? length : size - 1;
        memcpy(buf, g_log, copy);
        buf[copy] = '\0';
    }
    g_logLen = 0;
    g_log[0] = '\0';
    pthread_mutex_unlock(&g_lock);
    return length;
}

/* Counts the arguments logged so far: the first finds 0 and gets no comma, later ones do. */
static void Sep(FakeLine* line) {
    if (line->logged++ > 0)
        Append(line, ", ");
}

void FakeLogText(FakeLine* line, const char* text) {
    Sep(line);
    if (text == NULL) {
        Append(line, "null");
        return;
    }
    Append(line, "\"");
    for (const char* c = text; *c != '\0'; ++c) {
        switch (*c) {
        case '"':
            Append(line, "\\\"");
            break;
        case '\\':
            Append(line, "\\\\");
            break;
        case '\n':
            Append(line, "\\n");
            break;
        case '\r':
            Append(line, "\\r");
            break;
        case '\t':
            Append(line, "\\t");
            break;
        default:
            Append(line, "%c", *c);
        }
    }
    Append(line, "\"");
}

void FakeLogTexts(FakeLine* line, LONG count, const char* const* names) {
    Sep(line);
    if (names == NULL) {
        Append(line, "null");
        return;
    }
    /* A line of its own, so the commas between names start afresh and do not count as arguments of
       the outer line. Its text stays unset until a name is written; the precision below limits the
       read to inner.len, and a count of 0 gives "[]". */
    FakeLine inner;
    inner.len = 0;
    inner.logged = 0;
    for (LONG i = 0; i < count; ++i)
        FakeLogText(&inner, names[i]);
    Append(line, "[%.*s]", (int)inner.len, inner.text);
}

void FakeLogNumber(FakeLine* line, int64_t value) {
    Sep(line);
    Append(line, "%lld", (long long)value);
}

void FakeLogHex(FakeLine* line, LONG value) {
    Sep(line);
    Append(line, "0x%08x", (unsigned)value);
}

void FakeLogHexes(FakeLine* line, LONG count, const LONG* values) {
    Sep(line);
    if (values == NULL) {
        Append(line, "null");
        return;
    }
    Append(line, "[");
    /* The commas are written here because Sep would count each value as another argument of the
       call. */
    for (LONG i = 0; i < count; ++i)
        Append(line, i > 0 ? ", 0x%08x" : "0x%08x", (unsigned)values[i]);
    Append(line, "]");
}

/* What a pointer is: the fake's own context or options record, or what it is meant to be. */
static void Pointer(FakeLine* line, const void* value, const char* what) {
    Sep(line);
    /* Compares addresses, not contents: a copy of the context text is not "ctx". Since windows and
       out-parameters come through here too, a context passed in the wrong place shows up as "ctx". */
    if (value == NULL)
        Append(line, "null");
    else if (value == (const void*)FakeContext)
        Append(line, "ctx");
    else if (value == (const void*)FakeOptions)
        Append(line, "opts");
    else
        Append(line, "%s", what);
}

void FakeLogContext(FakeLine* line, const void* context) {
    Pointer(line, context, "other");
}

void FakeLogWindow(FakeLine* line, HWND window) {
    Pointer(line, window, "hwnd");
}

void FakeLogOut(FakeLine* line, const void* out) {
    Pointer(line, out, "out");
}

void FakeLogOptions(FakeLine* line, const void* options) {
    Pointer(line, options, "other");
}

void FakeLogFn(FakeLine* line, int present) {
    Sep(line);
    Append(line, present ? "fn" : "null");
}

/* Walks the comma-separated entries; the first match wins. For SccGet in
   "SccCheckin=-15,SccGet=2", the first entry differs within six characters, the second has '=' at
   index 6 and gives 2. That '=' test also keeps SccGet from matching an entry for SccGetVersion.
   Base 0 accepts hexadecimal, and strtol stops at the comma. */
LONG FakeResult(const char* name, LONG fallback) {
    const char* wanted = getenv("FAKE_PROVIDER_RESULTS");
    size_t nameLen = strlen(name);
    while (wanted != NULL && *wanted != '\0') {
        const char* end = strchr(wanted, ',');
        size_t len = end != NULL ? (size_t)(end - wanted) : strlen(wanted);
        if (len > nameLen && strncmp(wanted, name, nameLen) == 0 && wanted[nameLen] == '=')
            return (LONG)strtol(wanted + nameLen + 1, NULL, 0);
        wanted = end != NULL ? end + 1 : NULL;
    }
    return fallback;
}
