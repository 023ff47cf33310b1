// The program's texts in the user's language. The texts are written in the sources in English
// (the catalogue's msgid language) and marked: TEXT_N where a text is only defined (a table of
// reasons, a text handed on to be printed elsewhere), which marks it for xgettext and changes
// nothing; the printing side asks TextCatalogue_text for its translation. The translations are
// gettext catalogues (po/), compiled by msgfmt at build time and linked into the program as the
// bytes of their .mo files, so that no locale folder, bindtextdomain path or C library gettext is
// needed: the same lookup serves the Linux program and the Windows one, which has no libintl.
//
// This module never reads the environment: the host names the language (TextCatalogue_select,
// from LANGUAGE/LC_ALL/LC_MESSAGES/LANG on POSIX, from the user's UI language on Windows) and
// hands in the catalogues it links. Texts are UTF-8 in and out; converting them to the active
// code page is the printer's business (a CP932 terminal gets CP932).
#pragma once
#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>

// Marks a text for the catalogue where it is defined; its translation is asked where it is shown.
#define TEXT_N(text) text
// Marks a text and gives its translation at once: a host's message made for the user on the spot
// (UTF-8, with names filled in by TextCatalogue_fill). Untranslated wherever no catalogue is
// selected, as in the dialogs.
#define TEXT_T(text) TextCatalogue_text(text)

// One language's compiled catalogue: a .mo file's bytes, which must stay valid while selected.
struct TextCatalogue_Mo {
    const char* language; // "ja": the language part of the tags that choose it
    const unsigned char* bytes;
    size_t size;
};

// The catalogue for a language tag as gettext and Windows spell them ("ja", "ja_JP.UTF-8",
// "ja-JP", "ja_JP@x"): the one of `catalogues` whose language is the tag's language part, else
// none, which means the texts as written (English, and "C", "POSIX", "en_US" and every language
// without a catalogue). Returns whether one was chosen. The last choice holds for the whole run;
// a host makes it once at start-up, before any text is shown.
bool TextCatalogue_select(const char* tag, const TextCatalogue_Mo* const* catalogues, size_t count);

// The language part of a tag: "ja" of "ja_JP.UTF-8" and of "ja-JP", "" of an empty tag.
// "C" and "POSIX" stay themselves (no language).
void TextCatalogue_languageOf(const char* tag, char* out, size_t cap);

// The selected catalogue's translation of msgid (UTF-8), or msgid itself where it has none, none
// is selected, or the translation is empty. The pointer is msgid's or into the catalogue's bytes.
const char* TextCatalogue_text(const char* msgid);

// Whether a catalogue's bytes are a .mo file this lookup reads (magic, either byte order, tables
// inside the bytes); a catalogue that is not is never selected.
bool TextCatalogue_isValid(const TextCatalogue_Mo& mo);

// A text with each %s filled by the next of args and %% as %, for a message made before it is
// printed (a translation keeps its text's %s in their order, which msgfmt -c checks).
std::string TextCatalogue_fill(const char* text, std::initializer_list<std::string_view> args);
