/*
 * Brings a caller's comment to one line-end form before any escapes are decoded.
 */
#include "provider/core/normalize_comment.h"

#include "provider/core/process_state.h"
#include "provider/core/unicode_escapes.h"

CStr NormalizeComment(const char* comment) {
    if (comment == nullptr)
        return CStr();
    CStr text(comment);
    // Pairs go before the lone CR, or LF CR would become two line ends.
    text.Replace("\n\r", "\n");
    text.Replace("\r\n", "\n");
    text.Replace("\r", "\n");
    if (CallerIsPowerBuilder)
        return DecodeUnicodeEscapes(text);
    return text;
}
