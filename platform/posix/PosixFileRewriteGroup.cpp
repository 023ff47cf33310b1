// The grouped commit's flush is syncfs (Linux 5.8 and later report through it every writeback
// error of the file system), once per file system: it writes every image out in one pass and
// flushes the device's cache once, where an fsync per file would flush it once per file, which
// is what a group is there to avoid (a sync_file_range per image before it, as a hint, cost two
// system calls per shortcut and measured no faster). syncfs is used only on file systems with a
// block device of their own (a device number whose major is not 0); network, FUSE and virtual file systems (and btrfs,
// whose device numbers are anonymous) get each member's fsync, which is sure to reach their
// storage. Where syncfs fails, each member of that file system is fsync'd, so that the members
// whose images did not reach the disk are the ones refused.
//
// Each step's requests are made together on the workers (PosixWorkPool.h) where the members lie on a
// share or another file system without a block device of its own: every member's fsync,
// then, once all are done and the caller's step has returned, every member's last look and
// rename, then every folder's flush. A share answers each of them after a round trip; made one
// after another they cost the group its size in round trips per step, made together about one.
// A member's last look and its rename stay in one task, one right after the other. Nothing of a
// later step starts before every task of the one before it has ended, so the order that makes a
// kill or a power cut harmless (images, notes, renames, folders) holds as it does on one thread.
//
// The old files of the members renamed are closed on a worker once the group's folders are
// flushed, while the caller goes on with its next group: the last close of a file renamed over
// frees it, its inode and its blocks (on a disk mounted with discard, a discard the close waits
// for), which costs about as much as the rest of the rewrite. No promise waits for it: the
// renames are durable by then, and no name leads to those files any more. The next group's
// commit waits for those closes first, so that at most one group's old files stay open.
#include "platform/posix/PosixFileRewriteGroup.h"

#include "platform/posix/PosixFileSambaChecks.h"
#include "platform/posix/PosixWorkPool.h"
#include "platform/posix/PosixFileWriteSteps.h"

#include <fcntl.h>
#include <sys/sysmacros.h>

#include <future>
#include <map>
#include <string>

namespace {
std::future<void> g_closing; // the closes of the last group's old files

void closeLater(std::vector<std::unique_ptr<PosixFile_Rewrite>>* members)
{
    auto held = std::make_shared<std::vector<std::unique_ptr<PosixFile_Rewrite>>>(std::move(*members));
    members->clear();
    g_closing = PosixWorkPool_submit([held] { held->clear(); });
}

// Runs each(0) ... each(n - 1): on the workers where a member lies on a file system without a
// block device of its own (a share, FUSE), where each request waits for a round trip; in turn
// where all lie on disks of this machine, which answer in microseconds, less than a hand-off
// to a thread costs. With folderOf, each(i) is naming work in that folder (PosixWorkPool.h): a
// rename holds its folder while the server answers, so the renames of one folder follow one
// another while those of other folders go on beside them.
void forEachStep(const PosixFile_RewriteGroup& group, size_t n, const std::function<void(size_t)>& each,
                 const std::function<std::string(size_t)>& folderOf)
{
    for (const auto& m : group.members)
        if (major(m->old.st_dev) == 0) {
            PosixWorkPool_forEach(n, each, folderOf);
            return;
        }
    for (size_t i = 0; i < n; ++i)
        each(i);
}

// Each member's image on the disk, or its refusal.
void flushImages(PosixFile_RewriteGroup* group, std::vector<PosixFile_Status>* out)
{
    std::map<dev_t, bool> synced; // file system -> flushed whole by syncfs
    for (const auto& m : group->members) {
        const dev_t dev = m->old.st_dev;
        if (major(dev) != 0 && !synced.count(dev))
            synced[dev] = PosixFile_writeSteps().syncfs(m->tempFd) == 0;
    }
    forEachStep(*group, out->size(), [&](size_t i) {
        auto it = synced.find(group->members[i]->old.st_dev);
        if (it == synced.end() || !it->second)
            (*out)[i] = PosixFile_flushBeside(group->members[i].get());
    }, {});
}

// Each folder that got a rename flushed once; where that fails, every member renamed into it is
// told that its change may not be durable.
void flushFolders(const PosixFile_RewriteGroup& group, std::vector<PosixFile_Status>* out)
{
    std::map<std::string, const PosixFile_Rewrite*> renamedInto; // a member of each folder
    for (size_t i = 0; i < out->size(); ++i)
        if ((*out)[i].result == PosixFile_Ok)
            renamedInto.emplace(group.members[i]->folder(), group.members[i].get());
    std::vector<const PosixFile_Rewrite*> folders;
    for (const auto& f : renamedInto)
        folders.push_back(f.second);
    std::vector<PosixFile_Status> flushed(folders.size());
    forEachStep(group, folders.size(), [&](size_t i) { flushed[i] = PosixFile_flushFolder(*folders[i]); }, {});
    std::map<std::string, const PosixFile_Status*> failed;
    for (size_t i = 0; i < folders.size(); ++i)
        if (flushed[i].result != PosixFile_Ok)
            failed.emplace(folders[i]->folder(), &flushed[i]);
    for (size_t i = 0; !failed.empty() && i < out->size(); ++i) {
        auto it = failed.find(group.members[i]->folder());
        if ((*out)[i].result == PosixFile_Ok && it != failed.end())
            PosixFile_warnNotDurable(&(*out)[i], *it->second);
    }
}
} // namespace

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
    PosixFile_settleCloses();
    std::vector<PosixFile_Status> out(group->members.size());
    flushImages(group, &out);
    bool anyFlushed = false;
    for (const PosixFile_Status& st : out)
        anyFlushed = anyFlushed || st.result == PosixFile_Ok;
    if (anyFlushed) {
        PosixFile_Status ahead = beforeRenames();
        for (PosixFile_Status& st : out)
            if (st.result == PosixFile_Ok && ahead.result != PosixFile_Ok)
                st = ahead;
    }
    PosixFile_sambaRecheck(*group, &out); // a client may have opened a member since its checks
    forEachStep(*group, out.size(), [&](size_t i) {
        if (out[i].result == PosixFile_Ok)
            out[i] = PosixFile_replaceByBeside(group->members[i].get());
    }, [&](size_t i) { return group->members[i]->folder(); });
    flushFolders(*group, &out);
    forEachStep(*group, out.size(), [&](size_t i) {
        if (out[i].result != PosixFile_Ok)
            out[i] = PosixFile_dropBeside(group->members[i].get(), std::move(out[i]));
    }, [&](size_t i) { return group->members[i]->folder(); });
    std::vector<std::unique_ptr<PosixFile_Rewrite>> renamed;
    for (size_t i = 0; i < out.size(); ++i)
        if (out[i].result == PosixFile_Ok)
            renamed.push_back(std::move(group->members[i]));
    group->members.clear(); // a refused member's lock goes now
    closeLater(&renamed);
    return out;
}

void PosixFile_settleCloses()
{
    if (g_closing.valid())
        g_closing.get();
}
