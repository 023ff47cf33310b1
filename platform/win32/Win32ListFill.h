// Many entries into a list box at once. A sorted list box places each LB_ADDSTRING by binary
// search and moves the entries behind it to make room, and repaints and resizes its scroll bar
// after each; hundreds of thousands of entries so cost more for each one than the one before.
// The fill keeps its entries until its end, sorts them as the list box compares (its own
// locale, case ignored) and adds them in that order with the list's drawing off and its storage
// reserved: each then lands at the end, where nothing moves. The list box still places every
// entry itself, so where the two comparisons might differ the order is still the list box's.
// Among texts equal but for case (names a Windows folder cannot hold side by side) each lands
// before whichever equal one the list box's search meets first, one by one or in a fill, so
// their order among themselves can differ between the two.
#pragma once
#include <windows.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class CWin32ListFill {
public:
    void add(std::wstring text, std::intptr_t data) { m_entries.emplace_back(std::move(text), data); }
    // Adds what was given into the list and forgets it.
    void endInto(HWND list);

private:
    std::vector<std::pair<std::wstring, std::intptr_t>> m_entries;
};
