// Linked into the sanitized program only. The sanitizers read these before
// anything else runs, so they hold whatever environment the program is
// started with; ASAN_OPTIONS and UBSAN_OPTIONS still add to them.
//
// Every report ends the process with a non-zero code at once, so that a test
// that expects return code 0 fails on it. The allocator never asks the clock
// when to give memory back: the first such question comes from inside the
// allocator, and a preloaded fake clock library that allocates while it
// answers would deadlock the process before main.

extern "C" const char* __asan_default_options() {
    return "halt_on_error=1:detect_leaks=1:print_stacktrace=1:"
           "allocator_release_to_os_interval_ms=-1";
}

extern "C" const char* __ubsan_default_options() {
    return "halt_on_error=1:print_stacktrace=1";
}
