#include "e2e/station.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <stdexcept>
#include <system_error>

namespace repoll::e2e {

namespace fs = std::filesystem;

namespace {

// The running test's name, reduced to characters that are safe in a file name.
std::string testName() {
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name =
        test == nullptr ? "none" : std::string(test->test_suite_name()) + "." + test->name();
    for (char& c : name) {
        const bool safe = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                          (c >= '0' && c <= '9') || c == '.' || c == '_' || c == '-';
        c = safe ? c : '_';
    }
    return name.substr(0, 80);
}

bool keepTestDirs() {
    const char* keep = std::getenv("REPOLL_KEEP_TEST_DIRS");
    return keep != nullptr && *keep != '\0';
}

// Directories a test made unreadable or unwritable would stop their removal.
void makeRemovable(const fs::path& directory) {
    std::error_code ignored;
    fs::permissions(directory, fs::perms::owner_all, fs::perm_options::add, ignored);
    for (fs::directory_iterator entry(directory, ignored), end; !ignored && entry != end;
         entry.increment(ignored)) {
        if (entry->is_directory(ignored) && !entry->is_symlink(ignored)) {
            makeRemovable(entry->path());
        }
    }
}

std::string displayName(const fs::directory_entry& entry) {
    std::error_code ignored;
    const bool directory = entry.is_directory(ignored) && !entry.is_symlink(ignored);
    return entry.path().filename().string() + (directory ? "/" : "");
}

}  // namespace

Station::Station() {
    std::string pattern = (fs::temp_directory_path() / ("repoll-e2e-" + testName() + "-XXXXXX"));
    if (::mkdtemp(pattern.data()) == nullptr) {
        throw std::system_error(errno, std::generic_category(), "mkdtemp " + pattern);
    }
    root_ = pattern;
}

Station::~Station() {
    if (keepTestDirs()) {
        std::cerr << "kept test directory " << root_.string() << "\n";
        return;
    }
    makeRemovable(root_);
    std::error_code ignored;
    fs::remove_all(root_, ignored);
}

fs::path Station::path(std::string_view relative) const {
    const fs::path given(relative);
    if (given.is_absolute() || std::find(given.begin(), given.end(), "..") != given.end()) {
        throw std::invalid_argument("not a path inside the station: " + std::string(relative));
    }
    return relative.empty() ? root_ : root_ / given;
}

void Station::writeFile(std::string_view relative, std::string_view bytes) const {
    const fs::path file = path(relative);
    fs::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) {
        throw std::runtime_error("cannot write " + file.string());
    }
}

std::string Station::readFile(std::string_view relative) const {
    const fs::path file = path(relative);
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        throw std::runtime_error("cannot read " + file.string());
    }
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool Station::exists(std::string_view relative) const {
    return fs::exists(fs::symlink_status(path(relative)));
}

std::vector<std::string> Station::list(std::string_view relative) const {
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(path(relative))) {
        names.push_back(displayName(entry));
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::string> Station::tree() const {
    std::vector<std::string> paths;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root_)) {
        const fs::path below = entry.path().lexically_relative(root_);
        paths.push_back((below.parent_path() / displayName(entry)).generic_string());
    }
    std::sort(paths.begin(), paths.end());
    return paths;
}

void Station::makeDirectory(std::string_view relative) const {
    fs::create_directories(path(relative));
}

void Station::setPermissions(std::string_view relative, fs::perms permissions) const {
    fs::permissions(path(relative), permissions, fs::perm_options::replace);
}

void Station::setModified(std::string_view relative, std::time_t seconds) const {
    const fs::path file = path(relative);
    const timespec times[2] = {{seconds, 0}, {seconds, 0}};
    if (::utimensat(AT_FDCWD, file.c_str(), times, AT_SYMLINK_NOFOLLOW) != 0) {
        throw std::system_error(errno, std::generic_category(), "utimensat " + file.string());
    }
}

}  // namespace repoll::e2e
