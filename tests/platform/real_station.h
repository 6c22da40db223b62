// The station on a real directory that the tests of the lookup and the open
// share: files at every depth, a name longer than 8.3, one in mixed case, a
// file where a directory might be looked for, and an empty directory. Every
// file holds its own path below the station, so an open shows which it found.
#pragma once

#include <string>

#include "support/scratch_dir.h"

namespace repoll::platform {

struct RealStation {
    repoll::testing::ScratchDir dir;
    RealStation() {
        for (const char* name :
             {"bt/log/bink.log", "fidonet-station/in.txt", "Mixed/File.Txt", "afile"}) {
            const std::string path(name);
            dir.makeDirectory(path.substr(0, path.find_last_of('/') + 1));
            dir.write(path, path);
        }
        dir.makeDirectory("empty");
    }
};

}  // namespace repoll::platform
