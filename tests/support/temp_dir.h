// A fresh directory under the system's temporary directory, removed with all
// it holds when the test ends. A RealDriveScope maps drive C onto it with the
// POSIX calls in force, and closes every channel at its end.
#pragma once

#include <string>
#include <string_view>

namespace repoll::testing {

struct TempDir {
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    std::string pathOf(std::string_view name) const;
    void write(std::string_view name, std::string_view bytes) const;
    std::string read(std::string_view name) const;
    bool exists(std::string_view name) const;
    void makeDirectory(std::string_view name) const;

    std::string path;
};

struct RealDriveScope {
    explicit RealDriveScope(const TempDir& drive);
    ~RealDriveScope();
    RealDriveScope(const RealDriveScope&) = delete;
    RealDriveScope& operator=(const RealDriveScope&) = delete;
};

}  // namespace repoll::testing
