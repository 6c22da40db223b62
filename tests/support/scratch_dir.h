// A fresh directory in the host's temporary directory for one test, with a
// name that has an 8.3 form (so DOS paths reach it), removed with everything
// in it at the end. A RealDriveScope maps drive C onto it with the host's own
// calls in force, and closes every channel at its end.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace repoll::testing {

struct ScratchDir {
    ScratchDir();
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    // Names are relative to the root, with "/" between components.
    std::string path(std::string_view name) const;
    // The file holds exactly these bytes afterwards; missing parent
    // directories are made.
    void write(std::string_view name, std::string_view bytes) const;
    std::string read(std::string_view name) const;
    bool exists(std::string_view name) const;
    // With its parents; an existing directory is fine.
    void makeDirectory(std::string_view name) const;

    std::filesystem::path root;
};

struct RealDriveScope {
    explicit RealDriveScope(const ScratchDir& drive);
    ~RealDriveScope();
    RealDriveScope(const RealDriveScope&) = delete;
    RealDriveScope& operator=(const RealDriveScope&) = delete;
};

}  // namespace repoll::testing
