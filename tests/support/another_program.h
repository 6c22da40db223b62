// What another program on the host does to a file that a test's run has
// open, through the host's own calls rather than the program's.
#pragma once

#include <string>

namespace repoll::testing {

// Another open of the file could take now the lock that runs take.
bool lockableByAnother(const std::string& hostPath);

}  // namespace repoll::testing
