// What another program on the host does to a file that a test's run has
// open, through the host's own calls rather than the program's.
#pragma once

#include <string>

namespace repoll::testing {

// Another open of the file could take now the lock that runs take.
bool lockableByAnother(const std::string& hostPath);

// The id of this test's own process, as the program writes it in its flags.
long thisProcessId();

// The id of a process that is there all the while the test runs, never this
// one: its parent on POSIX, on Windows a child it keeps suspended.
long liveProcessId();

// The id of a process that has just ended and is gone.
long goneProcessId();

}  // namespace repoll::testing
