// LeakSanitizer's stop-the-world step crashes ("Tracer caught signal 11 ... LeakSanitizer has
// encountered a fatal error") while it scans a thread's dynamic TLS, the TLS of a module
// loaded with dlopen(), as GStreamer's plugins are. ASan follows __tls_get_addr to learn each
// such block's bounds; for a block whose address lies 16 bytes past a page boundary it takes
// the 16 bytes in front of the block for the header an older glibc put there. This glibc
// (2.36) takes the block from the program's malloc, here ASan's own, and those 16 bytes are
// ASan's chunk header: the bounds read from it are garbage ("DTLS 3 at
// 0x000100000016-0x000900001118" under LSAN_OPTIONS=verbosity=1:log_threads=1; ASan's
// verbosity=2 prints "glibc >=2.19 suspected"), and scanning them faults. Whether a block
// lands there depends only on the allocator's layout, not on any thread starting or ending:
// here one parked thread is enough, every run.
//
// With ASAN_OPTIONS=intercept_tls_get_addr=0 the checker keeps no bounds of its own and the
// blocks are found as what they are, heap blocks of the thread's TLS vector (and, for the
// main thread, whose first vector comes from the loader, through LeakSanitizer's built-in
// suppression of what __tls_get_addr allocates, whose contents then count as in use): what
// a parked thread holds in a module's TLS is still in use, and what it lost is still a leak.
//
// Not built by CI; build and run with:
//   gcc -shared -fPIC -DTLS_MODULE repro_dynamic_tls_guess.c -o /tmp/libtlsslot.so &&
//   gcc -g -fsanitize=address repro_dynamic_tls_guess.c -o /tmp/repro -ldl &&
//   /tmp/repro /tmp/libtlsslot.so held        # the checker crashes
//   ASAN_OPTIONS=intercept_tls_get_addr=0 /tmp/repro /tmp/libtlsslot.so held   # no report
//   ASAN_OPTIONS=intercept_tls_get_addr=0 /tmp/repro /tmp/libtlsslot.so lost   # 200 bytes leaked
#include <dlfcn.h>
#include <pthread.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#ifdef TLS_MODULE

__thread void* slot;

void keep(void* block)
{
    slot = block;
}

#else

static pthread_mutex_t lock = PTHREAD_MUTEX_INITIALIZER;
static pthread_cond_t changed = PTHREAD_COND_INITIALIZER;
static int ready;
static int lose;
static void (*keep)(void*);

// Keeps a block in the module's TLS (or drops it again: a real leak), then stays parked,
// as a pool keeps its idle threads, while the process ends and the checker runs.
static void* parkedThread(void* unused)
{
    (void)unused;
    keep(malloc(100));
    if (lose)
        keep(NULL);
    pthread_mutex_lock(&lock);
    ready = 1;
    pthread_cond_broadcast(&changed);
    for (;;)
        pthread_cond_wait(&changed, &lock);
    return NULL;
}

int main(int argc, char** argv)
{
    if (argc != 3) {
        fprintf(stderr, "usage: %s MODULE held|lost\n", argv[0]);
        return 2;
    }
    lose = strcmp(argv[2], "lost") == 0;
    void* module = dlopen(argv[1], RTLD_NOW);
    if (!module) {
        fprintf(stderr, "%s\n", dlerror());
        return 2;
    }
    keep = (void (*)(void*))dlsym(module, "keep");
    keep(malloc(100));
    if (lose)
        keep(NULL);
    pthread_t thread;
    pthread_create(&thread, NULL, parkedThread, NULL);
    pthread_mutex_lock(&lock);
    while (!ready)
        pthread_cond_wait(&changed, &lock);
    pthread_mutex_unlock(&lock);
    return 0;
}

#endif
