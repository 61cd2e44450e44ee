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

#include "bare_common.h"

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
    int swap[4];
    if (!start_files(argv[1], "BAREW", swap)) return 1;
    DIR* d = opendir(argv[2]);
    if (!d) return 1;
    while (readdir(d) != NULL) {
    }
    closedir(d);
    if (!open_window()) return 1;
    mark("end");
    SDL_Quit();
    remove_start_files(argv[1], "BAREW", swap);
    return 0;
}
