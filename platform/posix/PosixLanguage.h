// The language the user asked for on a POSIX host: gettext's variables read from the environment
// and chosen among as gettext chooses (text/TextLanguage.h).
#pragma once
#include <string>
#include <vector>

// The tag to select (TextCatalogue_select) for the languages that have a catalogue ("ja"); empty
// when the texts stay as written.
std::string PosixLanguage_fromEnvironment(const std::vector<std::string>& available);
