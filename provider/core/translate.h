// The provider's message catalogue: the text domain "SVN", whose message keys are the English texts.
// The domain is always asked by name, so the host's own text domain is never changed.
#pragma once

#include <string>

inline constexpr const char* kTextDomain = "SVN";

// The translation of an English text (the text itself when the catalogue has none).
const char* Tr(const char* text);

// Binds the domain to folder (the "locale" folder beside the library), with UTF-8 texts.
bool BindCatalogue(const std::string& folder);
