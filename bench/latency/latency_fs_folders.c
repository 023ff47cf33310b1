/* latency_fs's listings of folders and the requests about a file's attributes, access and file
 * system: all answered at once (see latency_fs_ops.c for which wait out a round trip).
 *
 * A listing keeps the host's open folder and its place: the kernel asks for it in pieces, each
 * starting where the last one ended, and after a seek from wherever it says. Extended attributes
 * are asked of the file through /proc/self/fd, since an O_PATH descriptor takes none itself; a
 * symbolic link has none to give (Linux allows user attributes only on files and folders). */
#include "latency_fs.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/statvfs.h>
#include <sys/xattr.h>
#include <unistd.h>

struct lfs_dir {
    DIR* dp;
    struct dirent* entry; /* read but not yet given: it did not fit the last piece */
    off_t at;
};

static struct lfs_dir* dir_of(struct fuse_file_info* fi) { return (struct lfs_dir*)(uintptr_t)fi->fh; }

void lfs_opendir(fuse_req_t req, fuse_ino_t ino, struct fuse_file_info* fi)
{
    struct lfs_dir* d = calloc(1, sizeof *d);
    const int fd = d ? openat(lfs_inode(ino)->fd, ".", O_RDONLY | O_DIRECTORY) : -1;
    if (fd < 0 || (d->dp = fdopendir(fd)) == NULL) {
        const int err = d ? errno : ENOMEM;
        if (fd >= 0)
            close(fd);
        free(d);
        fuse_reply_err(req, err);
        return;
    }
    fi->fh = (uint64_t)(uintptr_t)d;
    fuse_reply_open(req, fi);
}

void lfs_readdir(fuse_req_t req, fuse_ino_t ino, size_t size, off_t at, struct fuse_file_info* fi)
{
    (void)ino;
    struct lfs_dir* d = dir_of(fi);
    char* buf = malloc(size);
    if (!buf) {
        fuse_reply_err(req, ENOMEM);
        return;
    }
    if (at != d->at) {
        seekdir(d->dp, at);
        d->entry = NULL;
        d->at = at;
    }
    size_t used = 0;
    for (;;) {
        if (!d->entry) {
            errno = 0;
            d->entry = readdir(d->dp);
            if (!d->entry) {
                if (errno && used == 0) {
                    free(buf);
                    fuse_reply_err(req, errno);
                    return;
                }
                break;
            }
        }
        struct stat st = {.st_ino = d->entry->d_ino, .st_mode = (mode_t)d->entry->d_type << 12};
        const size_t n = fuse_add_direntry(req, buf + used, size - used, d->entry->d_name, &st, d->entry->d_off);
        if (n > size - used)
            break;
        used += n;
        d->at = d->entry->d_off;
        d->entry = NULL;
    }
    fuse_reply_buf(req, buf, used);
    free(buf);
}

void lfs_releasedir(fuse_req_t req, fuse_ino_t ino, struct fuse_file_info* fi)
{
    (void)ino;
    closedir(dir_of(fi)->dp);
    free(dir_of(fi));
    fuse_reply_err(req, 0);
}

void lfs_fsyncdir(fuse_req_t req, fuse_ino_t ino, int data, struct fuse_file_info* fi)
{
    (void)ino;
    const int fd = dirfd(dir_of(fi)->dp);
    fuse_reply_err(req, (data ? fdatasync(fd) : fsync(fd)) == 0 ? 0 : errno);
}

void lfs_statfs(fuse_req_t req, fuse_ino_t ino)
{
    struct statvfs st;
    if (fstatvfs(lfs_inode(ino)->fd, &st) != 0)
        fuse_reply_err(req, errno);
    else
        fuse_reply_statfs(req, &st);
}

void lfs_access(fuse_req_t req, fuse_ino_t ino, int mask)
{
    char proc[64];
    lfs_inode_proc(lfs_inode(ino), proc);
    fuse_reply_err(req, faccessat(AT_FDCWD, proc, mask, 0) == 0 ? 0 : errno);
}

/* The /proc name to ask attributes of, or 0 for a link, which has none. */
static int attr_name(fuse_req_t req, fuse_ino_t ino, char proc[64])
{
    const struct lfs_inode* in = lfs_inode(ino);
    if (in->type == S_IFLNK) {
        fuse_reply_err(req, ENOTSUP);
        return 0;
    }
    lfs_inode_proc(in, proc);
    return 1;
}

void lfs_setxattr(fuse_req_t req, fuse_ino_t ino, const char* name, const char* value, size_t size, int flags)
{
    char proc[64];
    if (attr_name(req, ino, proc))
        fuse_reply_err(req, setxattr(proc, name, value, size, flags) == 0 ? 0 : errno);
}

void lfs_removexattr(fuse_req_t req, fuse_ino_t ino, const char* name)
{
    char proc[64];
    if (attr_name(req, ino, proc))
        fuse_reply_err(req, removexattr(proc, name) == 0 ? 0 : errno);
}

/* Size 0 asks how long the answer is; otherwise the answer, or ERANGE if it is longer. */
static void reply_sized(fuse_req_t req, size_t size, char* buf, ssize_t n)
{
    if (n < 0)
        fuse_reply_err(req, errno);
    else if (size == 0)
        fuse_reply_xattr(req, (size_t)n);
    else
        fuse_reply_buf(req, buf, (size_t)n);
    free(buf);
}

void lfs_getxattr(fuse_req_t req, fuse_ino_t ino, const char* name, size_t size)
{
    char proc[64];
    if (!attr_name(req, ino, proc))
        return;
    char* buf = size ? malloc(size) : NULL;
    reply_sized(req, size, buf, getxattr(proc, name, buf, size));
}

void lfs_listxattr(fuse_req_t req, fuse_ino_t ino, size_t size)
{
    char proc[64];
    if (!attr_name(req, ino, proc))
        return;
    char* buf = size ? malloc(size) : NULL;
    reply_sized(req, size, buf, listxattr(proc, buf, size));
}
