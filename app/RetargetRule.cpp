// The retarget rule for one shortcut.
#include "app/RetargetRule.h"

#include "pathfs/filex.h"
#include "pathfs/strx.h"

#include <cstring>

bool Pathmend_sameTexts(const char* before, const char* after) { return std::strcmp(before, after) == 0; }

bool Pathmend_targetBegins(const char* target, const char* before, int beforeLen)
{
    return StrX_beginsFolded(target, before, beforeLen);
}

Pathmend_Outcome Pathmend_retargetOne(WinX_ShortcutLink* link, const char* shortcutPath, const char* before,
                                      int beforeLen, char* newTarget, int afterLen, char* oldTarget, bool write)
{
    WinX_getShortcutTarget(link, shortcutPath, oldTarget);
    if (!Pathmend_targetBegins(oldTarget, before, beforeLen))
        return Pathmend_NoMatch;
    const char* rest = oldTarget + beforeLen;
    // With afterLen 250 a rest of 9 bytes still fits, 259 and the terminating zero; a rest of 10
    // is missing. This must come before the copy below, which checks no length.
    if (afterLen + std::strlen(rest) > StrX_PathMax - 1) {
        if (afterLen < StrX_PathMax)
            newTarget[afterLen] = 0; // what the report shows: the after text alone
        return Pathmend_Missing;
    }
    // Overwrites the rest left by an earlier shortcut, so one buffer serves a whole batch while
    // its first afterLen bytes stay untouched.
    std::strcpy(newTarget + afterLen, rest);
    if (!FileX_exists(newTarget))
        return Pathmend_Missing;
    // A dry run returns Pathmend_Changed as well, after the same checks.
    if (write)
        WinX_setShortcutTarget(link, shortcutPath, newTarget);
    return Pathmend_Changed;
}
