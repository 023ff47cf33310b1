// The FUSE requests the power-cut disk answers: each a call on the disk under the mount's lock,
// refused with EIO once the cut is made. Names and attributes are never cached by the kernel
// (all timeouts 0), so every look a program makes reaches the disk as it is. Creations take the
// caller's user and group, as a local file system gives them; the kernel applies the umask and,
// with default_permissions, checks access itself. Byte-range and whole-file locks are not
// answered here, so the kernel keeps them itself; neither are links, symbolic or hard, which the
// suite's scenes do not hold.
#include "tests/powercut/PowerCutMount.h"

// Turns the kernel's requests into calls on a CPowerCutDisk, and their results, 0 or an errno
// value, into replies. A handler that needs the disk gets it from serve and keeps the lock until
// it returns, so that its disk calls and its reply are one step to the other requests. Nothing is
// kept per open file or folder: requests find their node by inode number alone. Both kinds of
// fsync meet in flushNode, where the cut can fall. makeOps gathers the handlers into the table
// that PowerCut_ops hands out.
#define FUSE_USE_VERSION 312
#include <fuse_lowlevel.h>

#include <fcntl.h>
#include <sys/statvfs.h>

#include <cerrno>
#include <cstring>

namespace {
// The disk for req, with its mount's lock taken into hold; null (req answered with EIO) once
// the cut is made.
CPowerCutDisk* serve(fuse_req_t req, std::unique_lock<std::mutex>* hold)
{
    auto* m = static_cast<CPowerCutMount*>(fuse_req_userdata(req));
    *hold = std::unique_lock<std::mutex>(m->lock());
    // Tested only with the lock held, so that no cut can fall between this test and the caller's
    // work on the disk. The pointer is to be used only while hold lives; on null the request is
    // already answered, and the caller must not reply again.
    if (!m->refused())
        return m->disk();
    fuse_reply_err(req, EIO);
    return nullptr;
}

// Answers a request that names a node: with created, the reply also opens the file, as a create
// needs; without it, the entry alone is sent. With err set, ino is not looked at.
void replyEntry(fuse_req_t req, const CPowerCutDisk& disk, int err, PowerCut_Ino ino, const fuse_file_info* created)
{
    if (err) {
        fuse_reply_err(req, err);
        return;
    }
    // The zeroed struct also sets both cache timeouts to 0; a value above 0 would let the kernel
    // answer from its own copy.
    fuse_entry_param e = {};
    e.ino = ino;
    disk.stat(ino, &e.attr);
    if (created)
        fuse_reply_create(req, &e, created);
    else
        fuse_reply_entry(req, &e);
}

void replyAttr(fuse_req_t req, const CPowerCutDisk& disk, PowerCut_Ino ino)
{
    struct stat st;
    if (int err = disk.stat(ino, &st))
        fuse_reply_err(req, err);
    else
        fuse_reply_attr(req, &st, 0);
}

// An attribute's value, or its size when the caller asks for that (size 0).
void replyBytes(fuse_req_t req, int err, const std::string& bytes, size_t size)
{
    if (err)
        fuse_reply_err(req, err);
    else if (size == 0)
        fuse_reply_xattr(req, bytes.size());
    else if (size < bytes.size())
        fuse_reply_err(req, ERANGE);
    else
        fuse_reply_buf(req, bytes.data(), bytes.size());
}

// With the writeback cache the kernel would hold written bytes back and send them later, so the
// disk would not see each write when the program makes it. Readdirplus has no handler in the
// table.
void p_init(void*, fuse_conn_info* conn) { conn->want &= ~(FUSE_CAP_WRITEBACK_CACHE | FUSE_CAP_READDIRPLUS); }

void p_lookup(fuse_req_t req, fuse_ino_t parent, const char* name)
{
    std::unique_lock<std::mutex> hold;
    if (CPowerCutDisk* disk = serve(req, &hold)) {
        PowerCut_Ino ino = 0;
        const int err = disk->lookup(parent, name, &ino);
        replyEntry(req, *disk, err, ino, nullptr);
    }
}

// The kernel expects no answer to a forget, but the request must still be ended, which
// fuse_reply_none does. Lookups are not counted, so there is nothing to release.
void p_forget(fuse_req_t req, fuse_ino_t, uint64_t) { fuse_reply_none(req); }

void p_getattr(fuse_req_t req, fuse_ino_t ino, fuse_file_info*)
{
    std::unique_lock<std::mutex> hold;
    if (CPowerCutDisk* disk = serve(req, &hold))
        replyAttr(req, *disk, ino);
}

// The size is changed first, and if that fails nothing else is. A null pointer tells setMeta to
// leave that item as it is. The kernel sets the plain mtime bit along with the "now" bit, so "now"
// has to be tested first. Other bits, such as the access time's, are passed over without an error.
void p_setattr(fuse_req_t req, fuse_ino_t ino, struct stat* a, int set, fuse_file_info*)
{
    std::unique_lock<std::mutex> hold;
    CPowerCutDisk* disk = serve(req, &hold);
    if (!disk)
        return;
    struct timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    int err = (set & FUSE_SET_ATTR_SIZE) ? disk->truncate(ino, a->st_size) : 0;
    if (!err)
        err = disk->setMeta(ino, (set & FUSE_SET_ATTR_MODE) ? &a->st_mode : nullptr,
                            (set & FUSE_SET_ATTR_UID) ? &a->st_uid : nullptr,
                            (set & FUSE_SET_ATTR_GID) ? &a->st_gid : nullptr,
                            (set & FUSE_SET_ATTR_MTIME_NOW) ? &now
                            : (set & FUSE_SET_ATTR_MTIME)   ? &a->st_mtim
                                                            : nullptr);
    if (err)
        fuse_reply_err(req, err);
    else
        replyAttr(req, *disk, ino);
}

void p_mkdir(fuse_req_t req, fuse_ino_t parent, const char* name, mode_t mode)
{
    std::unique_lock<std::mutex> hold;
    if (CPowerCutDisk* disk = serve(req, &hold)) {
        const fuse_ctx* who = fuse_req_ctx(req);
        PowerCut_Ino ino = 0;
        // The mask keeps the permission, setuid, setgid and sticky bits and drops any type bits,
        // so that S_IFDIR alone sets the type: 0755 becomes 040755.
        const int err = disk->make(parent, name, S_IFDIR | (mode & 07777), who->uid, who->gid, &ino);
        replyEntry(req, *disk, err, ino, nullptr);
    }
}

void p_unlink(fuse_req_t req, fuse_ino_t parent, const char* name)
{
    std::unique_lock<std::mutex> hold;
    // fuse_reply_err with 0 is the reply for success, so the disk's result can be passed on as it
    // is. The last argument tells a folder's removal from a file's.
    if (CPowerCutDisk* disk = serve(req, &hold))
        fuse_reply_err(req, disk->unlink(parent, name, false));
}

void p_rmdir(fuse_req_t req, fuse_ino_t parent, const char* name)
{
    std::unique_lock<std::mutex> hold;
    if (CPowerCutDisk* disk = serve(req, &hold))
        fuse_reply_err(req, disk->unlink(parent, name, true));
}

void p_rename(fuse_req_t req, fuse_ino_t parent, const char* name, fuse_ino_t to, const char* toName,
              unsigned int flags)
{
    std::unique_lock<std::mutex> hold;
    // Any flag but RENAME_NOREPLACE, such as RENAME_EXCHANGE, gets EINVAL before the disk is
    // touched. Past that test flags is either 0 or RENAME_NOREPLACE, so flags != 0 means that an
    // existing target must not be replaced.
    if (CPowerCutDisk* disk = serve(req, &hold))
        fuse_reply_err(req, (flags & ~RENAME_NOREPLACE) ? EINVAL : disk->rename(parent, name, to, toName, flags != 0));
}

void p_open(fuse_req_t req, fuse_ino_t ino, fuse_file_info* fi)
{
    std::unique_lock<std::mutex> hold;
    if (CPowerCutDisk* disk = serve(req, &hold)) {
        // By default libfuse has the kernel pass O_TRUNC on to open instead of sending a setattr
        // of its own, so the file must be emptied here.
        const int err = (fi->flags & O_TRUNC) ? disk->truncate(ino, 0) : 0;
        if (err)
            fuse_reply_err(req, err);
        else
            fuse_reply_open(req, fi);
    }
}

void p_create(fuse_req_t req, fuse_ino_t parent, const char* name, mode_t mode, fuse_file_info* fi)
{
    std::unique_lock<std::mutex> hold;
    CPowerCutDisk* disk = serve(req, &hold);
    if (!disk)
        return;
    const fuse_ctx* who = fuse_req_ctx(req);
    PowerCut_Ino ino = 0;
    int err = disk->make(parent, name, S_IFREG | (mode & 07777), who->uid, who->gid, &ino);
    // The name can exist already, for example when another process made it after the kernel's
    // lookup. Without O_EXCL the existing file is then opened, keeping its mode and owner, and
    // emptied only for O_TRUNC. If the lookup fails, err is still EEXIST and that is the answer.
    if (err == EEXIST && !(fi->flags & O_EXCL) && disk->lookup(parent, name, &ino) == 0)
        err = (fi->flags & O_TRUNC) ? disk->truncate(ino, 0) : 0;
    replyEntry(req, *disk, err, ino, fi);
}

void p_read(fuse_req_t req, fuse_ino_t ino, size_t size, off_t at, fuse_file_info*)
{
    std::unique_lock<std::mutex> hold;
    if (CPowerCutDisk* disk = serve(req, &hold)) {
        std::string bytes;
        // The length sent is that of the bytes read, not the size asked for: a shorter reply tells
        // the kernel that the file ends there.
        if (int err = disk->read(ino, at, size, &bytes))
            fuse_reply_err(req, err);
        else
            fuse_reply_buf(req, bytes.data(), bytes.size());
    }
}

void p_write(fuse_req_t req, fuse_ino_t ino, const char* buf, size_t size, off_t at, fuse_file_info*)
{
    std::unique_lock<std::mutex> hold;
    if (CPowerCutDisk* disk = serve(req, &hold)) {
        if (int err = disk->write(ino, at, buf, size))
            fuse_reply_err(req, err);
        else
            fuse_reply_write(req, size);
    }
}

// A FUSE flush comes with each close of a descriptor and is not an fsync: it makes nothing durable
// and is not counted towards the cut.
void p_flush(fuse_req_t req, fuse_ino_t, fuse_file_info*) { fuse_reply_err(req, 0); }
void p_release(fuse_req_t req, fuse_ino_t, fuse_file_info*) { fuse_reply_err(req, 0); }

void flushNode(fuse_req_t req, fuse_ino_t ino, bool folder, int dataOnly)
{
    auto* m = static_cast<CPowerCutMount*>(fuse_req_userdata(req));
    std::unique_lock<std::mutex> hold;
    // passFlush must come before the disk's flush: it counts the request and, at the cut, returns
    // false, so the disk is left alone. With the cut at 3, flushes 1 and 2 are made, the third
    // gets EIO, and later ones are stopped in serve, uncounted. For a folder dataOnly is dropped,
    // so it is always flushed in full.
    if (CPowerCutDisk* disk = serve(req, &hold))
        fuse_reply_err(req, m->passFlush(ino, folder, dataOnly && !folder, fuse_req_ctx(req)->pid)
                                ? disk->flush(ino, dataOnly && !folder)
                                : EIO);
}

void p_fsync(fuse_req_t req, fuse_ino_t ino, int dataOnly, fuse_file_info*) { flushNode(req, ino, false, dataOnly); }
void p_fsyncdir(fuse_req_t req, fuse_ino_t ino, int dataOnly, fuse_file_info*) { flushNode(req, ino, true, dataOnly); }

void p_opendir(fuse_req_t req, fuse_ino_t, fuse_file_info* fi) { fuse_reply_open(req, fi); }

// The folder's names from the offset on, "." and ".." first; each entry's offset is the next's.
void p_readdir(fuse_req_t req, fuse_ino_t ino, size_t size, off_t at, fuse_file_info*)
{
    std::unique_lock<std::mutex> hold;
    CPowerCutDisk* disk = serve(req, &hold);
    if (!disk)
        return;
    std::vector<std::pair<std::string, PowerCut_Ino>> names = {{".", ino}, {"..", ino}};
    std::vector<std::pair<std::string, PowerCut_Ino>> inside;
    if (int err = disk->entries(ino, &inside)) {
        fuse_reply_err(req, err);
        return;
    }
    names.insert(names.end(), inside.begin(), inside.end());
    std::string buf(size, '\0');
    size_t used = 0;
    // The offset is an index into names. In a folder holding a and b, if the first reply has room
    // for ".", ".." and a, the last offset sent is 3, and the next request starts at b. An offset
    // of 4 skips the loop, and the empty reply ends the listing.
    for (size_t i = size_t(at); i < names.size(); ++i) {
        struct stat st = {};
        disk->stat(names[i].second, &st);
        const size_t n =
            fuse_add_direntry(req, buf.data() + used, size - used, names[i].first.c_str(), &st, off_t(i + 1));
        // fuse_add_direntry returns the space an entry needs even when it does not fit, and then
        // writes nothing, so such an entry is not added to used and waits for the next request.
        if (n > size - used)
            break;
        used += n;
    }
    fuse_reply_buf(req, buf.data(), used);
}

void p_releasedir(fuse_req_t req, fuse_ino_t, fuse_file_info*) { fuse_reply_err(req, 0); }

void p_statfs(fuse_req_t req, fuse_ino_t)
{
    struct statvfs s = {};
    // Fixed figures that do not follow what is written: 2^20 blocks of 4096 bytes are 4 GiB, half
    // of it free. The disk is not asked, so no lock is needed.
    s.f_bsize = s.f_frsize = 4096;
    s.f_blocks = s.f_files = 1 << 20;
    s.f_bfree = s.f_bavail = s.f_ffree = s.f_favail = 1 << 19;
    s.f_namemax = 255;
    fuse_reply_statfs(req, &s);
}

void p_setxattr(fuse_req_t req, fuse_ino_t ino, const char* name, const char* value, size_t size, int flags)
{
    std::unique_lock<std::mutex> hold;
    if (CPowerCutDisk* disk = serve(req, &hold))
        fuse_reply_err(req, disk->setXattr(ino, name, std::string(value, size), flags));
}

void p_getxattr(fuse_req_t req, fuse_ino_t ino, const char* name, size_t size)
{
    std::unique_lock<std::mutex> hold;
    if (CPowerCutDisk* disk = serve(req, &hold)) {
        std::string value;
        replyBytes(req, disk->getXattr(ino, name, &value), value, size);
    }
}

void p_listxattr(fuse_req_t req, fuse_ino_t ino, size_t size)
{
    std::unique_lock<std::mutex> hold;
    if (CPowerCutDisk* disk = serve(req, &hold)) {
        std::string names;
        replyBytes(req, disk->listXattrs(ino, &names), names, size);
    }
}

void p_removexattr(fuse_req_t req, fuse_ino_t ino, const char* name)
{
    std::unique_lock<std::mutex> hold;
    if (CPowerCutDisk* disk = serve(req, &hold))
        fuse_reply_err(req, disk->removeXattr(ino, name));
}

// A handler takes effect only once it is set here; libfuse answers ENOSYS to ordinary requests
// whose member stays null.
fuse_lowlevel_ops makeOps()
{
    fuse_lowlevel_ops o = {};
    o.init = p_init;
    o.lookup = p_lookup;
    o.forget = p_forget;
    o.getattr = p_getattr;
    o.setattr = p_setattr;
    o.mkdir = p_mkdir;
    o.unlink = p_unlink;
    o.rmdir = p_rmdir;
    o.rename = p_rename;
    o.open = p_open;
    o.create = p_create;
    o.read = p_read;
    o.write = p_write;
    o.flush = p_flush;
    o.release = p_release;
    o.fsync = p_fsync;
    o.opendir = p_opendir;
    o.readdir = p_readdir;
    o.releasedir = p_releasedir;
    o.fsyncdir = p_fsyncdir;
    o.statfs = p_statfs;
    o.setxattr = p_setxattr;
    o.getxattr = p_getxattr;
    o.listxattr = p_listxattr;
    o.removexattr = p_removexattr;
    return o;
}
} // namespace

const fuse_lowlevel_ops& PowerCut_ops()
{
    // Built once, at the first call, and shared by all mounts: the table holds no state of a
    // mount, which reaches the handlers as the request's user data.
    static const fuse_lowlevel_ops ops = makeOps();
    return ops;
}
