// The undo both programs run (the dialog's context menu, pathmend-cli undo): the journal's undo
// (journal/JournalUndo.h) with our codec as its judge of old images, so that no undo writes back
// bytes that no fix could have read as a shortcut. The journal stands on a floor below the codec
// and cannot ask it itself.
//
// The dialog offers only the undo of a fix made in the folder it lists or below it, from either
// program: the last fix of any folder may be one the user does not see, made by a script.
#pragma once
#include "journal/JournalTorn.h"
#include "journal/JournalUndo.h"

#include <cstdint>
#include <string>
#include <vector>

// Whether image is a whole shortcut as our reader reads it; why not, when it is not.
bool Pathmend_isShortcutImage(const std::vector<uint8_t>& image, std::string* why);
// Journal_undo with that check.
Journal_UndoResult Pathmend_undo(uint64_t id, const std::string& options, const Journal_UndoStep& step = nullptr);

// Whether a batch's folder is the listed folder or one below it, compared as Windows paths
// (JournalInFolder.h: A-Z without regard to case, on a separator boundary, no "..").
bool Pathmend_isFolderWithin(const std::string& listed, const std::string& folder);
// The newest fix not undone yet whose folder is listed or below it; null when there is none.
const Journal_Batch* Pathmend_lastUndoableWithin(const Journal_Contents& journal, const std::string& listed);
// Journal_repairTorn with that check: the shortcuts below folder a rewrite in place left
// half-written, given back their old images (checkOnly: found only).
std::vector<Journal_UndoItem> Pathmend_repairTorn(const std::string& folder, bool checkOnly, std::string* why);
