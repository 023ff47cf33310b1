// The language the user asked for through the variables gettext reads, as gettext chooses it:
// LANGUAGE, a list of languages in the order wanted, takes the first of them we have a catalogue
// for; else the first set of LC_ALL, LC_MESSAGES and LANG names the locale, whose language part
// counts. As in gettext, a locale named "C" or "POSIX" (the messages untranslated) makes LANGUAGE
// not count; LANGUAGE alone, with none of the three set, does. Portable: the POSIX host reads
// them from its environment (platform/posix/PosixLanguage.h), the Windows host from its own
// before it falls back on the user's UI language, as gettext's Windows builds do.
#pragma once
#include <string>
#include <vector>

// The tag to select (TextCatalogue_select) from these variables' values (null: unset), for the
// languages that have a catalogue ("ja"); empty when the texts stay as written.
std::string TextLanguage_choose(const char* language, const char* lcAll, const char* lcMessages, const char* lang,
                                const std::vector<std::string>& available);
// Whether any of LC_ALL, LC_MESSAGES and LANG is set (not null, not empty): the locale then says
// what the texts are in.
bool TextLanguage_localeSet(const char* lcAll, const char* lcMessages, const char* lang);
