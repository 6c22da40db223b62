// Random inputs for the item readers: runs of short pieces rich in the bytes
// that shape items, and realistic log lines with now and then such a byte put
// in somewhere.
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
