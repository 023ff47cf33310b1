/* latency_fs's delayed answers: the request is served on the host at once, and its answer waits
 * in a queue until its round trip is over, when one timer thread sends it.
 *
 * A server across a network works this way: many requests are in flight at once, each back
 * after the round trip, and none holds a worker while it travels. The first version slept the
 * delay out on FUSE's own threads, one held per request in flight; on this kind of machine (a
 * VM with steal time) the mount's throughput then fell as more requests came at once (a listing
 * of 1,000 shortcuts in 10 folders took 0.7-0.9 s on 16 threads and 1.8-2.6 s on 64), so the
 * figure measured the server's threads and not the program. Every answer waits the same delay,
 * so a queue is in order of arrival and its timer only ever looks at its head, and is woken
 * only when its queue was empty. Sending an answer wakes the caller, which on this machine
 * costs tens of microseconds: one timer sent at most about 14,000 a second, so the answers are
 * dealt out in turn to a few timers, each with its own queue. */
#include "latency_fs.h"

#include <errno.h>
#include <pthread.h>
#include <stdatomic.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

enum lfs_answer { Err, Attr, Entry, Create, Open, Buf };

struct lfs_pending {
    struct timespec due;
    fuse_req_t req;
    enum lfs_answer answer;
    int err;
    struct stat st;
    struct fuse_entry_param e;
    struct fuse_file_info fi;
    char* buf;
    size_t n;
    struct lfs_pending* next;
};

enum { Timers = 8 };

struct lfs_timer {
    struct lfs_pending *head, *tail;
    pthread_mutex_t lock;
    pthread_cond_t wake;
    pthread_t thread;
};

static long g_delay_us;
static atomic_long g_count[Lfs_Kinds];
static atomic_uint g_turn;
static int g_stopping;
static struct lfs_timer g_timer[Timers];

static void send_answer(struct lfs_pending* p)
{
    switch (p->answer) {
    case Err: fuse_reply_err(p->req, p->err); break;
    case Attr: fuse_reply_attr(p->req, &p->st, 0); break;
    case Entry: fuse_reply_entry(p->req, &p->e); break;
    case Create: fuse_reply_create(p->req, &p->e, &p->fi); break;
    case Open: fuse_reply_open(p->req, &p->fi); break;
    case Buf: fuse_reply_buf(p->req, p->buf, p->n); break;
    }
    free(p->buf);
    free(p);
}

static int before(const struct timespec* a, const struct timespec* b)
{
    return a->tv_sec < b->tv_sec || (a->tv_sec == b->tv_sec && a->tv_nsec < b->tv_nsec);
}

static void* run_timer(void* arg)
{
    struct lfs_timer* t = arg;
    pthread_mutex_lock(&t->lock);
    for (;;) {
        while (!t->head && !g_stopping)
            pthread_cond_wait(&t->wake, &t->lock);
        if (!t->head)
            break;
        struct lfs_pending* p = t->head;
        struct timespec now;
        clock_gettime(CLOCK_MONOTONIC, &now);
        if (before(&now, &p->due)) {
            pthread_cond_timedwait(&t->wake, &t->lock, &p->due);
            continue;
        }
        t->head = p->next;
        if (!t->head)
            t->tail = NULL;
        pthread_mutex_unlock(&t->lock);
        send_answer(p);
        pthread_mutex_lock(&t->lock);
    }
    pthread_mutex_unlock(&t->lock);
    return NULL;
}

void lfs_replies_start(long delay_us)
{
    g_delay_us = delay_us;
    pthread_condattr_t a;
    pthread_condattr_init(&a);
    pthread_condattr_setclock(&a, CLOCK_MONOTONIC);
    for (int i = 0; i < Timers; ++i) {
        pthread_mutex_init(&g_timer[i].lock, NULL);
        pthread_cond_init(&g_timer[i].wake, &a);
        pthread_create(&g_timer[i].thread, NULL, run_timer, &g_timer[i]);
    }
}

/* Sends what is still queued, then ends the timers. */
void lfs_replies_stop(void)
{
    for (int i = 0; i < Timers; ++i) {
        pthread_mutex_lock(&g_timer[i].lock);
        g_stopping = 1;
        pthread_cond_signal(&g_timer[i].wake);
        pthread_mutex_unlock(&g_timer[i].lock);
    }
    for (int i = 0; i < Timers; ++i)
        pthread_join(g_timer[i].thread, NULL);
}

long lfs_replies_count(enum lfs_kind kind) { return atomic_load(&g_count[kind]); }

static struct lfs_pending* pending(fuse_req_t req, enum lfs_kind kind, enum lfs_answer answer)
{
    atomic_fetch_add(&g_count[kind], 1);
    struct lfs_pending* p = calloc(1, sizeof *p);
    if (!p)
        abort(); /* a bench tool: no answer would hang the caller */
    p->req = req;
    p->answer = answer;
    return p;
}

static void queue(struct lfs_pending* p)
{
    if (g_delay_us == 0) {
        send_answer(p);
        return;
    }
    clock_gettime(CLOCK_MONOTONIC, &p->due);
    p->due.tv_nsec += (g_delay_us % 1000000) * 1000;
    p->due.tv_sec += g_delay_us / 1000000 + p->due.tv_nsec / 1000000000;
    p->due.tv_nsec %= 1000000000;
    struct lfs_timer* t = &g_timer[atomic_fetch_add(&g_turn, 1) % Timers];
    pthread_mutex_lock(&t->lock);
    if (t->tail) {
        t->tail->next = p;
    } else {
        t->head = p;
        pthread_cond_signal(&t->wake);
    }
    t->tail = p;
    pthread_mutex_unlock(&t->lock);
}

void lfs_answer_err(fuse_req_t req, enum lfs_kind kind, int err)
{
    struct lfs_pending* p = pending(req, kind, Err);
    p->err = err;
    queue(p);
}

void lfs_answer_attr(fuse_req_t req, const struct stat* st)
{
    struct lfs_pending* p = pending(req, Lfs_Getattr, Attr);
    p->st = *st;
    queue(p);
}

void lfs_answer_entry(fuse_req_t req, const struct fuse_entry_param* e, const struct fuse_file_info* created)
{
    struct lfs_pending* p = pending(req, Lfs_Getattr, created ? Create : Entry);
    p->e = *e;
    if (created)
        p->fi = *created;
    queue(p);
}

void lfs_answer_open(fuse_req_t req, const struct fuse_file_info* fi)
{
    struct lfs_pending* p = pending(req, Lfs_Open, Open);
    p->fi = *fi;
    queue(p);
}

void lfs_answer_buf(fuse_req_t req, char* buf, size_t n)
{
    struct lfs_pending* p = pending(req, Lfs_Read, Buf);
    p->buf = buf;
    p->n = n;
    queue(p);
}
