/* The floor a directory walk is measured against: one thread, each directory read
 * once with getdents64 through a descriptor opened relative to its parent, every
 * entry stat'ed relative to it (fstatat, never following a link), sub-directories
 * entered depth first. Prints the number of entries and the sum of their sizes.
 *
 *   floor_walk DIRECTORY
 */
#define _GNU_SOURCE
#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

enum { kBufferSize = 64 * 1024 };

static unsigned long long entries;
static unsigned long long bytes;

/* Reads a directory whole first, so each is read once and its sub-directories are
 * entered after it is closed for reading. */
static void Visit(int dirFd) {
    char* buffer = malloc(kBufferSize);
    if (buffer == NULL) {
        return;
    }
    /* A first pass stats and counts; the names of sub-directories are kept. */
    size_t count = 0;
    size_t capacity = 0;
    char** subdirs = NULL;
    for (;;) {
        const ssize_t got = getdents64(dirFd, buffer, kBufferSize);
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
            if (fstatat(dirFd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
                continue;
            }
            ++entries;
            bytes += (unsigned long long)st.st_size;
            if (S_ISDIR(st.st_mode)) {
                if (count == capacity) {
                    capacity = capacity == 0 ? 16 : capacity * 2;
                    char** grown = realloc(subdirs, capacity * sizeof *subdirs);
                    if (grown == NULL) {
                        break;
                    }
                    subdirs = grown;
                }
                subdirs[count++] = strdup(name);
            }
        }
    }
    free(buffer);
    for (size_t i = 0; i < count; ++i) {
        const int fd = openat(dirFd, subdirs[i], O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        free(subdirs[i]);
        if (fd >= 0) {
            Visit(fd);
            close(fd);
        }
    }
    free(subdirs);
}

int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: %s DIRECTORY\n", argv[0]);
        return 2;
    }
    const int fd = open(argv[1], O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        perror(argv[1]);
        return 1;
    }
    Visit(fd);
    close(fd);
    printf("entries=%llu bytes=%llu\n", entries, bytes);
    return 0;
}
