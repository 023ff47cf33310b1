// The old-image check of the undo: the reader's own verdict, its message naming the structure
// and offset at fault.
#include "app/PathmendUndo.h"

#include "journal/JournalInFolder.h"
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

Journal_UndoResult Pathmend_undo(uint64_t id, const std::string& options, const Journal_UndoStep& step)
{
    return Journal_undo(id, options, Pathmend_isShortcutImage, step);
}

// A folder is the listed one or below it exactly when a name in it lies in the listed folder.
bool Pathmend_isFolderWithin(const std::string& listed, const std::string& folder)
{
    return !folder.empty() && Journal_inFolder(listed, folder + "\\x");
}

const Journal_Batch* Pathmend_lastUndoableWithin(const Journal_Contents& journal, const std::string& listed)
{
    for (auto b = journal.batches.rbegin(); b != journal.batches.rend(); ++b)
        if (b->info.kind == Journal_Fix && !b->undone && Pathmend_isFolderWithin(listed, b->info.folder))
            return &*b;
    return nullptr;
}

std::vector<Journal_UndoItem> Pathmend_repairTorn(const std::string& folder, bool checkOnly, std::string* why)
{
    return Journal_repairTorn(folder, Pathmend_isShortcutImage, checkOnly, why);
}
