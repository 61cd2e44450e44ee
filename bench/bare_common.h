/* What the bare C programs of the benchmark share: their time stamps and the files of a start. */
#pragma once

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

/* "mark NAME SECONDS PEAK": the monotonic clock and the peak resident memory in KB, as the
 * program's script line writes them. */
static void mark(const char* name) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    long kb = 0;
    char line[256];
    FILE* status = fopen("/proc/self/status", "r");
    while (status && fgets(line, sizeof line, status))
        if (sscanf(line, "VmHWM: %ld", &kb) == 1) break;
    if (status) fclose(status);
    fprintf(stderr, "mark %s %lld.%09ld %ld\n", name, (long long)t.tv_sec, t.tv_nsec, kb);
}

static int read_whole(const char* path) {
    char buffer[65536];
    int fd = open(path, O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return 0;
    struct stat st;
    if (fstat(fd, &st) != 0) return 0;
    for (off_t at = 0; at < st.st_size;) {
        ssize_t n = pread(fd, buffer, sizeof buffer, at);
        if (n <= 0) break;
        at += n;
    }
    close(fd);
    return 1;
}

/* A start's files: GLYPHER4.INI and GLYPHER4.HLP of HOME read, four swap files made there
 * (named PREFIX_1.SWP ...); 0 when one of them fails. */
static int start_files(const char* home, const char* prefix, int swap[4]) {
    char path[4096];
    snprintf(path, sizeof path, "%s/GLYPHER4.INI", home);
    if (!read_whole(path)) return 0;
    snprintf(path, sizeof path, "%s/GLYPHER4.HLP", home);
    if (!read_whole(path)) return 0;
    for (int k = 0; k < 4; ++k) {
        snprintf(path, sizeof path, "%s/%s_%d.SWP", home, prefix, k + 1);
        swap[k] = open(path, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (swap[k] < 0) return 0;
    }
    return 1;
}

static void remove_start_files(const char* home, const char* prefix, const int swap[4]) {
    char path[4096];
    for (int k = 0; k < 4; ++k) {
        close(swap[k]);
        snprintf(path, sizeof path, "%s/%s_%d.SWP", home, prefix, k + 1);
        unlink(path);
    }
}
