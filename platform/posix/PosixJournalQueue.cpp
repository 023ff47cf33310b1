// The worked-ahead queue. A worker's task touches only its own member (its rewrite, its old
// image, its status) and makes system calls on host paths; the caller reads those only after
// the task's future is ready, which orders every write of the task before the read.
//
// A shortcut on a file system with a block device of its own (a disk of this machine: a device
// number whose major is not 0) is staged on the caller's thread: there a round trip is a few
// microseconds, less than handing the work to a thread costs. Shares, FUSE and virtual file
// systems have anonymous device numbers, and go to the workers.
#include "platform/posix/PosixJournalQueue.h"

#include "platform/posix/PosixFileRewriteGroup.h"
#include "platform/posix/PosixFileRewrite.h"
#include "platform/posix/PosixFs.h"
#include "platform/posix/PosixJournalFiles.h"
#include "platform/posix/PosixWorkPool.h"

#include <sys/sysmacros.h>

#include <cerrno>
#include <future>

struct PosixJournal_Queue::Staged {
    std::string winPath, hostPath;
    bool asWritten = false, expects = false;
    PosixFile_Identity identity; // the expected one, else the one the checks found
    std::vector<uint8_t> image, old;
    std::unique_ptr<PosixFile_Rewrite> rw = std::make_unique<PosixFile_Rewrite>();
    PosixFile_Identity held; // the file the checks found
    PosixFile_Status status;
    std::future<void> staged;
    std::promise<void> written; // on the workers: set once a step has failed or the image is beside

    // Keeps a step's outcome. A refused rewrite ends at once, as it would on one thread: its lock
    // must not outlast its checks, or the read of another name of the file would find it held.
    bool OnStep(PosixFile_Status st)
    {
        status = st;
        if (status.result == PosixFile_Ok)
            return true;
        rw = std::make_unique<PosixFile_Rewrite>();
        return false;
    }
    bool OnCheck()
    {
        PosixFile_Status st = PosixJournal_prepareWithOld(hostPath.c_str(), expects ? &identity : nullptr, rw.get(), &old);
        held = PosixFile_identityOf(rw->old);
        return OnStep(st);
    }
    void OnStage()
    {
        if (OnCheck())
            OnStep(PosixFile_writeBeside(rw.get(), image.data(), image.size()));
    }

    // The same on the workers, in three tasks: the checks and the old image; the temporary file's
    // creation, as naming work of its folder (PosixWorkPool.h: it waits for the folder, the rest
    // need not); its bytes and metadata, ahead of work not yet begun. A step that fails, or throws,
    // ends the chain and settles `written`.
    void OnCheckThenWrite()
    {
        guarded([this] {
            if (!OnCheck())
                return written.set_value();
            PosixWorkPool_submitNaming(rw->folder(), [this] { guarded([this] { OnCreateThenFill(); }); });
        });
    }
    void OnCreateThenFill()
    {
        if (!OnStep(PosixFile_createBeside(rw.get())))
            return written.set_value();
        PosixWorkPool_submitUrgent([this] {
            guarded([this] {
                OnStep(PosixFile_fillBeside(rw.get(), image.data(), image.size()));
                written.set_value();
            });
        });
    }
    template <class Step> void guarded(Step step)
    {
        try {
            step();
        } catch (...) {
            written.set_exception(std::current_exception());
        }
    }
};

PosixJournal_Queue::PosixJournal_Queue(std::function<PosixFile_Status(const std::string&)> unmapped)
    : m_unmapped(std::move(unmapped))
{
}

PosixJournal_Queue::~PosixJournal_Queue()
{
    for (const auto& s : m_staged)
        s->staged.wait(); // a worker still at it must not outlive its member
}

void PosixJournal_Queue::add(const std::string& winPath, const std::string& hostPath,
                             const PosixFile_Identity* expected, std::vector<uint8_t> image, bool asWritten)
{
    auto s = std::make_unique<Staged>();
    s->winPath = winPath;
    s->hostPath = hostPath;
    s->asWritten = asWritten;
    s->expects = expected != nullptr;
    if (expected)
        s->identity = *expected;
    s->image = std::move(image);
    Staged* member = s.get();
    if (expected && major(expected->dev) != 0) { // see onDisk
        member->OnStage();
        std::promise<void> done;
        done.set_value();
        s->staged = done.get_future();
    } else {
        s->staged = member->written.get_future();
        PosixWorkPool_submit([member] { member->OnCheckThenWrite(); });
    }
    if (!expected) {
        s->staged.wait();
        remap(s.get());
        s->identity = s->held;
    }
    m_staged.push_back(std::move(s));
}

bool PosixJournal_Queue::holds(dev_t dev, ino_t ino) const
{
    for (const auto& s : m_staged)
        if (s->identity.dev == dev && s->identity.ino == ino)
            return true;
    return false;
}

bool PosixJournal_Queue::settleChecks()
{
    for (const auto& s : m_staged)
        s->staged.wait();
    return !m_staged.empty();
}

// A member whose path was not there as written: mapped name by name, and checked again where
// that finds another name; else its refusal stands, or is that the path maps onto nothing.
void PosixJournal_Queue::remap(Staged* s)
{
    const int err = s->status.err;
    if (!s->asWritten || s->status.result == PosixFile_Ok || (err != ENOENT && err != ENOTDIR))
        return;
    char mapped[4096];
    s->asWritten = false;
    if (!PosixFs_toHostPath(s->winPath.c_str(), mapped, sizeof mapped)) {
        s->status = m_unmapped(s->winPath);
        return;
    }
    if (s->hostPath == mapped)
        return;
    s->hostPath = mapped;
    s->rw = std::make_unique<PosixFile_Rewrite>();
    s->old.clear();
    s->OnStage();
}

std::vector<PosixFile_Status> PosixJournal_Queue::commit()
{
    std::vector<PosixFile_Status> out(m_staged.size());
    PosixFile_RewriteGroup group;
    std::vector<size_t> place; // each group member's index in out
    for (size_t i = 0; i < m_staged.size(); ++i) {
        Staged& s = *m_staged[i];
        s.staged.get();
        remap(&s);
        out[i] = s.status;
        if (out[i].result == PosixFile_Ok)
            out[i] = PosixJournal_note(s.winPath, s.old, s.image.data(), s.image.size(), true, *s.rw);
        // Both images are in the note now (the new one beside, or in the rewrite for in place):
        // a group holds each shortcut's bytes once, not three times, while it commits.
        std::vector<uint8_t>().swap(s.old);
        std::vector<uint8_t>().swap(s.image);
        if (out[i].result != PosixFile_Ok) {
            out[i] = PosixFile_dropBeside(s.rw.get(), std::move(out[i])); // its image, if any
            continue;
        }
        group.members.push_back(std::move(s.rw));
        place.push_back(i);
    }
    std::vector<PosixFile_Status> committed = PosixJournal_commitGroup(&group);
    for (size_t k = 0; k < place.size(); ++k)
        out[place[k]] = std::move(committed[k]);
    m_staged.clear(); // every refused member's rewrite ends here: its lock goes
    return out;
}
