/*
 * Wraps gettext so that lookups and the catalogue's set-up share one text domain.
 */
#include "provider/core/translate.h"

#include <libintl.h>

const char* Tr(const char* text) {
    // gettext answers the empty key with the catalogue's header entry, so an empty text must not
    // reach it.
    if (text == nullptr || *text == '\0')
        return "";
    return dgettext(kTextDomain, text);
}

bool BindCatalogue(const std::string& folder) {
    if (bindtextdomain(kTextDomain, folder.c_str()) == nullptr)
        return false;
    return bind_textdomain_codeset(kTextDomain, "UTF-8") != nullptr;
}
