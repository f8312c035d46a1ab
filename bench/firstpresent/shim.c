/* Loaded into the real game binary by bench_app_startup (LD_PRELOAD): notes the moment its first frame has
   been presented, on the monotonic clock, into the file WF_FIRST_PRESENT_FILE names, and ends the process
   there; the game is otherwise untouched. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

typedef struct SDL_Renderer SDL_Renderer;

void SDL_RenderPresent(SDL_Renderer* renderer) {
    void (*present)(SDL_Renderer*) = (void (*)(SDL_Renderer*))dlsym(RTLD_NEXT, "SDL_RenderPresent");
    if (present) present(renderer);
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    const char* name = getenv("WF_FIRST_PRESENT_FILE");
    FILE* out = name ? fopen(name, "w") : NULL;
    if (out) {
        fprintf(out, "%.3f\n", (double)now.tv_sec * 1e3 + (double)now.tv_nsec / 1e6);
        fclose(out);
    }
    _exit(0);
}
