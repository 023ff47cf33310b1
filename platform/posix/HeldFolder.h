// The folder of the last shortcut read, kept open while a listing reads its shortcuts one after
// the other, so that each read looks up the shortcut's name in that folder instead of its whole
// path again (a listing reads every shortcut of a folder in a row). Opened as a path handle
// only: it needs no read permission on the folder and reads nothing from it.
//
// A held folder stays the one that was opened even if its path is renamed meanwhile, as the
// walk's own open folder does; it is released when the listing ends, so nothing outlives it.
#pragma once
#include <string>
#include <string_view>

class PosixHeldFolder {
public:
    ~PosixHeldFolder() { release(); }
    // An open handle of the host folder, or -1 when it cannot be opened.
    int open(std::string_view folder);
    void release();

private:
    std::string m_path;
    int m_fd = -1;
};
