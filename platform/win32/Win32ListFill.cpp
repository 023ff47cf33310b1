// The fill's sort and its adds, with the list's drawing and storage managed around them.
#include "platform/win32/Win32ListFill.h"

#include <algorithm>

// Empties the collected entries into the list box in one pass, sorted first only if the box has
// LBS_SORT, else in the order given. Each entry's data is attached at the index LB_ADDSTRING
// returns, and is dropped when the add fails.
void CWin32ListFill::endInto(HWND list)
{
    if (m_entries.empty())
        return;
    if (GetWindowLongW(list, GWL_STYLE) & LBS_SORT) {
        const LCID locale = LCID(SendMessageW(list, LB_GETLOCALE, 0, 0));
        std::stable_sort(m_entries.begin(), m_entries.end(), [locale](const auto& a, const auto& b) {
            return CompareStringW(locale, NORM_IGNORECASE, a.first.c_str(), -1, b.first.c_str(), -1) == CSTR_LESS_THAN;
        });
    }
    size_t bytes = 0;
    // Terminators count too: a text of two characters needs (2 + 1) * 2 = 6 bytes.
    for (const auto& e : m_entries)
        bytes += (e.first.size() + 1) * sizeof(wchar_t);
    SendMessageW(list, WM_SETREDRAW, FALSE, 0);
    SendMessageW(list, LB_INITSTORAGE, WPARAM(m_entries.size()), LPARAM(bytes));
    for (const auto& e : m_entries) {
        const LRESULT at = SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(e.first.c_str()));
        if (at >= 0)
            SendMessageW(list, LB_SETITEMDATA, WPARAM(at), LPARAM(e.second));
    }
    SendMessageW(list, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(list, nullptr, TRUE);
    // The swap also releases the memory, which clear() would keep.
    std::vector<std::pair<std::wstring, std::intptr_t>>().swap(m_entries);
}
