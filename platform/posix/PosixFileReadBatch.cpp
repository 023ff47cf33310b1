// The batch's three requests to the kernel (opens, reads, closes), each submitted whole and
// waited for whole before the next, with the checks between the opens and the reads made as
// PosixFile_readWholeAt makes them. A read the kernel ends short, or refuses to make without
// waiting (EAGAIN: the descriptor is non-blocking and the data not cached), is finished by the
// same pread loop as any other read, from where it stopped.
//
// Every request of a batch has completed before the batch returns, so no buffer or descriptor
// of it is the kernel's afterwards. The one way out of that is a ring that fails while requests
// are in flight, which leaves no safe way on (the kernel may still write into the buffers and
// own the descriptors): the program then stops at once. Shortcuts are safe as after a kill, and
// nothing is written here.
#include "platform/posix/PosixFileReadBatch.h"

#include <liburing.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>

namespace {
// Requests per submission: a batch of shortcuts, and the ring's size.
constexpr unsigned kBatch = 64;

bool supportsAll(io_uring* ring)
{
    io_uring_probe* probe = io_uring_get_probe_ring(ring);
    if (!probe)
        return false;
    const bool all = io_uring_opcode_supported(probe, IORING_OP_OPENAT) &&
                     io_uring_opcode_supported(probe, IORING_OP_READ) &&
                     io_uring_opcode_supported(probe, IORING_OP_CLOSE);
    io_uring_free_probe(probe);
    return all;
}

[[noreturn]] void ringFailed(int err)
{
    std::fprintf(stderr, "pathmend: io_uring failed with requests in flight (error %d)\n", -err);
    std::abort();
}
} // namespace

struct PosixFile_ReadBatch::Ring {
    io_uring ring;

    io_uring_sqe* next(uint64_t tag)
    {
        io_uring_sqe* sqe = io_uring_get_sqe(&ring); // never null: a batch is at most the ring's size
        io_uring_sqe_set_data64(sqe, tag);
        return sqe;
    }
    // Submits the n requests prepared and hands each completion to done(tag, res).
    template <class Done>
    void complete(unsigned n, Done done)
    {
        if (n == 0)
            return;
        int sent;
        while ((sent = io_uring_submit(&ring)) == -EINTR || sent == -EAGAIN || sent == -EBUSY) {
        }
        if (sent < 0 || unsigned(sent) != n)
            ringFailed(sent < 0 ? sent : -EIO);
        for (unsigned seen = 0; seen < n; ++seen) {
            io_uring_cqe* cqe = nullptr;
            int err;
            while ((err = io_uring_wait_cqe(&ring, &cqe)) == -EINTR) {
            }
            if (err < 0)
                ringFailed(err);
            done(io_uring_cqe_get_data64(cqe), cqe->res);
            io_uring_cqe_seen(&ring, cqe);
        }
    }
};

PosixFile_ReadBatch::PosixFile_ReadBatch(bool ring) : m_state(ring ? 0 : -1) {}

PosixFile_ReadBatch::~PosixFile_ReadBatch()
{
    if (m_state == 1)
        io_uring_queue_exit(&m_ring->ring);
}

bool PosixFile_ReadBatch::available()
{
    if (m_state == 0) {
        m_ring = std::make_unique<Ring>();
        m_state = io_uring_queue_init(kBatch, &m_ring->ring, 0) == 0 ? 1 : -1;
        if (m_state == 1 && !supportsAll(&m_ring->ring)) {
            io_uring_queue_exit(&m_ring->ring);
            m_state = -1;
        }
        if (m_state == -1)
            m_ring.reset();
    }
    return m_state == 1;
}

void PosixFile_ReadBatch::queue(const std::string& key, std::shared_ptr<const PosixHeldFolder_Handle> folder,
                                const std::string& name, PosixFile_ReadLook look)
{
    Job& job = m_jobs.emplace_back();
    job.key = key;
    job.name = name;
    job.look = look;
    if (!folder || folder->fd < 0) {
        job.result.status = folder ? folder->failure() : PosixFile_failure(EBADF, "stat");
        job.done = true;
        return;
    }
    job.folder = std::move(folder);
}

bool PosixFile_ReadBatch::take(const std::string& key, PosixFile_ReadResult* out)
{
    auto it = std::find_if(m_jobs.begin(), m_jobs.end(), [&](const Job& j) { return j.key == key; });
    if (it == m_jobs.end())
        return false;
    const size_t before = size_t(it - m_jobs.begin());
    m_jobs.erase(m_jobs.begin(), it);
    m_ran -= std::min(m_ran, before);
    if (m_ran == 0)
        run();
    *out = std::move(m_jobs.front().result);
    m_jobs.pop_front();
    --m_ran;
    return true;
}

void PosixFile_ReadBatch::run()
{
    for (; m_ran < m_jobs.size() && !available(); ++m_ran) { // only if queued without asking
        Job& j = m_jobs[m_ran];
        if (!j.done)
            j.result.status =
                PosixFile_readWholeAt(j.folder->fd, j.name.c_str(), &j.result.bytes, PosixFile_DefaultReadCap,
                                      &j.result.identity, j.look, j.folder->judged);
        j.done = true;
        j.folder.reset();
    }
    while (m_ran < m_jobs.size()) {
        const size_t to = std::min(m_jobs.size(), m_ran + kBatch);
        openAll(m_ran, to);
        readAll(m_ran, to);
        closeAll(m_ran, to);
        m_ran = to;
    }
}

namespace {
void settle(PosixFile_Status status, PosixFile_ReadResult* result, bool* done)
{
    result->status = std::move(status);
    *done = true;
}
} // namespace

// The look, where the caller's own does not stand for it, then the opens.
void PosixFile_ReadBatch::openAll(size_t from, size_t to)
{
    unsigned n = 0;
    for (size_t i = from; i < to; ++i) {
        Job& j = m_jobs[i];
        if (j.done)
            continue;
        PosixFile_Status looked = PosixFile_lookBeforeOpen(j.folder->fd, j.name.c_str(), j.look, j.folder->judged);
        if (looked.result != PosixFile_Ok)
            settle(std::move(looked), &j.result, &j.done);
        else {
            // In the walk's tree a link is never followed by the ring: it is the rule's to open.
            const int flags = PosixFile_ReadOpenFlags | (j.folder->judged ? O_NOFOLLOW : 0);
            io_uring_prep_openat(m_ring->next(i), j.folder->fd, j.name.c_str(), flags, 0);
            ++n;
        }
    }
    std::vector<size_t> links;
    m_ring->complete(n, [&](uint64_t i, int res) {
        if (res >= 0)
            m_jobs[i].fd = res;
        else if (res == -ELOOP && m_jobs[i].folder->judged)
            links.push_back(size_t(i));
        else
            settle(PosixFile_failure(-res, "open"), &m_jobs[i].result, &m_jobs[i].done);
    });
    for (size_t i : links) { // a read of its own, which opens through the rule
        Job& j = m_jobs[i];
        settle(PosixFile_readWholeAt(j.folder->fd, j.name.c_str(), &j.result.bytes, PosixFile_DefaultReadCap,
                                     &j.result.identity, j.look, true),
               &j.result, &j.done);
    }
}

// The checks on each open file, then the reads.
void PosixFile_ReadBatch::readAll(size_t from, size_t to)
{
    unsigned n = 0;
    for (size_t i = from; i < to; ++i) {
        Job& j = m_jobs[i];
        size_t size = 0;
        if (j.done)
            continue;
        j.result.status = PosixFile_checkOpened(j.fd, PosixFile_DefaultReadCap, &size, &j.result.identity);
        j.done = j.result.status.result != PosixFile_Ok || size == 0;
        j.result.bytes.resize(size);
        if (!j.done) {
            io_uring_prep_read(m_ring->next(i), j.fd, j.result.bytes.data(), unsigned(size), 0);
            ++n;
        }
    }
    m_ring->complete(n, [&](uint64_t i, int res) {
        Job& j = m_jobs[i];
        const size_t got = size_t(std::max(res, 0));
        if (res < 0 && res != -EAGAIN && res != -EINTR)
            j.result.status = PosixFile_failure(-res, "read");
        else if (got < j.result.bytes.size())
            j.result.status = PosixFile_readRest(j.fd, got, &j.result.bytes);
        j.done = true;
    });
}

// The closes, whose outcome no read waits for.
void PosixFile_ReadBatch::closeAll(size_t from, size_t to)
{
    unsigned n = 0;
    for (size_t i = from; i < to; ++i) {
        Job& j = m_jobs[i];
        if (j.fd >= 0) {
            io_uring_prep_close(m_ring->next(i), j.fd);
            ++n;
        }
        j.fd = -1;
        j.folder.reset();
    }
    m_ring->complete(n, [](uint64_t, int) {});
}
