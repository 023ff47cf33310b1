// The old-image check of the undo: the reader's own verdict, its message naming the structure
// and offset at fault.
#include "app/PathmendUndo.h"

#include "shell/lnk/LnkReader.h"

bool Pathmend_isShortcutImage(const std::vector<uint8_t>& image, std::string* why)
{
    if (image.size() > Lnk_MaxImageSize) {
        *why = "larger than any shortcut";
        return false;
    }
    Lnk_Shortcut sc;
    Lnk_Status st = Lnk_read(image.data(), image.size(), &sc);
    if (!st.ok)
        *why = st.message;
    return st.ok;
}

Journal_UndoResult Pathmend_undo(uint64_t id, const std::string& options)
{
    return Journal_undo(id, options, Pathmend_isShortcutImage);
}
