// The batch retarget's rule for one shortcut, shared by the dialog and pathmend-cli: a target
// that begins with the before text (byte by byte, single-byte ASCII letters in any case, each
// double-byte character exactly) gets the after text in place of that
// beginning, and is rewritten only when that new target exists.
//
// pathmend-cli may ask for more (Pathmend_RuleOptions; the dialog asks for none of it): that the
// before text end where a path component ends, so that C:\App no longer takes C:\Apps2\...; and
// that a shortcut being retargeted also gets its working folder and its icon file moved by the
// same rule, each only where it begins with the before text and the moved path exists (the
// working folder as a folder), each left byte for byte otherwise.
#pragma once
#include "pathfs/StrX.h"
#include "shell/WinXShortcut.h"

enum Pathmend_Outcome { Pathmend_NoMatch, Pathmend_Changed, Pathmend_Missing };

struct Pathmend_RuleOptions {
    bool wholeNames = false;
    bool workingDir = false;
    bool iconFile = false;
};

// What else a changed shortcut got: the new working folder and icon file, empty where unmoved.
struct Pathmend_Moved {
    char workingDir[StrX_PathMax];
    char iconFile[StrX_PathMax];
};

// Equal byte for byte, case counted: only identical texts are the same.
bool Pathmend_sameTexts(const char* before, const char* after);
bool Pathmend_targetBegins(const char* target, const char* before, int beforeLen);
// The same, and with wholeNames the match must also end at a path component's end: the before
// text ends with a separator, or the text goes on with one or ends there.
bool Pathmend_beginsWith(const char* text, const char* before, int beforeLen, bool wholeNames);

// What the rule is asked of one shortcut. The buffers are the caller's, so that a batch makes
// them once: newTarget (260 bytes) holds the after text and receives the rest of the old target
// behind it; afterLen is the after text's real length, which may exceed what newTarget holds;
// oldTarget (260 bytes) receives the shortcut's target. With write false nothing is written (a
// dry run).
struct Pathmend_Request {
    WinX_ShortcutLink* link = nullptr; // open
    const char* shortcutPath = nullptr;
    const char* before = nullptr;
    int beforeLen = 0;
    char* newTarget = nullptr;
    int afterLen = 0;
    char* oldTarget = nullptr;
    bool write = false;
    Pathmend_RuleOptions options;
};

// One shortcut through the open link. A new target longer than 259 bytes cannot exist and counts
// as missing, so no shortcut is ever given a cut path. moved (optional) says what else a changed
// shortcut got. Errors (998 for a shortcut that cannot be loaded or saved) are raised.
Pathmend_Outcome Pathmend_retargetOne(const Pathmend_Request& request, Pathmend_Moved* moved = nullptr);
// The same for a target already read from the open link (request.oldTarget holds it), which must
// begin with the before text as the options ask: the rule of each pair of a set
// (PathmendRules.h), which reads the target once to choose its pair.
Pathmend_Outcome Pathmend_retargetRead(const Pathmend_Request& request, Pathmend_Moved* moved);
