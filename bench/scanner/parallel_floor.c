/* The parallel floor a directory walk is measured against: the least the kernel's
 * work costs on several threads. Each directory is read once with getdents64 through
 * a descriptor opened relative to its parent, every entry stat'ed relative to it
 * (fstatat, never following a link), in no particular order and with no output but
 * the totals. The threads share one stack of directories still to read; a directory
 * is a name and its parent, whose descriptor stays open until all its
 * sub-directories are open, so a wide tree holds no more descriptors than a deep one.
 * Prints the number of entries and the sum of their sizes.
 *
 *   parallel_floor [-j THREADS] DIRECTORY
 *
 * THREADS defaults to the CPUs the process may run on, at most 12 (as the scanner's
 * own default).
 */
#define _GNU_SOURCE
#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <sched.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

enum { kBufferSize = 64 * 1024, kMaxThreads = 256, kDefaultMaxThreads = 12 };

struct Dir {
    struct Dir* parent;
    struct Dir* next; /* on the stack */
    int fd;           /* open while sub-directories wait for it */
    int pending;      /* sub-directories not yet opened, under the lock */
    char name[];
};

static pthread_mutex_t lock = PTHREAD_MUTEX_INITIALIZER;
static pthread_cond_t wake = PTHREAD_COND_INITIALIZER;
static struct Dir* stack;
static int busy;     /* threads reading a directory */
static int sleeping; /* threads waiting for one */
static int finished;

struct Totals {
    unsigned long long entries;
    unsigned long long bytes;
};

/* One sub-directory open: the parent's descriptor goes once its last one is. */
static void Opened(struct Dir* parent) {
    if (parent == NULL) {
        return;
    }
    pthread_mutex_lock(&lock);
    const int last = --parent->pending == 0;
    pthread_mutex_unlock(&lock);
    if (last) {
        close(parent->fd);
        free(parent);
    }
}

static void Read(struct Dir* dir, char* buffer, struct Totals* totals) {
    struct Dir* found = NULL; /* its sub-directories, pushed at once */
    struct Dir* last = NULL;
    int count = 0;
    for (;;) {
        const ssize_t got = getdents64(dir->fd, buffer, kBufferSize);
        if (got <= 0) {
            break;
        }
        for (ssize_t at = 0; at < got;) {
            const struct dirent64* d = (const struct dirent64*)(buffer + at);
            at += d->d_reclen;
            const char* name = d->d_name;
            if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'))) {
                continue;
            }
            struct stat st;
            if (fstatat(dir->fd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
                continue;
            }
            ++totals->entries;
            totals->bytes += (unsigned long long)st.st_size;
            if (S_ISDIR(st.st_mode)) {
                const size_t length = strlen(name) + 1;
                struct Dir* sub = malloc(sizeof *sub + length);
                if (sub == NULL) {
                    continue;
                }
                sub->parent = dir;
                sub->fd = -1;
                sub->pending = 0;
                memcpy(sub->name, name, length);
                sub->next = found;
                if (found == NULL) {
                    last = sub;
                }
                found = sub;
                ++count;
            }
        }
    }
    pthread_mutex_lock(&lock);
    if (count > 0) {
        dir->pending = count;
        last->next = stack;
        stack = found;
        if (sleeping > 0) {
            pthread_cond_broadcast(&wake);
        }
    }
    pthread_mutex_unlock(&lock);
    if (count == 0) {
        close(dir->fd);
        free(dir);
    }
}

static void* Work(void* arg) {
    struct Totals* result = arg;
    struct Totals totals[1] = {{0, 0}}; /* kept apart from the other threads' */
    char* buffer = malloc(kBufferSize);
    if (buffer == NULL) {
        return NULL;
    }
    pthread_mutex_lock(&lock);
    for (;;) {
        while (stack == NULL && !finished) {
            if (busy == 0) {
                finished = 1;
                pthread_cond_broadcast(&wake);
                break;
            }
            ++sleeping;
            pthread_cond_wait(&wake, &lock);
            --sleeping;
        }
        if (finished) {
            break;
        }
        struct Dir* dir = stack;
        stack = dir->next;
        ++busy;
        pthread_mutex_unlock(&lock);
        if (dir->fd < 0) {
            dir->fd = openat(dir->parent->fd, dir->name,
                             O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            Opened(dir->parent);
            dir->parent = NULL;
        }
        if (dir->fd >= 0) {
            Read(dir, buffer, totals);
        } else {
            free(dir);
        }
        pthread_mutex_lock(&lock);
        --busy;
    }
    pthread_mutex_unlock(&lock);
    free(buffer);
    *result = totals[0];
    return NULL;
}

static int DefaultThreads(void) {
    cpu_set_t set;
    int n = 1;
    if (sched_getaffinity(0, sizeof set, &set) == 0) {
        n = CPU_COUNT(&set);
    }
    return n < 1 ? 1 : n > kDefaultMaxThreads ? kDefaultMaxThreads : n;
}

int main(int argc, char** argv) {
    int threads = DefaultThreads();
    int arg = 1;
    if (arg + 1 < argc && strcmp(argv[arg], "-j") == 0) {
        threads = atoi(argv[arg + 1]);
        arg += 2;
    }
    if (arg + 1 != argc || threads < 1 || threads > kMaxThreads) {
        fprintf(stderr, "usage: %s [-j THREADS] DIRECTORY\n", argv[0]);
        return 2;
    }
    struct Dir* root = malloc(sizeof *root + 1);
    if (root == NULL) {
        return 1;
    }
    root->parent = NULL;
    root->next = NULL;
    root->pending = 0;
    root->name[0] = '\0';
    root->fd = open(argv[arg], O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (root->fd < 0) {
        perror(argv[arg]);
        return 1;
    }
    stack = root;
    pthread_t ids[kMaxThreads];
    struct Totals totals[kMaxThreads];
    memset(totals, 0, sizeof totals);
    int started = 0;
    for (; started < threads; ++started) {
        if (pthread_create(&ids[started], NULL, Work, &totals[started]) != 0) {
            break;
        }
    }
    if (started == 0) {
        Work(&totals[0]);
    }
    unsigned long long entries = 0;
    unsigned long long bytes = 0;
    for (int i = 0; i < started || (started == 0 && i == 0); ++i) {
        if (started > 0) {
            pthread_join(ids[i], NULL);
        }
        entries += totals[i].entries;
        bytes += totals[i].bytes;
    }
    printf("entries=%llu bytes=%llu threads=%d\n", entries, bytes, started > 0 ? started : 1);
    return 0;
}
