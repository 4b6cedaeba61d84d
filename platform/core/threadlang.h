// Per-thread user-interface language and locale.
#pragma once

#include "core/wintypes.h"

// The language a thread starts with: English (United States).
constexpr LANGID kDefaultUILanguage = 1033;

LANGID SetThreadUILanguage(LANGID lang);  // returns the language set
LANGID GetThreadUILanguage();
BOOL SetThreadLocale(LCID locale);
LCID GetThreadLocale();
LANGID GetUserDefaultUILanguage();
LANGID GetSystemDefaultUILanguage();
