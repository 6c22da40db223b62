// A station directory for one test: a fresh directory under the system's
// temporary directory, named after the running test, removed with everything
// in it when the Station goes out of scope. With REPOLL_KEEP_TEST_DIRS set to
// a non-empty value it is kept and its path printed, to look at after a run.
//
// Paths given to the helpers are relative to the station's root, with "/"
// between components; "" is the root itself. Absolute paths and ".." are
// refused with std::invalid_argument, so a test never touches anything
// outside its station. Every failure of the file system throws.
#pragma once

#include <ctime>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace repoll::e2e {

class Station {
  public:
    Station();
    ~Station();
    Station(const Station&) = delete;
    Station& operator=(const Station&) = delete;

    const std::filesystem::path& root() const { return root_; }
    std::filesystem::path path(std::string_view relative) const;

    // The file holds exactly these bytes afterwards; missing parent
    // directories are made.
    void writeFile(std::string_view relative, std::string_view bytes) const;
    std::string readFile(std::string_view relative) const;
    // Anything by that name, a dangling symbolic link too.
    bool exists(std::string_view relative) const;
    // The names in a directory, sorted bytewise; a directory's name ends in "/".
    std::vector<std::string> list(std::string_view relative = "") const;
    // Every path below the root, relative and sorted, directories ending in
    // "/": what a run left behind, at a glance.
    std::vector<std::string> tree() const;
    // With its parents; an existing directory is fine.
    void makeDirectory(std::string_view relative) const;
    void setPermissions(std::string_view relative, std::filesystem::perms permissions) const;
    // The times of last change and access, in whole seconds since 1970; of
    // a link, the link's own.
    void setModified(std::string_view relative, std::time_t seconds) const;

  private:
    std::filesystem::path root_;
};

}  // namespace repoll::e2e
