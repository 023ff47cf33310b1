// The language the user asked for on a POSIX host, as gettext chooses it: LANGUAGE, a list of
// languages in the order wanted, takes the first of them we have a catalogue for; else the
// first set of LC_ALL, LC_MESSAGES and LANG names the locale, whose language part counts.
// As in gettext, a locale named "C" or "POSIX" (the messages untranslated) makes LANGUAGE not
// count; LANGUAGE alone, with none of the three set, does.
#pragma once
#include <string>
#include <vector>

// The tag to select (TextCatalogue_select) from these variables' values (null: unset), for the
// languages that have a catalogue ("ja"); empty when the texts stay as written.
std::string PosixLanguage_choose(const char* language, const char* lcAll, const char* lcMessages, const char* lang,
                                 const std::vector<std::string>& available);

// The same from this process's environment.
std::string PosixLanguage_fromEnvironment(const std::vector<std::string>& available);
