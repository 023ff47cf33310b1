/* latency_fs's table of the host files the kernel knows: node id to O_PATH descriptor.
 *
 * The node id the kernel is given is the entry's address, as FUSE's low-level passthrough
 * examples do; the root is node 1. A file found again under another name (a hard link, or the
 * same name looked up twice) is the same entry, matched by device and inode, so that the kernel
 * sees one node per file as it does on a share. An entry lives until the kernel forgets every
 * lookup it was given. One lock guards the table: its work is a few pointer steps beside the
 * host's system calls. */
#include "latency_fs.h"

#include <errno.h>
#include <fcntl.h>
#include <pthread.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

enum { Buckets = 4096 };

static struct lfs_inode g_root;
static struct lfs_inode* g_bucket[Buckets];
static pthread_mutex_t g_lock = PTHREAD_MUTEX_INITIALIZER;

static unsigned bucket_of(dev_t dev, ino_t ino) { return (unsigned)((ino * 2654435761u) ^ dev) % Buckets; }

int lfs_inodes_open_root(const char* path)
{
    struct stat st;
    g_root.fd = open(path, O_PATH | O_DIRECTORY);
    if (g_root.fd < 0 || fstat(g_root.fd, &st) != 0)
        return -1;
    g_root.dev = st.st_dev;
    g_root.ino = st.st_ino;
    g_root.type = S_IFDIR;
    g_root.lookups = 2; /* never forgotten */
    return 0;
}

struct lfs_inode* lfs_inode(fuse_ino_t ino)
{
    return ino == FUSE_ROOT_ID ? &g_root : (struct lfs_inode*)(uintptr_t)ino;
}

fuse_ino_t lfs_node_id(const struct lfs_inode* in)
{
    return in == &g_root ? FUSE_ROOT_ID : (fuse_ino_t)(uintptr_t)in;
}

struct lfs_inode* lfs_inodes_take(int fd, const struct stat* st)
{
    if (st->st_dev == g_root.dev && st->st_ino == g_root.ino) {
        close(fd);
        return &g_root;
    }
    const unsigned b = bucket_of(st->st_dev, st->st_ino);
    pthread_mutex_lock(&g_lock);
    struct lfs_inode* in = g_bucket[b];
    while (in && (in->dev != st->st_dev || in->ino != st->st_ino))
        in = in->next;
    if (in) {
        close(fd);
    } else if ((in = calloc(1, sizeof *in)) != NULL) {
        in->fd = fd;
        in->dev = st->st_dev;
        in->ino = st->st_ino;
        in->type = st->st_mode & S_IFMT;
        in->next = g_bucket[b];
        g_bucket[b] = in;
    } else {
        close(fd);
    }
    if (in)
        in->lookups++;
    pthread_mutex_unlock(&g_lock);
    return in;
}

void lfs_inodes_forget(fuse_ino_t ino, uint64_t n)
{
    struct lfs_inode* in = lfs_inode(ino);
    if (in == &g_root)
        return;
    pthread_mutex_lock(&g_lock);
    in->lookups -= n < in->lookups ? n : in->lookups;
    if (in->lookups == 0) {
        struct lfs_inode** at = &g_bucket[bucket_of(in->dev, in->ino)];
        while (*at != in)
            at = &(*at)->next;
        *at = in->next;
        close(in->fd);
        free(in);
    }
    pthread_mutex_unlock(&g_lock);
}

void lfs_inode_proc(const struct lfs_inode* in, char out[64]) { snprintf(out, 64, "/proc/self/fd/%d", in->fd); }
