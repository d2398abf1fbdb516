// The Linux modules carry their C++ runtime inside (linked statically, cmake/linux_runtime.cmake),
// so that they load on the systems of 2020 on: glibc 2.31, whose libstdc++ is GCC 10's. The
// runtime of this build's compiler was made against a newer glibc and asks for a few symbols in
// their newer versions; here they are bound to the versions glibc 2.31 has, or given a stand-in
// where glibc 2.31 has none. None of this is exported: the module's version script keeps only
// its entry points.
#include <pthread.h>
#include <sys/random.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>

// The symbols' versions from glibc 2.2.5 on (in libpthread there before glibc 2.34, in libc
// after it, at the same version).
#define VALDRA_OLD_VERSION(name, old) __asm__(".symver " #old ", " #name "@GLIBC_2.2.5")
VALDRA_OLD_VERSION(pthread_once, valdra_old_pthread_once);
VALDRA_OLD_VERSION(pthread_key_create, valdra_old_pthread_key_create);
VALDRA_OLD_VERSION(__pthread_key_create, valdra_old___pthread_key_create);
VALDRA_OLD_VERSION(pthread_key_delete, valdra_old_pthread_key_delete);
VALDRA_OLD_VERSION(pthread_getspecific, valdra_old_pthread_getspecific);
VALDRA_OLD_VERSION(pthread_setspecific, valdra_old_pthread_setspecific);
VALDRA_OLD_VERSION(pthread_rwlock_rdlock, valdra_old_pthread_rwlock_rdlock);
VALDRA_OLD_VERSION(pthread_rwlock_wrlock, valdra_old_pthread_rwlock_wrlock);
VALDRA_OLD_VERSION(pthread_rwlock_unlock, valdra_old_pthread_rwlock_unlock);

extern "C" {

int valdra_old_pthread_once(pthread_once_t*, void (*)());
int valdra_old_pthread_key_create(pthread_key_t*, void (*)(void*));
int valdra_old___pthread_key_create(pthread_key_t*, void (*)(void*));
int valdra_old_pthread_key_delete(pthread_key_t);
void* valdra_old_pthread_getspecific(pthread_key_t);
int valdra_old_pthread_setspecific(pthread_key_t, const void*);
int valdra_old_pthread_rwlock_rdlock(pthread_rwlock_t*);
int valdra_old_pthread_rwlock_wrlock(pthread_rwlock_t*);
int valdra_old_pthread_rwlock_unlock(pthread_rwlock_t*);

// The link wraps these names (--wrap), so that every call of the runtime's comes here.
int __wrap_pthread_once(pthread_once_t* once, void (*routine)()) {
    return valdra_old_pthread_once(once, routine);
}
int __wrap_pthread_key_create(pthread_key_t* key, void (*destructor)(void*)) {
    return valdra_old_pthread_key_create(key, destructor);
}
int __wrap___pthread_key_create(pthread_key_t* key, void (*destructor)(void*)) {
    return valdra_old___pthread_key_create(key, destructor);
}
int __wrap_pthread_key_delete(pthread_key_t key) {
    return valdra_old_pthread_key_delete(key);
}
void* __wrap_pthread_getspecific(pthread_key_t key) {
    return valdra_old_pthread_getspecific(key);
}
int __wrap_pthread_setspecific(pthread_key_t key, const void* value) {
    return valdra_old_pthread_setspecific(key, value);
}
int __wrap_pthread_rwlock_rdlock(pthread_rwlock_t* lock) {
    return valdra_old_pthread_rwlock_rdlock(lock);
}
int __wrap_pthread_rwlock_wrlock(pthread_rwlock_t* lock) {
    return valdra_old_pthread_rwlock_wrlock(lock);
}
int __wrap_pthread_rwlock_unlock(pthread_rwlock_t* lock) {
    return valdra_old_pthread_rwlock_unlock(lock);
}

// glibc 2.32 tells its runtime whether the process has a single thread; without it the runtime
// takes the process as threaded, which is always right, only never the shortcut.
char __libc_single_threaded = 0;

// glibc 2.36's; the runtime's std::random_device may ask for it, which the plugin never makes.
uint32_t arc4random() {
    uint32_t value = 0;
    auto* bytes = reinterpret_cast<unsigned char*>(&value);
    size_t got = 0;
    while (got < sizeof value) {
        const ssize_t n = getrandom(bytes + got, sizeof value - got, 0);
        if (n > 0) {
            got += static_cast<size_t>(n);
        } else if (errno != EINTR) {
            break;
        }
    }
    return value;
}

}  // extern "C"

// The runtime keeps a pool for the exceptions thrown when memory runs out, made when the module
// loads. The system's runtime lives as long as the process; this one goes with the module, so
// it gives the pool back when the client unloads the module, which may load it again.
namespace __gnu_cxx {
void __freeres();
}

namespace {

__attribute__((destructor)) void releaseRuntimePool() {
    __gnu_cxx::__freeres();
}

}  // namespace
