// More than one processor for one piece of work: how many this process may
// run on, and a call that runs the same work on several threads at once.
#pragma once

namespace repoll::platform {

// The processors this process may run on; at least 1.
unsigned usableProcessors();

// Calls `work(context)` on `count` threads at once, the calling thread one of
// them, and returns once every call has returned. Where the host starts fewer
// threads, there are fewer calls, the calling thread's at least: the work
// shares itself out among those that come. The other threads take no signal;
// those go to the threads the process had. A call must not throw.
void runOnThreads(unsigned count, void (*work)(void* context), void* context);

template <typename Work>
void runOnThreads(unsigned count, Work& work) {
    runOnThreads(
        count, [](void* context) { (*static_cast<Work*>(context))(); }, &work);
}

}  // namespace repoll::platform
