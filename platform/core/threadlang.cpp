/*
 * Keeps each thread's UI language and locale in thread_local variables starting at
 * kDefaultUILanguage; SetThreadUILanguage(0) restores it, and the user and system defaults always
 * return it.
 */
#include "core/threadlang.h"

namespace {
thread_local LANGID t_uiLanguage = kDefaultUILanguage;
thread_local LCID t_locale = kDefaultUILanguage;
}

LANGID SetThreadUILanguage(LANGID lang)
{
    t_uiLanguage = lang ? lang : kDefaultUILanguage;
    return t_uiLanguage;
}

LANGID GetThreadUILanguage() { return t_uiLanguage; }

BOOL SetThreadLocale(LCID locale)
{
    t_locale = locale;
    return TRUE;
}

LCID GetThreadLocale() { return t_locale; }
LANGID GetUserDefaultUILanguage() { return kDefaultUILanguage; }
LANGID GetSystemDefaultUILanguage() { return kDefaultUILanguage; }
