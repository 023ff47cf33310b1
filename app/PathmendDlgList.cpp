// The shortcut listing: the stored paths and the list entries that stand for them. Each entry's
// item data holds the index of its stored path, because the list sorts its entries while the
// stored paths keep the order in which the search found the shortcuts; the placeholder's is -1.
//
// Which files are candidates, and how an entry's text is built, are the listing rules shared
// with pathmend-cli (PathmendScan.h). A shortcut that cannot be opened stops the listing with
// its message. So does a subtree the walk's fixed pool cannot hold (too many entries on one
// branch, too deep, or a folder that leads back into itself): the message names the folder and
// the reason, the list keeps what was found, and the dialog goes on, since such trees are
// ordinary on users' disks. Every other error travels on, out of the dialog, to the report. A
// shortcut whose path is too long for any Windows call to open is no reason to stop: the listing
// goes on, counts only what it listed, and then names the first such shortcut whole in the same
// message as one that cannot be opened. So is an entry the walk passed over (FileSys_passOver:
// a link the host's link rule does not follow, a name no Windows path can hold) that would have
// been a candidate, or a folder of a subtree listing: the first of either is named, with the
// host's reason for the one passed over.
//
// The entries go into the list in one fill (CListBox::BeginFill), which places them all in its
// sort order at the end, so that each costs the same however many there are; entries added one
// by one, each at its sorted place, would move the list for every one of them. A listing stopped
// by an error ends the fill before it reports, so the list holds what was found up to there.
// While a long listing runs, the count label shows the shortcuts found so far, painted every
// tenth of a second; painting only that label serves no input, so the handler still runs to its
// end before any other. The final texts are those of a listing without it: the count when the
// listing ends, and for a shortcut that cannot be opened the label's text from before.
//
// The walk runs some shortcuts ahead of their loads (PathmendReadWindow.h), so that the service
// can read them meanwhile; loads, entries, counts and messages keep the walk's order. A walk
// stopped at a limit loads what it found before it reports the limit, and a shortcut among
// those that cannot be opened is then reported instead, as it would have stopped the listing
// first.
#define ERRORS_UNIT "pathmendDlg"
#include "app/PathmendDlg.h"

#include "app/EntryOrder.h"
#include "app/PathmendReadWindow.h"
#include "app/PathmendScan.h"
#include "shell/WinXShortcut.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

namespace {
enum { kPlaceholderData = -1 };
constexpr std::chrono::milliseconds kCountEvery{100};

// The reason a walk stopped, for the codes of its limits; null for any other code.
const char* walkLimitText(int code)
{
    switch (code) {
    case NestFind_Err_OverBuf:
        return CP_TEXT("%s でサブフォルダの一覧を打ち切りました。一つの枝のファイルとフォルダが 3000 個を超えています。");
    case NestFind_Err_OverNest:
        return CP_TEXT("%s でサブフォルダの一覧を打ち切りました。フォルダの階層が 49 段を超えています。");
    case NestFind_Err_Loop:
        return CP_TEXT("%s でサブフォルダの一覧を打ち切りました。このフォルダは上のフォルダへ戻るループになっています。");
    default:
        return nullptr;
    }
}

void setCountText(CStatic& label, int n)
{
    char text[128];
    std::snprintf(text, sizeof text, CP_TEXT("%d個のショートカットが見つかりました。"), n);
    label.SetText(text);
}

// The count label during a listing: the running count, painted at most every kCountEvery, and
// the text from before the listing given back when the listing ends without its own count.
class CRunningCount {
public:
    CRunningCount(CStatic& label, CListBox& list) : m_label(label), m_list(list), m_before(label.GetText()) {}

    void Found(int n)
    {
        const auto now = std::chrono::steady_clock::now();
        if (now < m_next)
            return;
        setCountText(m_label, n);
        m_label.UpdateWindow();
        if (!m_shown)
            m_list.UpdateWindow(); // emptied by ClearList, still showing the last listing
        m_shown = true;
        m_next = now + kCountEvery;
    }
    void Restore()
    {
        if (m_shown)
            m_label.SetText(m_before.c_str());
    }

private:
    CStatic& m_label;
    CListBox& m_list;
    const std::string m_before;
    bool m_shown = false;
    std::chrono::steady_clock::time_point m_next = std::chrono::steady_clock::now() + kCountEvery;
};
} // namespace

void CPathmendDlg::ClearList()
{
    m_shortcutPaths.clear();
    m_shortcutCount = 0;
    m_shortcutList.ResetContent();
}

void CPathmendDlg::ListShortcuts()
{
    const std::string typed = m_folderEdit.GetText();
    m_folderPath = typed;
    const bool subtree = m_subfoldersCheck.GetCheck() == 1;
    ClearList();
    // A host path is listed by its Windows form, which the field then shows, so that entries
    // read relative to it as they do on Windows.
    if (!m_platform->toWindowsFolder(&m_folderPath))
        return;
    if (m_folderPath != typed)
        m_folderEdit.SetText(m_folderPath.c_str());
    if (!FileX_isFolder(m_folderPath.c_str())) {
        MessageBox(CP_TEXT("指定のフォルダが見つかりません。"), "Pathmender", MB_Ok);
        return;
    }
    BeginWaitCursor();
    std::string notOpened; // the message for the first shortcut too long to open, or entry passed over
    CRunningCount running(m_countLabel, m_shortcutList);
    auto read = [&](const char* path) {
        AddListEntry(path);
        running.Found(m_shortcutCount);
    };
    auto noteTooLong = [&](const char* whole) {
        if (notOpened.empty())
            notOpened = std::string(whole) + CP_TEXT(" が開けません");
    };
    const FileSys_PassOverScope passed([&](const FileSys_PassedOver& p) {
        if (notOpened.empty() && Pathmend_isReported(p, subtree))
            notOpened = std::string(p.path) + CP_TEXT(" が開けません") + " (" + p.reason + ")";
    });
    // The service may keep the folders open and read each shortcut ahead of its load.
    const WinX_ListingHold hold;
    Pathmend_ReadWindow window(read, noteTooLong);
    m_shortcutList.BeginFill();
    // A shortcut that cannot be opened stops the listing; any other error travels on.
    auto onStopped = [&](Errors_Msg& m) {
        m_shortcutList.EndFill();
        if (m.code != WinX_Err_AccessDenied)
            TryStack_throw(&Errors_tryStack, &m);
        running.Restore();
        const std::string message = m.body;
        MessageBox(message.c_str(), nullptr, MB_Ok);
    };
    // The walk, then the loads it left in the window: two frames at the listing's place, one
    // after the other, so that a walk stopped at a limit still loads what it found.
    bool walked = false;
    int limit = 0; // the walk's limit that stopped it, and where
    std::string limitAt;
    TryStack_guardCatch(
        &Errors_tryStack, Errors_AtListing.unit, Errors_AtListing.line,
        [&] {
            Pathmend_forEachCandidate(
                m_folderPath.c_str(), subtree, [&](const char* path) { window.found(path); },
                [&](const char* whole) { window.foundTooLong(whole); });
            walked = true;
        },
        [&](Errors_Msg& m) {
            if (!walkLimitText(m.code))
                return onStopped(m);
            limit = m.code;
            limitAt = NestFind_stoppedAt();
        });
    if (walked || limit)
        TryStack_guardCatch(
            &Errors_tryStack, Errors_AtListing.unit, Errors_AtListing.line,
            [&] {
                window.drain(); // a shortcut among these that cannot be opened is reported before the limit
                m_shortcutList.EndFill();
                if (limit)
                    ReportWalkLimit(walkLimitText(limit), limitAt.c_str());
                else
                    ReportListed(notOpened);
            },
            onStopped);
    EndWaitCursor();
}

// The listing's end: the placeholder or the first entry selected, the count, and the first
// shortcut whose path was too long to open or entry the walk passed over.
void CPathmendDlg::ReportListed(const std::string& notOpened)
{
    const int n = m_shortcutList.GetCount();
    if (n == 0) {
        int at = m_shortcutList.AddString(CP_TEXT("ショートカットは見つかりません"));
        m_shortcutList.SetItemData(at, kPlaceholderData);
    } else if (m_updateOnListCheck.GetCheck() == 1) {
        m_shortcutList.SetCurSel(0);
        OnSelchangeShortcutList();
    }
    setCountText(m_countLabel, n);
    if (!notOpened.empty())
        MessageBox(notOpened.c_str(), nullptr, MB_Ok);
}

// The walk stopped at one of its limits: the list keeps what it found, and says where and why.
void CPathmendDlg::ReportWalkLimit(const char* text, const char* folder)
{
    char message[600];
    std::snprintf(message, sizeof message, text, folder);
    MessageBox(message, nullptr, MB_Ok);
    setCountText(m_countLabel, m_shortcutList.GetCount());
}

void CPathmendDlg::AddListEntry(const char* shortcutPath)
{
    char entry[Pathmend_EntryMax];
    char* target = Pathmend_beginEntry(entry, shortcutPath, m_folderPath.c_str());
    WinX_readShortcutTarget(shortcutPath, target);
    if (!EntryOrder_isListed(target))
        return;
    m_shortcutList.AddToFill(entry, static_cast<std::intptr_t>(m_shortcutPaths.size()));
    const size_t len = std::strlen(shortcutPath);
    auto copy = std::make_unique<char[]>(len + 1);
    std::memcpy(copy.get(), shortcutPath, len + 1);
    m_shortcutPaths.push_back(std::move(copy));
    m_shortcutCount = static_cast<int>(m_shortcutPaths.size()); // the list's count once the fill ends
}

void CPathmendDlg::OnSelchangeShortcutList()
{
    TryStack_guardCatch(
        &Errors_tryStack, Errors_AtSelection.unit, Errors_AtSelection.line,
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
            if (m.code != WinX_Err_AccessDenied)
                TryStack_throw(&Errors_tryStack, &m);
            const std::string message = m.body;
            MessageBox(message.c_str(), nullptr, MB_Ok);
        });
}
