/* The same file work as Glypher's long commands, in plain C and nothing else: the floor the
 * benchmark measures the program against. Each command does what the program does to the
 * files: the same files opened, the same system calls per file, the same records written to a
 * swap file in blocks of 64 KB (its room set aside first, as the program does), the same sorts.
 * It stamps its own work on standard error ("mark start T", "mark end T": the monotonic clock),
 * so that neither side's process start is counted, except where the benchmark times start-up.
 *
 *   bare_io tdb FILE ICONS SWAP      the token database read whole, ICONS 6-byte records
 *   bare_io list DIR SWAP N [sort]   the first N files of the folder (its names read before
 *                                    the work, as the program reads its start folder at
 *                                    start-up): open relative to the folder, fstat, read 66
 *                                    bytes, close, a 189-byte record each; "sort": the records
 *                                    sorted by their 32-byte key
 *   bare_io change DIR               every file of the folder (its names read before the work,
 *                                    as the program's list holds them): open by its path,
 *                                    fstat, read 256 bytes, write the token, close
 *   bare_io dirs SWAP DIR...         every entry of each folder as a 13-byte record, sorted
 *                                    by name, folders first
 *   bare_io walk DIR SWAP            every folder of the tree: the 256-byte header of its
 *                                    @DIRNAME.000, a 96-byte record each
 *   bare_io startup HOME DIR         start-up: GLYPHER4.INI and GLYPHER4.HLP read, four swap
 *                                    files made, the folder read
 *   bare_io export LIST DIR          the files of LIST ("SIZE NAME" lines) written as NAME.part
 *                                    into DIR, one syncfs, then each renamed to NAME
 */
#define _GNU_SOURCE
#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include "bare_common.h"

enum { file_record = 189, key_at = 150, key_length = 32, block = 65394 };

/* ------------------------------------------------------------------ the swap file */

/* Records go into a buffer that is written when full, its room set aside first. */
struct swap {
    int fd;
    long at;
    size_t used, record;
    char buffer[block];
};

static int swap_open(struct swap* s, const char* path, size_t record) {
    s->fd = open(path, O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    s->at = 0;
    s->used = 0;
    s->record = record;
    return s->fd >= 0;
}

static int swap_flush(struct swap* s) {
    if (s->used == 0) return 1;
    if (fallocate(s->fd, FALLOC_FL_KEEP_SIZE, s->at, (off_t)s->used) != 0) return 0;
    if (pwrite(s->fd, s->buffer, s->used, s->at) != (ssize_t)s->used) return 0;
    s->at += (long)s->used;
    s->used = 0;
    return 1;
}

static int swap_put(struct swap* s, const char* record) {
    if (s->used + s->record > (block / s->record) * s->record && !swap_flush(s)) return 0;
    memcpy(s->buffer + s->used, record, s->record);
    s->used += s->record;
    return 1;
}

/* ------------------------------------------------------------------ a folder's names */

struct names {
    char** name;
    unsigned char* is_dir;
    size_t n;
};

static int by_text(const void* a, const void* b) {
    return strcmp(*(char* const*)a, *(char* const*)b);
}

/* The entries of the folder but . and .., sorted by name. */
static int read_names(const char* dir, struct names* out) {
    DIR* d = opendir(dir);
    size_t room = 1024;
    out->n = 0;
    out->name = malloc(room * sizeof *out->name);
    if (!d || !out->name) return 0;
    for (struct dirent* e; (e = readdir(d)) != NULL;) {
        if (strcmp(e->d_name, ".") == 0 || strcmp(e->d_name, "..") == 0) continue;
        if (out->n == room) {
            char** more = realloc(out->name, (room *= 2) * sizeof *out->name);
            if (!more) return 0;
            out->name = more;
        }
        /* The folder flag travels in the name's first byte, so that one sort keeps both. */
        size_t length = strlen(e->d_name);
        char* copy = malloc(length + 2);
        if (!copy) return 0;
        copy[length + 1] = e->d_type == DT_DIR;
        memcpy(copy, e->d_name, length + 1);
        out->name[out->n++] = copy;
    }
    closedir(d);
    qsort(out->name, out->n, sizeof *out->name, by_text);
    return 1;
}

static int is_dir(const char* name) {
    return name[strlen(name) + 1] != 0;
}

/* ------------------------------------------------------------------ the commands */

static int tdb(const char* path, long icons, const char* swap_path) {
    static struct swap s;
    if (!swap_open(&s, swap_path, 6)) return 1;
    mark("start");
    int fd = open(path, O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    struct stat st;
    if (fd < 0 || fstat(fd, &st) != 0) return 1;
    char* bytes = malloc((size_t)st.st_size + 1);
    if (!bytes) return 1;
    for (off_t at = 0; at < st.st_size;) {
        ssize_t n = pread(fd, bytes + at, (size_t)(st.st_size - at), at);
        if (n <= 0) return 1;
        at += n;
    }
    close(fd);
    char record[6];
    for (long k = 0; k < icons; ++k) {
        memcpy(record, bytes + (k * 6) % (st.st_size > 6 ? st.st_size - 6 : 1), 6);
        if (!swap_put(&s, record)) return 1;
    }
    if (!swap_flush(&s)) return 1;
    mark("end");
    free(bytes);
    close(s.fd);
    return 0;
}

static int by_key(const void* a, const void* b) {
    return memcmp((const char*)a + key_at, (const char*)b + key_at, key_length);
}

static int list(const char* dir, const char* swap_path, long limit, int sorted) {
    static struct swap s;
    struct names names;
    /* The program has read the folder it starts in at start-up. */
    if (!swap_open(&s, swap_path, file_record) || !read_names(dir, &names)) return 1;
    mark("start");
    int dir_fd = open(dir, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir_fd < 0) return 1;
    char header[66], record[file_record];
    long done = 0;
    for (size_t k = 0; k < names.n && done < limit; ++k) {
        if (is_dir(names.name[k])) continue;
        int fd = openat(dir_fd, names.name[k], O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) continue;
        struct stat st;
        if (fstat(fd, &st) != 0 || pread(fd, header, sizeof header, 0) != sizeof header) {
            close(fd);
            continue;
        }
        close(fd);
        ++done;
        /* The record: the folder, the name, the date and size, the long name as the key. */
        struct tm when;
        localtime_r(&st.st_mtime, &when);
        memset(record, ' ', sizeof record);
        memcpy(record, dir, strlen(dir) < 64 ? strlen(dir) : 64);
        memcpy(record + 64, names.name[k], strlen(names.name[k]) < 12 ? strlen(names.name[k]) : 12);
        char stamp[64];
        int length = snprintf(stamp, sizeof stamp, "%02d.%02d.%04d %02d:%02d %10lld",
                              when.tm_mday % 100, (when.tm_mon + 1) % 100, when.tm_year + 1900,
                              when.tm_hour % 100, when.tm_min % 100, (long long)st.st_size);
        memcpy(record + 80, stamp, length > 0 && length < 40 ? (size_t)length : 40);
        memcpy(record + key_at, header + 4, key_length);
        if (!swap_put(&s, record)) return 1;
    }
    if (!swap_flush(&s)) return 1;
    if (sorted) {
        size_t bytes = (size_t)done * file_record;
        char* all = malloc(bytes ? bytes : 1);
        if (!all || pread(s.fd, all, bytes, 0) != (ssize_t)bytes) return 1;
        qsort(all, (size_t)done, file_record, by_key);
        if (pwrite(s.fd, all, bytes, 0) != (ssize_t)bytes) return 1;
        free(all);
    }
    mark("end");
    close(dir_fd);
    close(s.fd);
    return 0;
}

static int change(const char* dir) {
    struct names names;
    /* The program has the files in its list before the command starts. */
    if (!read_names(dir, &names)) return 1;
    mark("start");
    char path[4096], buffer[256];
    for (size_t k = 0; k < names.n; ++k) {
        snprintf(path, sizeof path, "%s/%s", dir, names.name[k]);
        int fd = open(path, O_RDWR | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) continue;
        struct stat st;
        if (fstat(fd, &st) == 0 && pread(fd, buffer, sizeof buffer, 0) == (ssize_t)sizeof buffer) {
            memcpy(buffer + 56, "NEWI", 4);
            if (pwrite(fd, buffer, sizeof buffer, 0) != (ssize_t)sizeof buffer) {
                close(fd);
                return 1;
            }
        }
        close(fd);
    }
    mark("end");
    return 0;
}

static int dirs(const char* swap_path, char** dir, int n) {
    static struct swap s;
    if (!swap_open(&s, swap_path, 13)) return 1;
    mark("start");
    for (int d = 0; d < n; ++d) {
        struct names names;
        if (!read_names(dir[d], &names)) return 1;
        char record[13];
        for (int folders = 1; folders >= 0; --folders)
            for (size_t k = 0; k < names.n; ++k) {
                if (is_dir(names.name[k]) != folders) continue;
                size_t length = strlen(names.name[k]);
                memset(record, ' ', 12);
                memcpy(record, names.name[k], length < 12 ? length : 12);
                record[12] = (char)folders;
                if (!swap_put(&s, record)) return 1;
            }
        if (!swap_flush(&s)) return 1;
        s.at = 0;
    }
    mark("end");
    close(s.fd);
    return 0;
}

static long walk_folder(const char* dir, struct swap* s) {
    char path[4096], buffer[256], record[96];
    long found = 0;
    int dir_fd = open(dir, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir_fd < 0) return 0;
    int fd = openat(dir_fd, "@DIRNAME.000", O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd >= 0) {
        struct stat st;
        if (fstat(fd, &st) == 0 && pread(fd, buffer, sizeof buffer, 0) == (ssize_t)sizeof buffer) {
            memset(record, ' ', sizeof record);
            memcpy(record, dir, strlen(dir) < 64 ? strlen(dir) : 64);
            memcpy(record + 64, buffer + 4, 32);
            found += swap_put(s, record);
        }
        close(fd);
    }
    struct names names;
    if (read_names(dir, &names))
        for (size_t k = 0; k < names.n; ++k) {
            if (!is_dir(names.name[k])) continue;
            snprintf(path, sizeof path, "%s/%s", dir, names.name[k]);
            found += walk_folder(path, s);
        }
    close(dir_fd);
    return found;
}

static int walk(const char* dir, const char* swap_path) {
    static struct swap s;
    if (!swap_open(&s, swap_path, 96)) return 1;
    mark("start");
    walk_folder(dir, &s);
    if (!swap_flush(&s)) return 1;
    mark("end");
    close(s.fd);
    return 0;
}

/* Start-up is timed from before the process starts, as the program's is. */
static int startup(const char* home, const char* dir) {
    int swap[4];
    if (!start_files(home, "BARE", swap)) return 1;
    struct names names;
    if (!read_names(dir, &names)) return 1;
    mark("end");
    remove_start_files(home, "BARE", swap);
    return 0;
}

static int export_files(const char* list_path, const char* dir) {
    FILE* list = fopen(list_path, "r");
    if (!list) return 1;
    size_t room = 1024, n = 0;
    char (*name)[256] = malloc(room * sizeof *name);
    long* size = malloc(room * sizeof *size);
    long largest = 0;
    while (name && size && fscanf(list, "%ld %255s", &size[n], name[n]) == 2) {
        if (size[n] > largest) largest = size[n];
        if (++n == room) {
            room *= 2;
            name = realloc(name, room * sizeof *name);
            size = realloc(size, room * sizeof *size);
        }
    }
    fclose(list);
    char* bytes = calloc(1, (size_t)largest + 1);
    if (!name || !size || !bytes) return 1;
    mark("start");
    mkdir(dir, 0777);
    int dir_fd = open(dir, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir_fd < 0) return 1;
    char part[300];
    for (size_t k = 0; k < n; ++k) {
        snprintf(part, sizeof part, "%s.part", name[k]);
        int fd = openat(dir_fd, part, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd < 0 || write(fd, bytes, (size_t)size[k]) != size[k] || close(fd) != 0) return 1;
    }
    if (syncfs(dir_fd) != 0) return 1;
    for (size_t k = 0; k < n; ++k) {
        snprintf(part, sizeof part, "%s.part", name[k]);
        if (renameat(dir_fd, part, dir_fd, name[k]) != 0) return 1;
    }
    fsync(dir_fd);
    mark("end");
    close(dir_fd);
    return 0;
}

int main(int argc, char** argv) {
    if (argc == 5 && strcmp(argv[1], "tdb") == 0) return tdb(argv[2], atol(argv[3]), argv[4]);
    if ((argc == 5 || argc == 6) && strcmp(argv[1], "list") == 0)
        return list(argv[2], argv[3], atol(argv[4]), argc == 6 && strcmp(argv[5], "sort") == 0);
    if (argc == 3 && strcmp(argv[1], "change") == 0) return change(argv[2]);
    if (argc >= 4 && strcmp(argv[1], "dirs") == 0) return dirs(argv[2], argv + 3, argc - 3);
    if (argc == 4 && strcmp(argv[1], "walk") == 0) return walk(argv[2], argv[3]);
    if (argc == 4 && strcmp(argv[1], "startup") == 0) return startup(argv[2], argv[3]);
    if (argc == 4 && strcmp(argv[1], "export") == 0) return export_files(argv[2], argv[3]);
    fprintf(stderr, "usage: bare_io tdb FILE ICONS SWAP | list DIR SWAP N [sort] | change DIR |\n"
                    "       dirs SWAP DIR... | walk DIR SWAP | startup HOME DIR | export LIST DIR\n");
    return 2;
}
