#include <pthread.h>
#include <sched.h>
#include <signal.h>

#include <cstddef>
#include <vector>

#include "platform/threads.h"

namespace repoll::platform {

namespace {

// The work's frames are small; the stack's pages are taken only as touched.
constexpr std::size_t ThreadStackBytes = std::size_t{1} << 20;

struct Job {
    void (*work)(void* context);
    void* context;
};

void* runJob(void* job) {
    const Job& given = *static_cast<const Job*>(job);
    given.work(given.context);
    return nullptr;
}

// A thread starts with the signal mask of the thread that made it: every
// signal blocked, while they are made.
std::vector<pthread_t> startOthers(unsigned others, Job& job) {
    std::vector<pthread_t> started;
    started.reserve(others);
    sigset_t every;
    sigset_t before;
    sigfillset(&every);
    pthread_sigmask(SIG_SETMASK, &every, &before);
    pthread_attr_t attributes;
    const bool sized = pthread_attr_init(&attributes) == 0;
    if (sized) {
        pthread_attr_setstacksize(&attributes, ThreadStackBytes);
    }
    for (unsigned i = 0; i < others; ++i) {
        pthread_t thread;
        if (pthread_create(&thread, sized ? &attributes : nullptr, runJob, &job) != 0) {
            break;
        }
        started.push_back(thread);
    }
    if (sized) {
        pthread_attr_destroy(&attributes);
    }
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
    return started;
}

}  // namespace

unsigned usableProcessors() {
    cpu_set_t processors;
    CPU_ZERO(&processors);
    if (sched_getaffinity(0, sizeof processors, &processors) != 0) {
        return 1;
    }
    const int count = CPU_COUNT(&processors);
    return count > 1 ? static_cast<unsigned>(count) : 1;
}

void runOnThreads(unsigned count, void (*work)(void* context), void* context) {
    Job job{work, context};
    const std::vector<pthread_t> others =
        count > 1 ? startOthers(count - 1, job) : std::vector<pthread_t>{};
    work(context);
    for (const pthread_t thread : others) {
        pthread_join(thread, nullptr);
    }
}

}  // namespace repoll::platform
