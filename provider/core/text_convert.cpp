/*
 * Copies texts whose encodings are the same here, finds English messages for Windows error codes
 * and writes numbers in a chosen radix. The functions share no state of their own.
 * GetSystemErrorText alone depends on what ran before it, as it takes the calling thread's last
 * error and hands it to SystemErrorText. The messages come from a table in the code rather than
 * from the system.
 */
#include "provider/core/text_convert.h"

#include "platform/win/error.h"

#include <algorithm>

CStr AnsiToUtf8(const char* text) {
    return CStr(text);
}

CStr WideToAnsi(const char* text) {
    return CStr(text);
}

// Must run before any other call that may set the thread's last error, or the text describes that
// later call.
CStr GetSystemErrorText() {
    return SystemErrorText(win::GetLastError());
}

CStr SystemErrorText(DWORD code) {
    struct Entry {
        DWORD code;
        const char* text;
    };
    // A code without a row gives the empty text, so an error that should be explained to the user
    // needs a row here.
    static const Entry kTexts[] = {
        {ERROR_SUCCESS, "The operation completed successfully."},
        {ERROR_INVALID_FUNCTION, "Incorrect function."},
        {ERROR_FILE_NOT_FOUND, "The system cannot find the file specified."},
        {ERROR_PATH_NOT_FOUND, "The system cannot find the path specified."},
        {ERROR_TOO_MANY_OPEN_FILES, "The system cannot open the file."},
        {ERROR_ACCESS_DENIED, "Access is denied."},
        {ERROR_INVALID_HANDLE, "The handle is invalid."},
        {ERROR_NOT_ENOUGH_MEMORY, "Not enough memory resources are available to process this command."},
        {ERROR_INVALID_DATA, "The data is invalid."},
        {ERROR_OUTOFMEMORY, "Not enough memory resources are available to complete this operation."},
        {ERROR_NO_MORE_FILES, "There are no more files."},
        {ERROR_SHARING_VIOLATION,
         "The process cannot access the file because it is being used by another process."},
        {ERROR_FILE_EXISTS, "The file exists."},
        {ERROR_INVALID_PARAMETER, "The parameter is incorrect."},
        {ERROR_BROKEN_PIPE, "The pipe has been ended."},
        {ERROR_DISK_FULL, "There is not enough space on the disk."},
        {ERROR_INSUFFICIENT_BUFFER, "The data area passed to a system call is too small."},
        {ERROR_INVALID_NAME, "The filename, directory name, or volume label syntax is incorrect."},
        {ERROR_MOD_NOT_FOUND, "The specified module could not be found."},
        {ERROR_DIR_NOT_EMPTY, "The directory is not empty."},
        {ERROR_ALREADY_EXISTS, "Cannot create a file when that file already exists."},
        {ERROR_MORE_DATA, "More data is available."},
        {ERROR_NO_MORE_ITEMS, "No more data is available."},
        {ERROR_DIRECTORY, "The directory name is invalid."},
        {ERROR_OPERATION_ABORTED, "The I/O operation has been aborted."},
        {ERROR_REGISTRY_CORRUPT, "The registry is corrupted."},
        {ERROR_KEY_DELETED,
         "Illegal operation attempted on a registry key that has been marked for deletion."},
        {ERROR_TIMEOUT, "This operation returned because the timeout period expired."},
    };
    auto found =
        std::find_if(std::begin(kTexts), std::end(kTexts), [code](const Entry& e) { return e.code == code; });
    return found != std::end(kTexts) ? CStr(found->text) : CStr();
}

CStr UIntToText(uint32_t value, unsigned radix) {
    // Any other radix falls back to 10: 0 would divide by zero, 1 would never end the loop and
    // more than 36 would read past kDigits.
    if (radix < 2 || radix > 36)
        radix = 10;
    static const char kDigits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    CStr digits;
    // The body runs before the test, so 0 still yields one digit. Digits arrive lowest first: 26
    // in radix 16 gives "A1", which the reversal turns into "1A".
    do {
        digits.push_back(kDigits[value % radix]);
        value /= radix;
    } while (value != 0);
    digits.MakeReverse();
    return digits;
}
