// The POSIX host's calls on real files whose sizes, offsets and times do not
// fit in 32 bits: a 32-bit build must see them as a 64-bit one does.
#include "platform/host_files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <string>

#include "support/scratch_dir.h"

namespace repoll::platform {
namespace {

using repoll::testing::ScratchDir;

// Beyond 4 GiB, and a second of 2038 after the last one that 32 bits hold.
constexpr std::uint64_t BeyondFourGiB = (std::uint64_t{1} << 32) + 5;
constexpr std::int64_t After2038 = (std::int64_t{1} << 31) + 100;

TEST(HostFilesPosix, SizesOffsetsAndTimesBeyond32Bits) {
    ScratchDir dir;
    dir.write("BIG.LOG", "");
    const std::string path = dir.path("BIG.LOG");
    // Sparse: it takes no room on the disk.
    ASSERT_EQ(::truncate(path.c_str(), static_cast<off_t>(BeyondFourGiB)), 0);
    const auto at = static_cast<time_t>(After2038);
    const struct timespec times[2] = {{at, 0}, {at, 0}};
    const bool timeSet = ::utimensat(AT_FDCWD, path.c_str(), times, 0) == 0;

    const HostFiles& host = systemHostFiles();
    HostFileStatus byPath;
    ASSERT_EQ(host.statusOfPath(path.c_str(), byPath), 0);
    EXPECT_EQ(byPath.sizeBytes, BeyondFourGiB);
    const int handle = host.open(path.c_str(), HostAccess::ReadWrite, false, LastLink::Follow);
    ASSERT_GE(handle, 0);
    HostFileStatus byHandle;
    EXPECT_EQ(host.status(handle, byHandle), 0);
    EXPECT_EQ(byHandle.sizeBytes, BeyondFourGiB);
    if (timeSet) {
        EXPECT_EQ(byPath.modifiedSeconds, After2038);
        EXPECT_EQ(byHandle.modifiedSeconds, After2038);
    }

    // The last bytes, written and read back at their offset.
    EXPECT_EQ(host.writeAt(handle, "end", 3, BeyondFourGiB - 3), 3);
    ASSERT_EQ(host.seek(handle, BeyondFourGiB - 4), 0);
    char tail[8] = {};
    EXPECT_EQ(host.read(handle, tail, sizeof tail), 4);
    EXPECT_EQ(std::string(tail, 4), std::string("\0end", 4));
    EXPECT_EQ(host.truncate(handle, BeyondFourGiB + 1), 0);
    EXPECT_EQ(host.status(handle, byHandle), 0);
    EXPECT_EQ(byHandle.sizeBytes, BeyondFourGiB + 1);
    EXPECT_EQ(host.close(handle), 0);
}

}  // namespace
}  // namespace repoll::platform
