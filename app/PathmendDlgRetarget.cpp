// The batch retarget behind the fix button (IDOK). It never calls the framework's OnOK: the fix
// button must not close the dialog.
//
// One link object serves every stored shortcut; each goes through the retarget rule shared
// with pathmend-cli (PathmendRule.h) in a guarded block of its own, where error 998 counts the
// shortcut as unopenable (by what it failed of: sharing, access, any other error), error 997 as
// unjournaled (its rewrite was refused because the journal did not take its note, which is no
// sharing violation and needs another remedy: room on the disk, a journal that can be written),
// and every other error travels on. The counts are then reported in up to six boxes, after the
// list was rebuilt when anything changed. The loop is one batch of the
// journal: the host's rewrite notes each shortcut into it before writing (JournalWrite.h), so
// the list's context menu can undo the fix.
#define ERRORS_UNIT "pathmendDlg"
#include "app/PathmendDlg.h"

#include "app/PathmendRule.h"
#include "errors/TryStack.h"
#include "journal/JournalWrite.h"
#include "pathfs/StrX.h"

#include <cstdio>

namespace {
// The shortcuts that could not be changed, by what they failed of (WinX_failureKind), each with
// its message: a sharing violation only where another program held or changed the file; access
// denied, in Windows' own words, for one that may not be written or whose attributes could not
// be kept; an error for the rest.
struct Unopenable {
    int count = 0;
    char text[256] = "";
};

struct FixCounts {
    int changed = 0, missing = 0;
    Unopenable unopenable[3]; // by WinX_FailureKind
    Unopenable unjournaled;   // refused because the journal did not take the note
    char missingName[StrX_PathMax] = "";
    int unopenableCount() const { return unopenable[0].count + unopenable[1].count + unopenable[2].count; }
};

const char* unopenableFormat(int kind)
{
    switch (kind) {
    case WinX_FailedSharing: return CP_TEXT("%d 個のショートカットは共有違反により変更できませんでした。\r\n%s");
    case WinX_FailedAccess: return CP_TEXT("%d 個のショートカットはアクセスが拒否されたために変更できませんでした。\r\n%s");
    default: return CP_TEXT("%d 個のショートカットはエラーにより変更できませんでした。\r\n%s");
    }
}
} // namespace

void CPathmendDlg::OnOK()
{
    BeginWaitCursor();
    const std::string before = m_beforeEdit.GetText();
    const std::string after = m_afterEdit.GetText();
    const int beforeLen = static_cast<int>(before.size());
    const int afterLen = static_cast<int>(after.size());
    if (Pathmend_sameTexts(before.c_str(), after.c_str())) {
        MessageBox(CP_TEXT("変更前と変更後が同じです。"), CP_TEXT("エラー"), MB_Ok);
        EndWaitCursor();
        return;
    }
    FixCounts n;
    char newTarget[StrX_PathMax];
    char oldTarget[StrX_PathMax];
    // An after text that cannot hold a path leaves no room for any rest: every match is missing.
    StrX_copy(newTarget, after.c_str(), sizeof newTarget);
    Journal_BatchInfo batch{Journal_Fix, 0, m_folderPath, before, after,
                            m_subfoldersCheck.GetCheck() ? "dialog, subfolders" : "dialog"};
    Journal_beginBatch(batch);
    WinX_ShortcutLink link;
    WinX_openShortcutLink(&link);
    Pathmend_Request request; // the dialog asks for none of the options
    request.link = &link;
    request.before = before.c_str();
    request.beforeLen = beforeLen;
    request.newTarget = newTarget;
    request.afterLen = afterLen;
    request.oldTarget = oldTarget;
    request.write = true;
    for (int i = 0; i < m_shortcutCount; ++i) {
        const char* path = m_shortcutPaths[size_t(i)].get();
        request.shortcutPath = path;
        TryStack_guardCatch(
            &Errors_tryStack, Errors_AtFixOne.unit, Errors_AtFixOne.line,
            [&] {
                switch (Pathmend_retargetOne(request)) {
                case Pathmend_Changed: ++n.changed; break;
                case Pathmend_Missing:
                    ++n.missing;
                    StrX_copy(n.missingName, path, sizeof n.missingName);
                    break;
                case Pathmend_NoMatch: break;
                }
            },
            [&](Errors_Msg& m) {
                if (m.code == WinX_Err_NotJournaled) {
                    ++n.unjournaled.count;
                    StrX_copyWhole(n.unjournaled.text, m.body, sizeof n.unjournaled.text);
                    return;
                }
                if (m.code != WinX_Err_AccessDenied)
                    TryStack_throw(&Errors_tryStack, &m);
                Unopenable& u = n.unopenable[WinX_failureKind()];
                ++u.count;
                StrX_copyWhole(u.text, m.body, sizeof u.text);
            });
    }
    WinX_closeShortcutLink(&link);
    // Each save was made on its own, so the counts are what was really changed.
    Journal_endBatch({true, uint64_t(n.changed), uint64_t(n.unopenableCount() + n.unjournaled.count), true});

    char message[512];
    if (n.changed == 0) {
        MessageBox(CP_TEXT("変更するショートカットは、ありませんでした。"), "Pathmender", MB_Ok);
    } else {
        ListShortcuts();
        std::snprintf(oldTarget, sizeof oldTarget, CP_TEXT("%d 個のショートカットを変更しました。"), n.changed);
        MessageBox(oldTarget, "Pathmender", MB_Ok);
    }
    if (n.missing > 0) {
        std::snprintf(message, sizeof message, CP_TEXT("%d 個のショートカットはリンク先が見つからないために変更しませんでした。\r\n%s など"),
                      n.missing, n.missingName);
        MessageBox(message, "Pathmender", MB_Ok);
    }
    for (int kind = 0; kind < 3; ++kind)
        if (n.unopenable[kind].count > 0) {
            std::snprintf(message, sizeof message, unopenableFormat(kind), n.unopenable[kind].count,
                          n.unopenable[kind].text);
            MessageBox(message, "Pathmender", MB_Ok);
        }
    if (n.unjournaled.count > 0) {
        std::snprintf(message, sizeof message,
                      CP_TEXT("%d 個のショートカットは修正の記録 (ジャーナル) を書けなかったために変更しませんでした。\r\n%s"),
                      n.unjournaled.count, n.unjournaled.text);
        MessageBox(message, "Pathmender", MB_Ok);
    }
    EndWaitCursor();
}
