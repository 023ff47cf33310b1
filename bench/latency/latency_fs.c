/* A FUSE file system that serves a host folder as it is, but answers every open, read and stat
 * only after a fixed delay: a stand-in for a file server across a network, where each round
 * trip costs about a millisecond. The benchmarks run the listing and the fix on a folder mounted
 * through it to see how much of that latency the program hides.
 *
 * Usage: latency_fs ROOT MOUNTPOINT [DELAY_US] [fuse options], e.g. -f to stay in the
 * foreground. Requests are served on a few of FUSE's threads and their answers sent by a timer
 * when their round trip is over (latency_fs_replies.c), so that requests that arrive together
 * wait out their delays together, as a server's would, however many are in flight.
 *
 * With LATENCY_FS_COUNTS naming a file, the delayed requests are counted by kind (getattr, which
 * also stands for each lookup of a name, open, read) and written there when the file system is
 * unmounted: the round trips a run cost, for comparing what the program asks per shortcut. */
#include "latency_fs.h"

#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>

static void write_counts(void)
{
    const char* to = getenv("LATENCY_FS_COUNTS");
    FILE* f = to ? fopen(to, "w") : NULL;
    if (!f)
        return;
    fprintf(f, "getattr %ld\nopen %ld\nread %ld\n", lfs_replies_count(Lfs_Getattr), lfs_replies_count(Lfs_Open),
            lfs_replies_count(Lfs_Read));
    fclose(f);
}

static int serve(struct fuse_args* args, long delay_us)
{
    struct fuse_cmdline_opts opts;
    if (fuse_parse_cmdline(args, &opts) != 0 || !opts.mountpoint)
        return 2;
    struct fuse_session* se = fuse_session_new(args, &lfs_ops, sizeof lfs_ops, NULL);
    int r = 1;
    if (se && fuse_set_signal_handlers(se) == 0) {
        if (fuse_session_mount(se, opts.mountpoint) == 0) {
            fuse_daemonize(opts.foreground);
            lfs_replies_start(delay_us);
            struct fuse_loop_config* cfg = fuse_loop_cfg_create();
            fuse_loop_cfg_set_max_threads(cfg, opts.max_threads);
            fuse_loop_cfg_set_idle_threads(cfg, opts.max_idle_threads);
            r = opts.singlethread ? fuse_session_loop(se) : fuse_session_loop_mt(se, cfg);
            fuse_loop_cfg_destroy(cfg);
            lfs_replies_stop();
            fuse_session_unmount(se);
        }
        fuse_remove_signal_handlers(se);
    }
    if (se)
        fuse_session_destroy(se);
    free(opts.mountpoint);
    write_counts();
    return r ? 1 : 0;
}

int main(int argc, char** argv)
{
    char root[PATH_MAX];
    if (argc < 3 || !realpath(argv[1], root) || lfs_inodes_open_root(root) != 0) {
        fprintf(stderr, "usage: latency_fs ROOT MOUNTPOINT [DELAY_US] [fuse options]\n");
        return 2;
    }
    long delay_us = 1000;
    int first = 3;
    if (argc > 3 && argv[3][0] != '-') {
        delay_us = atol(argv[3]);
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
    struct fuse_args fa = FUSE_ARGS_INIT(n, args);
    const int r = serve(&fa, delay_us);
    fuse_opt_free_args(&fa);
    return r;
}
