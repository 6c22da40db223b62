#include "support/scratch_dir.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <optional>
#include <random>
#include <stdexcept>
#include <system_error>

#include "channels/channel_table.h"
#include "platform/drives.h"
#include "platform/host_files.h"

namespace repoll::testing {

// "rs" and six hex digits: an 8.3 name, made only if it was not there.
ScratchDir::ScratchDir() {
    static std::mt19937 draw{std::random_device{}()};
    const std::filesystem::path temporary = std::filesystem::temp_directory_path();
    for (int tries = 0; tries < 100; ++tries) {
        char name[9];
        std::snprintf(name, sizeof name, "rs%06x", static_cast<unsigned>(draw() & 0xFFFFFF));
        if (std::filesystem::create_directory(temporary / name)) {
            root = temporary / name;
            return;
        }
    }
    throw std::runtime_error("no scratch directory could be made");
}

ScratchDir::~ScratchDir() {
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
}

// In the host's own separators, as the program names the file.
std::string ScratchDir::path(std::string_view name) const {
    return (root / name).make_preferred().string();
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
