// The rewrite in place, step by step through the write steps (PosixFileWriteSteps.h), so that
// the tests can fail or stop each of them. The file is opened for writing afresh: the locked
// descriptor is read-only, and our flock on it does not keep our own writes out.
#include "platform/posix/PosixFileInPlace.h"

#include "platform/posix/PosixErrnoText.h"
#include "platform/posix/PosixFileMetadata.h"
#include "platform/posix/PosixFileWriteSteps.h"
#include "text/TextCatalogue.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {
bool startsWith(const std::string& s, const char* head) { return s.rfind(head, 0) == 0; }

// The image at offset 0, flushed, the file cut to its length, flushed.
bool put(int fd, const std::vector<uint8_t>& image, std::string* step)
{
    const PosixFile_WriteSteps& steps = PosixFile_writeSteps();
    *step = "write";
    if (lseek(fd, 0, SEEK_SET) != 0)
        return false;
    if (!PosixFile_writeAll(fd, image.data(), image.size()))
        return false;
    *step = "flush";
    if (steps.fsync(fd) != 0)
        return false;
    *step = "cut to length";
    if (steps.ftruncate(fd, off_t(image.size())) != 0)
        return false;
    *step = "flush";
    return steps.fsync(fd) == 0;
}

// Whether the file holds exactly image now, read through fd from offset 0.
bool holds(int fd, const std::vector<uint8_t>& image)
{
    std::vector<uint8_t> back(image.size() + 1);
    size_t got = 0;
    for (;;) {
        ssize_t n = pread(fd, back.data() + got, back.size() - got, off_t(got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0 || (got += size_t(n)) == back.size())
            break;
    }
    return got == image.size() && std::memcmp(back.data(), image.data(), got) == 0;
}
// The file opened for writing, without truncation (which changes nothing), by name in its held
// folder, and checked to be the file locked: in the checks, so that a dry run meets a file
// system that cannot write into a file (GVfs's FUSE mount answers EOPNOTSUPP: its writes only
// replace a file whole on the server, which would lose what a rewrite in place is there to keep).
PosixFile_Status openForWriting(PosixFile_Rewrite* rw)
{
    const std::string& t = rw->target;
    rw->writeFd = openat(rw->dir->fd, rw->name.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (rw->writeFd < 0 && (errno == EOPNOTSUPP || errno == ENOTSUP || errno == EINVAL))
        return PosixFile_refusal(PosixFile_NotInPlace,
                                 TextCatalogue_fill(TEXT_T("%s: a replace would lose what it carries (%s), and the "
                                                           "file system cannot write into it: %s"),
                                                    {t, rw->inPlaceWhy, PosixErrno_text(errno)}));
    if (rw->writeFd < 0)
        return PosixFile_failure(errno, "open " + t + " for writing");
    struct stat now;
    if (fstat(rw->writeFd, &now) != 0 || now.st_dev != rw->old.st_dev || now.st_ino != rw->old.st_ino)
        return PosixFile_refusal(PosixFile_Changed, t + " was changed by another program");
    return {};
}
// After the no-op fchmod: the file as it is now, whose change time our own request moved, so
// that the last look before the rename does not take it for another program's change. Any
// other difference is one.
PosixFile_Status tookOwnChange(PosixFile_Rewrite* rw)
{
    struct stat now;
    if (fstat(rw->fd, &now) != 0)
        return PosixFile_failure(errno, "stat " + rw->target);
    if (now.st_dev != rw->old.st_dev || now.st_ino != rw->old.st_ino || now.st_size != rw->old.st_size ||
        now.st_mtim.tv_sec != rw->old.st_mtim.tv_sec || now.st_mtim.tv_nsec != rw->old.st_mtim.tv_nsec)
        return PosixFile_refusal(PosixFile_Changed, rw->target + " was changed by another program");
    rw->old = now;
    return {};
}
} // namespace

std::string PosixFile_inPlaceReason(const PosixMount_Entry& m)
{
    const std::string& t = m.type;
    if (t == "cifs" || t == "smb3" || t == "smbfs")
        return TextCatalogue_fill(
            TEXT_T("%s: the server's ACL, DOS attributes, streams and creation time stay only with the file itself"),
            {t});
    if (t == "nfs" || t == "nfs4")
        return TextCatalogue_fill(TEXT_T("%s: the server's ACL and attributes stay only with the file itself"), {t});
    if (t == "fuse.gvfsd-fuse")
        return TEXT_T("GVfs: a new file cannot be given the file's mode, owner or attributes");
    if ((startsWith(t, "fuse.") && t.find("smb") != std::string::npos) || startsWith(m.source, "smb://"))
        return TextCatalogue_fill(TEXT_T("%s: the server's attributes stay only with the file itself"), {t});
    return {};
}

bool PosixFile_mayHoldInPlaceRewrites(const std::string& hostFolder, bool below)
{
    PosixMount_Entry holding;
    if (!PosixMountTable_holding(hostFolder, &holding))
        return true; // no table to tell: look
    if (holding.network || !PosixFile_inPlaceReason(holding).empty())
        return true;
    if (!below)
        return false;
    const std::string under = hostFolder.back() == '/' ? hostFolder : hostFolder + "/";
    for (const PosixMount_Entry& m : PosixMountTable_current())
        if (m.point.compare(0, under.size(), under) == 0 && (m.network || !PosixFile_inPlaceReason(m).empty()))
            return true;
    return false;
}

PosixFile_Status PosixFile_chooseWay(PosixFile_Rewrite* rw)
{
    if (!rw->inPlaceAllowed)
        return {};
    PosixMount_Entry m;
    bool mounted = PosixMountTable_holding(rw->target, &m);
    if (mounted && m.major != major(rw->old.st_dev)) { // a table read before the mount was made
        PosixMountTable_forget();
        mounted = PosixMountTable_holding(rw->target, &m);
    }
    std::string why = mounted ? PosixFile_inPlaceReason(m) : std::string();
    if (why.empty() && mounted && m.network) {
        PosixFile_Status keep = PosixFile_metadataKeepable(rw->fd, rw->old);
        if (keep.result != PosixFile_Ok)
            why = keep.message + " by a new file";
        else if (fchmod(rw->fd, rw->old.st_mode & 07777) != 0)
            why = TextCatalogue_fill(TEXT_T("the file system refuses to set a mode: %s"), {PosixErrno_text(errno)});
        else
            return tookOwnChange(rw);
    }
    if (why.empty())
        return {};
    rw->inPlace = true;
    rw->inPlaceWhy = why;
    return openForWriting(rw);
}

std::string PosixFile_wayText(const PosixFile_Rewrite& rw)
{
    return rw.inPlace ? "in place (" + rw.inPlaceWhy + ")" : "replace";
}

PosixFile_Status PosixFile_writeInPlace(PosixFile_Rewrite* rw)
{
    const std::string& t = rw->target;
    if (rw->oldImage.size() != size_t(rw->old.st_size)) // what a failed write would put back
        return PosixFile_failure(EIO, t + ": its old image was not read before its rewrite in place");
    PosixFile_Status st = PosixFile_stillTheFileRead(*rw);
    if (st.result != PosixFile_Ok)
        return st;
    const int fd = std::exchange(rw->writeFd, -1); // opened and checked by the checks
    std::string step;
    const bool written = put(fd, rw->image, &step);
    const int err = errno;
    if (written && holds(rw->fd, rw->image)) {
        if (PosixFile_writeSteps().close(fd) != 0)
            PosixFile_warnNotDurable(&st, PosixFile_failure(errno, "closing " + t + " after its rewrite failed"));
        return st;
    }
    st = written ? PosixFile_failure(EIO, t + " did not read back as its new image")
                 : PosixFile_failure(err, step + " " + t + " in place");
    std::string restoreStep;
    if (put(fd, rw->oldImage, &restoreStep) && holds(rw->fd, rw->oldImage))
        st.message += "; its old image was put back";
    else
        st.message += "; it is left half-written, and the next fix of its folder or an undo puts its old image "
                      "back from the journal";
    PosixFile_writeSteps().close(fd);
    return st;
}
