/* latency_fs's operations: each does its work on the host file at once. An open, a read and a
 * stat (getattr, and the lookup of a name, which answers with the file's stat) are answered only
 * after the round trip; so are the requests whose answer carries a fresh stat (create, mkdir,
 * link, setattr), as the first version's library answered them with a getattr of its own.
 * Every other request (write, rename, unlink, flush, fsync, the listing of a folder, attributes,
 * access) is answered at once, as before.
 *
 * Names and attributes are never cached by the kernel (all timeouts 0): each look at a name is
 * a round trip, as on a share mounted without attribute caching. A folder's listing gives each
 * entry's type, as SMB's and NFS's do. An open file that is renamed over or unlinked simply
 * goes, as on a file server: nothing hides it under another name. Byte-range and whole-file
 * locks are left to the kernel, which keeps them on the client. A rename with flags (exchange,
 * no-replace) is refused, as a share refuses it. */
#include "latency_fs.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

static int stat_of(const struct lfs_inode* in, struct stat* st)
{
    return fstatat(in->fd, "", st, AT_EMPTY_PATH | AT_SYMLINK_NOFOLLOW) == 0 ? 0 : errno;
}

/* The entry for `name` in `dir`, with the kernel's lookup counted. */
static int entry_of(struct lfs_inode* dir, const char* name, struct fuse_entry_param* e)
{
    memset(e, 0, sizeof *e);
    const int fd = openat(dir->fd, name, O_PATH | O_NOFOLLOW);
    if (fd < 0)
        return errno;
    if (fstatat(fd, "", &e->attr, AT_EMPTY_PATH | AT_SYMLINK_NOFOLLOW) != 0) {
        const int err = errno;
        close(fd);
        return err;
    }
    struct lfs_inode* in = lfs_inodes_take(fd, &e->attr);
    if (!in)
        return ENOMEM;
    e->ino = lfs_node_id(in);
    return 0;
}

static void answer_entry_of(fuse_req_t req, struct lfs_inode* dir, const char* name)
{
    struct fuse_entry_param e;
    const int err = entry_of(dir, name, &e);
    if (err)
        lfs_answer_err(req, Lfs_Getattr, err);
    else
        lfs_answer_entry(req, &e, NULL);
}

static void l_init(void* data, struct fuse_conn_info* conn)
{
    (void)data;
    conn->want &= ~(FUSE_CAP_READDIRPLUS | FUSE_CAP_READDIRPLUS_AUTO);
}

static void l_lookup(fuse_req_t req, fuse_ino_t parent, const char* name)
{
    answer_entry_of(req, lfs_inode(parent), name);
}

static void l_forget(fuse_req_t req, fuse_ino_t ino, uint64_t n)
{
    lfs_inodes_forget(ino, n);
    fuse_reply_none(req);
}

static void l_forget_multi(fuse_req_t req, size_t count, struct fuse_forget_data* list)
{
    for (size_t i = 0; i < count; ++i)
        lfs_inodes_forget(list[i].ino, list[i].nlookup);
    fuse_reply_none(req);
}

static void l_getattr(fuse_req_t req, fuse_ino_t ino, struct fuse_file_info* fi)
{
    (void)fi;
    struct stat st;
    const int err = stat_of(lfs_inode(ino), &st);
    if (err)
        lfs_answer_err(req, Lfs_Getattr, err);
    else
        lfs_answer_attr(req, &st);
}

static int set_times(const char* proc, const struct stat* a, int to_set, struct fuse_file_info* fi)
{
    struct timespec tv[2] = {{0, UTIME_OMIT}, {0, UTIME_OMIT}};
    if (to_set & FUSE_SET_ATTR_ATIME_NOW)
        tv[0].tv_nsec = UTIME_NOW;
    else if (to_set & FUSE_SET_ATTR_ATIME)
        tv[0] = a->st_atim;
    if (to_set & FUSE_SET_ATTR_MTIME_NOW)
        tv[1].tv_nsec = UTIME_NOW;
    else if (to_set & FUSE_SET_ATTR_MTIME)
        tv[1] = a->st_mtim;
    return fi ? futimens((int)fi->fh, tv) : utimensat(AT_FDCWD, proc, tv, 0);
}

static void l_setattr(fuse_req_t req, fuse_ino_t ino, struct stat* a, int to_set, struct fuse_file_info* fi)
{
    struct lfs_inode* in = lfs_inode(ino);
    char proc[64];
    lfs_inode_proc(in, proc);
    int r = 0;
    if (to_set & FUSE_SET_ATTR_MODE)
        r = fi ? fchmod((int)fi->fh, a->st_mode) : chmod(proc, a->st_mode);
    if (r == 0 && (to_set & (FUSE_SET_ATTR_UID | FUSE_SET_ATTR_GID)))
        r = fchownat(in->fd, "", (to_set & FUSE_SET_ATTR_UID) ? a->st_uid : (uid_t)-1,
                     (to_set & FUSE_SET_ATTR_GID) ? a->st_gid : (gid_t)-1, AT_EMPTY_PATH | AT_SYMLINK_NOFOLLOW);
    if (r == 0 && (to_set & FUSE_SET_ATTR_SIZE))
        r = fi ? ftruncate((int)fi->fh, a->st_size) : truncate(proc, a->st_size);
    if (r == 0 && (to_set & (FUSE_SET_ATTR_ATIME | FUSE_SET_ATTR_MTIME | FUSE_SET_ATTR_ATIME_NOW | FUSE_SET_ATTR_MTIME_NOW)))
        r = set_times(proc, a, to_set, fi);
    if (r != 0) {
        lfs_answer_err(req, Lfs_Getattr, errno);
        return;
    }
    l_getattr(req, ino, fi);
}

static void l_readlink(fuse_req_t req, fuse_ino_t ino)
{
    char buf[4096];
    const ssize_t n = readlinkat(lfs_inode(ino)->fd, "", buf, sizeof buf - 1);
    if (n < 0) {
        fuse_reply_err(req, errno);
        return;
    }
    buf[n] = 0;
    fuse_reply_readlink(req, buf);
}

static void l_mkdir(fuse_req_t req, fuse_ino_t parent, const char* name, mode_t mode)
{
    struct lfs_inode* dir = lfs_inode(parent);
    if (mkdirat(dir->fd, name, mode) != 0)
        lfs_answer_err(req, Lfs_Getattr, errno);
    else
        answer_entry_of(req, dir, name);
}

static void l_unlink(fuse_req_t req, fuse_ino_t parent, const char* name)
{
    fuse_reply_err(req, unlinkat(lfs_inode(parent)->fd, name, 0) == 0 ? 0 : errno);
}

static void l_rmdir(fuse_req_t req, fuse_ino_t parent, const char* name)
{
    fuse_reply_err(req, unlinkat(lfs_inode(parent)->fd, name, AT_REMOVEDIR) == 0 ? 0 : errno);
}

static void l_rename(fuse_req_t req, fuse_ino_t parent, const char* name, fuse_ino_t to, const char* toName,
                     unsigned int flags)
{
    if (flags) {
        fuse_reply_err(req, EINVAL);
        return;
    }
    const int r = renameat(lfs_inode(parent)->fd, name, lfs_inode(to)->fd, toName);
    fuse_reply_err(req, r == 0 ? 0 : errno);
}

static void l_link(fuse_req_t req, fuse_ino_t ino, fuse_ino_t parent, const char* name)
{
    char proc[64];
    lfs_inode_proc(lfs_inode(ino), proc);
    struct lfs_inode* dir = lfs_inode(parent);
    if (linkat(AT_FDCWD, proc, dir->fd, name, AT_SYMLINK_FOLLOW) != 0)
        lfs_answer_err(req, Lfs_Getattr, errno);
    else
        answer_entry_of(req, dir, name);
}

static void l_open(fuse_req_t req, fuse_ino_t ino, struct fuse_file_info* fi)
{
    char proc[64];
    lfs_inode_proc(lfs_inode(ino), proc);
    const int fd = open(proc, fi->flags & ~O_NOFOLLOW);
    if (fd < 0) {
        lfs_answer_err(req, Lfs_Open, errno);
        return;
    }
    fi->fh = (uint64_t)fd;
    lfs_answer_open(req, fi);
}

static void l_create(fuse_req_t req, fuse_ino_t parent, const char* name, mode_t mode, struct fuse_file_info* fi)
{
    struct lfs_inode* dir = lfs_inode(parent);
    const int fd = openat(dir->fd, name, (fi->flags | O_CREAT) & ~O_NOFOLLOW, mode);
    if (fd < 0) {
        lfs_answer_err(req, Lfs_Getattr, errno);
        return;
    }
    struct fuse_entry_param e;
    const int err = entry_of(dir, name, &e);
    if (err) {
        close(fd);
        lfs_answer_err(req, Lfs_Getattr, err);
        return;
    }
    fi->fh = (uint64_t)fd;
    lfs_answer_entry(req, &e, fi);
}

static void l_read(fuse_req_t req, fuse_ino_t ino, size_t size, off_t at, struct fuse_file_info* fi)
{
    (void)ino;
    char* buf = malloc(size ? size : 1);
    const ssize_t n = buf ? pread((int)fi->fh, buf, size, at) : -1;
    if (n < 0) {
        free(buf);
        lfs_answer_err(req, Lfs_Read, buf ? errno : ENOMEM);
        return;
    }
    lfs_answer_buf(req, buf, (size_t)n);
}

static void l_write(fuse_req_t req, fuse_ino_t ino, const char* buf, size_t size, off_t at, struct fuse_file_info* fi)
{
    (void)ino;
    const ssize_t n = pwrite((int)fi->fh, buf, size, at);
    if (n < 0)
        fuse_reply_err(req, errno);
    else
        fuse_reply_write(req, (size_t)n);
}

static void l_flush(fuse_req_t req, fuse_ino_t ino, struct fuse_file_info* fi)
{
    (void)ino;
    /* What the host's own close would report (a late write error, say), without the close. */
    const int fd = dup((int)fi->fh);
    fuse_reply_err(req, fd < 0 || close(fd) != 0 ? errno : 0);
}

static void l_release(fuse_req_t req, fuse_ino_t ino, struct fuse_file_info* fi)
{
    (void)ino;
    close((int)fi->fh);
    fuse_reply_err(req, 0);
}

static void l_fsync(fuse_req_t req, fuse_ino_t ino, int data, struct fuse_file_info* fi)
{
    (void)ino;
    const int r = data ? fdatasync((int)fi->fh) : fsync((int)fi->fh);
    fuse_reply_err(req, r == 0 ? 0 : errno);
}

const struct fuse_lowlevel_ops lfs_ops = {
    .init = l_init, .lookup = l_lookup, .forget = l_forget, .forget_multi = l_forget_multi, .getattr = l_getattr,
    .setattr = l_setattr, .readlink = l_readlink, .mkdir = l_mkdir, .unlink = l_unlink, .rmdir = l_rmdir,
    .rename = l_rename, .link = l_link, .open = l_open, .create = l_create, .read = l_read, .write = l_write,
    .flush = l_flush, .release = l_release, .fsync = l_fsync, .opendir = lfs_opendir, .readdir = lfs_readdir,
    .releasedir = lfs_releasedir, .fsyncdir = lfs_fsyncdir, .statfs = lfs_statfs, .access = lfs_access,
    .setxattr = lfs_setxattr, .getxattr = lfs_getxattr, .listxattr = lfs_listxattr,
    .removexattr = lfs_removexattr,
};
