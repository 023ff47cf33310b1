// The listing's one message of what it could not list.
#include "app/PathmendListingNotes.h"

#include "text/CodePage.h"

#include <algorithm>
#include <cstdio>

// Sorts a copy of the gathered notes, leaving the stored ones as added, and joins them into one
// text, empty without notes.
std::string Pathmend_ListingNotes::text() const
{
    std::vector<std::string> lines = m_lines;
    std::sort(lines.begin(), lines.end());
    std::string out;
    const size_t shown = std::min(lines.size(), size_t(kShownMax));
    for (size_t i = 0; i < shown; ++i)
        out += (i ? "\r\n" : "") + lines[i];
    // With 23 notes, 20 are named and a last row counts 3; exactly 20 get no such row.
    if (lines.size() > shown) {
        char more[128];
        std::snprintf(more, sizeof more, CP_TEXT("ほか %d 個のショートカットが開けません"), int(lines.size() - shown));
        out += std::string("\r\n") + more;
    }
    return out;
}
