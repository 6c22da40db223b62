#include "support/temp_dir.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/drives.h"
#include "platform/host_files.h"
#include "prims/channels.h"

namespace repoll::testing {

TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "repoll-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        ADD_FAILURE() << "no temporary directory";
    }
    path = pattern;
}

TempDir::~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
}

std::string TempDir::pathOf(std::string_view name) const {
    return path + "/" + std::string(name);
}

void TempDir::write(std::string_view name, std::string_view bytes) const {
    std::ofstream file(pathOf(name), std::ios::binary | std::ios::trunc);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string TempDir::read(std::string_view name) const {
    std::ifstream file(pathOf(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

bool TempDir::exists(std::string_view name) const {
    return std::filesystem::exists(pathOf(name));
}

void TempDir::makeDirectory(std::string_view name) const {
    std::filesystem::create_directories(pathOf(name));
}

RealDriveScope::RealDriveScope(const TempDir& drive) {
    prims::closeAllChannels();
    platform::setHostFiles(platform::posixHostFiles());
    platform::loadDrives("C=" + drive.path);
}

RealDriveScope::~RealDriveScope() {
    prims::closeAllChannels();
    platform::loadDrives(std::nullopt);
}

}  // namespace repoll::testing
