// An Input channel on a named pipe, which a POSIX host has beside its
// regular files: what was read from it cannot be read again, nor looked back
// at.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "channels/channel_table.h"
#include "channels/input.h"
#include "support/scratch_dir.h"

namespace repoll::channels {
namespace {

TEST(ChannelsReturn, ANamedPipeCannotBeReadAgain) {
    repoll::testing::ScratchDir dir;
    repoll::testing::RealDriveScope drives(dir);
    dir.write("IN.LOG", "a\r\n");
    ASSERT_EQ(::mkfifo(dir.path("PIPE.LOG").c_str(), 0600), 0);
    openChannel("C:\\IN.LOG", 1, OpenMode::Input);
    openChannel("C:\\PIPE.LOG", 2, OpenMode::Input);
    EXPECT_TRUE(inputCanReturn(1));
    EXPECT_FALSE(inputCanReturn(2));
    closeAllChannels();
}

TEST(ChannelsReturn, APipesDataIsNotReadAgain) {
    repoll::testing::ScratchDir dir;
    ASSERT_EQ(::mkfifo(dir.path("in.log").c_str(), 0644), 0);
    repoll::testing::RealDriveScope scope(dir);
    openChannel("C:\\IN.LOG", 1, OpenMode::Input);
    EXPECT_TRUE(atEnd(1));
    EXPECT_EQ(dataReadLast(1, 100), "");
    closeChannel(1);
}

}  // namespace
}  // namespace repoll::channels
