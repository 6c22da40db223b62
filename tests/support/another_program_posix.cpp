#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "support/another_program.h"

namespace repoll::testing {

bool lockableByAnother(const std::string& hostPath) {
    const int fd = ::open(hostPath.c_str(), O_RDWR | O_CLOEXEC);
    struct flock whole {};
    whole.l_type = F_WRLCK;
    whole.l_whence = SEEK_SET;
    const bool locked = ::fcntl(fd, F_OFD_SETLK, &whole) == 0;
    ::close(fd);
    return locked;
}

long thisProcessId() {
    return ::getpid();
}

long liveProcessId() {
    return ::getppid();
}

long goneProcessId() {
    const pid_t child = ::fork();
    if (child == 0) {
        ::_exit(0);
    }
    ::waitpid(child, nullptr, 0);
    return child;
}

}  // namespace repoll::testing
