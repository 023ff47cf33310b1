// The grouped commit. sync_file_range only starts the writeback, as a hint that lets the device
// take every image at once; the durability itself is each member's fsync, so that a member whose
// flush fails is the one refused.
#include "platform/posix/DurableGroup.h"

#include <fcntl.h>

#include <set>
#include <string>

bool PosixFile_groupHolds(const PosixFile_RewriteGroup& group, dev_t dev, ino_t ino)
{
    for (const auto& m : group.members)
        if (m->old.st_dev == dev && m->old.st_ino == ino)
            return true;
    return false;
}

std::vector<PosixFile_Status> PosixFile_commitGroup(PosixFile_RewriteGroup* group,
                                                    const std::function<PosixFile_Status()>& beforeRenames)
{
    std::vector<PosixFile_Status> out(group->members.size());
    for (const auto& m : group->members)
        sync_file_range(m->tempFd, 0, 0, SYNC_FILE_RANGE_WRITE);
    bool anyFlushed = false;
    for (size_t i = 0; i < out.size(); ++i) {
        out[i] = PosixFile_flushBeside(group->members[i].get());
        anyFlushed = anyFlushed || out[i].result == PosixFile_Ok;
    }
    if (anyFlushed) {
        PosixFile_Status ahead = beforeRenames();
        for (PosixFile_Status& st : out)
            if (st.result == PosixFile_Ok && ahead.result != PosixFile_Ok)
                st = ahead;
    }
    std::set<std::string> folders;
    for (size_t i = 0; i < out.size(); ++i) {
        if (out[i].result != PosixFile_Ok)
            continue;
        out[i] = PosixFile_replaceByBeside(group->members[i].get());
        if (out[i].result == PosixFile_Ok)
            folders.insert(group->members[i]->folder);
    }
    for (const std::string& f : folders)
        PosixFile_flushFolder(f);
    group->members.clear(); // closes every file: our locks go
    return out;
}
