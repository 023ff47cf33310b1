// The retarget rule for one shortcut. The working folder and the icon file are read through the
// same load as the target, so the three are judged on one state of the file.
#include "app/PathmendRule.h"

#include "pathfs/FileX.h"
#include "text/CodePage.h"

#include <cstring>

namespace {
bool isSeparator(char c) { return c == '\\' || c == '/'; }

// Whether the text's last character is a single-byte separator (a CP932 trail byte 0x5C is not).
bool endsWithSeparator(const char* text, int len)
{
    int last = -1;
    for (int i = 0; i < len; i += CodePage_isLeadByte((unsigned char)text[i]) && i + 1 < len ? 2 : 1)
        last = i;
    return last == len - 1 && last >= 0 && isSeparator(text[last]);
}

// after + the rest of text behind before into out (260 bytes); false when it would not fit.
bool moveText(const char* text, int beforeLen, const char* after, int afterLen, char* out)
{
    const char* rest = text + beforeLen;
    if (afterLen + std::strlen(rest) > StrX_PathMax - 1)
        return false;
    std::memcpy(out, after, size_t(afterLen));
    std::strcpy(out + afterLen, rest);
    return true;
}

// field (read from the link) moved into out when it matches and the moved path exists.
bool moveField(const char* field, const char* before, int beforeLen, const char* after, int afterLen,
               bool wholeNames, bool folderOnly, char* out)
{
    out[0] = 0;
    if (!*field || !Pathmend_beginsWith(field, before, beforeLen, wholeNames) ||
        !moveText(field, beforeLen, after, afterLen, out) || !(folderOnly ? FileX_isFolder(out) : FileX_exists(out))) {
        out[0] = 0;
        return false;
    }
    return true;
}
} // namespace

bool Pathmend_sameTexts(const char* before, const char* after) { return std::strcmp(before, after) == 0; }

bool Pathmend_targetBegins(const char* target, const char* before, int beforeLen)
{
    return StrX_beginsFolded(target, before, beforeLen);
}

bool Pathmend_beginsWith(const char* text, const char* before, int beforeLen, bool wholeNames)
{
    if (!StrX_beginsFolded(text, before, beforeLen))
        return false;
    return !wholeNames || endsWithSeparator(before, beforeLen) || text[beforeLen] == 0 ||
           isSeparator(text[beforeLen]);
}

Pathmend_Outcome Pathmend_retargetOne(const Pathmend_Request& r, Pathmend_Moved* moved)
{
    WinX_getShortcutTarget(r.link, r.shortcutPath, r.oldTarget);
    if (!Pathmend_beginsWith(r.oldTarget, r.before, r.beforeLen, r.options.wholeNames))
        return Pathmend_NoMatch;
    return Pathmend_retargetRead(r, moved);
}

Pathmend_Outcome Pathmend_retargetRead(const Pathmend_Request& r, Pathmend_Moved* moved)
{
    const int beforeLen = r.beforeLen, afterLen = r.afterLen;
    const char *before = r.before, *rest = r.oldTarget + beforeLen;
    const Pathmend_RuleOptions& options = r.options;
    char* newTarget = r.newTarget;
    if (afterLen + std::strlen(rest) > StrX_PathMax - 1) {
        if (afterLen < StrX_PathMax)
            newTarget[afterLen] = 0; // what the report shows: the after text alone
        return Pathmend_Missing;
    }
    std::strcpy(newTarget + afterLen, rest);
    if (!FileX_exists(newTarget))
        return Pathmend_Missing;
    Pathmend_Moved local;
    Pathmend_Moved& m = moved ? *moved : local;
    m.workingDir[0] = m.iconFile[0] = 0;
    if (options.workingDir || options.iconFile) {
        char workingDir[StrX_PathMax], iconFile[StrX_PathMax];
        WinX_getShortcutFolders(r.link, workingDir, iconFile);
        // newTarget's first afterLen bytes are the after text (afterLen < 260 here).
        if (options.workingDir)
            moveField(workingDir, before, beforeLen, newTarget, afterLen, options.wholeNames, true, m.workingDir);
        if (options.iconFile)
            moveField(iconFile, before, beforeLen, newTarget, afterLen, options.wholeNames, false, m.iconFile);
    }
    if (r.write)
        WinX_setShortcutTargetWith(r.link, r.shortcutPath, newTarget, *m.workingDir ? m.workingDir : nullptr,
                                   *m.iconFile ? m.iconFile : nullptr);
    return Pathmend_Changed;
}
