// The locale whose collation the entries are ordered in (PosixEntryOrder.h): the one the user's
// environment names, read as Qt reads it for its collator, so that pathmend-cli, which links no
// Qt, and the dialog agree on the locale without asking each other. Qt takes LC_ALL, else
// LC_COLLATE, else LANG (an empty variable counts as unset; none at all is "C"), from the
// environment rather than from setlocale, so the answer does not depend on which of the C
// library's locales the machine has generated, nor on whether the program called setlocale.
//
// The name is given as an ICU locale id, language and the rest up to the codeset ('.') or the
// modifier ('@'), both of which Qt drops too; the C locale is the empty string. Qt orders by
// code point where the name is "C", "POSIX", not a locale name at all, or a language it has no
// data for, so those are the C locale here too.
#pragma once
#include <string>

std::string PosixCollation_localeName();
// The same rule for a name given, for the suites: what the variables above would give.
std::string PosixCollation_localeOf(const char* name);
