// The log scan over arbitrary bytes, against the rule applied in two plain
// steps: every item read one by one up to the end or to the first read that
// fails, then the start item found among them by their date stamps and the
// items from it on examined. The same actions in the same order, and the same
// failure where there is one, wherever the host cuts its reads.
//
// Input: one byte of settings, then the log. The settings' low five bits give
// the size of each host read (1 to 31 bytes, or 0 for reads as large as
// asked); the top bit picks the window (the minutes 14:07 and 14:06 of
// 5 March, or 00:00 of 6 March and 23:59 of 5 March); bits 5 and 6 both set
// repeat the log up to 400 kB, more than the scan keeps of a start's items
// when they hold trigger texts, and read it in pieces 211 times as large. An
// item holding "FAIL" makes its action fail.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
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

namespace repoll::fuzz {
namespace {

using errors::ErrorCode;

constexpr std::size_t RepeatedLogBytes = 400'000;
// Where C:\SCAN.LOG is, drive C being the host's root.
const std::string LogFile = "/SCAN.LOG";

const std::array<shared::SearchPatterns, 2> Windows = {
    shared::SearchPatterns{"? 05 Mar 14:07", "? 05 Mar 14:06"},
    shared::SearchPatterns{"? 06 Mar 00:00", "? 05 Mar 23:59"}};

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
};

NOT_COVERED bool holds(std::string_view item, std::string_view text) {
    return item.find(text) != std::string_view::npos;
}

// "? ", two digits, a blank, a month name and a blank, anywhere, other than
// the dates the window's patterns begin with.
NOT_COVERED bool holdsAnotherDate(std::string_view item, const shared::SearchPatterns& window) {
    static constexpr std::string_view Months[] = {" Jan ", " Feb ", " Mar ", " Apr ",
                                                  " May ", " Jun ", " Jul ", " Aug ",
                                                  " Sep ", " Oct ", " Nov ", " Dec "};
    const auto digit = [](char c) { return c >= '0' && c <= '9'; };
    for (std::size_t at = 0; at + 9 <= item.size(); ++at) {
        const std::string_view stamp = item.substr(at, 9);
        if (stamp[0] == '?' && stamp[1] == ' ' && digit(stamp[2]) && digit(stamp[3]) &&
            std::find(std::begin(Months), std::end(Months), stamp.substr(4)) != std::end(Months) &&
            stamp != window.currentMinutePattern.substr(0, 9) &&
            stamp != window.previousMinutePattern.substr(0, 9)) {
            return true;
        }
    }
    return false;
}

NOT_COVERED void scanByTheRule(const shared::SearchPatterns& window, shared::RunContext& context) {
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
        if (holds(items[i], window.currentMinutePattern) ||
            holds(items[i], window.previousMinutePattern)) {
            start = i;
        }
        if (holdsAnotherDate(items[i], window)) {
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
Outcome scanned(const shared::SearchPatterns& window, Scan scan) {
    recorded.clear();
    Outcome outcome;
    shared::RunContext context;
    context.patterns = window;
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
    if (size == 0) {
        return 0;
    }
    const std::uint8_t settings = data[0];
    // Seldom, as a long log costs as much as a hundred short ones.
    const bool repeated = (settings & 0x60) == 0x60;
    const repoll::shared::SearchPatterns& window = Windows[settings >> 7];
    const std::string_view once(reinterpret_cast<const char*>(data + 1), size - 1);
    putFile(LogFile, repeatedUpTo(once, repeated ? RepeatedLogBytes : 0),
            readBytesOf(settings, repeated));

    const Outcome expected = scanned(
        window, [&](repoll::shared::RunContext& context) { scanByTheRule(window, context); });
    const auto scan = [](repoll::shared::RunContext& context) {
        repoll::logscan::scanLog(context, RecordingActions);
    };
    const Outcome got = scanned(window, scan);
    check(got == expected, [&] {
        return "the scan took\n" + describe(got) + "\nwhere the rule takes\n" + describe(expected);
    });

    return 0;
}
