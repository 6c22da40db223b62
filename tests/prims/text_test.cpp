#include "prims/text.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

#include "errors/run_error.h"
#include "support/raised_code.h"

namespace repoll::prims {
namespace {

using errors::ErrorCode;

using testing::raisedBy;

constexpr std::optional<ErrorCode> Fails = ErrorCode::IllegalFunctionCall;

struct CutCase {
    const char* t;
    int start;  // textMid only
    int count;
    const char* expected;  // nullptr: raises IllegalFunctionCall
};

std::ostream& operator<<(std::ostream& out, const CutCase& c) {
    return out << "('" << c.t << "', " << c.start << ", " << c.count << ")";
}

void expectCut(const CutCase& c, Text (*cut)(const CutCase&)) {
    if (c.expected == nullptr) {
        EXPECT_EQ(raisedBy([&] { cut(c); }), Fails) << c;
    } else {
        EXPECT_EQ(cut(c), c.expected) << c;
    }
}

TEST(TextMid, CutsFromAStartPosition) {
    const CutCase cases[] = {
        {"ABC", 1, 3, "ABC"},   {"ABC", 2, 1, "B"},      {"ABC", 2, 99, "BC"},
        {"ABC", 3, 1, "C"},     {"ABC", 4, 2, ""},       {"ABC", 32767, 1, ""},
        {"ABC", 2, 0, ""},      {"", 1, 0, ""},          {"", 5, 0, ""},
        {"ABC", 0, 1, nullptr}, {"ABC", -1, 1, nullptr}, {"ABC", 1, -1, nullptr},
        {"", 0, 0, nullptr},    {"", 1, -1, nullptr},
    };
    for (const CutCase& c : cases) {
        expectCut(c, [](const CutCase& k) { return textMid(k.t, k.start, k.count); });
    }
}

TEST(TextLeftAndRight, KeepTheFirstOrLastBytes) {
    const CutCase left[] = {
        {"ABC", 0, 2, "AB"}, {"ABC", 0, 3, "ABC"}, {"ABC", 0, 5, "ABC"}, {"ABC", 0, 0, ""},
        {"", 0, 0, ""},      {"", 0, 3, ""},       {"", 0, -1, nullptr}, {"ABC", 0, -1, nullptr},
    };
    for (const CutCase& c : left) {
        expectCut(c, [](const CutCase& k) { return textLeft(k.t, k.count); });
    }
    const CutCase right[] = {
        {"ABC", 0, 2, "BC"}, {"ABC", 0, 3, "ABC"}, {"ABC", 0, 5, "ABC"}, {"ABC", 0, 0, ""},
        {"", 0, 0, ""},      {"", 0, 3, ""},       {"", 0, -1, nullptr}, {"ABC", 0, -1, nullptr},
    };
    for (const CutCase& c : right) {
        expectCut(c, [](const CutCase& k) { return textRight(k.t, k.count); });
    }
}

TEST(TextCuts, KeepEveryByteValue) {
    const std::string bytes("\0\x1A\xFF\x81", 4);
    EXPECT_EQ(textMid(bytes, 2, 2), std::string("\x1A\xFF"));
    EXPECT_EQ(textLeft(bytes, 1), std::string(1, '\0'));
    EXPECT_EQ(textRight(bytes, 1), "\x81");
    EXPECT_EQ(textLength(bytes), 4);
}

TEST(TextFind, GivesThePositionOfTheFirstOccurrence) {
    struct FindCase {
        const char* subject;
        const char* pattern;
        int position;
    };
    const FindCase cases[] = {
        // Nothing is found in an empty text, not even the empty pattern: on purpose.
        {"", "", 0},         {"", "A", 0},       {"ABC", "", 1},
        {"ABCABC", "BC", 2}, {"ABC", "ABC", 1},  {"ABC", "C", 3},
        {"abc", "B", 0},     {"AB", "ABC", 0},   {"x? 1", "? ", 2},
        {"x*y", "?", 0},     {"aaab", "aab", 2}, {"Carrier lost (2:241/12.0)", "Carrier lost", 1},
    };
    for (const FindCase& c : cases) {
        EXPECT_EQ(textFind(c.subject, c.pattern), c.position)
            << "('" << c.subject << "', '" << c.pattern << "')";
    }
}

TEST(TextFind, FindsAtTheEndOfALongestText) {
    std::string subject(MaxTextBytes - 3, 'a');
    subject += "abc";
    EXPECT_EQ(textFind(subject, "abc"), MaxTextBytes - 2);
    EXPECT_EQ(textFind(subject, "abd"), 0);
    EXPECT_EQ(textFind(subject, std::string("\0", 1)), 0);
}

TEST(TextUpper, ChangesOnlyAToZ) {
    EXPECT_EQ(textUpper("task="), "TASK=");
    EXPECT_EQ(textUpper("\x84x"), "\x84X");  // 'äx': the accented letter keeps its case
    EXPECT_EQ(textUpper("\x81"), "\x81");
    EXPECT_EQ(textUpper(""), "");
    EXPECT_EQ(textUpper("`az{AZ@09"), "`AZ{AZ@09");
}

struct PrefixCase {
    std::string_view t;
    std::string_view prefix;
    LetterCase letters;
    std::optional<std::string_view> after;
};

TEST(TextAfterPrefix, GivesTheRestWhenTheTextBeginsWithThePrefix) {
    const PrefixCase cases[] = {
        {"KVT=C:\\MAILER", "KVT=", LetterCase::Exact, "C:\\MAILER"},
        {"KVT=", "KVT=", LetterCase::Exact, ""},
        {"kvt=C:\\MAILER", "KVT=", LetterCase::Exact, std::nullopt},
        {"KVT", "KVT=", LetterCase::Exact, std::nullopt},
        {"", "KVT=", LetterCase::Exact, std::nullopt},
        {" KVT=x", "KVT=", LetterCase::Exact, std::nullopt},
        {"TASK=1=2", "TASK=", LetterCase::Exact, "1=2"},
        {"OutBound c:\\Out", "OUTBOUND", LetterCase::AnyCase, " c:\\Out"},
        {"outbound", "OUTBOUND", LetterCase::AnyCase, ""},
        {"outboun", "OUTBOUND", LetterCase::AnyCase, std::nullopt},
        {"logfiles x", "LOGFILE", LetterCase::AnyCase, "s x"},
        {"OUTBOUND x", "outbound", LetterCase::AnyCase, std::nullopt},
        {"\x94utbound", "\x94UTBOUND", LetterCase::AnyCase, ""},
        {"\x84rger", "\x8eRGER", LetterCase::AnyCase, std::nullopt},
        {"x", "", LetterCase::Exact, "x"},
    };
    for (const PrefixCase& c : cases) {
        const std::optional<Text> after = textAfterPrefix(c.t, c.prefix, c.letters);
        EXPECT_EQ(after, c.after) << "[" << c.t << "] after [" << c.prefix << "]";
    }
}

TEST(TextTrimLeft, RemovesOnlyLeadingSpaces) {
    EXPECT_EQ(textTrimLeft("   "), "");
    EXPECT_EQ(textTrimLeft(""), "");
    EXPECT_EQ(textTrimLeft("\tx"), "\tx");
    EXPECT_EQ(textTrimLeft(" \tx"), "\tx");
    EXPECT_EQ(textTrimLeft("  a b "), "a b ");
}

TEST(TextEquals, ComparesEveryByte) {
    EXPECT_FALSE(textEquals("ab", "AB"));
    EXPECT_TRUE(textEquals("", ""));
    EXPECT_FALSE(textEquals("a", "a "));
    EXPECT_TRUE(textEquals("KVT=", "KVT="));
    EXPECT_FALSE(textEquals(std::string("a\0", 2), "a"));
}

TEST(TextConcat, AllowsAtMostTheLongestText) {
    const std::string half(MaxTextBytes / 2, 'x');
    EXPECT_EQ(textLength(textConcat(half, half + "y")), MaxTextBytes);
    EXPECT_EQ(raisedBy([&] { textConcat(half + "y", half + "y"); }), Fails);
    EXPECT_EQ(raisedBy([&] { textConcat(std::string(MaxTextBytes + 1, 'x'), ""); }), Fails);
    EXPECT_EQ(textConcat("", ""), "");
    EXPECT_EQ(textConcat("C:\\MAILER", "\\DURAZA.cfg"), "C:\\MAILER\\DURAZA.cfg");
}

TEST(TextJoin, FailsAsSoonAsAPartialJoinIsTooLong) {
    const std::string full(MaxTextBytes, 'x');
    EXPECT_EQ(textJoin({"P ", "05", " Mar"}), "P 05 Mar");
    EXPECT_EQ(textJoin({}), "");
    EXPECT_EQ(textJoin({full, ""}), full);
    EXPECT_EQ(raisedBy([&] { textJoin({full, "x", ""}); }), Fails);
}

TEST(MakeText, RefusesOutsideBytesLongerThanATextHolds) {
    EXPECT_EQ(makeText(std::string("a\0b", 3)), std::string("a\0b", 3));
    EXPECT_EQ(textLength(makeText(std::string(MaxTextBytes, 'k'))), MaxTextBytes);
    EXPECT_EQ(raisedBy([] { makeText(std::string(MaxTextBytes + 1, 'k')); }), Fails);
}

}  // namespace
}  // namespace repoll::prims
