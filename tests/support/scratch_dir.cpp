#include "support/scratch_dir.h"

#include <stdlib.h>

#include <fstream>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <system_error>

#include "channels/channel_table.h"
#include "platform/drives.h"
#include "platform/host_files.h"

namespace repoll::testing {

ScratchDir::ScratchDir() {
    std::string pattern = "/tmp/rsXXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("mkdtemp failed");
    }
    root = pattern;
}

ScratchDir::~ScratchDir() {
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
}

std::string ScratchDir::path(std::string_view name) const {
    return (root / name).string();
}

void ScratchDir::write(std::string_view name, std::string_view bytes) const {
    std::filesystem::create_directories((root / name).parent_path());
    std::ofstream out(root / name, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string ScratchDir::read(std::string_view name) const {
    std::ifstream in(root / name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool ScratchDir::exists(std::string_view name) const {
    return std::filesystem::exists(root / name);
}

void ScratchDir::makeDirectory(std::string_view name) const {
    std::filesystem::create_directories(root / name);
}

RealDriveScope::RealDriveScope(const ScratchDir& drive) {
    channels::closeAllChannels();
    platform::setHostFiles(platform::systemHostFiles());
    platform::loadDrives("C=" + drive.root.string());
}

RealDriveScope::~RealDriveScope() {
    channels::closeAllChannels();
    platform::loadDrives(std::nullopt);
}

}  // namespace repoll::testing
