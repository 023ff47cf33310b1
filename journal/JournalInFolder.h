// Whether a journal record's path lies in its batch's folder. A batch rewrote only shortcuts
// found below the folder it was given, so an entry naming a path anywhere else was not written
// by that batch: it is a damaged or forged record, and the undo refuses it before it looks at
// the disk. The paths are Windows paths in the active code page, compared as Windows compares
// them: A-Z without regard to case (text/TextAscii.h), `\` and `/` alike, the folder ending on a
// separator boundary of the path (C:\links does not hold C:\links2\a.lnk), and no `..` name in
// either, which would climb out of the folder after the prefix matched. A CP932 character is
// kept whole: its trail byte may be `\` or a letter, and is neither a separator nor folded.
#pragma once
#include <string>

bool Journal_inFolder(const std::string& folder, const std::string& path);
