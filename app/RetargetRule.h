// The batch retarget's rule for one shortcut, shared by the dialog and pathmend-cli: a target
// that begins with the before text (byte by byte, single-byte ASCII letters in any case, each
// double-byte character exactly) gets the after text in place of that
// beginning, and is rewritten only when that new target exists.
#pragma once
#include "shell/WINX-P.h"

enum Pathmend_Outcome { Pathmend_NoMatch, Pathmend_Changed, Pathmend_Missing };

// Equal byte for byte, case counted: only identical texts are the same.
bool Pathmend_sameTexts(const char* before, const char* after);
bool Pathmend_targetBegins(const char* target, const char* before, int beforeLen);

// One shortcut through the open link: oldTarget (260 bytes) receives its target; newTarget
// (260 bytes) holds the after text and receives the rest of the old target behind it; afterLen
// is the after text's real length, which may exceed what newTarget holds. A new target longer than 259 bytes cannot exist and counts as missing, so no
// shortcut is ever given a cut path. With write false nothing is written (a dry run). Errors
// (998 for a shortcut that cannot be loaded or saved) are raised.
Pathmend_Outcome Pathmend_retargetOne(WinX_ShortcutLink* link, const char* shortcutPath, const char* before,
                                      int beforeLen, char* newTarget, int afterLen, char* oldTarget, bool write);
