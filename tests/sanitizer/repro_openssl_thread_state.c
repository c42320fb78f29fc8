// OpenSSL keeps an error queue and random generators per thread and frees them when the
// thread ends, through a thread key that its own exit handler deletes. GStreamer runs OpenSSL
// (its DTLS elements) on pooled streaming threads that end only as the process tears down,
// after that handler: their state is never freed (a pool's thread ended that late here).
// Not built by CI; build and run with:
//   gcc -g -fsanitize=address repro_openssl_thread_state.c -o /tmp/repro &&
//   ASAN_OPTIONS=fast_unwind_on_malloc=0 /tmp/repro
#include <dlfcn.h>
#include <pthread.h>
#include <stdio.h>
#include <stdlib.h>

static pthread_mutex_t lock = PTHREAD_MUTEX_INITIALIZER;
static pthread_cond_t used = PTHREAD_COND_INITIALIZER;
static int done;
static void (*clearError)(void);
static int (*randomBytes)(unsigned char*, int);

static void* pooledThread(void* unused)
{
    (void)unused;
    unsigned char bytes[16];
    clearError();
    randomBytes(bytes, sizeof bytes);
    pthread_mutex_lock(&lock);
    done = 1;
    pthread_cond_signal(&used);
    while (done != 2)
        pthread_cond_wait(&used, &lock); // parked, as a pool keeps its idle threads
    pthread_mutex_unlock(&lock);
    return NULL;
}

static pthread_t thread;

// Runs after OpenSSL's own exit handler (registered later, so run earlier), as a pool's
// threads end only once the process tears its libraries down.
static void endThePool(void)
{
    pthread_mutex_lock(&lock);
    done = 2;
    pthread_cond_broadcast(&used);
    pthread_mutex_unlock(&lock);
    pthread_join(thread, NULL);
}

int main(void)
{
    void* crypto = dlopen("libcrypto.so.3", RTLD_NOW);
    if (!crypto) {
        fprintf(stderr, "%s\n", dlerror());
        return 1;
    }
    clearError = (void (*)(void))dlsym(crypto, "ERR_clear_error");
    randomBytes = (int (*)(unsigned char*, int))dlsym(crypto, "RAND_bytes");
    atexit(endThePool);
    pthread_create(&thread, NULL, pooledThread, NULL);
    pthread_mutex_lock(&lock);
    while (!done)
        pthread_cond_wait(&used, &lock);
    pthread_mutex_unlock(&lock);
    return 0;
}
