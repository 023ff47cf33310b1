// Texts crossing between the core and Qt. The core's byte strings are in the active code page
// (text/CodePage.h) and go through UTF-16 on their way to a QString; the templates in res/ are
// UTF-8 source literals and go straight to QString.
#pragma once
#include <QString>
#include <string>

// Bytes the active code page cannot read come out as U+FFFD rather than vanishing, so a
// damaged name still shows where it is.
QString QtText_fromCodePage(const char* text);
// False when the text has a character the active code page cannot hold; out is then empty.
bool QtText_toCodePage(const QString& text, std::string* out);
std::string QtText_toCodePage(const QString& text);
