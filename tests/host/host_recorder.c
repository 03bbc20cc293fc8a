/* The host's provider stand-in (see host_recorder.h). Written in C, as a provider that knows only the
 * published C header would be. */
#include "host_recorder.h"

#include <pthread.h>
#include <stdarg.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* The address is what counts here, not the text. SccInitialize hands it out as the context, and
   Pointer prints ctx when the same address comes back. */
static const char g_context[] = "recorder context";
/* Works like g_context, for the record that SccGetCommandOptions hands out and the log shows as
   opts. */
static const char g_options[] = "recorder options";
/* SccAddFromScc gives out this array itself, so it has to be static to stay valid after the call.
   The count of 2 set there must match the entries here. */
static const char* const g_fromScc[] = {"/recorded/from-scc/a.c", "/recorded/from-scc/b.c"};

/* Guards g_log and g_logLen, which End appends to and HostRecorderTakeLog empties. */
static pthread_mutex_t g_lock = PTHREAD_MUTEX_INITIALIZER;
/* Finished call lines, each ended by a newline, with a terminating zero after the last one. The
   zero counts towards the 65536 bytes. */
static char g_log[1 << 16];
/* Bytes used in g_log, without the terminating zero. */
static size_t g_logLen;
/* The host's procedure from the last successful SccOpenProject, cleared by SccCloseProject. While
   it is null, Say reports nothing. */
static LPTEXTOUTPROC g_textOut;

/* ---- the call line ----------------------------------------------------------------------------------- */

typedef struct Line {
    /* Holds at most 8191 characters and the terminating zero. Append cuts off what goes beyond
       that. */
    char text[8192];
    size_t len;
    /* Arguments written so far. Sep uses it to decide whether a comma is due. */
    int args;
} Line;

/* Adds formatted text at the end of the line and keeps len at the true length of what is stored.
   The other helpers write through it, so the limit is enforced in this one place. */
static void Append(Line* line, const char* format, ...) {
    va_list list;
    /* A full line takes nothing more, not even the closing bracket from End. */
    if (line->len >= sizeof line->text - 1)
        return;
    va_start(list, format);
    int n = vsnprintf(line->text + line->len, sizeof line->text - line->len, format, list);
    va_end(list);
    /* vsnprintf returns the length the text would have had, or a negative number on error, which
       leaves the length alone. */
    if (n > 0)
        line->len += (size_t)n;
    /* Brings the length back to what was really stored. With len 8000 and 500 more characters the
       sum is 8500, but the buffer holds 8191. */
    if (line->len > sizeof line->text - 1)
        line->len = sizeof line->text - 1;
}

/* Has to come first for a Line, because the exports declare theirs without initial values. It
   resets both counters and writes the name with the opening bracket. */
static void Begin(Line* line, const char* name) {
    line->len = 0;
    line->args = 0;
    Append(line, "%s(", name);
}

/* Puts a comma before every argument but the first. The argument helpers call it themselves; code
   that prints an argument with Append alone, as SccAdd does, must call it first. */
static void Sep(Line* line) {
    if (line->args++ > 0)
        Append(line, ", ");
}

/* Prints a text in quotes, with quotes, backslashes, line breaks and tabs escaped, so that a call
   stays on one log line whatever the text holds. */
static void Text(Line* line, const char* text) {
    Sep(line);
    /* A null pointer is printed without quotes, so it differs from both an empty text and the text
       "null". */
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
            /* Other bytes go through one at a time and unchanged, so a multi-byte character comes
               out whole. */
            Append(line, "%c", *c);
        }
    }
    Append(line, "\"");
}

/* Prints a list of names as one argument. Two names a and b become ["a", "b"], a null array
   becomes null, and a count of 0 becomes []. */
static void Texts(Line* line, LONG count, const char* const* names) {
    Sep(line);
    if (names == NULL) {
        Append(line, "null");
        return;
    }
    /* The names are built in a Line of their own, whose argument count starts at 0. The commas
       inside the list are then independent of those of the call, and the list counts there as one
       argument. */
    Line inner;
    inner.len = 0;
    inner.args = 0;
    for (LONG i = 0; i < count; ++i)
        Text(&inner, names[i]);
    /* The explicit length matters for an empty list: inner.text was not written then, and a length
       of 0 keeps it from being read. */
    Append(line, "[%.*s]", (int)inner.len, inner.text);
}

/* Takes 64 bits so that both LONG and int arguments fit, and prints them in signed decimal. */
static void Number(Line* line, int64_t value) {
    Sep(line);
    Append(line, "%lld", (long long)value);
}

/* Used for flags, with eight digits and without a sign: 3 gives 0x00000003 and -1 gives
   0xffffffff. */
static void Hex(Line* line, LONG value) {
    Sep(line);
    Append(line, "0x%08x", (unsigned)value);
}

/* What a pointer is: the recorder's own context or options record, or what it is meant to be. */
static void Pointer(Line* line, const void* value, const char* what) {
    Sep(line);
    /* Addresses are compared, not contents, because real addresses differ from run to run and
       would make the log impossible to compare. The word in what is used for a pointer that is
       neither null nor one of the two records. */
    if (value == NULL)
        Append(line, "null");
    else if (value == (const void*)g_context)
        Append(line, "ctx");
    else if (value == (const void*)g_options)
        Append(line, "opts");
    else
        Append(line, "%s", what);
}

/* Prints other when the host passes a context that did not come from this recorder. */
static void Context(Line* line, const void* context) {
    Pointer(line, context, "other");
}

static void Window(Line* line, HWND window) {
    Pointer(line, window, "hwnd");
}

/* For buffers, arrays and callback data, of which the log shows just whether they were passed.
   What they hold before the call is not printed. */
static void Out(Line* line, const void* out) {
    Pointer(line, out, "out");
}

/* Function pointers cannot become object pointers in ISO C: only whether there is one. */
static void Fn(Line* line, int present) {
    /* The caller compares the procedure with NULL itself and passes the outcome, so one helper
       serves the different procedure types. */
    Sep(line);
    Append(line, present ? "fn" : "null");
}

/* Prints opts for the record from SccGetCommandOptions, null for none and other for a foreign
   pointer. */
static void Options(Line* line, const void* options) {
    Pointer(line, options, "other");
}

/* Closes the line and moves it to the shared log. Up to here the line is local to the call, so
   calls on different threads cannot mix their text. */
static void End(Line* line) {
    Append(line, ")");
    pthread_mutex_lock(&g_lock);
    /* The 2 leaves room for the newline and the terminating zero. A line that does not fit is left
       out whole, so the log does not end in half a line. */
    if (g_logLen + line->len + 2 < sizeof g_log) {
        memcpy(g_log + g_logLen, line->text, line->len);
        g_logLen += line->len;
        g_log[g_logLen++] = '\n';
        g_log[g_logLen] = '\0';
    }
    pthread_mutex_unlock(&g_lock);
}

/* Copies the log to buf and empties it, both under the lock, so that no line can arrive between
   the two and be lost. The return value is the full length, so a value of size or more means that
   the copy was cut. */
size_t HostRecorderTakeLog(char* buf, size_t size) {
    pthread_mutex_lock(&g_lock);
    size_t length = g_logLen;
    /* With size 0 nothing is written to buf, but the log is still emptied. */
    if (size > 0) {
        /* Keeps one byte for the terminating zero: with size 10 and a longer log, 9 bytes are
           copied. */
        size_t copy = length < size - 1 ? length : size - 1;
        memcpy(buf, g_log, copy);
        buf[copy] = '\0';
    }
    g_logLen = 0;
    g_log[0] = '\0';
    pthread_mutex_unlock(&g_lock);
    return length;
}

/* ---- answers ----------------------------------------------------------------------------------------- */

/* The result named for this export in HOST_RECORDER_RESULTS, else the given default. */
static LONG ResultOf(const char* name, LONG fallback) {
    /* Read again on each call, so a test can change the answers while the library stays loaded.
       The format is name=number, separated by commas; the first match wins. */
    const char* wanted = getenv("HOST_RECORDER_RESULTS");
    size_t nameLen = strlen(name);
    while (wanted != NULL && *wanted != '\0') {
        const char* end = strchr(wanted, ',');
        size_t len = end != NULL ? (size_t)(end - wanted) : strlen(wanted);
        /* The length test keeps the look at wanted[nameLen] inside the entry. The = makes the name
           match in full, so an entry for SccQueryInfoEx does not answer for SccQueryInfo. */
        if (len > nameLen && strncmp(wanted, name, nameLen) == 0 && wanted[nameLen] == '=')
            return (LONG)strtol(wanted + nameLen + 1, NULL, 0);
        /* Moves past the comma, or ends the loop after the last entry. */
        wanted = end != NULL ? end + 1 : NULL;
    }
    return fallback;
}

/* Lets a test choose an answer through the file name: the number after the last # is returned, so
   /w/a#0x1003 gives 4099. A null name or one without # gives the fallback. */
static LONG NumberOf(const char* name, LONG fallback) {
    const char* mark = name != NULL ? strrchr(name, '#') : NULL;
    if (mark == NULL)
        return fallback;
    /* A # without a number after it gives 0 and not the fallback. */
    return (LONG)strtoll(mark + 1, NULL, 0);
}

/* For files, a name without a number counts as controlled. Directories use NumberOf with a default
   of their own. */
static LONG StatusOf(const char* name) {
    return NumberOf(name, SCC_STATUS_CONTROLLED);
}

/* Leaves out a null buffer. No size is passed, so the caller's buffer has to have room for the
   text and its zero. */
static void Copy(char* buffer, const char* text) {
    if (buffer != NULL)
        strcpy(buffer, text);
}

/* Sends one message to the host and returns its answer, which SccGet and SccBackgroundGet check
   for a cancel. Without a registered procedure the answer is OK, so those calls run to their end. */
static LONG Say(const char* text, LONG type) {
    return g_textOut != NULL ? g_textOut((LPSTR)text, type) : SCC_MSG_RTN_OK;
}

/* ---- housekeeping ------------------------------------------------------------------------------------ */

LONG SccGetVersion(void) {
    /* The pattern of the exports here: build the line, finish it with End, then fill outputs and
       return what ResultOf finds. */
    Line line;
    Begin(&line, "SccGetVersion");
    End(&line);
    return ResultOf("SccGetVersion", SCC_VER_NUM);
}

SCCRTN SccInitialize(LPVOID* context, HWND window, LPCSTR caller, LPSTR name, LPLONG caps, LPSTR label,
                     LPLONG checkoutCommentLen, LPLONG commentLen) {
    Line line;
    Begin(&line, "SccInitialize");
    Out(&line, context);
    Window(&line, window);
    Text(&line, caller);
    Out(&line, name);
    Out(&line, caps);
    Out(&line, label);
    Out(&line, checkoutCommentLen);
    Out(&line, commentLen);
    /* Logged before any output is filled, so the line shows the arguments as the host passed them. */
    End(&line);
    LONG result = ResultOf("SccInitialize", SCC_OK);
    /* A failure clears the context, so the host has nothing to keep. Results that IS_SCC_ERROR
       does not count as errors still hand it out. It is the same address each time, so two open
       contexts both show as ctx. */
    if (context != NULL)
        *context = IS_SCC_ERROR(result) ? NULL : (LPVOID)g_context;
    /* The remaining outputs are filled whatever the result is. Each may be null and is then
       skipped. */
    Copy(name, HOST_RECORDER_NAME);
    if (caps != NULL)
        *caps = HOST_RECORDER_CAPS;
    Copy(label, HOST_RECORDER_LABEL);
    if (checkoutCommentLen != NULL)
        *checkoutCommentLen = HOST_RECORDER_CHECKOUT_COMMENT_LEN;
    if (commentLen != NULL)
        *commentLen = HOST_RECORDER_COMMENT_LEN;
    return result;
}

/* Changes no state of the recorder; it just logs the call and answers. */
SCCRTN SccUninitialize(LPVOID context) {
    Line line;
    Begin(&line, "SccUninitialize");
    Context(&line, context);
    End(&line);
    return ResultOf("SccUninitialize", SCC_OK);
}

SCCRTN SccOpenProject(LPVOID context, HWND window, LPSTR user, LPCSTR project, LPCSTR local, LPSTR aux,
                      LPCSTR comment, LPTEXTOUTPROC textOut, LONG flags) {
    Line line;
    Begin(&line, "SccOpenProject");
    Context(&line, context);
    Window(&line, window);
    Text(&line, user);
    Text(&line, project);
    Text(&line, local);
    Text(&line, aux);
    Text(&line, comment);
    Fn(&line, textOut != NULL);
    Hex(&line, flags);
    /* Must stay ahead of the buffer changes below, otherwise an empty user would be logged as rec. */
    End(&line);
    LONG result = ResultOf("SccOpenProject", SCC_OK);
    /* Any result other than SCC_OK leaves the buffers as they were and keeps the earlier text-out
       procedure, if there was one. */
    if (result != SCC_OK)
        return result;
    /* An empty binding is filled in, as a provider does after its connect dialog. */
    if (aux != NULL && aux[0] == '\0')
        strcpy(aux, "file:///recorded|user:rec|rev:7");
    /* A user given by the host is kept; just an empty one is replaced. The auxiliary path above is
       handled the same way. */
    if (user != NULL && user[0] == '\0')
        strcpy(user, "rec");
    /* Has to be set before the next line, which already reports through it. */
    g_textOut = textOut;
    Say("project opened", SCC_MSG_STATUS);
    return result;
}

SCCRTN SccCloseProject(LPVOID context) {
    Line line;
    Begin(&line, "SccCloseProject");
    Context(&line, context);
    End(&line);
    /* Done whatever result is returned below, so later calls send no messages until a project is
       opened again. */
    g_textOut = NULL;
    return ResultOf("SccCloseProject", SCC_OK);
}

SCCRTN SccGetCommandOptions(LPVOID context, HWND window, LONG command, LPCMDOPTS* options) {
    Line line;
    Begin(&line, "SccGetCommandOptions");
    Context(&line, context);
    Window(&line, window);
    Number(&line, command);
    Out(&line, options);
    End(&line);
    /* The same record is given for every command and whatever the result. Keeping records apart by
       command is up to the host, and the log shows where the record turns up again. */
    if (options != NULL)
        *options = (LPCMDOPTS)g_options;
    return ResultOf("SccGetCommandOptions", SCC_OK);
}

/* The option and its value are logged but not stored, so they do not affect later calls. */
SCCRTN SccSetOption(LPVOID context, LONG option, LONG value) {
    Line line;
    Begin(&line, "SccSetOption");
    Context(&line, context);
    Number(&line, option);
    Number(&line, value);
    End(&line);
    return ResultOf("SccSetOption", SCC_OK);
}

/* ---- file operations --------------------------------------------------------------------------------- */

SCCRTN SccAdd(LPVOID context, HWND window, LONG n, LPCSTR* names, LPCSTR comment, LONG* perFile,
              LPCMDOPTS options) {
    Line line;
    Begin(&line, "SccAdd");
    Context(&line, context);
    Window(&line, window);
    Number(&line, n);
    Texts(&line, n, names);
    Text(&line, comment);
    /* The array of per-file values has no helper of its own, so its separator is written here by
       hand. */
    Sep(&line);
    if (perFile == NULL) {
        Append(&line, "null");
    } else {
        Append(&line, "[");
        /* The first value goes without a comma. Two values of 1 print as [0x00000001, 0x00000001]. */
        for (LONG i = 0; i < n; ++i)
            Append(&line, i > 0 ? ", 0x%08x" : "0x%08x", (unsigned)perFile[i]);
        Append(&line, "]");
    }
    Options(&line, options);
    End(&line);
    return ResultOf("SccAdd", SCC_OK);
}

SCCRTN SccAddFromScc(LPVOID context, HWND window, LPLONG count, LPCSTR** names) {
    Line line;
    Begin(&line, "SccAddFromScc");
    Context(&line, context);
    Window(&line, window);
    Out(&line, count);
    Out(&line, names);
    End(&line);
    /* Count and names are separate outputs, and either may be null. */
    if (count != NULL)
        *count = 2;
    /* The host gets a pointer to the static array and not a copy, so it is not the host's to free. */
    if (names != NULL)
        *names = (LPCSTR*)g_fromScc;
    return ResultOf("SccAddFromScc", SCC_OK);
}

SCCRTN SccAddFilesFromSCC(LPVOID context, HWND window, LPSTR user, LPSTR aux, LONG n, LPCSTR* names,
                          LPCSTR destination, LPCSTR comment, LPBOOL results) {
    Line line;
    Begin(&line, "SccAddFilesFromSCC");
    Context(&line, context);
    Window(&line, window);
    Text(&line, user);
    Text(&line, aux);
    Number(&line, n);
    Texts(&line, n, names);
    Text(&line, destination);
    Text(&line, comment);
    Out(&line, results);
    End(&line);
    /* Alternates from TRUE, so three files give TRUE, FALSE, TRUE. A null array is skipped. */
    for (LONG i = 0; results != NULL && i < n; ++i)
        results[i] = i % 2 == 0 ? TRUE : FALSE;
    /* Overwrites the buffer the host passed in. The line above was already logged with the
       original user. */
    Copy(user, "added-by");
    return ResultOf("SccAddFilesFromSCC", SCC_OK);
}

SCCRTN SccCheckin(LPVOID context, HWND window, LONG n, LPSTR* names, LPCSTR comment, LONG flags,
                  LPCMDOPTS options) {
    Line line;
    Begin(&line, "SccCheckin");
    Context(&line, context);
    Window(&line, window);
    Number(&line, n);
    /* The names come as LPSTR* here and not as LPCSTR*, hence the cast for Texts. */
    Texts(&line, n, (const char* const*)names);
    Text(&line, comment);
    Hex(&line, flags);
    Options(&line, options);
    End(&line);
    return ResultOf("SccCheckin", SCC_OK);
}

SCCRTN SccCheckout(LPVOID context, HWND window, LONG n, LPCSTR* names, LPCSTR comment, LONG flags,
                   LPCMDOPTS options) {
    Line line;
    Begin(&line, "SccCheckout");
    Context(&line, context);
    Window(&line, window);
    Number(&line, n);
    Texts(&line, n, names);
    Text(&line, comment);
    Hex(&line, flags);
    Options(&line, options);
    End(&line);
    return ResultOf("SccCheckout", SCC_OK);
}

/* There is no comment argument in this call, so the flags follow straight after the names. */
SCCRTN SccUncheckout(LPVOID context, HWND window, LONG n, LPCSTR* names, LONG flags, LPCMDOPTS options) {
    Line line;
    Begin(&line, "SccUncheckout");
    Context(&line, context);
    Window(&line, window);
    Number(&line, n);
    Texts(&line, n, names);
    Hex(&line, flags);
    Options(&line, options);
    End(&line);
    return ResultOf("SccUncheckout", SCC_OK);
}

/* Takes a single name, so the log has neither a count nor brackets around it. */
SCCRTN SccDiff(LPVOID context, HWND window, LPCSTR name, LONG flags, LPCMDOPTS options) {
    Line line;
    Begin(&line, "SccDiff");
    Context(&line, context);
    Window(&line, window);
    Text(&line, name);
    Hex(&line, flags);
    Options(&line, options);
    End(&line);
    return ResultOf("SccDiff", SCC_OK);
}

SCCRTN SccDirDiff(LPVOID context, HWND window, LPCSTR name, LONG flags, LPCMDOPTS options) {
    Line line;
    Begin(&line, "SccDirDiff");
    Context(&line, context);
    Window(&line, window);
    Text(&line, name);
    Hex(&line, flags);
    Options(&line, options);
    End(&line);
    return ResultOf("SccDirDiff", SCC_OK);
}

SCCRTN SccGet(LPVOID context, HWND window, LONG n, LPCSTR* names, LONG flags, LPCMDOPTS options) {
    Line line;
    Begin(&line, "SccGet");
    Context(&line, context);
    Window(&line, window);
    Number(&line, n);
    Texts(&line, n, names);
    Hex(&line, flags);
    Options(&line, options);
    End(&line);
    /* Fetched first but returned just when the run is not cancelled. The messages are sent even
       when a failure was asked for. */
    LONG result = ResultOf("SccGet", SCC_OK);
    /* Opens the cancel phase, which both ways out of the function close again with
       SCC_MSG_STOPCANCEL. */
    Say(NULL, SCC_MSG_STARTCANCEL);
    for (LONG i = 0; i < n; ++i) {
        char text[600];
        /* Limited to 600 bytes, so a name longer than 595 characters is cut in the message. */
        snprintf(text, sizeof text, "get %s", names[i]);
        Say(text, SCC_MSG_INFO);
        /* Asked after each file, so a cancel at the first of three files leaves two without a
           message. It returns SCC_I_OPERATIONCANCELED in place of the configured result. */
        if (Say(NULL, SCC_MSG_DOCANCEL) == SCC_MSG_RTN_CANCEL) {
            Say(NULL, SCC_MSG_STOPCANCEL);
            return SCC_I_OPERATIONCANCELED;
        }
    }
    /* One message of each remaining kind, so that the host's handling of warnings, errors and
       status texts is exercised too. */
    Say("a warning", SCC_MSG_WARNING);
    Say("an error", SCC_MSG_ERROR);
    Say("a status", SCC_MSG_STATUS);
    Say(NULL, SCC_MSG_STOPCANCEL);
    return result;
}

/* Has no window argument. The id is logged and then put into each message, by which the host can
   match messages to its request. */
SCCRTN SccBackgroundGet(LPVOID context, LONG n, LPCSTR* names, LONG flags, LONG id) {
    Line line;
    Begin(&line, "SccBackgroundGet");
    Context(&line, context);
    Number(&line, n);
    Texts(&line, n, names);
    Hex(&line, flags);
    Number(&line, id);
    End(&line);
    for (LONG i = 0; i < n; ++i) {
        /* The record travels through the text pointer of the procedure, and the message type says
           how to read it. It lives on the stack, so it is valid just during the call. */
        SccMsgDataOnBeforeGetFile before = {(DWORD)id, names[i]};
        Say((const char*)&before, SCC_MSG_BACKGROUND_ON_BEFORE_GET_FILE);
        SccMsgDataIsCancelled asked = {(DWORD)id};
        /* Asked between the before and after messages. On a cancel the file gets no after message,
           and the closing message is left out as well. */
        if (Say((const char*)&asked, SCC_MSG_BACKGROUND_IS_CANCELLED) == SCC_MSG_RTN_CANCEL)
            return SCC_I_OPERATIONCANCELED;
        SccMsgDataOnAfterGetFile after = {(DWORD)id, names[i], SCC_OK};
        Say((const char*)&after, SCC_MSG_BACKGROUND_ON_AFTER_GET_FILE);
    }
    /* Sent once after the last file, also when n is 0. */
    SccMsgDataOnMessage message = {(DWORD)id, "background get done", FALSE};
    Say((const char*)&message, SCC_MSG_BACKGROUND_ON_MESSAGE);
    return ResultOf("SccBackgroundGet", SCC_OK);
}

SCCRTN SccHistory(LPVOID context, HWND window, LONG n, LPCSTR* names, LONG flags, LPCMDOPTS options) {
    Line line;
    Begin(&line, "SccHistory");
    Context(&line, context);
    Window(&line, window);
    Number(&line, n);
    Texts(&line, n, names);
    Hex(&line, flags);
    Options(&line, options);
    End(&line);
    return ResultOf("SccHistory", SCC_OK);
}

SCCRTN SccProperties(LPVOID context, HWND window, LPCSTR name) {
    Line line;
    Begin(&line, "SccProperties");
    Context(&line, context);
    Window(&line, window);
    Text(&line, name);
    End(&line);
    return ResultOf("SccProperties", SCC_OK);
}

SCCRTN SccRemove(LPVOID context, HWND window, LONG n, LPCSTR* names, LPCSTR comment, LONG flags,
                 LPCMDOPTS options) {
    Line line;
    Begin(&line, "SccRemove");
    Context(&line, context);
    Window(&line, window);
    Number(&line, n);
    Texts(&line, n, names);
    Text(&line, comment);
    Hex(&line, flags);
    Options(&line, options);
    End(&line);
    return ResultOf("SccRemove", SCC_OK);
}

SCCRTN SccRemoveDir(LPVOID context, HWND window, LONG n, LPCSTR* names, LPCSTR comment, LONG flags,
                    LPCMDOPTS options) {
    Line line;
    Begin(&line, "SccRemoveDir");
    Context(&line, context);
    Window(&line, window);
    Number(&line, n);
    Texts(&line, n, names);
    Text(&line, comment);
    Hex(&line, flags);
    Options(&line, options);
    End(&line);
    return ResultOf("SccRemoveDir", SCC_OK);
}

/* The old name comes first, then the new one. */
SCCRTN SccRename(LPVOID context, HWND window, LPCSTR oldName, LPCSTR newName) {
    Line line;
    Begin(&line, "SccRename");
    Context(&line, context);
    Window(&line, window);
    Text(&line, oldName);
    Text(&line, newName);
    End(&line);
    return ResultOf("SccRename", SCC_OK);
}

/* With a count of 0 the list is logged as [], or as null if the host passes no array. */
SCCRTN SccRunScc(LPVOID context, HWND window, LONG n, LPCSTR* names) {
    Line line;
    Begin(&line, "SccRunScc");
    Context(&line, context);
    Window(&line, window);
    Number(&line, n);
    Texts(&line, n, names);
    End(&line);
    return ResultOf("SccRunScc", SCC_OK);
}

/* ---- status ------------------------------------------------------------------------------------------ */

SCCRTN SccQueryInfo(LPVOID context, LONG n, LPCSTR* names, LPLONG status) {
    Line line;
    Begin(&line, "SccQueryInfo");
    Context(&line, context);
    Number(&line, n);
    Texts(&line, n, names);
    Out(&line, status);
    End(&line);
    /* One status for each name, at the same position. The array is filled even when a failing
       result was set. */
    for (LONG i = 0; status != NULL && i < n; ++i)
        status[i] = StatusOf(names[i]);
    return ResultOf("SccQueryInfo", SCC_OK);
}

SCCRTN SccQueryInfoEx(LPVOID context, LONG n, LPCSTR* names, LPLONG status, QUERYINFOEXFUNC callback,
                      LPVOID data) {
    Line line;
    Begin(&line, "SccQueryInfoEx");
    Context(&line, context);
    Number(&line, n);
    Texts(&line, n, names);
    Out(&line, status);
    Fn(&line, callback != NULL);
    Out(&line, data);
    End(&line);
    /* The status array is complete before the first callback, so a cancel there does not leave it
       half filled. */
    for (LONG i = 0; status != NULL && i < n; ++i)
        status[i] = StatusOf(names[i]);
    QueryInfoExRecord record;
    /* Clears the whole record first, so fields that are not set here reach the callback as zero. */
    memset(&record, 0, sizeof record);
    record.dwSize = QUERYINFOEX_RECORD_SIZE;
    record.dwKind = QUERYINFOEX_KIND_STATUSTEXT;
    for (LONG i = 0; callback != NULL && i < n; ++i) {
        /* The text lives for one turn of the loop, so a callback that wants to keep it has to copy
           it. */
        char text[600];
        snprintf(text, sizeof text, "ext:%s", names[i]);
        record.lpFileName = names[i];
        record.lpExtendedStatus = text;
        /* A callback answer of 0 stops the loop, and the cancel code is returned instead of the
           configured result. */
        if (callback(data, &record) == 0)
            return SCC_I_OPERATIONCANCELED;
    }
    return ResultOf("SccQueryInfoEx", SCC_OK);
}

SCCRTN SccDirQueryInfo(LPVOID context, LONG n, LPCSTR* names, LPLONG status) {
    Line line;
    Begin(&line, "SccDirQueryInfo");
    Context(&line, context);
    Number(&line, n);
    Texts(&line, n, names);
    Out(&line, status);
    End(&line);
    for (LONG i = 0; status != NULL && i < n; ++i)
        status[i] = NumberOf(names[i], SCC_DIRSTATUS_CONTROLLED);
    return ResultOf("SccDirQueryInfo", SCC_OK);
}

SCCRTN SccGetEvents(LPVOID context, LPSTR file, LPLONG status, LPLONG remaining) {
    Line line;
    Begin(&line, "SccGetEvents");
    Context(&line, context);
    Out(&line, file);
    Out(&line, status);
    Out(&line, remaining);
    End(&line);
    /* The same event is reported on every call; the remaining count does not go down. */
    Copy(file, HOST_RECORDER_EVENT_FILE);
    if (status != NULL)
        *status = HOST_RECORDER_EVENT_STATUS;
    if (remaining != NULL)
        *remaining = HOST_RECORDER_EVENTS_REMAINING;
    return ResultOf("SccGetEvents", SCC_OK);
}

SCCRTN SccQueryChanges(LPVOID context, LONG n, LPCSTR* names, QUERYCHANGESFUNC callback, LPVOID data) {
    Line line;
    Begin(&line, "SccQueryChanges");
    Context(&line, context);
    Number(&line, n);
    Texts(&line, n, names);
    Fn(&line, callback != NULL);
    Out(&line, data);
    End(&line);
    for (LONG i = 0; callback != NULL && i < n; ++i) {
        char latest[600];
        QUERYCHANGESDATA record;
        record.dwSize = sizeof record;
        record.lpFileName = names[i];
        /* The change type comes from the name too, and a name without a number is reported as
           unchanged. */
        record.dwChangeType = (DWORD)NumberOf(names[i], SCC_CHANGE_UNCHANGED);
        snprintf(latest, sizeof latest, "latest:%s", names[i]);
        /* A second name is given just for a rename and is null for the other types. It points to a
           local buffer, valid during the callback. */
        record.lpLatestName = record.dwChangeType == SCC_CHANGE_RENAMED_TO ? latest : NULL;
        /* The answer of the callback is not looked at, so the loop covers all names. */
        callback(data, &record);
    }
    return ResultOf("SccQueryChanges", SCC_OK);
}

SCCRTN SccPopulateList(LPVOID context, LONG command, LONG n, LPCSTR* names, POPLISTFUNC callback,
                       LPVOID data, LPLONG status, LONG flags) {
    Line line;
    Begin(&line, "SccPopulateList");
    Context(&line, context);
    Number(&line, command);
    Number(&line, n);
    Texts(&line, n, names);
    Fn(&line, callback != NULL);
    Out(&line, data);
    Out(&line, status);
    Hex(&line, flags);
    End(&line);
    for (LONG i = 0; i < n; ++i) {
        /* One value serves three uses: the status array, the callback's status argument and the
           choice whether the file belongs in the list. */
        LONG flagsOfName = StatusOf(names[i]);
        if (status != NULL)
            status[i] = flagsOfName;
        /* A name ending in #0 has no controlled bit, so the callback gets 0 for it. When the
           callback answers FALSE the loop ends, and the status entries after that name stay as the
           host set them. The result is still the configured one. */
        if (callback != NULL &&
            !callback(data, (flagsOfName & SCC_STATUS_CONTROLLED) != 0, flagsOfName, (LPSTR)names[i]))
            break;
    }
    return ResultOf("SccPopulateList", SCC_OK);
}

SCCRTN SccPopulateDirList(LPVOID context, LONG n, LPCSTR* names, POPDIRLISTFUNC callback, LPVOID data,
                          LONG flags) {
    Line line;
    Begin(&line, "SccPopulateDirList");
    Context(&line, context);
    Number(&line, n);
    Texts(&line, n, names);
    Fn(&line, callback != NULL);
    Out(&line, data);
    Hex(&line, flags);
    End(&line);
    /* Reports one made-up folder for each name, and a file as well when the flags ask for it. For
       /w these are /w/sub and /w/file.txt; the disk is not read. */
    for (LONG i = 0; callback != NULL && i < n; ++i) {
        char entry[600];
        snprintf(entry, sizeof entry, "%s/sub", names[i]);
        callback(data, TRUE, entry);
        if (flags & SCC_PDL_INCLUDEFILES) {
            /* Reuses the buffer, so the folder text is gone once its callback has returned. */
            snprintf(entry, sizeof entry, "%s/file.txt", names[i]);
            callback(data, FALSE, entry);
        }
    }
    return ResultOf("SccPopulateDirList", SCC_OK);
}

SCCRTN SccEnumChangedFiles(LPVOID context, HWND window, LONG n, LPCSTR* names, LONG* different) {
    Line line;
    Begin(&line, "SccEnumChangedFiles");
    Context(&line, context);
    Window(&line, window);
    Number(&line, n);
    Texts(&line, n, names);
    Out(&line, different);
    End(&line);
    /* Alternates from 0, so the second, fourth and further even-placed files count as different. */
    for (LONG i = 0; different != NULL && i < n; ++i)
        different[i] = i % 2;
    return ResultOf("SccEnumChangedFiles", SCC_OK);
}

/* ---- capabilities and small questions ---------------------------------------------------------------- */

SCCRTN SccGetExtendedCapabilities(LPVOID context, LONG capability, LPBOOL supported) {
    Line line;
    Begin(&line, "SccGetExtendedCapabilities");
    Context(&line, context);
    Number(&line, capability);
    Out(&line, supported);
    End(&line);
    /* Odd capability numbers are supported and even ones are not: 5 gives 1 and 4 gives 0. */
    if (supported != NULL)
        *supported = capability % 2;
    return ResultOf("SccGetExtendedCapabilities", SCC_OK);
}

SCCRTN SccGetUserOption(LPVOID context, LONG option, LPLONG value) {
    Line line;
    Begin(&line, "SccGetUserOption");
    Context(&line, context);
    Number(&line, option);
    Out(&line, value);
    End(&line);
    /* Derived from the option number, so option 7 gives 107 and a mixed-up option shows in the
       value. */
    if (value != NULL)
        *value = option + 100;
    return ResultOf("SccGetUserOption", SCC_OK);
}

SCCRTN SccIsMultiCheckoutEnabled(LPVOID context, LPBOOL enabled) {
    Line line;
    Begin(&line, "SccIsMultiCheckoutEnabled");
    Context(&line, context);
    Out(&line, enabled);
    End(&line);
    if (enabled != NULL)
        *enabled = TRUE;
    return ResultOf("SccIsMultiCheckoutEnabled", SCC_OK);
}

SCCRTN SccWillCreateSccFile(LPVOID context, LONG n, LPCSTR* names, LPBOOL answers) {
    Line line;
    Begin(&line, "SccWillCreateSccFile");
    Context(&line, context);
    Number(&line, n);
    Texts(&line, n, names);
    Out(&line, answers);
    End(&line);
    /* Alternates from 0, so three names give 0, 1, 0. */
    for (LONG i = 0; answers != NULL && i < n; ++i)
        answers[i] = i % 2;
    return ResultOf("SccWillCreateSccFile", SCC_OK);
}

/* ---- project binding --------------------------------------------------------------------------------- */

SCCRTN SccGetProjPath(LPVOID context, HWND window, LPSTR user, LPSTR project, LPSTR local, LPSTR aux,
                      BOOL allowChange, LPBOOL isNew) {
    Line line;
    Begin(&line, "SccGetProjPath");
    Context(&line, context);
    Window(&line, window);
    Text(&line, user);
    Text(&line, project);
    Text(&line, local);
    Text(&line, aux);
    Number(&line, allowChange);
    Out(&line, isNew);
    End(&line);
    /* Project and auxiliary path are replaced even when allowChange is 0. User and local path stay
       as they were passed. */
    Copy(project, "chosen-project");
    Copy(aux, "file:///chosen");
    if (isNew != NULL)
        *isNew = TRUE;
    return ResultOf("SccGetProjPath", SCC_OK);
}

SCCRTN SccCreateSubProject(LPVOID context, HWND window, LPSTR user, LPCSTR parent, LPCSTR name, LPSTR aux,
                           LPSTR subPath) {
    Line line;
    Begin(&line, "SccCreateSubProject");
    Context(&line, context);
    Window(&line, window);
    Text(&line, user);
    Text(&line, parent);
    Text(&line, name);
    Text(&line, aux);
    Out(&line, subPath);
    End(&line);
    /* Joins parent and name, so App and Lib give App/Lib. The size limit cuts a longer path to
       fit. If one of the three pointers is null, nothing is written. */
    if (subPath != NULL && parent != NULL && name != NULL)
        snprintf(subPath, SCC_PRJPATH_SIZE, "%s/%s", parent, name);
    return ResultOf("SccCreateSubProject", SCC_OK);
}

SCCRTN SccGetParentProjectPath(LPVOID context, HWND window, LPSTR user, LPCSTR project, LPSTR aux,
                               LPSTR parent) {
    Line line;
    Begin(&line, "SccGetParentProjectPath");
    Context(&line, context);
    Window(&line, window);
    Text(&line, user);
    Text(&line, project);
    Text(&line, aux);
    Out(&line, parent);
    End(&line);
    if (parent != NULL && project != NULL) {
        const char* slash = strrchr(project, '/');
        /* Keeps what stands before the last slash: App/Lib has it at position 3, which gives App.
           A project without a slash has the empty text as its parent. */
        size_t len = slash != NULL ? (size_t)(slash - project) : 0;
        /* Cuts an overlong parent so that the terminating zero still fits into the buffer. */
        if (len >= SCC_PRJPATH_SIZE)
            len = SCC_PRJPATH_SIZE - 1;
        memcpy(parent, project, len);
        parent[len] = '\0';
    }
    return ResultOf("SccGetParentProjectPath", SCC_OK);
}

/* Takes no context and keeps no count, so begin and end calls need not be paired here. */
SCCRTN SccBeginBatch(void) {
    Line line;
    Begin(&line, "SccBeginBatch");
    End(&line);
    return ResultOf("SccBeginBatch", SCC_OK);
}

SCCRTN SccEndBatch(void) {
    Line line;
    Begin(&line, "SccEndBatch");
    End(&line);
    return ResultOf("SccEndBatch", SCC_OK);
}

/* ---- the provider's own exports ---------------------------------------------------------------------- */

void PSccProperties(void) {
    /* Returns nothing, so there is no result to configure and the log line is its one effect. */
    Line line;
    Begin(&line, "PSccProperties");
    End(&line);
}

int TestSetTestMode(LPSTR version) {
    Line line;
    Begin(&line, "TestSetTestMode");
    Out(&line, version);
    End(&line);
    if (version != NULL)
        memcpy(version, HOST_RECORDER_VERSION_TEXT, sizeof HOST_RECORDER_VERSION_TEXT);
    /* Success is 1 for the Test exports, where the Scc calls above use SCC_OK. */
    return (int)ResultOf("TestSetTestMode", 1);
}

int TestSetOptions(int count, LPCSTR* paths, LPCSTR* values, const int* operations) {
    Line line;
    Begin(&line, "TestSetOptions");
    Number(&line, count);
    /* Prints the three arrays option by option: number, path, value. The numbers come first in the
       log although operations is the last parameter. */
    for (int i = 0; i < count; ++i) {
        /* A missing operations array shows as -1, and missing paths or values show as null, so the
           rest of the line can still be read. */
        Number(&line, operations != NULL ? operations[i] : -1);
        Text(&line, paths != NULL ? paths[i] : NULL);
        Text(&line, values != NULL ? values[i] : NULL);
    }
    End(&line);
    return (int)ResultOf("TestSetOptions", 1);
}

/* Has no arguments and clears nothing in the recorder; a test sees the call in the log. */
int TestClearGlobSettings(void) {
    Line line;
    Begin(&line, "TestClearGlobSettings");
    End(&line);
    return (int)ResultOf("TestClearGlobSettings", 1);
}
