// The reader's parts, one per structure of the file, each confined to a cursor over exactly the
// bytes its enclosing size allows. Internal to the codec; Lnk_read is the entry point.
#pragma once
#include "shell/lnk/LnkCursor.h"
#include "shell/lnk/LnkModel.h"
#include "shell/lnk/LnkStatus.h"

namespace lnk {

// An IDList (size field first) from c; base is the offset of c's first byte in the image.
Lnk_Status readIdList(Cursor& c, size_t base, Lnk_IdList* out);
// The items and terminal filling all of list (the form inside the VistaAndAbove block).
Lnk_Status readItems(Cursor list, size_t base, Lnk_IdList* out);
// Decodes one shell item as far as the target needs; never fails (undecodable means Other).
void decodeItem(const Cursor& item, Lnk_Item* out);
Lnk_Status readLinkInfo(Cursor& c, size_t base, Lnk_LinkInfo* out);
Lnk_Status readStrings(Cursor& c, Lnk_Shortcut* sc);
Lnk_Status readBlocks(Cursor& c, Lnk_Shortcut* sc);

// A NUL-terminated string starting at off and ending inside c; false when unterminated.
bool cString(const Cursor& c, size_t off, std::string* out);
// A UTF-16 string ending in a NUL unit inside c (off must leave whole units).
bool wString(const Cursor& c, size_t off, std::u16string* out);
std::u16string wChars(const uint8_t* p, size_t units);

Lnk_Status fail(const char* what, size_t offset);

} // namespace lnk
