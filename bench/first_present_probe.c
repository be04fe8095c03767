/* Preloaded into the game by vx_run_bench.sh: notes the wall-clock time of
 * the first presented frame in $VX_FIRST_PRESENT_FILE, then presents. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

void SDL_RenderPresent(void* renderer) {
  static void (*real)(void*);
  static int seen;
  if (!real) real = (void (*)(void*))dlsym(RTLD_NEXT, "SDL_RenderPresent");
  if (!seen) {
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
  real(renderer);
}
