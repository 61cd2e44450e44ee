/* The floor of the program's start-up in a window: what bare_io's start-up does (the settings
 * and the help file read, four swap files made, the folder read), then a 640 x 480 window opened
 * with SDL as the program's window module opens it (its own surface, no 3-D driver) and its first
 * picture shown, drawn from palette indices. A program of its own, so that bare_io's other
 * commands do not load SDL.
 *
 *   bare_window HOME DIR
 */
#define _GNU_SOURCE
#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <SDL.h>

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
    while (read(fd, buffer, sizeof buffer) > 0) {
    }
    close(fd);
    return 1;
}

static int open_window(void) {
    static unsigned char indices[640 * 480];
    static const Uint32 palette[16] = {0xff000000, 0xff0000aa, 0xff00aa00, 0xff00aaaa,
                                       0xffaa0000, 0xffaa00aa, 0xffaa5500, 0xffaaaaaa,
                                       0xff555555, 0xff5555ff, 0xff55ff55, 0xff55ffff,
                                       0xffff5555, 0xffff55ff, 0xffffff55, 0xffffffff};
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return 0;
    SDL_Window* window = SDL_CreateWindow("bare", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                          640, 480, SDL_WINDOW_RESIZABLE);
    SDL_Surface* surface = window ? SDL_GetWindowSurface(window) : NULL;
    SDL_Surface* picture = SDL_CreateRGBSurfaceWithFormat(0, 640, 480, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!surface || !picture) return 0;
    for (int k = 0; k < 640 * 480; ++k) indices[k] = (unsigned char)((k / 640 / 16) & 15);
    Uint32* out = picture->pixels;
    for (int k = 0; k < 640 * 480; ++k) out[k] = palette[indices[k]];
    SDL_BlitSurface(picture, NULL, surface, NULL);
    SDL_UpdateWindowSurface(window);
    SDL_PumpEvents();
    return 1;
}

int main(int argc, char** argv) {
    if (argc != 3) {
        fprintf(stderr, "usage: bare_window HOME DIR\n");
        return 2;
    }
    char path[4096];
    int swap[4];
    snprintf(path, sizeof path, "%s/GLYPHER4.INI", argv[1]);
    if (!read_whole(path)) return 1;
    snprintf(path, sizeof path, "%s/GLYPHER4.HLP", argv[1]);
    if (!read_whole(path)) return 1;
    for (int k = 0; k < 4; ++k) {
        snprintf(path, sizeof path, "%s/BAREW_%d.SWP", argv[1], k + 1);
        swap[k] = open(path, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (swap[k] < 0) return 1;
    }
    DIR* d = opendir(argv[2]);
    if (!d) return 1;
    while (readdir(d) != NULL) {
    }
    closedir(d);
    if (!open_window()) return 1;
    mark("end");
    SDL_Quit();
    for (int k = 0; k < 4; ++k) {
        close(swap[k]);
        snprintf(path, sizeof path, "%s/BAREW_%d.SWP", argv[1], k + 1);
        unlink(path);
    }
    return 0;
}
