#include "platform/cp437.h"

#include <gtest/gtest.h>

#include <string>

namespace repoll::platform {
namespace {

TEST(Cp437Utf16, EveryByteGoesThereAndBack) {
    std::string bytes;
    for (int byte = 0; byte < 256; ++byte) {
        bytes += static_cast<char>(byte);
    }
    const std::u16string text = cp437ToUtf16(bytes);
    ASSERT_EQ(text.size(), 256u);
    EXPECT_EQ(utf16ToCp437(text), bytes);
    EXPECT_EQ(wideToCp437(cp437ToWide(bytes)), bytes);
}

struct MappedCase {
    std::string bytes;
    std::u16string text;
};

TEST(Cp437Utf16, ControlsStayControlsAndTheUpperHalfIsItsGlyphs) {
    const MappedCase cases[] = {
        {"C:\\MAILER", u"C:\\MAILER"},
        {"\t\r\n\x1a\x7f", u"\t\r\n\x1a\x7f"},
        {"Pr\x81"
         "fung",
         u"Pr\u00fcfung"},
        {"\x8e\x99\x9a\xe1", u"\u00c4\u00d6\u00dc\u00df"},
        {"\xb0\xc9\xcd\xbb", u"\u2591\u2554\u2550\u2557"},
        {"\xff", u"\u00a0"},
    };
    for (const MappedCase& c : cases) {
        EXPECT_EQ(cp437ToUtf16(c.bytes), c.text) << c.bytes;
        EXPECT_EQ(utf16ToCp437(c.text), c.bytes) << c.bytes;
    }
}

struct UnmappableCase {
    std::u16string text;
    std::string bytes;
};

// A character that code page 437 lacks is one "?", which no file name holds:
// a glyph of a control byte is no control byte, a pair of surrogates is one
// character and a lone one is one too.
TEST(Cp437Utf16, ACharacterWithoutAByteIsOneQuestionMark) {
    const UnmappableCase cases[] = {
        {u"\u4e2d\u6587.txt", "??.txt"},
        {u"\u263a", "?"},
        {u"\u20ac", "?"},
        {u"a\U0001F600b", "a?b"},
        {std::u16string(u"a") + char16_t{0xD800} + u"b", "a?b"},
        {std::u16string(u"a") + char16_t{0xDC00}, "a?"},
    };
    for (const UnmappableCase& c : cases) {
        EXPECT_EQ(utf16ToCp437(c.text), c.bytes) << c.bytes;
    }
}

}  // namespace
}  // namespace repoll::platform
