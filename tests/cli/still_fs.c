/* A tiny FUSE file system for the suites of places that stop answering: a root folder holding
 * one empty folder, "sub". It answers every request at once; the suites make it silent with
 * SIGSTOP (every request then waits in the kernel for an answer that never comes, as on a share
 * whose server froze) and make its mount gone with SIGKILL (the kernel then fails every request
 * with ENOTCONN, as a mount whose server went away). Usage: still_fs MOUNTPOINT (foreground). */
#define FUSE_USE_VERSION 31
#include <fuse.h>

#include <errno.h>
#include <string.h>
#include <sys/stat.h>

static int still_getattr(const char* path, struct stat* st, struct fuse_file_info* fi)
{
    (void)fi;
    memset(st, 0, sizeof *st);
    if (strcmp(path, "/") && strcmp(path, "/sub"))
        return -ENOENT;
    st->st_mode = S_IFDIR | 0755;
    st->st_nlink = 2;
    return 0;
}

static int still_readdir(const char* path, void* buf, fuse_fill_dir_t fill, off_t offset, struct fuse_file_info* fi,
                         enum fuse_readdir_flags flags)
{
    (void)offset, (void)fi, (void)flags;
    if (strcmp(path, "/") && strcmp(path, "/sub"))
        return -ENOENT;
    fill(buf, ".", NULL, 0, 0);
    fill(buf, "..", NULL, 0, 0);
    if (!strcmp(path, "/"))
        fill(buf, "sub", NULL, 0, 0);
    return 0;
}

static void* still_init(struct fuse_conn_info* conn, struct fuse_config* cfg)
{
    (void)conn;
    /* No caching of names or attributes: every look is a request, as the suites want to see. */
    cfg->entry_timeout = 0;
    cfg->attr_timeout = 0;
    cfg->negative_timeout = 0;
    return NULL;
}

static const struct fuse_operations still_ops = {
    .getattr = still_getattr,
    .readdir = still_readdir,
    .init = still_init,
};

int main(int argc, char** argv)
{
    if (argc != 2)
        return 2;
    char* args[] = {argv[0], "-f", "-s", argv[1], NULL};
    return fuse_main(4, args, &still_ops, NULL);
}
