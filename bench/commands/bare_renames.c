/* The bare renameat2 loop plavun-cli's runs and undos are measured against: renames
 * each pair of a list (old and new path, each ended by a NUL) without replacing
 * anything, one after another, as fast as it goes.
 *
 *   bare_renames LIST
 *
 * Prints how many renames failed, when any did, on standard error. */
#define _GNU_SOURCE
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/syscall.h>
#include <unistd.h>

int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: %s LIST\n", argv[0]);
        return 2;
    }
    FILE* in = fopen(argv[1], "rb");
    if (in == NULL) {
        perror(argv[1]);
        return 2;
    }
    fseek(in, 0, SEEK_END);
    const long size = ftell(in);
    rewind(in);
    char* list = malloc((size_t)size + 1);
    if (list == NULL || fread(list, 1, (size_t)size, in) != (size_t)size) {
        perror(argv[1]);
        return 2;
    }
    fclose(in);
    list[size] = '\0';
    long failed = 0;
    for (char* at = list; at < list + size;) {
        const char* from = at;
        at += strlen(at) + 1;
        const char* to = at;
        at += strlen(at) + 1;
        if (syscall(SYS_renameat2, AT_FDCWD, from, AT_FDCWD, to, 1U) != 0) {
            ++failed;
        }
    }
    if (failed != 0) {
        fprintf(stderr, "%ld renames failed\n", failed);
    }
    free(list);
    return failed != 0;
}
