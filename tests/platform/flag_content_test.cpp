#include "platform/flag_content.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace repoll::platform {
namespace {

TEST(FlagContent, AFlagHoldsTheProcessIdAndALineFeed) {
    EXPECT_EQ(flagContentOf(4711), "4711\n");
    EXPECT_EQ(flagContentOf(1), "1\n");
    EXPECT_EQ(flagContentOf(2147483647), "2147483647\n");
}

// What is read back as a process id: the digits alone, with a line end of
// either kind or none; everything else names no process.
TEST(FlagContent, TheProcessIdReadBack) {
    const struct {
        std::string content;
        std::optional<long> processId;
    } cases[] = {
        {"4711\n", 4711},
        {"4711\r\n", 4711},
        {"4711", 4711},
        {"0000000042\n", 42},
        {"2147483647\n", 2147483647},
        {"", std::nullopt},
        {"\n", std::nullopt},
        {"4711\n\n", std::nullopt},
        {"4711\r", std::nullopt},
        {"4711\nbinkd\n", std::nullopt},
        {" 4711\n", std::nullopt},
        {"-4711\n", std::nullopt},
        {"+4711\n", std::nullopt},
        {"47a1\n", std::nullopt},
        {"binkd 2:241/12\n", std::nullopt},
        {"12345678901\n", std::nullopt},
        {std::string("47\0"
                     "11\n",
                     5),
         std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(processIdInFlag(c.content), c.processId) << "[" << c.content << "]";
    }
    // Ten digits are read where a long holds them; on Windows it does not.
    const std::optional<long> tenDigits = processIdInFlag("9999999999\n");
    if (sizeof(long) > 4) {
        EXPECT_EQ(tenDigits, std::optional<long>(9999999999L));
    } else {
        EXPECT_EQ(tenDigits, std::nullopt);
    }
}

TEST(FlagContent, ShownWithoutTheLineEndOfItsOneLine) {
    const std::pair<std::string, std::string> cases[] = {
        {"4711\n", "4711"},   {"4711\r\n", "4711"}, {"4711", "4711"},   {"", ""},
        {"\n", ""},           {"\r\n", ""},         {"a\nb\n", "a\nb"}, {"4711\n\n", "4711\n"},
        {"4711\r", "4711\r"},
    };
    for (const auto& [content, shownContent] : cases) {
        EXPECT_EQ(flagContentShown(content), shownContent) << "[" << content << "]";
    }
}

}  // namespace
}  // namespace repoll::platform
