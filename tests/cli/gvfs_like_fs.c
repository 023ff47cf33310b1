/* A small FUSE file system that behaves as the FUSE clients of an SMB share do towards a
 * rewrite: it passes every file operation through to a backing folder (the "server"), keeping
 * its inode numbers, but refuses to set a mode or an owner and has no extended attributes, so
 * that a new file beside a shortcut can never be given what the old one had. Mounted with the
 * subtype it is given (the mount type the rewrite's rule reads: fuse.SUBTYPE). As GVfs's own
 * (subtype gvfsd-fuse) it also refuses, as gvfsd-fuse does with EOPNOTSUPP, to open a file for
 * writing without truncating or appending: GVfs writes a file only whole, replacing it on the
 * server. As "chmodfuse" it sets modes. Usage: gvfs_like_fs BACKING MOUNTPOINT [SUBTYPE] (foreground). */
#define FUSE_USE_VERSION 31
#include <fuse.h>

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

static char g_backing[PATH_MAX];
static int g_gvfs;  /* GVfs's own: no writes into a file */
static int g_chmod; /* sets modes after all (kind "chmodfuse"), as sshfs does */

static void real(const char* path, char* out) { snprintf(out, PATH_MAX, "%s%s", g_backing, path); }
#define REAL(p) \
    char r[PATH_MAX]; \
    real((p), r)

static int ret(int rc) { return rc < 0 ? -errno : rc; }

static int like_getattr(const char* path, struct stat* st, struct fuse_file_info* fi)
{
    if (fi)
        return ret(fstat((int)fi->fh, st));
    REAL(path);
    return ret(lstat(r, st));
}

static int like_readdir(const char* path, void* buf, fuse_fill_dir_t fill, off_t offset, struct fuse_file_info* fi,
                        enum fuse_readdir_flags flags)
{
    (void)offset, (void)fi, (void)flags;
    REAL(path);
    DIR* d = opendir(r);
    if (!d)
        return -errno;
    for (struct dirent* e; (e = readdir(d));) {
        struct stat st = {.st_ino = e->d_ino, .st_mode = (mode_t)(e->d_type << 12)};
        fill(buf, e->d_name, &st, 0, 0);
    }
    closedir(d);
    return 0;
}

static int like_open(const char* path, struct fuse_file_info* fi)
{
    REAL(path);
    if (g_gvfs && (fi->flags & O_ACCMODE) != O_RDONLY && !(fi->flags & (O_TRUNC | O_APPEND)))
        return -EOPNOTSUPP;
    int fd = open(r, fi->flags & ~O_NOFOLLOW);
    if (fd < 0)
        return -errno;
    fi->fh = (uint64_t)fd;
    return 0;
}

static int like_create(const char* path, mode_t mode, struct fuse_file_info* fi)
{
    REAL(path);
    int fd = open(r, fi->flags, mode);
    if (fd < 0)
        return -errno;
    fi->fh = (uint64_t)fd;
    return 0;
}

static int like_read(const char* path, char* buf, size_t size, off_t off, struct fuse_file_info* fi)
{
    (void)path;
    return ret((int)pread((int)fi->fh, buf, size, off));
}

static int like_write(const char* path, const char* buf, size_t size, off_t off, struct fuse_file_info* fi)
{
    (void)path;
    return ret((int)pwrite((int)fi->fh, buf, size, off));
}

static int like_truncate(const char* path, off_t size, struct fuse_file_info* fi)
{
    if (fi)
        return ret(ftruncate((int)fi->fh, size));
    REAL(path);
    return ret(truncate(r, size));
}

static int like_fsync(const char* path, int datasync, struct fuse_file_info* fi)
{
    (void)path, (void)datasync;
    return ret(fsync((int)fi->fh));
}

static int like_release(const char* path, struct fuse_file_info* fi)
{
    (void)path;
    close((int)fi->fh);
    return 0;
}

static int like_rename(const char* from, const char* to, unsigned int flags)
{
    if (flags)
        return -EINVAL;
    char a[PATH_MAX], b[PATH_MAX];
    real(from, a);
    real(to, b);
    return ret(rename(a, b));
}

static int like_unlink(const char* path)
{
    REAL(path);
    return ret(unlink(r));
}

static int like_mkdir(const char* path, mode_t mode)
{
    REAL(path);
    return ret(mkdir(r, mode));
}

static int like_utimens(const char* path, const struct timespec tv[2], struct fuse_file_info* fi)
{
    if (fi)
        return ret(futimens((int)fi->fh, tv));
    REAL(path);
    return ret(utimensat(AT_FDCWD, r, tv, AT_SYMLINK_NOFOLLOW));
}

/* What GVfs refuses over SMB: a mode, an owner, any extended attribute. */
static int like_chmod(const char* path, mode_t mode, struct fuse_file_info* fi)
{
    if (!g_chmod)
        return -ENOTSUP;
    if (fi)
        return ret(fchmod((int)fi->fh, mode));
    REAL(path);
    return ret(chmod(r, mode));
}
static int like_chown(const char* path, uid_t uid, gid_t gid, struct fuse_file_info* fi)
{
    (void)path, (void)uid, (void)gid, (void)fi;
    return -ENOTSUP;
}
static int like_setxattr(const char* path, const char* name, const char* value, size_t size, int flags)
{
    (void)path, (void)name, (void)value, (void)size, (void)flags;
    return -ENOTSUP;
}
static int like_getxattr(const char* path, const char* name, char* value, size_t size)
{
    (void)path, (void)name, (void)value, (void)size;
    return -ENOTSUP;
}
static int like_listxattr(const char* path, char* list, size_t size)
{
    (void)path, (void)list, (void)size;
    return -ENOTSUP;
}

static void* like_init(struct fuse_conn_info* conn, struct fuse_config* cfg)
{
    (void)conn;
    cfg->use_ino = 1; /* the server's inode numbers: a file's identity is seen through the mount */
    cfg->entry_timeout = cfg->attr_timeout = cfg->negative_timeout = 0;
    return NULL;
}

static const struct fuse_operations g_ops = {
    .getattr = like_getattr,
    .readdir = like_readdir,
    .open = like_open,
    .create = like_create,
    .read = like_read,
    .write = like_write,
    .truncate = like_truncate,
    .fsync = like_fsync,
    .release = like_release,
    .rename = like_rename,
    .unlink = like_unlink,
    .mkdir = like_mkdir,
    .utimens = like_utimens,
    .chmod = like_chmod,
    .chown = like_chown,
    .setxattr = like_setxattr,
    .getxattr = like_getxattr,
    .listxattr = like_listxattr,
    .init = like_init,
};

int main(int argc, char* argv[])
{
    if (argc < 3 || !realpath(argv[1], g_backing))
        return 2;
    const char* kind = argc > 3 ? argv[3] : "gvfsd-fuse";
    g_gvfs = strcmp(kind, "gvfsd-fuse") == 0;
    g_chmod = strcmp(kind, "chmodfuse") == 0;
    char subtype[128];
    snprintf(subtype, sizeof subtype, "subtype=%s,fsname=%s", kind, kind);
    char* args[] = {argv[0], "-f", "-s", "-o", subtype, "-o", "allow_other", argv[2], NULL};
    return fuse_main(8, args, &g_ops, NULL);
}
