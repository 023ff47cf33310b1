/* A FUSE file system that serves a host folder as it is, but answers every open, read and stat
 * (getattr) only after a fixed delay: a stand-in for a file server across a network, where each
 * round trip costs about a millisecond. The benchmarks run the listing and the fix on a folder
 * mounted through it to see how much of that latency the program hides.
 *
 * Usage: latency_fs ROOT MOUNTPOINT [DELAY_US] [fuse options], e.g. -f to stay in the
 * foreground. Requests are served on FUSE's own threads, so requests that arrive together wait
 * out their delays together, as a server's would. Every other call passes straight through; a
 * folder's listing gives each entry's type, as a server's does.
 *
 * With LATENCY_FS_COUNTS naming a file, the delayed requests are counted by kind (getattr, which
 * also stands for each lookup of a name, open, read) and written there when the file system is
 * unmounted: the round trips a run cost, for comparing what the program asks per shortcut. */
#define FUSE_USE_VERSION 31
#include <fuse.h>

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stdatomic.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/xattr.h>
#include <time.h>
#include <unistd.h>

static char g_root[PATH_MAX];
static long g_delayUs = 1000;

enum { Getattr, Open, Read, Kinds };
static atomic_long g_count[Kinds];

static void pause_round_trip(int kind)
{
    atomic_fetch_add(&g_count[kind], 1);
    struct timespec t = {g_delayUs / 1000000, (g_delayUs % 1000000) * 1000};
    while (nanosleep(&t, &t) != 0 && errno == EINTR) {
    }
}

static void host(char* out, const char* path) { snprintf(out, PATH_MAX, "%s%s", g_root, path); }
#define HOST(p) char h[PATH_MAX]; host(h, p)
static int rc(int r) { return r < 0 ? -errno : r; }

static int l_getattr(const char* p, struct stat* st, struct fuse_file_info* fi)
{
    pause_round_trip(Getattr);
    if (fi)
        return rc(fstat((int)fi->fh, st));
    HOST(p);
    return rc(lstat(h, st));
}
static int l_open(const char* p, struct fuse_file_info* fi)
{
    pause_round_trip(Open);
    HOST(p);
    int fd = open(h, fi->flags);
    if (fd < 0)
        return -errno;
    fi->fh = (uint64_t)fd;
    return 0;
}
static int l_read(const char* p, char* buf, size_t n, off_t at, struct fuse_file_info* fi)
{
    (void)p;
    pause_round_trip(Read);
    return rc((int)pread((int)fi->fh, buf, n, at));
}
static int l_create(const char* p, mode_t mode, struct fuse_file_info* fi)
{
    HOST(p);
    int fd = open(h, fi->flags, mode);
    if (fd < 0)
        return -errno;
    fi->fh = (uint64_t)fd;
    return 0;
}
static int l_write(const char* p, const char* buf, size_t n, off_t at, struct fuse_file_info* fi)
{
    (void)p;
    return rc((int)pwrite((int)fi->fh, buf, n, at));
}
static int l_release(const char* p, struct fuse_file_info* fi) { (void)p; return rc(close((int)fi->fh)); }
static int l_fsync(const char* p, int data, struct fuse_file_info* fi)
{
    (void)p;
    return rc(data ? fdatasync((int)fi->fh) : fsync((int)fi->fh));
}
static int l_readdir(const char* p, void* buf, fuse_fill_dir_t fill, off_t at, struct fuse_file_info* fi,
                     enum fuse_readdir_flags flags)
{
    (void)at; (void)fi; (void)flags;
    HOST(p);
    DIR* d = opendir(h);
    if (!d)
        return -errno;
    struct dirent* e;
    while ((e = readdir(d)) != NULL) {
        /* Each entry's type, as a file server's listing gives it (SMB's and NFS's do) and as
         * libfuse's own passthrough passes it on: the kernel hands it out as d_type. */
        struct stat st;
        memset(&st, 0, sizeof st);
        st.st_ino = e->d_ino;
        st.st_mode = (mode_t)e->d_type << 12;
        if (fill(buf, e->d_name, &st, 0, 0))
            break;
    }
    closedir(d);
    return 0;
}
static int l_access(const char* p, int mode) { HOST(p); return rc(access(h, mode)); }
static int l_readlink(const char* p, char* buf, size_t n)
{
    HOST(p);
    ssize_t r = readlink(h, buf, n - 1);
    if (r < 0)
        return -errno;
    buf[r] = 0;
    return 0;
}
static int l_mkdir(const char* p, mode_t m) { HOST(p); return rc(mkdir(h, m)); }
static int l_unlink(const char* p) { HOST(p); return rc(unlink(h)); }
static int l_rmdir(const char* p) { HOST(p); return rc(rmdir(h)); }
static int l_rename(const char* a, const char* b, unsigned int flags)
{
    char ha[PATH_MAX], hb[PATH_MAX];
    host(ha, a);
    host(hb, b);
    return flags ? -EINVAL : rc(rename(ha, hb));
}
static int l_link(const char* a, const char* b)
{
    char ha[PATH_MAX], hb[PATH_MAX];
    host(ha, a);
    host(hb, b);
    return rc(link(ha, hb));
}
static int l_chmod(const char* p, mode_t m, struct fuse_file_info* fi)
{
    if (fi)
        return rc(fchmod((int)fi->fh, m));
    HOST(p);
    return rc(chmod(h, m));
}
static int l_chown(const char* p, uid_t u, gid_t g, struct fuse_file_info* fi)
{
    if (fi)
        return rc(fchown((int)fi->fh, u, g));
    HOST(p);
    return rc(lchown(h, u, g));
}
static int l_truncate(const char* p, off_t n, struct fuse_file_info* fi)
{
    if (fi)
        return rc(ftruncate((int)fi->fh, n));
    HOST(p);
    return rc(truncate(h, n));
}
static int l_utimens(const char* p, const struct timespec tv[2], struct fuse_file_info* fi)
{
    if (fi)
        return rc(futimens((int)fi->fh, tv));
    HOST(p);
    return rc(utimensat(AT_FDCWD, h, tv, AT_SYMLINK_NOFOLLOW));
}
static int l_statfs(const char* p, struct statvfs* st) { HOST(p); return rc(statvfs(h, st)); }
static int l_setxattr(const char* p, const char* n, const char* v, size_t s, int f) { HOST(p); return rc(lsetxattr(h, n, v, s, f)); }
static int l_getxattr(const char* p, const char* n, char* v, size_t s) { HOST(p); return rc((int)lgetxattr(h, n, v, s)); }
static int l_listxattr(const char* p, char* l, size_t s) { HOST(p); return rc((int)llistxattr(h, l, s)); }
static int l_removexattr(const char* p, const char* n) { HOST(p); return rc(lremovexattr(h, n)); }

static void* l_init(struct fuse_conn_info* conn, struct fuse_config* cfg)
{
    (void)conn;
    /* No caching of attributes or names: each stat is a round trip, as on a share mounted
     * without attribute caching. */
    cfg->attr_timeout = 0;
    cfg->entry_timeout = 0;
    cfg->negative_timeout = 0;
    cfg->use_ino = 1;
    return NULL;
}

static void l_destroy(void* data)
{
    (void)data;
    const char* to = getenv("LATENCY_FS_COUNTS");
    FILE* f = to ? fopen(to, "w") : NULL;
    if (!f)
        return;
    fprintf(f, "getattr %ld\nopen %ld\nread %ld\n", atomic_load(&g_count[Getattr]), atomic_load(&g_count[Open]),
            atomic_load(&g_count[Read]));
    fclose(f);
}

static const struct fuse_operations g_ops = {
    .init = l_init, .destroy = l_destroy, .getattr = l_getattr, .open = l_open, .read = l_read, .create = l_create,
    .write = l_write, .release = l_release, .fsync = l_fsync, .readdir = l_readdir, .access = l_access,
    .readlink = l_readlink, .mkdir = l_mkdir, .unlink = l_unlink, .rmdir = l_rmdir, .rename = l_rename,
    .link = l_link, .chmod = l_chmod, .chown = l_chown, .truncate = l_truncate, .utimens = l_utimens,
    .statfs = l_statfs, .setxattr = l_setxattr, .getxattr = l_getxattr, .listxattr = l_listxattr,
    .removexattr = l_removexattr,
};

int main(int argc, char** argv)
{
    if (argc < 3 || !realpath(argv[1], g_root)) {
        fprintf(stderr, "usage: latency_fs ROOT MOUNTPOINT [DELAY_US] [fuse options]\n");
        return 2;
    }
    int first = 3;
    if (argc > 3 && argv[3][0] != '-') {
        g_delayUs = atol(argv[3]);
        first = 4;
    }
    char* args[64];
    int n = 0;
    args[n++] = argv[0];
    args[n++] = argv[2];
    for (int i = first; i < argc && n < 62; ++i)
        args[n++] = argv[i];
    args[n] = NULL;
    umask(0);
    return fuse_main(n, args, &g_ops, NULL);
}
