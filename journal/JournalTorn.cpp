// Recognising and repairing shortcuts a rewrite in place left half-written. Only the newest
// note of a rewrite in place of each path counts: an older one's images no longer describe what
// the last rewrite was doing. The file must be the one the note rewrote (the identity noted),
// so a copy of torn bytes elsewhere, or another file put in its place, is never overwritten.
#include "journal/JournalTorn.h"

#include "journal/JournalInFolder.h"
#include "journal/JournalStore.h"
#include "text/TextCatalogue.h"

#include <algorithm>
#include <set>

bool Journal_isTorn(const std::vector<uint8_t>& now, const std::vector<uint8_t>& oldImage,
                    const std::vector<uint8_t>& newImage)
{
    if (now == oldImage || now == newImage)
        return false;
    const size_t oldSize = oldImage.size(), newSize = newImage.size();
    if (now.size() < std::min(oldSize, newSize)) // a longer one fails below, at a byte neither image has
        return false;
    for (size_t i = 0; i < now.size(); ++i)
        if (!(i < newSize && now[i] == newImage[i]) && !(i < oldSize && now[i] == oldImage[i]))
            return false;
    return true;
}

std::vector<Journal_UndoItem> Journal_repairTorn(const std::string& folder, Journal_ImageCheck isShortcut,
                                                 bool checkOnly, std::string* why)
{
    std::vector<Journal_UndoItem> out;
    Journal_Files* files = Journal_files();
    Journal_Contents journal;
    if (!files || !Journal_store() || !Journal_load(&journal, why))
        return out;
    std::set<std::string> seen; // paths whose newest rewrite in place was looked at
    for (auto b = journal.batches.rbegin(); b != journal.batches.rend(); ++b)
        for (auto e = b->entries.rbegin(); e != b->entries.rend(); ++e) {
            if (!e->inPlace || !e->pathSpelled || !seen.insert(e->path).second || !Journal_inFolder(folder, e->path) ||
                !Journal_inFolder(b->info.folder, e->path))
                continue;
            std::vector<uint8_t> now;
            Journal_FileId id;
            std::string readWhy, notShortcut;
            if (files->read(b->info.folder, e->path, &now, &id, &readWhy) != Journal_ReadDone ||
                !Journal_isTorn(now, e->oldImage, e->newImage) ||
                (e->written.known && id.known && !(id == e->written)) || !isShortcut(e->oldImage, &notShortcut))
                continue;
            Journal_UndoItem item{e->path, Journal_Restored,
                                  TEXT_T("left half-written by a rewrite in place cut short")};
            Journal_FileId written;
            std::string failed;
            if (!checkOnly && !files->rewrite(e->path, e->oldImage, &written, &failed)) {
                item.outcome = Journal_UndoFailed;
                item.why = TextCatalogue_fill(TEXT_T("left half-written by a rewrite in place cut short; its old image "
                                                     "could not be put back: %s"),
                                              {failed});
            }
            out.push_back(item);
        }
    return out;
}
