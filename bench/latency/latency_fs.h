/* The parts of latency_fs, a stand-in for a file server across a network (see latency_fs.c):
 * the table of the host files the kernel knows by node id, the answers that wait out their
 * round trip on a timer, and the operations that use both. */
#ifndef LATENCY_FS_H
#define LATENCY_FS_H

#define FUSE_USE_VERSION 312
#include <fuse_lowlevel.h>

#include <stdint.h>
#include <sys/stat.h>

/* A host file the kernel holds a node id for: an O_PATH descriptor, so that every operation on
 * it names the file itself and not a path that may have changed since. */
struct lfs_inode {
    int fd;
    dev_t dev;
    ino_t ino;
    mode_t type;        /* S_IFMT bits */
    uint64_t lookups;   /* the kernel's references; freed at 0 */
    struct lfs_inode* next;
};

int lfs_inodes_open_root(const char* path);
struct lfs_inode* lfs_inode(fuse_ino_t ino);
fuse_ino_t lfs_node_id(const struct lfs_inode* in);
/* The node of the file `fd` names (taking the descriptor, or closing it when the file is
 * already known), with one more lookup counted. */
struct lfs_inode* lfs_inodes_take(int fd, const struct stat* st);
void lfs_inodes_forget(fuse_ino_t ino, uint64_t n);
/* "/proc/self/fd/N" for the node: the way to reopen, chmod or read attributes of an O_PATH file. */
void lfs_inode_proc(const struct lfs_inode* in, char out[64]);

/* What the delayed answers count, by kind; a lookup, a create and a setattr each stand for a
 * stat of the name or file they answer for. */
enum lfs_kind { Lfs_Getattr, Lfs_Open, Lfs_Read, Lfs_Kinds };

void lfs_replies_start(long delay_us);
void lfs_replies_stop(void);
long lfs_replies_count(enum lfs_kind kind);
/* Each answers `req` after the round trip (at once when the delay is 0); an error is answered
 * the same way. lfs_answer_buf takes `buf`, which it frees once sent. */
void lfs_answer_err(fuse_req_t req, enum lfs_kind kind, int err);
void lfs_answer_attr(fuse_req_t req, const struct stat* st);
/* The entry of a name looked up or made; `created` is the file a create opened, or null. */
void lfs_answer_entry(fuse_req_t req, const struct fuse_entry_param* e, const struct fuse_file_info* created);
void lfs_answer_open(fuse_req_t req, const struct fuse_file_info* fi);
void lfs_answer_buf(fuse_req_t req, char* buf, size_t n);

/* Listings, attributes, access and the file system's figures (latency_fs_folders.c). */
void lfs_opendir(fuse_req_t req, fuse_ino_t ino, struct fuse_file_info* fi);
void lfs_readdir(fuse_req_t req, fuse_ino_t ino, size_t size, off_t at, struct fuse_file_info* fi);
void lfs_releasedir(fuse_req_t req, fuse_ino_t ino, struct fuse_file_info* fi);
void lfs_fsyncdir(fuse_req_t req, fuse_ino_t ino, int data, struct fuse_file_info* fi);
void lfs_statfs(fuse_req_t req, fuse_ino_t ino);
void lfs_access(fuse_req_t req, fuse_ino_t ino, int mask);
void lfs_setxattr(fuse_req_t req, fuse_ino_t ino, const char* name, const char* value, size_t size, int flags);
void lfs_getxattr(fuse_req_t req, fuse_ino_t ino, const char* name, size_t size);
void lfs_listxattr(fuse_req_t req, fuse_ino_t ino, size_t size);
void lfs_removexattr(fuse_req_t req, fuse_ino_t ino, const char* name);

extern const struct fuse_lowlevel_ops lfs_ops;

#endif
