// The undo both programs run (the dialog's context menu, pathmend-cli undo): the journal's undo
// (journal/JournalUndo.h) with our codec as its judge of old images, so that no undo writes back
// bytes that no fix could have read as a shortcut. The journal stands on a floor below the codec
// and cannot ask it itself.
#pragma once
#include "journal/JournalUndo.h"

#include <cstdint>
#include <string>
#include <vector>

// Whether image is a whole shortcut as our reader reads it; why not, when it is not.
bool Pathmend_isShortcutImage(const std::vector<uint8_t>& image, std::string* why);
// Journal_undo with that check.
Journal_UndoResult Pathmend_undo(uint64_t id, const std::string& options);
