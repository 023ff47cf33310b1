// The language pathmend-cli speaks: Japanese where the user's language is Japanese, else the
// English its texts are written in. The catalogues are compiled in (po/, text/TextCatalogue.h);
// a host chooses once at start-up, before the first line is printed: the POSIX host from the
// environment as gettext reads it, the Windows host from the user's UI language ("ja-JP"); either
// hands its tag to CliLanguage_select (CCliPlatform::startLanguage, CliHost_startLanguage).
//
// Every text the program prints is written in English in the source and goes through CliTr
// there (xgettext's keyword, see po/), or, where it is defined elsewhere (a reason text), is
// marked TEXT_N there and given to CliTr where it is printed. A translation keeps the printf
// directives of its text in their order (msgfmt -c checks it).
#pragma once
#include "text/TextCatalogue.h" // TEXT_N, for the texts defined here and shown elsewhere

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

// Selects the catalogue of a language tag ("ja", "ja_JP.UTF-8", "ja-JP"; anything else: English).
void CliLanguage_select(const char* tag);
// The languages that have a catalogue ("ja"), for the host to choose among.
std::vector<std::string> CliLanguage_available();
// Whether Japanese was selected.
bool CliLanguage_isJapanese();

// The text in the selected language and the active code page (UTF-8, or CP932 under a Shift_JIS
// locale, as the names printed beside it). The pointer stays valid for the run.
const char* CliTr(const char* msgid);

// A text (CliTr's) with each %s filled by the next of args and %% as %, for a message made
// before it is printed (TextCatalogue_fill); the line that prints it escapes it whole (cli/CliOut.h).
std::string CliTr_put(const char* text, std::initializer_list<std::string_view> args);
