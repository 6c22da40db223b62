#include "channels/channel_table.h"
#include "channels/input.h"
#include "channels/output.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "errors/run_error.h"
#include "platform/drives.h"
#include "support/fake_host.h"
#include "support/raised_code.h"
#include "support/scratch_dir.h"

namespace repoll::channels {
namespace {

using namespace std::literals;
using errors::ErrorCode;
using repoll::testing::FakeCall;
using repoll::testing::FakeFault;
using repoll::testing::FakeHostScope;
using repoll::testing::raisedCode;
using repoll::testing::RealDriveScope;
using repoll::testing::ScratchDir;

// Zero can serve as the marker because no failed read yields it: raisedCode gives 0 just when
// nothing was raised.
constexpr int AtEndAfterTheItems = 0;

// One file's bytes and what reading them gives. The fields are views, so the strings behind them
// must outlive the expectItems call. Temporaries written inside the call's braces do, as they live
// to the end of the full expression.
struct ItemCase {
    // A literal with a NUL inside needs the sv suffix. Without it the view is made from a C string
    // and stops at the first NUL, so "a\0b" would test a single "a".
    std::string_view bytes;
    // The items in reading order. An empty list means that the first atEnd or readItem already
    // meets what "then" describes.
    std::vector<std::string_view> items;
    // AtEndAfterTheItems, or the code of the read that follows them while
    // atEnd is still false.
    int then = AtEndAfterTheItems;
};

// Reads the file the way the stages do: atEnd before every readItem.
void expectItems(const ItemCase& c) {
    // Reading one byte at a time puts a block border between each pair of bytes, so a CR and its
    // LF, or a closing quote and the blanks after it, arrive separately. The large size lets a
    // short file come in one piece. The items must not differ between the two.
    for (const std::size_t readBytes :
         {std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{7}, std::size_t{1} << 20}) {
        // Nothing here closes channel 1, and a number in use is refused with 55. Each pass
        // therefore needs its own scope, whose end has to free the number for the next one.
        FakeHostScope scope("C=/c");
        scope.host.addFile("/c/in.log", c.bytes);
        scope.host.maxReadBytes = readBytes;
        // Failures are reported at the lines of this shared helper, so the trace is what tells
        // which byte string and read size were at fault.
        SCOPED_TRACE(::testing::Message() << "bytes [" << c.bytes << "] read by " << readBytes);
        openChannel("C:\\IN.LOG", 1, OpenMode::Input);
        for (const std::string_view item : c.items) {
            // An assertion that stops here leaves this helper alone, not the calling test, which
            // goes on with its next case.
            ASSERT_FALSE(atEnd(1));
            EXPECT_EQ(readItem(1), item);
        }
        // At the end of the data atEnd must stay true when asked again, and a read beyond it
        // raises 62.
        if (c.then == AtEndAfterTheItems) {
            EXPECT_TRUE(atEnd(1));
            EXPECT_TRUE(atEnd(1));
            EXPECT_EQ(raisedCode([] { readItem(1); }), 62);
        } else {
            // Bytes are still there, so atEnd says false, yet no item can be made of them. Three
            // blanks and nothing else raise 62 at the read, and an overlong item raises 5.
            EXPECT_FALSE(atEnd(1));
            EXPECT_EQ(raisedCode([] { readItem(1); }), c.then);
        }
    }
}

TEST(Channels, ItemsOfByteStrings) {
    // Leading tabs and spaces are trimmed, but at the end just spaces: "\tx\t" gives "x\t". A
    // quote as the very first byte makes a quoted item. After a tab the item is unquoted, so
    // "\t\"a,b\"" ends at the comma, and the quote rule then turns "\"a" into "a" and leaves "b\""
    // as it is. Literals are split after \x1a where a hex digit follows, since the escape would
    // otherwise swallow it.
    const ItemCase cases[] = {
        {"", {}},
        {"   ", {}, 62},
        {"a,b\r\nc\r\n", {"a", "b", "c"}},
        {"\r\n", {""}},
        {"ab\ncd\n", {"ab", "cd"}},
        {"a\rb\r\n", {"a", "b"}},
        {"ab\x1a"
         "cd\r\n",
         {"ab"}},
        {"\"a,b\" , c\r\n", {"a,b", "c"}},
        {"  x  \r\n", {"x"}},
        {"\tx\t\r\n", {"x\t"}},
        {"outbound c:\\x, two\r\n", {"outbound c:\\x", "two"}},
        {"a,\r\n", {"a", ""}},
        {"   \r\n", {""}},
        {"ab", {"ab"}},
        {"a\r\r\n", {"a", ""}},
        {"a\r\n\n", {"a", ""}},
        {"a b  c  ,d", {"a b  c", "d"}},
        {"x   \t  \r\n", {"x   \t"}},
        {"  \t  x\r\n", {"x"}},
        // NUL is dropped wherever it stands.
        {"a\0b\r\n"sv, {"ab"}},
        {"\0\0"sv, {""}},
        // Quoted items run over lines to the next quote and are not trimmed.
        {"\"multi\r\nline\"\r\nnext\r\n", {"multi\r\nline", "next"}},
        {"\" a \"\r\n", {" a "}},
        {"\"a\0b\""sv, {"ab"}},
        {"\"abc", {"abc"}},
        {"\"\"", {""}},
        {"\"a\"   ,b", {"a", "b"}},
        {"\"a\"\r", {"a"}},
        {"\"abc\"  \r\n\r\n", {"abc", ""}},
        // After the closing quote another byte is left for the next item.
        {"\"abc\"def\r\n", {"abc", "def"}},
        {"\"abc\"\n", {"abc"}},
        {"\"a\" \x1a", {"a"}},
        // The quote rule again, after leading tabs and spaces are trimmed.
        {"\t\"a b\" c\r\n", {"a b"}},
        {" \t \"quoted\" tail\r\n", {"quoted"}},
        {"\t\"abc\r\n", {"abc"}},
        {"\t\"a,b\"\r\n", {"a", "b\""}},
        {"a\"b\"c\r\n", {"a\"b\"c"}},
        // Ctrl-Z is the end of the data, wherever it stands.
        {"a\r\n\x1a\r\nb", {"a"}},
        {"\x1a", {}},
        {"   \x1a  ", {}, 62},
        {"a\x1a\x1a", {"a"}},
    };
    for (const ItemCase& c : cases) {
        expectItems(c);
    }
}

// Every byte that ends an item ends one item, a lone LF as much as a CR or a
// comma; an LF right after a CR is part of that CR's line end, and no other
// pair of bytes is.
TEST(Channels, ALoneLfEndsAnItem) {
    // Worked through, "\n\r\r\n\n" is LF, CR, CR with its LF, and LF, which makes four empty
    // items. The order decides: "\r\n" is one line end, "\n\r" is two. A NUL or a blank between
    // two line ends does not make a further item, as in "a\n\0\rb".
    const ItemCase cases[] = {
        {"\n", {""}},
        {"\r", {""}},
        {"\r\n", {""}},
        {"\n\r", {"", ""}},
        {"\n\n", {"", ""}},
        {"\r\r", {"", ""}},
        {"\r\r\n", {"", ""}},
        {"\r\n\n", {"", ""}},
        {"\n\r\n", {"", ""}},
        {"\r\n\r\n", {"", ""}},
        {"\n\r\r\n\n", {"", "", "", ""}},
        {",\n", {"", ""}},
        {"\n,", {"", ""}},
        // Lines with LF ends, as a Linux editor saves them.
        {"ab\ncd", {"ab", "cd"}},
        {"outbound C:\\OUTBOUND\nlogfile C:\\MAILER\\MAILER.LOG\n",
         {"outbound C:\\OUTBOUND", "logfile C:\\MAILER\\MAILER.LOG"}},
        {"a\r\nb\nc\r\n", {"a", "b", "c"}},
        {"a,b\nc\n", {"a", "b", "c"}},
        {"ab\n\rcd\r\n", {"ab", "", "cd"}},
        {"ab\n\r\rcd\r\n", {"ab", "", "", "cd"}},
        {"a\n\n\r\n", {"a", "", ""}},
        {"a\n\0\rb\r\n"sv, {"a", "", "b"}},
        {"a\0\nb"sv, {"a", "b"}},
        {"\n\0"sv, {"", ""}},
        {"a\n\x1a"
         "b\n",
         {"a"}},
        // Blanks around the item are trimmed as before a CR.
        {"  x  \n", {"x"}},
        {"\tx\t\n", {"x\t"}},
        {"a\n \rb\r\n", {"a", "", "b"}},
        {"   \n", {""}},
        // After a quoted item's closing quote an LF ends it as a CR does.
        {"\"a,b\" \nc\n", {"a,b", "c"}},
        {"\"a\"\n\n", {"a", ""}},
        {"\"a\"\n\r\n", {"a", ""}},
        {"\"a\"\r\n\n", {"a", ""}},
        {"\"a\"\n", {"a"}},
        {"\n\"quoted\" tail\r\n", {"", "quoted", "tail"}},
        // Between the quotes nothing changes: an LF is a byte of the item.
        {"\"multi\nline\"\nnext\n", {"multi\nline", "next"}},
        {"\"a\n\r\nb\"\n", {"a\n\r\nb"}},
        // An unquoted item that begins with a quote after its blanks ends at
        // its LF all the same.
        {"\t\"a\nb\"\n", {"a", "b\""}},
    };
    for (const ItemCase& c : cases) {
        expectItems(c);
    }
}

TEST(Channels, AtEndConsumesNothing) {
    FakeHostScope scope("C=/c");
    scope.host.addFile("/c/in.log", "  \r\n");
    openChannel("C:\\IN.LOG", 1, OpenMode::Input);
    // If atEnd skipped blanks or the line end while looking ahead, the file's one item, an empty
    // string, would be gone before readItem asks for it.
    for (int i = 0; i < 5; ++i) {
        EXPECT_FALSE(atEnd(1)) << "blanks and line ends are data";
    }
    EXPECT_EQ(readItem(1), "");
    EXPECT_TRUE(atEnd(1));
}

TEST(Channels, LongItems) {
    const std::string thousand(1000, 'x');
    // 32767 bytes is the longest item accepted; the next string, one byte longer, raises 5.
    const std::string longest(32767, 'y');
    const std::string tooLong(32768, 'z');
    const std::string manySpaces(100000, ' ');
    // What is trimmed or dropped does not count towards the length. The 100000 spaces after the
    // longest item vanish, and after "\t\"ab\"" the 65536 bytes behind the second quote are thrown
    // away, leaving "ab".
    const std::string lines = thousand + "\r\n" + longest + manySpaces + "\r\n" + "\t\"ab\"" +
                              tooLong + tooLong + "\r\n" + "\"" + longest + "\"\r\n";
    expectItems({lines, {thousand, longest, "ab", longest}});
    expectItems({thousand + "\n" + longest + manySpaces + "\n" + longest + "\n",
                 {thousand, longest, longest}});
    expectItems({tooLong + "\r\n", {}, 5});
    expectItems({tooLong + "\n", {}, 5});
    expectItems({"a\n" + tooLong, {"a"}, 5});
    // The space is inside the item once a "y" follows it, so this one counts 32769 bytes and
    // fails, although the same item with spaces alone behind it passes.
    expectItems({longest + " y\r\n", {}, 5});
    expectItems({"\"" + tooLong + "\"", {}, 5});
    // Here the text between the quotes is itself too long, so the quote rule cannot save it as it
    // did for "ab".
    expectItems({"\t\"" + tooLong + "\"", {}, 5});
}

TEST(Channels, AnEndlessItemFailsFastWithBoundedReading) {
    FakeHostScope scope("C=/c");
    // 200 MB of log text without a comma or a line end: one item.
    testing::FakeEntry& log = scope.host.addFile("/c/big.log", "? 05 Mar 14:07 a log line\t");
    log.repeatedToBytes = 200'000'000;
    openChannel("C:\\BIG.LOG", 1, OpenMode::Input);
    ASSERT_FALSE(atEnd(1));
    // The text has tabs, which are not trimmed at an item's end, so the length keeps growing and
    // the read gives up with 5 soon after 32767 bytes.
    EXPECT_EQ(raisedCode([] { readItem(1); }), 5);
    // Reading on to look for the item's end would take in all 200 MB. The bound leaves room for
    // reading ahead by blocks but not for that.
    EXPECT_LT(scope.host.bytesRead, 200'000u);
}

// An item takes at most a mebibyte of the file, the bytes it drops (NUL) and
// the blanks it trims counted; the byte that ends it may be the last of them.
struct ReachCase {
    const char* why;
    std::string bytes;
    std::vector<std::string> items;  // read before the end, or before the refusal
    bool refused;
};

constexpr std::size_t Reach = std::size_t{1} << 20;

std::string repeated(std::size_t count, char byte) {
    return std::string(count, byte);
}

TEST(Channels, AnItemReachesAMebibyteOfTheFileAtMost) {
    const ReachCase cases[] = {
        {"NULs, then a line end as the last byte",
         repeated(Reach - 1, '\0') + "\nx",
         {"", "x"},
         false},
        {"NULs up to the reach", repeated(Reach, '\0') + "\nx", {}, true},
        {"a CR as the last byte, its LF after it",
         repeated(Reach - 1, '\0') + "\r\nx",
         {"", "x"},
         false},
        {"leading blanks, then a line end", repeated(Reach - 1, ' ') + "\nx", {"", "x"}, false},
        {"leading blanks up to the reach", repeated(Reach, ' ') + "x\n", {}, true},
        {"blanks before a comma", "a," + repeated(Reach - 1, ' ') + ",b", {"a", "", "b"}, false},
        {"trailing blanks, then a comma",
         "a,x" + repeated(Reach - 2, ' ') + ",b",
         {"a", "x", "b"},
         false},
        {"trailing blanks up to the reach", "a,x" + repeated(Reach - 1, ' ') + ",b", {"a"}, true},
        {"tabs of an item of one quoted text", "\t\t\"q\"" + repeated(Reach, 'z'), {}, true},
        {"a quote never closed", "\"q" + repeated(Reach, '\0') + "\"", {}, true},
        {"blanks after the closing quote", "\"q\"" + repeated(Reach, ' ') + ",b", {}, true},
        {"blanks after the closing quote, then a comma",
         "\"q\"" + repeated(Reach - 4, ' ') + ",b",
         {"q", "b"},
         false},
    };
    for (const ReachCase& c : cases) {
        for (const std::size_t readBytes : {std::size_t{4096}, std::size_t{100'000}, Reach}) {
            SCOPED_TRACE(::testing::Message() << c.why << ", read by " << readBytes);
            FakeHostScope scope("C=/c");
            scope.host.addFile("/c/in.log", c.bytes);
            scope.host.maxReadBytes = readBytes;
            openChannel("C:\\IN.LOG", 1, OpenMode::Input);
            for (const std::string& item : c.items) {
                ASSERT_FALSE(atEnd(1));
                EXPECT_EQ(readItem(1), item);
            }
            if (!c.refused) {
                EXPECT_TRUE(atEnd(1));
                continue;
            }
            try {
                readItem(1);
                ADD_FAILURE() << "the item was read";
            } catch (const errors::RunError& error) {
                EXPECT_EQ(error.code, errors::ErrorCode::IllegalFunctionCall);
                EXPECT_EQ(error.cause, errors::FailureCause::ItemWithoutEnd);
                EXPECT_EQ(error.dosName, "C:\\IN.LOG");
                EXPECT_EQ(error.hostPath, "/c/in.log");
            }
        }
    }
}

// A sparse file of 4 GiB holds nothing but NULs: the read ends at its first
// mebibyte.
TEST(Channels, AFileOfZerosEndsAtTheReach) {
    FakeHostScope scope("C=/c");
    testing::FakeEntry& zeros = scope.host.addFile("/c/zeros.log", std::string(4096, '\0'));
    zeros.repeatedToBytes = std::uint64_t{4} << 30;
    openChannel("C:\\ZEROS.LOG", 1, OpenMode::Input);
    ASSERT_FALSE(atEnd(1));
    EXPECT_EQ(raisedCode([] { readItem(1); }), 5);
    EXPECT_LE(scope.host.bytesRead, Reach + 128 * 1024);
}

TEST(Channels, AFailedReadIsNoEndOfData) {
    FakeHostScope scope("C=/c");
    scope.host.addFile("/c/in.log", "a,b");
    // The first read brings "a,", enough to finish the item "a". The "b" needs another read, and
    // that is the one made to fail.
    scope.host.maxReadBytes = 2;
    openChannel("C:\\IN.LOG", 1, OpenMode::Input);
    EXPECT_EQ(readItem(1), "a");
    scope.host.readErrno = EIO;
    // Answering true here would let a loop of atEnd and readItem take a half-read file for a
    // complete one. The error has to be raised from both calls.
    EXPECT_EQ(raisedCode([] { atEnd(1); }), 75);
    EXPECT_EQ(raisedCode([] { readItem(1); }), 75);
}

// ---- Opening, numbers and modes ----

struct OpenCase {
    std::string_view path;
    ChannelNumber number;
    OpenMode mode;
    int code;
};

TEST(Channels, OpeningChecksInTheirOrder) {
    // Rows with two faults show which check comes first. "A,B" on number 0 gives 64, the name's
    // code, not 52. "KYBD:" gives 52 on number 0 and 68 on number 1, so a device is refused after
    // the number is checked. The two DURAZA rows stand on either side of the eight-character
    // limit: nine give 64, eight pass and end in 53 because the file is missing.
    const OpenCase cases[] = {
        {"", 1, OpenMode::Input, 52},
        {"", 0, OpenMode::Output, 52},
        {"x.log", 0, OpenMode::Input, 52},
        {"x.log", 256, OpenMode::Input, 52},
        {"x.log", -1, OpenMode::Append, 52},
        {"x.log", 255, OpenMode::Input, 0},
        // The name is looked at before the number.
        {"A,B", 0, OpenMode::Input, 64},
        {"e:x.log", 0, OpenMode::Input, 68},
        // A device channel passes the name step, then the number step, then fails.
        {"KYBD:", 0, OpenMode::Input, 52},
        {"kybd:", 1, OpenMode::Input, 68},
        {"COM1:9600,N,8,1", 1, OpenMode::Output, 68},
        {"lpt3:", 1, OpenMode::Append, 68},
        {"pipe:x", 1, OpenMode::Input, 68},
        {"COM3:", 1, OpenMode::Input, 64},  // no device channel: a name refuses ":"
        {"KYBD", 1, OpenMode::Input, 53},
        {"DURAZA123.cfg", 1, OpenMode::Input, 64},
        {"DURAZA12.cfg", 1, OpenMode::Input, 53},
        {"c:\\nosuch\\x.log", 1, OpenMode::Input, 76},
        {"nul", 1, OpenMode::Input, 0},
    };
    // Many rows use number 1 and some of them open it, so each row starts from a new scope.
    for (const OpenCase& c : cases) {
        FakeHostScope scope("C=/c");
        scope.host.addFile("/c/x.log", "x");
        EXPECT_EQ(raisedCode([&] { openChannel(c.path, c.number, c.mode); }), c.code)
            << "[" << c.path << "] on " << c.number;
    }
}

TEST(Channels, ANumberOrAWrittenFileIsTakenOnce) {
    // The second argument is the directory where bare names are looked up: "x.log" below is the
    // same file as "C:\\BT\\X.LOG".
    FakeHostScope scope("C=/c", "/c/bt");
    scope.host.addFile("/c/bt/x.log", "x");
    scope.host.addFile("/c/bt/y.log", "y");
    openChannel("x.log", 1, OpenMode::Input);
    EXPECT_EQ(raisedCode([] { openChannel("y.log", 1, OpenMode::Input); }), 55);
    // On a free number this device name gives 68. The 55 shows that a number in use is noticed
    // before the device is refused.
    EXPECT_EQ(raisedCode([] { openChannel("KYBD:", 1, OpenMode::Input); }), 55);
    // Several readers may share a file; a writer has it alone.
    EXPECT_EQ(raisedCode([] { openChannel("c:\\bt\\X.LOG", 3, OpenMode::Input); }), 0);
    // Channels 1 and 3 are reading the file, so even appending to it is refused.
    EXPECT_EQ(raisedCode([] { openChannel("C:\\BT\\X.LOG", 5, OpenMode::Append); }), 55);
    EXPECT_EQ(raisedCode([] { openChannel("x.log", 2, OpenMode::Output); }), 55);
    // The same file by another spelling of its name is the same file.
    EXPECT_EQ(raisedCode([] { openChannel("C:/BT/X.LOG", 2, OpenMode::Output); }), 55);
    EXPECT_EQ(raisedCode([] { openChannel("C:\\BT\\\\X.LOG", 2, OpenMode::Append); }), 55);
    // The refused openings must not have claimed number 2, which is still unopened and is used on
    // the next line.
    EXPECT_EQ(raisedCode([] { atEnd(2); }), 52);
    openChannel("y.log", 2, OpenMode::Output);
    EXPECT_EQ(raisedCode([] { openChannel("Y.LOG", 4, OpenMode::Append); }), 55);
    // On purpose: only Output and Append look for the name on other channels.
    EXPECT_EQ(raisedCode([] { openChannel("Y.LOG", 4, OpenMode::Input); }), 0);
    // Both readers have to go before the file can be written; with either one left the Append
    // below would give 55.
    closeChannel(1);
    closeChannel(3);
    EXPECT_EQ(raisedCode([] { openChannel("x.log", 1, OpenMode::Append); }), 0);
}

TEST(Channels, AFailedOpeningLeavesTheNumberFree) {
    FakeHostScope scope("C=/c");
    scope.host.addFile("/c/x.log", "x");
    EXPECT_EQ(raisedCode([] { openChannel("c:\\missing.log", 1, OpenMode::Input); }), 53);
    // 52 means that the number is not open, so the failed opening left no half-made channel
    // behind, and the next opening can take the same number.
    EXPECT_EQ(raisedCode([] { atEnd(1); }), 52);
    openChannel("c:\\x.log", 1, OpenMode::Input);
    EXPECT_EQ(readItem(1), "x");
}

// The file a stage opens is named in every failure of its open and of its
// reads, whichever layer raised it.
TEST(Channels, EveryFailureOfAChannelCarriesTheFileAsTheStageNamedIt) {
    FakeHostScope scope("C=/c");
    scope.host.addFile("/c/blanks.log", "a,   ");
    scope.host.addFile("/c/long.log", std::string(32768, 'x'));
    scope.host.addFile("/c/x.log", "x");
    const auto named = [](std::string name) {
        return errors::NamedFile{
            .name = std::move(name),
            .role = errors::FileRole::ScannedLog,
            .origin = {.source = errors::NameSource::CommandTail, .text = "TAIL"}};
    };
    struct FailureCase {
        const char* why;
        std::string name;
        std::function<void()> action;
        ErrorCode code;
    };
    const FailureCase cases[] = {
        {"no name", "", [] {}, ErrorCode::BadFileNameOrNumber},
        {"a name the rules refuse", "C:\\A+B.LOG", [] {}, ErrorCode::BadFileName},
        {"a device", "KYBD:", [] {}, ErrorCode::DeviceUnavailable},
        {"a file that is not there", "C:\\NOSUCH.LOG", [] {}, ErrorCode::FileNotFound},
        {"only blanks after the last item", "C:\\BLANKS.LOG",
         [] {
             readItem(1);
             readItem(1);
         },
         ErrorCode::InputPastEnd},
        {"an item too long", "C:\\LONG.LOG", [] { readItem(1); }, ErrorCode::IllegalFunctionCall},
    };
    for (const FailureCase& c : cases) {
        closeAllChannels();
        const std::optional<errors::RunError> error = testing::raisedError([&] {
            openChannel(named(c.name), 1, OpenMode::Input);
            c.action();
        });
        ASSERT_TRUE(error) << c.why;
        EXPECT_EQ(error->code, c.code) << c.why;
        EXPECT_EQ(error->file.name, c.name) << c.why;
        EXPECT_EQ(error->file.role, errors::FileRole::ScannedLog) << c.why;
        EXPECT_EQ(error->file.origin.source, errors::NameSource::CommandTail) << c.why;
        EXPECT_EQ(error->file.origin.text, "TAIL") << c.why;
    }
    // A writer finds the file on a channel that reads it.
    closeAllChannels();
    openChannel("C:\\X.LOG", 1, OpenMode::Input);
    const std::optional<errors::RunError> taken = testing::raisedError([&] {
        openChannel(errors::NamedFile{.name = "C:\\X.LOG", .role = errors::FileRole::MailerLog}, 5,
                    OpenMode::Append);
    });
    ASSERT_TRUE(taken);
    EXPECT_EQ(taken->cause, errors::FailureCause::OpenOnChannel);
    EXPECT_EQ(taken->file.role, errors::FileRole::MailerLog);
}

// A path resolved once opens as its name would, its refusal raised in the
// open's own order: a refused name before a taken number.
TEST(Channels, APathResolvedOnceOpensAsItsName) {
    FakeHostScope scope("C=/c");
    scope.host.addFile("/c/x.log", "x");
    const ChannelPath resolved = resolveChannelPath("c:\\x.log");
    ASSERT_TRUE(resolved.path);
    EXPECT_EQ(resolved.path->text, "C:\\X.LOG");
    openChannel(resolved, {}, 1, OpenMode::Input);
    EXPECT_EQ(readItem(1), "x");
    EXPECT_EQ(raisedCode([&] { openChannel(resolveChannelPath("a+b"), {}, 1, OpenMode::Input); }),
              64);
    EXPECT_EQ(raisedCode([&] { openChannel(resolveChannelPath("kybd:"), {}, 2, OpenMode::Input); }),
              68);
    EXPECT_EQ(raisedCode([&] { openChannel(resolveChannelPath(""), {}, 2, OpenMode::Input); }), 52);
}

TEST(Channels, OperationsOnNumbersAndModes) {
    FakeHostScope scope("C=/c");
    scope.host.addFile("/c/in.log", "x");
    openChannel("c:\\in.log", 1, OpenMode::Input);
    openChannel("c:\\out.log", 2, OpenMode::Output);
    openChannel("c:\\app.log", 5, OpenMode::Append);
    // 0, 256 and -1 lie outside the range 1 to 255, while 3 and 255 are valid but unused. All give
    // 52 alike, except to closeChannel, which does nothing for them and raises nothing.
    for (const ChannelNumber unopened : {0, 3, 255, 256, -1}) {
        EXPECT_EQ(raisedCode([&] { atEnd(unopened); }), 52) << unopened;
        EXPECT_EQ(raisedCode([&] { readItem(unopened); }), 52) << unopened;
        EXPECT_EQ(raisedCode([&] { writeChannelLine(unopened, "x"); }), 52) << unopened;
        EXPECT_EQ(raisedCode([&] { channelFileWasEmpty(unopened); }), 52) << unopened;
        EXPECT_EQ(raisedCode([&] { closeChannel(unopened); }), 0) << unopened;
    }
    // An open channel used against its mode gives 54, not 52. Append counts as writing here, just
    // as Output does.
    EXPECT_EQ(raisedCode([] { atEnd(2); }), 54);
    EXPECT_EQ(raisedCode([] { atEnd(5); }), 54);
    EXPECT_EQ(raisedCode([] { readItem(5); }), 54);
    EXPECT_EQ(raisedCode([] { writeChannelLine(1, "x"); }), 54);
    EXPECT_EQ(raisedCode([] { channelFileWasEmpty(1); }), 54);
    // The refused calls above must not have moved the reader or closed its channel.
    EXPECT_EQ(readItem(1), "x");
}

TEST(Channels, CloseAllLeavesAnEmptyTableAndNoHandle) {
    FakeHostScope scope("C=/c");
    scope.host.addFile("/c/in.log", "x");
    openChannel("c:\\in.log", 1, OpenMode::Input);
    openChannel("c:\\in.log", 3, OpenMode::Input);
    openChannel("c:\\out.log", 2, OpenMode::Output);
    // A short line waits in the channel's buffer, so finding it in the file below proves that
    // closeAllChannels writes out before it lets go.
    writeChannelLine(2, "kept");
    closeAllChannels();
    EXPECT_EQ(scope.host.openHandles, 0);
    EXPECT_EQ(scope.host.contentOf("/c/out.log"), "kept\r\n");
    for (const ChannelNumber number : {1, 2, 3}) {
        EXPECT_EQ(raisedCode([&] { openChannel("c:\\in.log", number, OpenMode::Input); }), 0);
    }
}

// ---- Writing, on real files ----

struct RealFiles {
    // The order of these two members matters: scope is built from dir, and since members are
    // destroyed in reverse, it is gone before the directory is.
    ScratchDir dir;
    RealDriveScope scope{dir};
};

// Two drives on one host directory, "/" for "\\" and a doubled "\\" all reach
// the one file that channel 1 reads: writing it stays refused.
TEST(Channels, AFileOpenUnderAnotherNameIsNotWritten) {
    RealFiles files;
    files.dir.write("scan.log", "a\r\n");
    // With C and D on one directory, names alone cannot tell that two paths are the same file; the
    // check has to look at the file they lead to.
    platform::loadDrives("C=" + files.dir.root.string() + ";D=" + files.dir.root.string());
    openChannel("C:\\SCAN.LOG", 1, OpenMode::Input);
    for (const char* alias : {"D:\\SCAN.LOG", "C:/SCAN.LOG", "C:\\\\SCAN.LOG", "d:scan.log"}) {
        SCOPED_TRACE(alias);
        EXPECT_EQ(raisedCode([&] { openChannel(alias, 5, OpenMode::Append); }), 55);
        EXPECT_EQ(raisedCode([&] { openChannel(alias, 2, OpenMode::Output); }), 55);
        EXPECT_EQ(raisedCode([&] { openChannel(alias, 3, OpenMode::Input); }), 0);
        // Frees number 3 for the next alias.
        closeChannel(3);
    }
    closeAllChannels();
    // Output was refused four times above, and none of these attempts may have cut the file.
    EXPECT_EQ(files.dir.read("scan.log"), "a\r\n");
}

TEST(Channels, OutputCutsTheOldContentsAtTheFirstWriteOut) {
    RealFiles files;
    files.dir.write("old.txt", std::string(1000, 'o'));
    openChannel("old.txt", 2, OpenMode::Output);
    // The answer is about the file as it was found at opening, not about what the channel will
    // write.
    EXPECT_FALSE(channelFileWasEmpty(2));
    writeChannelLine(2, "");
    // On purpose: opening and a short line leave the old bytes until the close.
    EXPECT_EQ(files.dir.read("old.txt").size(), 1000u);
    // The empty line is two bytes, CR and LF. The close writes them out, and with that the 1000
    // old bytes go.
    closeChannel(2);
    EXPECT_EQ(files.dir.read("old.txt"), "\r\n");
}

TEST(Channels, OutputOpenedAndClosedWithoutALineLeavesAnEmptyFile) {
    RealFiles files;
    files.dir.write("old.txt", "old contents");
    openChannel("old.txt", 2, OpenMode::Output);
    // No line was written, so there is nothing in the buffer, but the close must still cut the old
    // contents.
    closeChannel(2);
    openChannel("new.txt", 4, OpenMode::Output);
    EXPECT_TRUE(channelFileWasEmpty(4));
    closeChannel(4);
    EXPECT_EQ(files.dir.read("old.txt"), "");
    EXPECT_TRUE(files.dir.exists("new.txt"));
    EXPECT_EQ(files.dir.read("new.txt"), "");
}

TEST(Channels, LinesAreWrittenWholeWithCrLf) {
    RealFiles files;
    // Longer than the 512 bytes the buffer holds, so the line goes out in parts and must come back
    // together unbroken.
    const std::string longLine(2000, 'L');
    openChannel("lines.txt", 2, OpenMode::Output);
    writeChannelLine(2, " ");
    writeChannelLine(2, longLine);
    writeChannelLine(2, "a,\"b\"\x1a\0c"sv);
    closeChannel(2);
    // The bytes go out as given: no quoting, no trimming of the lone blank, and neither Ctrl-Z nor
    // NUL ends the line. The s suffix keeps the NUL in the expected text.
    EXPECT_EQ(files.dir.read("lines.txt"), " \r\n" + longLine + "\r\n" + "a,\"b\"\x1a\0c\r\n"s);
}

struct AppendCase {
    std::string before;
    std::string_view line;
    std::string after;
    // True for a file of zero bytes. A file holding just a Ctrl-Z is not empty.
    bool wasEmpty;
};

TEST(Channels, AppendPosition) {
    // The four long strings without line ends are measured against the last 128 bytes. In edge,
    // 138 bytes long, the Ctrl-Z at offset 10 is the first byte of that window and is overwritten.
    // In beyond, one byte longer, it falls just outside and the line goes to the very end. In twoZ
    // the earlier of two Ctrl-Z bytes wins: an added line end and the empty line's own cover
    // "\x1abb\x1a", and "cc" stays.
    const std::string tail300 = std::string(10, 'a') + "\x1a" + std::string(289, 'b');
    const std::string late = std::string(250, 'a') + "\x1a" + std::string(49, 'b');
    const std::string edge = std::string(10, 'a') + "\x1a" + std::string(127, 'b');
    const std::string beyond = std::string(10, 'a') + "\x1a" + std::string(128, 'b');
    const std::string twoZ = std::string(200, 'a') + "\x1a" + "bb\x1a" + "cc";
    const std::string lateAfterLine = std::string(248, 'a') + "\r\n\x1a" + std::string(49, 'b');
    const AppendCase cases[] = {
        {"", "abc", "abc\r\n", true},
        {"x\r\n\x1a", "new", "x\r\nnew\r\n", false},
        {"\x1a", "new", "new\r\n", false},
        // Writing never shortens: bytes the new line does not reach stay.
        {"ab\r\n\x1a"
         "0123456789",
         "x", "ab\r\nx\r\n23456789", false},
        {"abc\r\n", "x", "abc\r\nx\r\n", false},
        {lateAfterLine, "x", std::string(248, 'a') + "\r\nx\r\n" + std::string(47, 'b'), false},
        // Data that does not end with a line end where the line goes gets one
        // first, over the Ctrl-Z as at the end.
        {"abc\x1a"
         "0123456789",
         "x", "abc\r\nx\r\n456789", false},
        // A Ctrl-Z before the last 128 bytes is not looked at.
        {tail300, "x", tail300 + "\r\nx\r\n", false},
        {late, "x", std::string(250, 'a') + "\r\nx\r\n" + std::string(45, 'b'), false},
        {edge, "x", std::string(10, 'a') + "\r\nx\r\n" + std::string(123, 'b'), false},
        {beyond, "x", beyond + "\r\nx\r\n", false},
        {twoZ, "", std::string(200, 'a') + "\r\n\r\ncc", false},
    };
    for (const AppendCase& c : cases) {
        RealFiles files;
        files.dir.write("app.log", c.before);
        openChannel("app.log", 5, OpenMode::Append);
        EXPECT_EQ(channelFileWasEmpty(5), c.wasEmpty) << c.before.size();
        writeChannelLine(5, c.line);
        closeChannel(5);
        EXPECT_EQ(files.dir.read("app.log"), c.after) << "before: " << c.before.size() << " bytes";
    }
}

TEST(Channels, AppendCreatesAMissingFileAndWritesNoCtrlZAtClosing) {
    RealFiles files;
    files.dir.makeDirectory("out");
    openChannel("c:\\out\\00F1000C.REQ", 2, OpenMode::Append);
    EXPECT_TRUE(channelFileWasEmpty(2));
    writeChannelLine(2, "abc");
    closeChannel(2);
    EXPECT_EQ(files.dir.read("out/00F1000C.REQ"), "abc\r\n");
    // The same file in another case must be found, not created a second time. Closing without a
    // line then leaves its bytes alone, where Output would have emptied it.
    openChannel("C:\\OUT\\00f1000c.req", 2, OpenMode::Append);
    EXPECT_FALSE(channelFileWasEmpty(2));
    closeChannel(2);
    EXPECT_EQ(files.dir.read("out/00F1000C.REQ"), "abc\r\n");
}

TEST(Channels, TheNullDeviceTakesEverythingAndGivesNothing) {
    RealFiles files;
    openChannel("nul", 1, OpenMode::Input);
    EXPECT_TRUE(atEnd(1));
    // Any directory and extension around NUL are ignored: the missing directory would give 76 for
    // an ordinary name.
    openChannel("c:\\nosuch\\nul.log", 2, OpenMode::Output);
    // The null device keeps the rule of one writer too, so a second one under the same path gets
    // 55.
    EXPECT_EQ(raisedCode([] { openChannel("C:\\NOSUCH\\NUL.LOG", 4, OpenMode::Append); }), 55);
    writeChannelLine(2, "gone");
    closeChannel(2);
    EXPECT_FALSE(files.dir.exists("nosuch"));
    EXPECT_FALSE(files.dir.exists("nul.log"));
}

TEST(Channels, ReadingARealFile) {
    RealFiles files;
    std::string log;
    for (int i = 0; i < 5000; ++i) {
        log += "? 05 Mar 14:07:" + std::to_string(i) + " line, with comma\r\n";
    }
    // Each of the 5000 lines has one comma and so gives two items, 10000 in all. Reading past the
    // Ctrl-Z would make it 10001.
    files.dir.write("bink.log", log + "\x1a" + "never read\r\n");
    openChannel("BINK.LOG", 1, OpenMode::Input);
    int items = 0;
    std::string last;
    while (!atEnd(1)) {
        last = readItem(1);
        ++items;
    }
    EXPECT_EQ(items, 10000);
    EXPECT_EQ(last, "with comma");
}

// ---- Failed write-outs ----

// Whether room is set aside first or the write is cut short, nothing of the
// line stands in the file; the failure is raised once, the number is free,
// and nothing is written later.
TEST(Channels, AFailedWriteOutGivesItsBytesUpAndFreesTheNumber) {
    for (const bool reservesRoom : {true, false}) {
        SCOPED_TRACE(reservesRoom ? "room set aside" : "no room set aside");
        FakeHostScope scope("C=/c");
        scope.host.addDirectory("/c");
        scope.host.reservesRoom = reservesRoom;
        openChannel("c:\\out.log", 2, OpenMode::Output);
        writeChannelLine(2, "abcdef");
        scope.host.diskRoomBytes = 3;
        EXPECT_EQ(raisedCode([] { closeChannel(2); }), 61);
        EXPECT_EQ(scope.host.contentOf("/c/out.log"), "");
        scope.host.diskRoomBytes = 1000;
        EXPECT_EQ(raisedCode([] { openChannel("c:\\other.log", 2, OpenMode::Output); }), 0);
        closeAllChannels();
        EXPECT_EQ(scope.host.contentOf("/c/out.log"), "") << "nothing later";
        EXPECT_EQ(scope.host.openHandles, 0);
    }
}

// A written file whose close the host refuses (a network file system that
// writes the bytes back there) is a failed write; the number is free.
TEST(Channels, AFailedCloseOfAWrittenFileIsRaised) {
    for (const OpenMode mode : {OpenMode::Output, OpenMode::Append}) {
        FakeHostScope scope("C=/c");
        scope.host.addDirectory("/c");
        openChannel("c:\\out.log", 2, mode);
        writeChannelLine(2, "line");
        scope.host.fault = FakeFault{FakeCall::Close, 1, EIO};
        EXPECT_EQ(raisedCode([] { closeChannel(2); }), 75) << "mode " << static_cast<int>(mode);
        EXPECT_EQ(scope.host.openHandles, 0);
        EXPECT_EQ(raisedCode([] { openChannel("c:\\out.log", 2, OpenMode::Input); }), 0);
        // The close of a file that was only read says nothing.
        scope.host.fault = FakeFault{FakeCall::Close, 2, EIO};
        EXPECT_EQ(raisedCode([] { closeChannel(2); }), 0);
    }
}

// A host errno met while writing out and the code the channel raises for it: 61 for no room, 70
// for a host that is busy for now, 75 for other failures.
struct WriteFailureCase {
    int hostErrno;
    int code;
};

TEST(Channels, WriteOutFailureCodes) {
    const WriteFailureCase cases[] = {
        {ENOSPC, 61},
#ifdef EDQUOT  // a quota is a POSIX host's
        {EDQUOT, 61},
#endif
        {EFBIG, 61},  {EACCES, 75}, {EIO, 75}, {EAGAIN, 70}, {EBUSY, 70},
    };
    for (const WriteFailureCase& c : cases) {
        FakeHostScope scope("C=/c");
        scope.host.addDirectory("/c");
        openChannel("c:\\app.log", 5, OpenMode::Append);
        writeChannelLine(5, "line");
        // The line is already in the buffer, so it is the close that meets the error. Channel 5
        // stays open after it, and the end of the scope has to give it up before the next pass.
        scope.host.writeErrno = c.hostErrno;
        EXPECT_EQ(raisedCode([] { closeChannel(5); }), c.code) << "errno " << c.hostErrno;
    }
}

TEST(Channels, ALineBeyondTheBufferIsWrittenOutAtOnce) {
    FakeHostScope scope("C=/c");
    scope.host.addFile("/c/old.log", "old");
    openChannel("c:\\old.log", 2, OpenMode::Output);
    writeChannelLine(2, std::string(600, 'x'));
    EXPECT_EQ(scope.host.contentOf("/c/old.log"), std::string(512, 'x'));
    closeChannel(2);
    EXPECT_EQ(scope.host.contentOf("/c/old.log"), std::string(600, 'x') + "\r\n");
}

// The write-out that the full buffer makes fails: the line is given up,
// and the close writes nothing of it.
TEST(Channels, ALineBeyondTheBufferThatCannotBeWrittenIsGivenUp) {
    FakeHostScope scope("C=/c");
    scope.host.addFile("/c/old.log", "old");
    openChannel("c:\\old.log", 2, OpenMode::Output);
    scope.host.fault = FakeFault{FakeCall::Write, 1, EACCES};
    EXPECT_EQ(raisedCode([] { writeChannelLine(2, std::string(600, 'x')); }), 75);
    EXPECT_EQ(raisedCode([] { writeChannelLine(2, "more"); }), 0);
    EXPECT_EQ(raisedCode([] { closeChannel(2); }), 0);
    EXPECT_EQ(scope.host.contentOf("/c/old.log"), "") << "cut, and nothing of the line";
}

TEST(Channels, CloseAllNeverRaisesAndGivesUpWhatItCannotWrite) {
    FakeHostScope scope("C=/c");
    scope.host.addDirectory("/c");
    openChannel("c:\\a.log", 2, OpenMode::Output);
    openChannel("c:\\b.log", 5, OpenMode::Append);
    writeChannelLine(2, "a");
    writeChannelLine(5, "b");
    scope.host.writeErrno = ENOSPC;
    // closeChannel would raise 61 here and keep the channel. This call drops the unwritten lines
    // instead, and a failure on one channel does not stop it from closing the other.
    EXPECT_EQ(raisedCode([] { closeAllChannels(); }), 0);
    EXPECT_EQ(scope.host.openHandles, 0);
    scope.host.writeErrno = 0;
    // Both numbers and both files must be free again, or these openings would give 55.
    EXPECT_EQ(raisedCode([] { openChannel("c:\\a.log", 2, OpenMode::Output); }), 0);
    EXPECT_EQ(raisedCode([] { openChannel("c:\\b.log", 5, OpenMode::Append); }), 0);
}

}  // namespace
}  // namespace repoll::channels
