// What a rewrite in place cut short leaves behind, and its repair from the journal. A host that
// cannot replace a shortcut without losing what the file carries overwrites it in place: its
// new image from offset 0, a flush, the file cut to the new image's length, a flush. A kill at
// any moment of that leaves a prefix of the new image followed by the old image's bytes from
// there (the whole new image followed by the old one's tail, once the writes are done and the
// cut is not), and a power cut may keep any of the blocks written and lose the others. So a
// file is torn when it is neither image, its length lies between the two images' lengths, and
// each of its bytes is the new image's or the old image's at that offset. A file of the new
// image followed by the old one's tail reads as the new shortcut to every reader, but the
// rewrite was not done: it is torn too. Every torn file is put back to its old image from the
// journal, which holds both images of each rewrite in place (JournalWrite.h).
#pragma once
#include "journal/JournalUndo.h"

#include <cstdint>
#include <string>
#include <vector>

bool Journal_isTorn(const std::vector<uint8_t>& now, const std::vector<uint8_t>& oldImage,
                    const std::vector<uint8_t>& newImage);

// The shortcuts below folder (a Windows path) that the newest note of a rewrite in place of each
// finds torn, in a file that is the one it rewrote, each given back its old image through the
// installed Journal_Files (checkOnly: found only, nothing written), newest first. Each item is
// Journal_Restored (for checkOnly: would be restored) or Journal_UndoFailed, with why. Reached and judged as the undo reaches its files; records
// outside their batch's folder or whose old image is no shortcut are passed over. No batch is
// opened: the restore of a torn file is the journal's own image put back, and a kill during it
// leaves a file that is torn between the same two images, found again next time.
std::vector<Journal_UndoItem> Journal_repairTorn(const std::string& folder, Journal_ImageCheck isShortcut,
                                                 bool checkOnly, std::string* why);
