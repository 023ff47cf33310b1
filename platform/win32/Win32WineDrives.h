// The drive table's own word on a mapped drive, for the Windows host under Wine. Wine reports
// every drive of its dosdevices folder as a local disk (M: fixed, serial 4D000000) and knows no
// network connection, so a shortcut retargeted to M:\... would record a local volume where
// Windows, and pathmend-cli on the same drive table, record the share. The facts come from where
// the POSIX host reads them: dosdevices/m: is a mapped drive of \\SERVER\SHARE[\dir] when its
// link leads into the table's own unc/SERVER/SHARE[/dir] (Wine's place for UNC paths).
#pragma once
#include <string>

// letter: 'A'..'Z'. *netName: \\SERVER\SHARE[\dir] as the link's names spell it. False when the
// drive is no such link or Wine's mount manager cannot be asked (no Wine, an older layout).
bool Win32WineDrives_mappedShare(char letter, std::u16string* netName);
