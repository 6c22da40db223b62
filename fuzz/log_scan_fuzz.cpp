// The log scan over arbitrary bytes, against the rule applied in two plain
// steps: every item read one by one up to the end or to the first read that
// fails, then the start item found among them by their date stamps and the
// items from it on examined. The same actions in the same order, and the same
// failure where there is one, wherever the host cuts its reads.
//
// Input: two bytes of settings, then the log. The first byte's low five bits
// give the size of each host read (1 to 31 bytes, or 0 for reads as large as
// asked); its bits 5 and 6 both set repeat the log up to 400 kB, more than
// the scan keeps of a start's items when they hold trigger texts, and read it
// in pieces 211 times as large. The second byte's low two bits pick the
// clock minute of the pattern set: 14:07 on 5 March 2026; 00:00 on 6 March,
// whose minute before is of 5 March; 02:00 on 27 December, when a DOS clock
// that counted on past midnight stamps it "? 26 Dec 26:00" and so on back to
// "? 23 Dec 98:00"; 00:10 on 1 March 2024, whose counted-on forms go back
// over the 29th of February. An item holding "FAIL" makes its action fail.
#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "channels/channel_table.h"
#include "channels/input.h"
#include "errors/run_error.h"
#include "fuzz_check.h"
#include "fuzz_host.h"
#include "logscan/log_scan.h"
#include "logscan/scan_rule.h"
#include "logscan/session_stamp.h"

namespace repoll::fuzz {
namespace {

using errors::ErrorCode;

constexpr std::size_t RepeatedLogBytes = 400'000;
// Where C:\SCAN.LOG is, drive C being the host's root.
const std::string LogFile = "/SCAN.LOG";

struct PatternSet {
    shared::SearchPatterns patterns;
    testing::scan_rule::PatternSet rule;
};

PatternSet patternSetAt(int year, unsigned month, unsigned day, int hour, int minute) {
    shared::SessionStamp stamp;
    char text[8];
    std::snprintf(text, sizeof text, "%02u", day);
    stamp.dayText = text;
    stamp.monthNumber = static_cast<float>(month);
    stamp.year = year;
    std::snprintf(text, sizeof text, "%02d:%02d", hour, minute);
    stamp.hourMinuteText = text;
    stamp.secondsText = ":33";
    return {logscan::buildSearchPatterns(stamp),
            testing::scan_rule::patternSetAt(
                std::chrono::year{year} / std::chrono::month{month} / std::chrono::day{day}, hour,
                minute)};
}

const std::array<PatternSet, 4> PatternSets = {
    patternSetAt(2026, 3, 5, 14, 7), patternSetAt(2026, 3, 6, 0, 0),
    patternSetAt(2026, 12, 27, 2, 0), patternSetAt(2024, 3, 1, 0, 10)};

struct Outcome {
    std::vector<std::string> actions;
    std::optional<ErrorCode> failure;
    bool operator==(const Outcome&) const = default;
};

std::vector<std::string> recorded;

NOT_COVERED void record(std::string_view kind, std::string_view item) {
    recorded.push_back(std::string(kind) + std::string(item));
    if (item.find("FAIL") != std::string_view::npos) {
        errors::raise(ErrorCode::PathNotFound);
    }
}

const logscan::ScanActions RecordingActions = {
    [](std::string_view item, shared::RunContext&) { record("P:", item); },
    [](std::string_view item, shared::RunContext&) { record("R:", item); },
    [](std::string_view item, shared::RunContext&) { record("A:", item); },
};

NOT_COVERED bool holds(std::string_view item, std::string_view text) {
    return item.find(text) != std::string_view::npos;
}

NOT_COVERED void scanByTheRule(const PatternSet& patternSet, shared::RunContext& context) {
    std::vector<std::string> items;
    std::optional<ErrorCode> readFailure;
    try {
        while (!channels::atEnd(shared::ScannedLogChannel)) {
            items.push_back(channels::readItem(shared::ScannedLogChannel));
        }
    } catch (const errors::RunError& error) {
        readFailure = error.code;
    }
    std::size_t start = items.size();
    for (std::size_t i = items.size(); i-- > 0;) {
        if (testing::scan_rule::opens(items[i], patternSet.rule)) {
            start = i;
        }
        if (testing::scan_rule::holdsAnotherDate(items[i], patternSet.rule)) {
            break;
        }
    }
    for (std::size_t i = start; i < items.size(); ++i) {
        if (i > start && holds(items[i], "Error receiving")) {
            RecordingActions.requestFailedFile(items[i], context);
        }
        const bool lastOfTheData = i + 1 == items.size() && !readFailure;
        if (!lastOfTheData && holds(items[i], "Carrier lost")) {
            RecordingActions.createPoll(items[i], context);
        }
    }
    if (readFailure) {
        errors::raise(*readFailure);
    }
}

// The log the host holds, scanned.
template <typename Scan>
Outcome scanned(const PatternSet& patternSet, Scan scan) {
    recorded.clear();
    Outcome outcome;
    shared::RunContext context;
    context.patterns = patternSet.patterns;
    try {
        channels::openChannel("C:\\SCAN.LOG", shared::ScannedLogChannel, channels::OpenMode::Input);
        scan(context);
    } catch (const errors::RunError& error) {
        outcome.failure = error.code;
    }
    channels::closeAllChannels();
    outcome.actions = recorded;
    return outcome;
}

NOT_COVERED std::string describe(const Outcome& outcome) {
    std::string text = std::to_string(outcome.actions.size()) + " actions";
    for (const std::string& action : outcome.actions) {
        text += "\n  [" + shown(action) + "]";
    }
    if (outcome.failure) {
        text += "\n  then failing with " + std::to_string(static_cast<int>(*outcome.failure));
    }
    return text;
}

}  // namespace
}  // namespace repoll::fuzz

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    repoll::fuzz::useFakeHost("C=/");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace repoll::fuzz;
    if (size < 2) {
        return 0;
    }
    const std::uint8_t settings = data[0];
    // Seldom, as a long log costs as much as a hundred short ones.
    const bool repeated = (settings & 0x60) == 0x60;
    const PatternSet& patternSet = PatternSets[data[1] & 3];
    const std::string_view once(reinterpret_cast<const char*>(data + 2), size - 2);
    putFile(LogFile, repeatedUpTo(once, repeated ? RepeatedLogBytes : 0),
            readBytesOf(settings, repeated));

    const Outcome expected = scanned(patternSet, [&](repoll::shared::RunContext& context) {
        scanByTheRule(patternSet, context);
    });
    const auto scan = [](repoll::shared::RunContext& context) {
        repoll::logscan::scanLog(context, RecordingActions);
    };
    const Outcome got = scanned(patternSet, scan);
    check(got == expected, [&] {
        return "the scan took\n" + describe(got) + "\nwhere the rule takes\n" + describe(expected);
    });

    return 0;
}
