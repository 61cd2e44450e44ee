/* The same file work as Glypher's long commands, in plain C and nothing else: the floor the
 * benchmark measures the program against.
 *
 *   bare_io tdb FILE         read the token database in 256-byte records
 *   bare_io list DIR [N]     every file of the folder (or the first N): open, read its first 66
 *                            bytes, close
 *   bare_io sort FILE N      N records of 189 bytes read, sorted by the 32 bytes at 150, written
 *   bare_io change DIR       every file of the folder: open, read 256 bytes, write them back
 *   bare_io dirs DIR         every entry of the folder as a 13-byte record, folders first
 *   bare_io walk DIR         every folder of the tree: the 256-byte header of its @DIRNAME.000
 */
#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

enum { record = 189, name_at = 150, name_length = 32 };

static int by_name(const void* a, const void* b) {
    return memcmp((const char*)a + name_at, (const char*)b + name_at, name_length);
}

static int tdb(const char* path) {
    char buffer[256];
    long total = 0;
    int fd = open(path, O_RDONLY);
    if (fd < 0) return 1;
    for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;) total += buffer[n - 1];
    close(fd);
    return total == 1; /* keeps the reads */
}

/* Every regular file of the folder, or the first `limit` (when above 0); `write_back`: the 256
 * bytes go back in place. */
static int each_file(const char* dir, size_t bytes, int write_back, long limit) {
    char path[4096], buffer[256];
    DIR* d = opendir(dir);
    if (!d) return 1;
    long done = 0;
    for (struct dirent* e; (limit <= 0 || done < limit) && (e = readdir(d)) != NULL;) {
        if (e->d_name[0] == '.') continue;
        ++done;
        snprintf(path, sizeof path, "%s/%s", dir, e->d_name);
        int fd = open(path, write_back ? O_RDWR : O_RDONLY);
        if (fd < 0) continue;
        ssize_t n = read(fd, buffer, bytes);
        if (write_back && n == (ssize_t)bytes) {
            buffer[56] ^= 0; /* the token would change here */
            if (pwrite(fd, buffer, bytes, 0) != (ssize_t)bytes) {
                close(fd);
                closedir(d);
                return 1;
            }
        }
        close(fd);
    }
    closedir(d);
    return 0;
}

static int sort(const char* path, long n) {
    char* records = malloc((size_t)n * record);
    if (!records) return 1;
    int fd = open(path, O_RDWR);
    if (fd < 0 || pread(fd, records, (size_t)n * record, 0) != (ssize_t)(n * record)) return 1;
    qsort(records, (size_t)n, record, by_name);
    if (pwrite(fd, records, (size_t)n * record, 0) != (ssize_t)(n * record)) return 1;
    close(fd);
    free(records);
    return 0;
}

/* The entries of the folder: name and folder flag, the folders moved before the files. */
static int dirs(const char* dir) {
    DIR* d = opendir(dir);
    if (!d) return 1;
    size_t n = 0, room = 1024;
    char* records = malloc(room * 13);
    for (struct dirent* e; records && (e = readdir(d)) != NULL; ++n) {
        if (n == room) {
            char* more = realloc(records, (room *= 2) * 13);
            if (!more) break;
            records = more;
        }
        memset(records + n * 13, ' ', 12);
        size_t length = strlen(e->d_name);
        memcpy(records + n * 13, e->d_name, length < 12 ? length : 12);
        records[n * 13 + 12] = e->d_type == DT_DIR;
    }
    closedir(d);
    if (!records) return 1;
    size_t folders = 0;
    char swap[13];
    for (size_t i = 0; i < n; ++i)
        if (records[i * 13 + 12]) {
            memcpy(swap, records + folders * 13, 13);
            memmove(records + folders * 13, records + i * 13, 13);
            memcpy(records + i * 13, swap, 13);
            ++folders;
        }
    int odd = n > 0 && records[0] == 0;
    free(records);
    return odd; /* keeps the work */
}

/* The folder and every folder below it: its descriptor's header read, if it has one. */
static long walk(const char* dir) {
    char path[4096], buffer[256];
    long found = 0;
    snprintf(path, sizeof path, "%s/@DIRNAME.000", dir);
    int fd = open(path, O_RDONLY);
    if (fd >= 0) {
        found += read(fd, buffer, sizeof buffer) == (ssize_t)sizeof buffer;
        close(fd);
    }
    DIR* d = opendir(dir);
    if (!d) return found;
    for (struct dirent* e; (e = readdir(d)) != NULL;) {
        if (e->d_name[0] == '.' || e->d_type != DT_DIR) continue;
        snprintf(path, sizeof path, "%s/%s", dir, e->d_name);
        found += walk(path);
    }
    closedir(d);
    return found;
}

int main(int argc, char** argv) {
    if (argc == 3 && strcmp(argv[1], "tdb") == 0) return tdb(argv[2]);
    if ((argc == 3 || argc == 4) && strcmp(argv[1], "list") == 0)
        return each_file(argv[2], 66, 0, argc == 4 ? atol(argv[3]) : 0);
    if (argc == 3 && strcmp(argv[1], "change") == 0) return each_file(argv[2], 256, 1, 0);
    if (argc == 4 && strcmp(argv[1], "sort") == 0) return sort(argv[2], atol(argv[3]));
    if (argc == 3 && strcmp(argv[1], "dirs") == 0) return dirs(argv[2]);
    if (argc == 3 && strcmp(argv[1], "walk") == 0) return walk(argv[2]) < 0;
    fprintf(stderr,
            "usage: bare_io tdb FILE | list DIR [N] | sort FILE N | change DIR | dirs DIR | walk DIR\n");
    return 2;
}
