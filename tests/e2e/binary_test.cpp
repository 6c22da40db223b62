/*
 * Checks that the path REPOLL_BINARY exists, without running what stands there.
 */
#include <gtest/gtest.h>

#include <filesystem>

TEST(Binary, IsBuilt) {
    EXPECT_TRUE(std::filesystem::exists(REPOLL_BINARY));
}
