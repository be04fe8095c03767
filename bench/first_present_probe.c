/* Preloaded into the game by vx_run_bench.sh: notes the wall-clock time of
 * the first presented frame in $VX_FIRST_PRESENT_FILE, then presents. A
 * frame is presented through a renderer or straight from the window's
 * surface, whichever the game uses. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

static void noteFirstPresent(void) {
  static int seen;
  if (seen) return;
  seen = 1;
  const char* path = getenv("VX_FIRST_PRESENT_FILE");
  struct timespec t;
  clock_gettime(CLOCK_REALTIME, &t);
  FILE* f = path ? fopen(path, "w") : NULL;
  if (f) {
    fprintf(f, "%ld.%09ld\n", (long)t.tv_sec, t.tv_nsec);
    fclose(f);
  }
}

void SDL_RenderPresent(void* renderer) {
  static void (*real)(void*);
  if (!real) real = (void (*)(void*))dlsym(RTLD_NEXT, "SDL_RenderPresent");
  real(renderer);
  noteFirstPresent();
}

int SDL_UpdateWindowSurface(void* window) {
  static int (*real)(void*);
  if (!real) real = (int (*)(void*))dlsym(RTLD_NEXT, "SDL_UpdateWindowSurface");
  const int result = real(window);
  noteFirstPresent();
  return result;
}
