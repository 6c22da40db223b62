// Random inputs for the item readers: runs of short pieces rich in the bytes
// that shape items (a byte soup), and realistic log lines with now and then
// such a byte put in somewhere.
#pragma once

#include <random>
#include <span>
#include <string>
#include <string_view>

namespace repoll::testing {

// `count` pieces picked at random, joined.
inline std::string joinedPieces(std::mt19937& random, std::span<const std::string_view> pieces,
                                std::size_t count) {
    std::uniform_int_distribution<std::size_t> pick(0, pieces.size() - 1);
    std::string bytes;
    for (std::size_t i = 0; i < count; ++i) {
        bytes += pieces[pick(random)];
    }
    return bytes;
}

// What a byte soup does with the Ctrl-Z, after which a reader sees no data:
// one piece among the others, or put in at one place of one soup in eight,
// so that most soups are read to their end.
enum class SoupCtrlZ { AmongThePieces, NowAndThen };

// `count` pieces rich in what the item readers and the fast skip look at:
// separators, dropped and joining bytes, quotes, blanks, bytes of the upper
// half, long plain runs, and parts of the log scan's texts.
inline std::string byteSoup(std::mt19937& random, std::size_t count, SoupCtrlZ ctrlZ) {
    using namespace std::literals;
    static constexpr std::string_view Pieces[] = {
        ",", "\r", "\n", "\r\n", "\r\n", "\r\n", "\0"sv, " ", "\t", "\"", "a", "q", "x", "abc",
        "xyz", "? 0", "5 Mar", " 14:0", "7", "6", "Car", "rier lost", "Error ", "receiving",
        "? 05 Mar 14:07", "Carrier lost", "qqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqq",
        "qqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqq", "\xe4", "\xff\x80",
        // last, to be left out
        "\x1a"};
    const std::span<const std::string_view> pieces(Pieces);
    if (ctrlZ == SoupCtrlZ::AmongThePieces) {
        return joinedPieces(random, pieces, count);
    }
    std::string bytes = joinedPieces(random, pieces.first(pieces.size() - 1), count);
    if (random() % 8 == 0) {
        bytes.insert(random() % (bytes.size() + 1), "\x1a");
    }
    return bytes;
}

// `lines` log lines, each ended by `lineEnd`; in about `oddityPercent` of them
// one of the oddities is put in at a random place.
inline std::string logWithOddities(std::mt19937& random, std::size_t lines,
                                   std::span<const std::string_view> oddities, int oddityPercent,
                                   std::string_view lineEnd = "\r\n") {
    static constexpr std::string_view LogLines[] = {
        "+ 04 Mar 09:12:01 [123] call to 2:241/12@fidonet",
        "- 04 Mar 09:12:02 [123] NDL 115200,TCP,INA",
        "? 04 Mar 09:12:03 [123] receiving NODELIST.ZIP (312456 byte(s), off 0)",
        "? 04 Mar 14:07:20 [123] Carrier lost (2:241/12.0)",
        "? 05 Mar 14:06:12 [7] start",
        "  04 Mar 09:12:09 [123] session closed, quitting...",
        "? 04 Mar 09:12:04 [123] Error receiving C:\\IN\\NODELIST.ZIP"};
    std::uniform_int_distribution<std::size_t> pickLine(0, std::size(LogLines) - 1);
    std::uniform_int_distribution<std::size_t> pickOddity(0, oddities.size() - 1);
    std::uniform_int_distribution<int> percent(0, 99);
    std::string log;
    for (std::size_t i = 0; i < lines; ++i) {
        std::string line(LogLines[pickLine(random)]);
        if (percent(random) < oddityPercent) {
            std::uniform_int_distribution<std::size_t> at(0, line.size());
            line.insert(at(random), oddities[pickOddity(random)]);
        }
        log += line;
        log += lineEnd;
    }
    return log;
}

}  // namespace repoll::testing
