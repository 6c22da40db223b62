// Another run, stopped while it holds a file's lock: takes the lock that
// runs take, says so by making MARKER, and keeps it until it is ended.
//   holds_lock.exe PATH MARKER
#include <windows.h>

#include "platform/host_files.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        return 2;
    }
    const repoll::platform::HostFiles& host = repoll::platform::systemHostFiles();
    const int file = host.open(argv[1], repoll::platform::HostAccess::ReadAppend, false,
                               repoll::platform::LastLink::Follow);
    if (file < 0 || host.tryLock(file) != 0) {
        return 1;
    }
    const int marker = host.open(argv[2], repoll::platform::HostAccess::Write, true,
                                 repoll::platform::LastLink::Refuse);
    host.close(marker);
    Sleep(INFINITE);
}
