#include "e2e/station_runs.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <stdexcept>

namespace repoll::e2e {

namespace {

std::string bytesOf(const Shown& shown) {
    std::string bytes;
    for (const ShownLine& line : shown) {
        bytes += golden::lines({line.text});
    }
    return bytes;
}

int length(std::string_view text) {
    return static_cast<int>(text.size());
}

::testing::AssertionResult showsOnThePipe(const RunResult& result, const Shown& shown) {
    const std::string expected = bytesOf(shown);
    if (result.standardOutput == expected) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure()
           << "standard output holds\n  " << ::testing::PrintToString(result.standardOutput)
           << "\nnot\n  " << ::testing::PrintToString(expected);
}

// Checked before the screen, so that a description the rules below cannot
// hold is told as such rather than as a wrong screen.
::testing::AssertionResult keepsApart(const Shown& shown) {
    for (std::size_t i = 0; i < shown.size(); ++i) {
        const ShownLine& line = shown[i];
        if (line.row < 1 || line.row >= 24 || line.column < 1 ||
            line.column - 1 + length(line.text) > TerminalColumns) {
            return ::testing::AssertionFailure()
                   << "\"" << line.text << "\" at row " << line.row << ", column " << line.column
                   << " leaves its row: describe this screen another way";
        }
        for (std::size_t j = 0; j < i; ++j) {
            const ShownLine& other = shown[j];
            const bool overlaps = other.row == line.row &&
                                  line.column < other.column + length(other.text) &&
                                  other.column < line.column + length(line.text);
            if (overlaps) {
                return ::testing::AssertionFailure()
                       << "\"" << line.text << "\" is written over \"" << other.text
                       << "\": describe this screen another way";
            }
        }
    }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult showsOnTheTerminal(const Screen& screen, const Shown& shown) {
    if (const ::testing::AssertionResult apart = keepsApart(shown); !apart) {
        return apart;
    }
    std::vector<Span> spans;
    for (const ShownLine& line : shown) {
        if (line.text.empty()) {
            continue;
        }
        if (const ::testing::AssertionResult at =
                textShownAt(screen, line.row, line.column, line.text, line.foreground, 0);
            !at) {
            return at;
        }
        spans.push_back({line.row, line.column, length(line.text)});
    }
    if (const ::testing::AssertionResult blank = blankExcept(screen, spans); !blank) {
        return blank;
    }
    const int cursorRow = shown.empty() ? 1 : shown.back().row + 1;
    if (screen.cursorRow != cursorRow || screen.cursorColumn != 1) {
        return ::testing::AssertionFailure()
               << "the cursor stands at row " << screen.cursorRow << ", column "
               << screen.cursorColumn << ", not at row " << cursorRow << ", column 1\n"
               << dumpScreen(screen);
    }
    return ::testing::AssertionSuccess();
}

}  // namespace

void runAsOperator(const Station& station, StationRun& run) {
    if (::geteuid() != 0) {
        return;
    }
    constexpr uid_t NobodyUid = 65534;
    constexpr gid_t NobodyGid = 65534;
    auto giveAway = [&](const std::filesystem::path& path) {
        if (::lchown(path.c_str(), NobodyUid, NobodyGid) != 0) {
            throw std::runtime_error("lchown " + path.string() + ": " + std::strerror(errno));
        }
    };
    giveAway(station.root());
    for (const auto& entry : std::filesystem::recursive_directory_iterator(station.root())) {
        giveAway(entry.path());
    }
    run.runAs = RunAs{NobodyUid, NobodyGid};
}

RunResult runOnStation(const Station& station, const StationRun& run) {
    RunOptions options;
    options.environment = {"REPOLL_DRIVES=" + run.drives.value_or("C=" + station.root().string())};
    if (run.output == OutputKind::Terminal && !run.terminalType.empty()) {
        options.environment.push_back("TERM=" + run.terminalType);
    }
    options.environment.insert(options.environment.end(), run.environment.begin(),
                               run.environment.end());
    options.arguments = run.arguments;
    options.workingDirectory =
        run.workingDirectory.empty() ? station.root() : station.path(run.workingDirectory);
    options.output = run.output;
    options.terminalSize = run.terminalSize;
    options.standardErrorOnOutput = run.standardErrorOnOutput;
    options.runAs = run.runAs;
    options.timeout = run.timeout;
    options.killAfter = run.killAfter;
    if (!run.clock.empty()) {
        options.fixedClock = run.clock;
    }
    return runRepoll(options);
}

std::string outputName(OutputKind output) {
    return output == OutputKind::Pipe ? "OnAPipe" : "OnTheTerminal";
}

bool isAnsweredRecord(std::string_view relative) {
    return relative.starts_with("MAILER/REPOLL") && relative.ends_with(".DAT");
}

std::string taskConfigFile(std::string_view task) {
    return "MAILER/" + golden::taskConfigName(task);
}

std::string flowFile(std::string_view stem) {
    return std::string(stem) + std::string(golden::FlowFileExtension);
}

std::string markerFile(std::string_view stem) {
    return std::string(stem) + std::string(golden::MarkerFileExtension);
}

std::string requestFile(std::string_view stem) {
    return std::string(stem) + std::string(golden::RequestFileExtension);
}

void layOutStandardStation(const Station& station) {
    station.writeFile(DefaultConfigFile, StandardConfig);
    station.writeFile("MAILER/MAILER.LOG", OldMailerLog);
    station.makeDirectory("OUTBOUND");
}

std::map<std::string, std::string> stationFiles(const Station& station) {
    std::map<std::string, std::string> files;
    for (const std::string& name : station.tree()) {
        if (name.back() != '/' && !isAnsweredRecord(name)) {
            files[name] = station.readFile(name);
        }
    }
    return files;
}

std::map<std::string, std::string> writtenFiles(const Station& station) {
    std::map<std::string, std::string> files = stationFiles(station);
    files.erase("BT/BINK.LOG");
    files.erase(DefaultConfigFile);
    return files;
}

std::string brokenSession(const std::string& address, const std::string& file) {
    return "? 05 Mar 14:07:01 [7] call to " + address + "\r\n" +
           "? 05 Mar 14:07:20 [7] Carrier lost (" + address + ".0)\r\n" +
           "? 05 Mar 14:07:21 [7] Error receiving C:\\IN\\" + file + "\r\n" +
           "+ 05 Mar 14:07:22 [7] session ended\r\n";
}

std::string failedPollLogLine(std::string_view address, int code) {
    return golden::lines({golden::failedPollLogText("05", 3, "14:07:33", address, code)});
}

std::string failedRequestLogLine(std::string_view requestLine, int code) {
    return golden::lines({golden::failedRequestLogText("05", 3, "14:07:33", requestLine, code)});
}

std::string pollLogLine(std::string_view address) {
    return golden::lines({golden::pollLogText("05", 3, "14:07:33", address)});
}

std::string busyPollLogLine(std::string_view address) {
    return golden::lines({golden::busyPollLogText("05", 3, "14:07:33", address)});
}

std::string busyRequestLogLine(std::string_view requestLine) {
    return golden::lines({golden::busyRequestLogText("05", 3, "14:07:33", requestLine)});
}

Shown bannerShown() {
    return {{2, 4, std::string(golden::TitleLine), 10},
            {3, 4, std::string(golden::ContactLine), 15},
            {4, 1, "", 15}};
}

ShownLine readingConfigShown() {
    return {4, 4, std::string(golden::ReadingConfigNotice), 15};
}

Shown configReadShown() {
    return bannerShown() + readingConfigShown() +
           ShownLine{4, 26, std::string(golden::ConfigReadNotice), 15};
}

Shown pollShown(std::string_view address, int row) {
    return {{row, 1, std::string(golden::SessionFoundLine), 12},
            {row + 1, 1, golden::pollScreenLine(address), 12}};
}

Shown busyShown(std::string_view address, int row) {
    return {{row, 1, std::string(golden::SessionFoundLine), 12},
            {row + 1, 1, golden::nodeBusyScreenLine(address), 12}};
}

ShownLine handlerShown(std::string_view message) {
    return {7, 4, std::string(message), 12};
}

ShownLine noSessionShown() {
    return {6, 4, std::string(golden::NoSessionErrorNotice), 15};
}

Shown operator+(Shown lines, const Shown& more) {
    lines.insert(lines.end(), more.begin(), more.end());
    return lines;
}

Shown operator+(Shown lines, const ShownLine& more) {
    lines.push_back(more);
    return lines;
}

::testing::AssertionResult showsExactly(const RunResult& result, const Shown& shown) {
    return result.screen.has_value() ? showsOnTheTerminal(*result.screen, shown)
                                     : showsOnThePipe(result, shown);
}

std::string bannerBytes() {
    return bytesOf(bannerShown());
}

std::string configReadBytes() {
    return bytesOf(configReadShown());
}

}  // namespace repoll::e2e
