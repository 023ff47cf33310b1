// Which shortcuts a listing shows and in what order, shared by the dialog's hosts and
// pathmend-cli, so that both list the same entries in the same order.
//
// A shortcut whose target path is empty (a link to a shell object, such as a control-panel item,
// has no file-system target) is neither listed nor stored: there is nothing to retarget.
//
// The entries are ordered as the Windows sorted list box orders them: whole entry texts (relative
// path, arrow, target), case-insensitive, in the collation of the user's locale. The core knows
// no locale, so the collation is the host's (EntryOrder_Collation); entries it finds equal keep
// the order in which the search found them.
#pragma once
#include <cstddef>
#include <string_view>

inline bool EntryOrder_isListed(const char* target) { return *target != 0; }

struct EntryOrder_Collation {
    virtual ~EntryOrder_Collation() = default;
    // Below, at or above zero as a sorts before, with or after b.
    virtual int compare(std::u16string_view a, std::u16string_view b) const = 0;
};
