// The shortcut listing: the stored paths and the list entries that stand for them. Each entry's
// item data holds the index of its stored path, because the list sorts its entries while the
// stored paths keep the order in which the search found the shortcuts; the placeholder's is -1.
//
// Which files are candidates, and how an entry's text is built, are the listing rules shared
// with pathmend-cli (ShortcutScan.h). A shortcut that cannot be opened stops the listing with
// its message; every other error travels on, out of the dialog, to the fatal report. A shortcut
// whose path is too long for any Windows call to open is no reason to stop: the listing goes on,
// counts only what it listed, and then names the first such shortcut whole in the same message.
#define ERRORS_UNIT "pathmendDlg"
#include "app/pathmendDlg.h"

#include "app/ShortcutScan.h"
#include "shell/WINX-P.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {
enum { kPlaceholderData = -1 };
}

void CPathmendDlg::ClearList()
{
    m_shortcutPaths.clear();
    m_shortcutCount = 0;
    m_shortcutList.ResetContent();
}

void CPathmendDlg::ListShortcuts()
{
    m_folderPath = m_folderEdit.GetText();
    const bool subtree = m_subfoldersCheck.GetCheck() == 1;
    ClearList();
    if (!FileX_isFolder(m_folderPath.c_str())) {
        MessageBox(CP_TEXT("指定のフォルダが見つかりません。"), "Pathmender", MB_Ok);
        return;
    }
    BeginWaitCursor();
    std::string tooLong; // the first shortcut whose path is too long to open, named whole
    TryStack_guardCatch(
        &Errors_tryStack, "pathmendDlg", 262,
        [&] {
            Pathmend_forEachCandidate(
                m_folderPath.c_str(), subtree, [this](const char* path) { AddListEntry(path); },
                [&](const char* whole) {
                    if (tooLong.empty())
                        tooLong = whole;
                });
            const int n = m_shortcutList.GetCount();
            if (n == 0) {
                int at = m_shortcutList.AddString(CP_TEXT("ショートカットは見つかりません"));
                m_shortcutList.SetItemData(at, kPlaceholderData);
            } else if (m_updateOnListCheck.GetCheck() == 1) {
                m_shortcutList.SetCurSel(0);
                OnSelchangeShortcutList();
            }
            char label[128];
            std::snprintf(label, sizeof label, CP_TEXT("%d個のショートカットが見つかりました。"), n);
            m_countLabel.SetText(label);
            if (!tooLong.empty()) {
                const std::string message = tooLong + CP_TEXT(" が開けません");
                MessageBox(message.c_str(), nullptr, MB_Ok);
            }
        },
        [&](Errors_Msg& m) {
            if (m.code != 998)
                TryStack_throw(&Errors_tryStack, &m);
            const std::string message = m.body;
            MessageBox(message.c_str(), nullptr, MB_Ok);
        });
    EndWaitCursor();
}

void CPathmendDlg::AddListEntry(const char* shortcutPath)
{
    char entry[Pathmend_EntryMax];
    char* target = Pathmend_beginEntry(entry, shortcutPath, m_folderPath.c_str());
    WinX_readShortcutTarget(shortcutPath, target);
    if (*target == 0)
        return; // no file-system target: neither listed nor stored
    const int at = m_shortcutList.AddString(entry);
    m_shortcutList.SetItemData(at, static_cast<std::intptr_t>(m_shortcutPaths.size()));
    const size_t len = std::strlen(shortcutPath);
    auto copy = std::make_unique<char[]>(len + 1);
    std::memcpy(copy.get(), shortcutPath, len + 1);
    m_shortcutPaths.push_back(std::move(copy));
    m_shortcutCount = m_shortcutList.GetCount();
}

void CPathmendDlg::OnSelchangeShortcutList()
{
    TryStack_guardCatch(
        &Errors_tryStack, "pathmendDlg", 370,
        [&] {
            const int sel = m_shortcutList.GetCurSel();
            if (sel < 0) {
                m_beforeEdit.SetText("");
                return;
            }
            const std::intptr_t index = m_shortcutList.GetItemData(sel);
            if (index < 0 || index >= static_cast<std::intptr_t>(m_shortcutPaths.size()))
                return; // the placeholder has no shortcut: the fields keep their texts
            char folder[StrX_PathMax];
            WinX_readShortcutTarget(m_shortcutPaths[size_t(index)].get(), folder);
            StrX_copyParentPath(folder, folder);
            m_beforeEdit.SetText(folder);
            m_afterEdit.SetText(folder);
            m_afterEdit.SetSel(0, -1);
            m_afterEdit.ScrollCaret();
            m_afterEdit.SetFocus();
        },
        [&](Errors_Msg& m) {
            if (m.code != 998)
                TryStack_throw(&Errors_tryStack, &m);
            const std::string message = m.body;
            MessageBox(message.c_str(), nullptr, MB_Ok);
        });
}
