// The order of the shortcut list: case-insensitive, in the collation of the user's locale, as
// the Windows sorted list box orders its entries. pathmend-cli lists in this same order.
#pragma once
#include <QCollator>

inline QCollator PmQt_entryCollator()
{
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    return collator;
}
