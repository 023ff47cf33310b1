// The list's context menu and its one command, "前回の修正を元に戻す": the undo of the last fix
// not undone yet in the listed folder or below it, from whichever program made it (this dialog
// or pathmend-cli), through the journal's shared rule (journal/JournalUndo.h, app/PathmendUndo.h).
// The item names the batch it undoes (its folder, how many shortcuts it changed, when), and the
// undo takes back that batch and no other, even if another fix was made meanwhile; the last fix
// of another folder is not offered, since the user sees neither it nor what it would change.
// Without such a batch the item stands disabled, saying so. The fix's own rules are not touched:
// the undo is an addition beside them.
//
// Like the fix, it runs under the wait cursor, rebuilds the list when it rewrote anything, so
// that the list shows the old targets again, and then reports the counts, here in one box: a
// shortcut that another program changed since the fix, one the undo refused (a link it does not
// follow, another file in its place) and a damaged record are named and left alone.
#define ERRORS_UNIT "pathmendDlg"
#include "app/PathmendDlg.h"

#include "app/PathmendUndo.h"
#include "journal/Journal.h"
#include "text/CodePage.h"

#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

namespace {
// The batch as the menu and the result name it: its folder, its shortcuts, its local time.
std::string batchLabel(const Journal_Batch& b)
{
    const std::time_t t = std::time_t(b.time);
    const std::tm* local = std::localtime(&t);
    char when[32] = "";
    if (local)
        std::strftime(when, sizeof when, "%Y/%m/%d %H:%M", local);
    const unsigned long long count = b.end.recorded ? b.end.rewritten : b.entries.size();
    char text[600];
    std::snprintf(text, sizeof text, CP_TEXT("%s (%llu 個、%s)"), b.info.folder.c_str(), count, when);
    return text;
}

// A menu item's text shows an `&` as itself, not as a mnemonic; CP932 has no trail byte 0x26.
std::string menuText(const std::string& text)
{
    std::string out;
    for (char c : text)
        out += c == '&' ? std::string("&&") : std::string(1, c);
    return out;
}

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

// The journal is read when the menu comes up, so that its item names what the undo would take
// back now.
void CPathmendDlg::OnContextMenu()
{
    Journal_Contents journal;
    std::string why;
    const Journal_Batch* batch =
        m_folderPath.empty() || !Journal_load(&journal, &why) ? nullptr : Pathmend_lastUndoableWithin(journal, m_folderPath);
    std::vector<CMenuItem> items;
    if (batch)
        items.push_back({menuText(CP_TEXT("前回の修正を元に戻す: ") + batchLabel(*batch)), true});
    else
        items.push_back({CP_TEXT("このフォルダに元に戻す修正はありません"), false});
    if (m_platform->popupMenu(items) == 0 && batch)
        OnUndoFix(batch->id, batchLabel(*batch));
}

void CPathmendDlg::OnUndoFix(uint64_t id, const std::string& label)
{
    BeginWaitCursor();
    Journal_UndoResult r = Pathmend_undo(id, m_subfoldersCheck.GetCheck() ? "dialog, subfolders" : "dialog");
    if (!r.found) {
        MessageBox(CP_TEXT("元に戻す修正は、ありませんでした。"), "Pathmender", MB_Ok);
        EndWaitCursor();
        return;
    }
    if (r.restored > 0 && !m_folderPath.empty())
        ListShortcuts();
    MessageBox((CP_TEXT("元に戻した修正: ") + label + "\r\n" + countsText(r)).c_str(), "Pathmender", MB_Ok);
    EndWaitCursor();
}
