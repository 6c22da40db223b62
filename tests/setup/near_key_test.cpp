#include "setup/near_key.h"

#include <gtest/gtest.h>

#include <string_view>

namespace repoll::setup {
namespace {

struct NearCase {
    std::string_view item;
    std::string_view key;
    bool nearMiss;
};

TEST(NearKey, TwoEditsOrAnAbbreviationOfFourLetters) {
    const NearCase cases[] = {
        {"outbond C:\\OUT", "OUTBOUND", true},    // a letter left out
        {"outboundd", "OUTBOUND", false},         // begins with the key: the key's own
        {"OUTBOUND=C:\\OUT", "OUTBOUND", false},  // the key's own, in any case
        {"outbuond C:\\OUT", "OUTBOUND", true},   // two letters changed
        {"otbond C:\\OUT", "OUTBOUND", true},     // two left out
        {"otbnd C:\\OUT", "OUTBOUND", false},     // three left out
        {"outbounx C:\\OUT", "OUTBOUND", true},   // one changed
        {"aoutbound C:\\OUT", "OUTBOUND", true},  // one put in before
        {"Outb=C:\\OUT", "OUTBOUND", true},       // four letters of it
        {"outbou;x", "OUTBOUND", true},           // the word ends at the ";"
        {"out C:\\OUT", "OUTBOUND", false},       // three letters are too few
        {"inbound C:\\IN", "OUTBOUND", false},    // three edits
        {"outbound_dir C:\\OUT", "OUTBOUND", false},
        {"logfle C:\\M.LOG", "LOGFILE", true},
        {"LOGF\tC:\\M.LOG", "LOGFILE", true},
        {"log C:\\M.LOG", "LOGFILE", false},
        {"loglevel 3", "LOGFILE", false},
        {"logfiles C:\\M.LOG", "LOGFILE", false},  // read as the logfile key
        {"", "OUTBOUND", false},
        {"; outbond C:\\OUT", "OUTBOUND", false},  // a comment's key word is empty
    };
    for (const NearCase& c : cases) {
        EXPECT_EQ(isNearMissOf(c.item, c.key), c.nearMiss) << c.item << " for " << c.key;
    }
}

TEST(NearKey, TheKeyWordEndsAtABlankATabAnEqualsSignOrASemicolon) {
    EXPECT_EQ(keyWord("outbond C:\\OUT"), "outbond");
    EXPECT_EQ(keyWord("outbond\tC:\\OUT"), "outbond");
    EXPECT_EQ(keyWord("outbond=C:\\OUT"), "outbond");
    EXPECT_EQ(keyWord("outbond;x"), "outbond");
    EXPECT_EQ(keyWord("outbond"), "outbond");
    EXPECT_EQ(keyWord(" outbond"), "");
}

TEST(NearKey, TheBytesOfAByteOrderMark) {
    EXPECT_TRUE(beginsWithByteOrderMark("\xEF\xBB\xBFoutbound C:\\OUT"));
    EXPECT_TRUE(beginsWithByteOrderMark("\xFF\xFEo"));
    EXPECT_TRUE(beginsWithByteOrderMark("\xFE\xFF"));
    EXPECT_FALSE(beginsWithByteOrderMark("\xEF\xBB"));
    EXPECT_FALSE(beginsWithByteOrderMark("outbound \xEF\xBB\xBF"));
    EXPECT_FALSE(beginsWithByteOrderMark(""));
}

}  // namespace
}  // namespace repoll::setup
