// The shortcut listing: the stored paths and the list entries that stand for them. Each entry's
// item data holds the index of its stored path, because the list sorts its entries while the
// stored paths keep the order in which the search found the shortcuts.
//
// NOT YET CONNECTED: ListShortcuts, AddListEntry and OnSelchangeShortcutList wait for the path
// strings, file queries and nested walk (pathfs/), on which they are built; until then they do
// nothing, and a listing leaves the dialog as it is.
#define ERRORS_UNIT "pathmendDlg"
#include "app/pathmendDlg.h"

void CPathmendDlg::ClearList()
{
    m_shortcutPaths.clear();
    m_shortcutCount = 0;
    m_shortcutList.ResetContent();
}

// NOT YET CONNECTED (see above).
void CPathmendDlg::ListShortcuts() {}

// NOT YET CONNECTED (see above).
void CPathmendDlg::AddListEntry(const char*) {}

// NOT YET CONNECTED (see above).
void CPathmendDlg::OnSelchangeShortcutList() {}
