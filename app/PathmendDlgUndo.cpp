// The list's context menu and its one command, "前回の修正を元に戻す": the undo of the last fix
// not undone yet, from whichever program made it (this dialog or pathmend-cli), through the
// journal's shared rule (journal/JournalUndo.h, app/PathmendUndo.h). The fix's own rules are not touched: the undo
// is an addition beside them.
//
// Like the fix, it runs under the wait cursor, rebuilds the list when it rewrote anything, so
// that the list shows the old targets again, and then reports the counts, here in one box: a
// shortcut that another program changed since the fix, one the undo refused (a link it does not
// follow, another file in its place) and a damaged record are named and left alone.
#define ERRORS_UNIT "pathmendDlg"
#include "app/PathmendDlg.h"

#include "app/PathmendUndo.h"
#include "text/CodePage.h"

#include <cstdio>
#include <string>

namespace {
// The last path of the given outcome, as the fix names the last missing shortcut.
std::string lastOf(const Journal_UndoResult& r, Journal_UndoOutcome o)
{
    std::string path;
    for (const Journal_UndoItem& item : r.items)
        if (item.outcome == o)
            path = item.path;
    return path;
}

std::string countsText(const Journal_UndoResult& r)
{
    char line[600];
    std::snprintf(line, sizeof line, CP_TEXT("%d 個のショートカットを元に戻しました。"), r.restored);
    std::string text = line;
    if (r.original > 0) {
        std::snprintf(line, sizeof line, CP_TEXT("%d 個のショートカットは元のままでした。"), r.original);
        text += std::string("\r\n") + line;
    }
    if (r.changedSince > 0) {
        std::snprintf(line, sizeof line,
                      CP_TEXT("%d 個のショートカットは修正の後にほかのプログラムが変更したために元に戻しませんでした。\r\n%s など"),
                      r.changedSince, lastOf(r, Journal_ChangedSince).c_str());
        text += std::string("\r\n") + line;
    }
    if (r.refused > 0) {
        std::snprintf(
            line, sizeof line,
            CP_TEXT("%d 個のショートカットは修正したファイルではなくなっていたために元に戻しませんでした。\r\n%s"),
            r.refused, lastOf(r, Journal_Refused).c_str());
        text += std::string("\r\n") + line;
    }
    if (r.damaged > 0) {
        std::snprintf(line, sizeof line, CP_TEXT("%d 件の記録は壊れていたために元に戻しませんでした。\r\n%s"),
                      r.damaged, lastOf(r, Journal_Damaged).c_str());
        text += std::string("\r\n") + line;
    }
    if (r.failed > 0) {
        std::snprintf(line, sizeof line, CP_TEXT("%d 個のショートカットは共有違反により元に戻せませんでした。\r\n%s"),
                      r.failed, lastOf(r, Journal_UndoFailed).c_str());
        text += std::string("\r\n") + line;
    }
    return text;
}
} // namespace

void CPathmendDlg::OnContextMenu()
{
    const char* const items[] = {CP_TEXT("前回の修正を元に戻す")};
    if (m_platform->popupMenu(items, 1) == 0)
        OnUndoLastFix();
}

void CPathmendDlg::OnUndoLastFix()
{
    BeginWaitCursor();
    Journal_UndoResult r = Pathmend_undo(0, m_subfoldersCheck.GetCheck() ? "dialog, subfolders" : "dialog");
    if (!r.found) {
        MessageBox(CP_TEXT("元に戻す修正は、ありませんでした。"), "Pathmender", MB_Ok);
        EndWaitCursor();
        return;
    }
    if (r.restored > 0 && !m_folderPath.empty())
        ListShortcuts();
    MessageBox(countsText(r).c_str(), "Pathmender", MB_Ok);
    EndWaitCursor();
}
