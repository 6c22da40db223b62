#include "platform/threads.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <sched.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

namespace repoll::platform {
namespace {

// Each call waits until every call has begun: only calls that run at once
// all get past it. It gives up after a while, so that a test of calls made
// one after another fails instead of hanging.
struct Rendezvous {
    explicit Rendezvous(unsigned calls) : expected(calls) {}

    const unsigned expected;
    std::atomic<unsigned> arrived{0};
    std::atomic<unsigned> metAll{0};
    std::mutex lock;
    std::set<std::thread::id> threads;
    std::vector<bool> signalsBlocked;
    const std::thread::id caller = std::this_thread::get_id();

    void operator()() {
        {
            const std::lock_guard guard(lock);
            threads.insert(std::this_thread::get_id());
            if (std::this_thread::get_id() != caller) {
                signalsBlocked.push_back(endingSignalsBlocked());
            }
        }
        arrived.fetch_add(1);
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (arrived.load() < expected && std::chrono::steady_clock::now() < giveUp) {
            std::this_thread::yield();
        }
        if (arrived.load() >= expected) {
            metAll.fetch_add(1);
        }
    }

    static bool endingSignalsBlocked() {
        sigset_t mask;
        pthread_sigmask(SIG_BLOCK, nullptr, &mask);
        return sigismember(&mask, SIGTERM) == 1 && sigismember(&mask, SIGINT) == 1 &&
               sigismember(&mask, SIGHUP) == 1;
    }
};

TEST(Threads, TheWorkRunsOnThatManyThreadsAtOnceTheCallerAmongThem) {
    for (const unsigned count : {2u, 3u, 8u}) {
        Rendezvous rendezvous(count);
        runOnThreads(count, rendezvous);
        EXPECT_EQ(rendezvous.arrived.load(), count);
        EXPECT_EQ(rendezvous.metAll.load(), count) << "the calls ran at once";
        EXPECT_EQ(rendezvous.threads.size(), count);
        EXPECT_EQ(rendezvous.threads.count(rendezvous.caller), 1u);
        // The other threads take no signal; the caller's mask is as it was.
        EXPECT_EQ(rendezvous.signalsBlocked, std::vector<bool>(count - 1, true));
        EXPECT_FALSE(Rendezvous::endingSignalsBlocked());
    }
}

TEST(Threads, OneThreadOrNoneIsTheCallerAlone) {
    for (const unsigned count : {0u, 1u}) {
        Rendezvous rendezvous(1);
        runOnThreads(count, rendezvous);
        EXPECT_EQ(rendezvous.arrived.load(), 1u);
        EXPECT_EQ(rendezvous.threads, std::set<std::thread::id>{rendezvous.caller});
    }
}

// In a child process, bound to the first `count` processors the test may use.
int usableProcessorsBoundTo(int count) {
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    sched_getaffinity(0, sizeof allowed, &allowed);
    const pid_t child = fork();
    if (child == 0) {
        cpu_set_t bound;
        CPU_ZERO(&bound);
        for (int cpu = 0, taken = 0; cpu < CPU_SETSIZE && taken < count; ++cpu) {
            if (CPU_ISSET(cpu, &allowed)) {
                CPU_SET(cpu, &bound);
                ++taken;
            }
        }
        if (sched_setaffinity(0, sizeof bound, &bound) != 0) {
            _exit(255);
        }
        _exit(static_cast<int>(usableProcessors()));
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(Threads, UsableProcessorsAreThoseTheProcessIsBoundTo) {
    EXPECT_GE(usableProcessors(), 1u);
    EXPECT_EQ(usableProcessorsBoundTo(1), 1);
    if (usableProcessors() >= 2) {
        EXPECT_EQ(usableProcessorsBoundTo(2), 2);
    }
}

}  // namespace
}  // namespace repoll::platform
