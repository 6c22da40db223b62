// Runs a command with its standard output going to a file and prints what it
// took, from the child's own accounting: wall, user and system seconds to the
// microsecond, and its peak resident memory in KiB. The bench pins it to one
// processor with taskset; the command inherits that.
//
// Usage: timed_run OUTPUT COMMAND [ARGUMENT...]
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>

namespace {

double secondsOf(const timeval& time) {
    return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_usec) / 1e6;
}

double now() {
    timespec time{};
    clock_gettime(CLOCK_MONOTONIC, &time);
    return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_nsec) / 1e9;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: timed_run OUTPUT COMMAND [ARGUMENT...]\n");
        return 2;
    }
    const int output = open(argv[1], O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (output < 0) {
        std::perror("timed_run: output");
        return 1;
    }
    const double start = now();
    const pid_t child = fork();
    if (child == 0) {
        dup2(output, STDOUT_FILENO);
        execvp(argv[2], argv + 2);
        std::perror("timed_run: exec");
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    if (child < 0 || wait4(child, &status, 0, &usage) != child) {
        std::perror("timed_run");
        return 1;
    }
    const double wall = now() - start;
    std::printf("%.6f %.6f %.6f %ld\n", wall, secondsOf(usage.ru_utime), secondsOf(usage.ru_stime),
                usage.ru_maxrss);
    return 0;
}
