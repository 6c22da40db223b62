// A busy station: one mailer task a line, eight of them, and their runs of
// repoll after each call overlap on the one mailer log and the one outbound,
// round after round, while the mailer of another line keeps appending to the
// log (O_APPEND, one write a line, no lock) and a tosser queues mail for a
// polled node (O_APPEND, no busy flag). Afterwards every line that any of them
// wrote must be there whole, exactly once: the poll lines and the mailer's
// lines in the log, every request line, every queued flow entry; the marker
// files and the rescan flag hold their few bytes once; no busy flag is left.
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "e2e/harness.h"
#include "e2e/station.h"
#include "e2e/station_runs.h"
#include "support/golden_texts.h"

namespace repoll::e2e {
namespace {

using namespace std::chrono_literals;

constexpr int Tasks = 8;
constexpr int Rounds = 30;
constexpr std::string_view TosserNodeBase = "00F1000C";

// The mailer log's first line, without its line end.
const std::string FirstLogLine = OldMailerLog.substr(0, OldMailerLog.size() - 2);

std::string pollScreen(const std::string& address) {
    return golden::lines({golden::SessionFoundLine, golden::pollScreenLine(address)});
}

std::string logPollLine(const std::string& address) {
    return golden::pollLogText("05", 3, "14:07:33", address);
}

std::string formatted(const char* format, int number) {
    char text[64];
    std::snprintf(text, sizeof text, format, number);
    return text;
}

// Each run calls a node of its own, and a node that it shares with one other
// task: the two write the one request file of that node at once.
struct RunPlan {
    std::string ownNode;
    std::string ownBase;
    std::string ownRequest;
    std::string sharedNode;
    std::string sharedBase;
    std::string sharedRequest;
};

RunPlan planOf(int task, int round) {
    const int own = round * Tasks + task;
    const int shared = 12 + (task - 1) / 2;
    return RunPlan{
        "2:242/" + std::to_string(own),
        formatted("00F2%04X", own),
        formatted("O%02d", round) + "T" + std::to_string(task) + ".ZIP",
        "2:241/" + std::to_string(shared),
        formatted("00F1%04X", shared),
        formatted("S%02d", round) + "T" + std::to_string(task) + ".ZIP",
    };
}

// The lines of a file, each without its CR LF; bytes after the last CR LF
// are a line too.
std::vector<std::string> linesOf(const std::string& bytes) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < bytes.size()) {
        const std::size_t end = bytes.find("\r\n", start);
        if (end == std::string::npos) {
            lines.push_back(bytes.substr(start));
            break;
        }
        lines.push_back(bytes.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

// How the lines found differ from the lines expected, each expected line
// counted as often as it was written.
struct LineCount {
    int expected = 0;
    int missing = 0;     // written, and not there as written
    int unexpected = 0;  // there, and never written: torn, mixed or doubled
    int missingPollLines = 0;
    int emptyLines = 0;                          // where they are allowed
    std::vector<std::string> unexpectedSamples;  // the first few
};

enum class EmptyLines { Unexpected, Allowed };

LineCount compareLines(const std::map<std::string, int>& expected,
                       const std::vector<std::string>& found,
                       EmptyLines empty = EmptyLines::Unexpected) {
    LineCount count;
    std::map<std::string, int> left = expected;
    for (const auto& entry : expected) {
        count.expected += entry.second;
    }
    for (const std::string& line : found) {
        const auto match = left.find(line);
        if (match != left.end() && match->second > 0) {
            --match->second;
        } else if (line.empty() && empty == EmptyLines::Allowed) {
            ++count.emptyLines;
        } else {
            ++count.unexpected;
            if (count.unexpectedSamples.size() < 5) {
                count.unexpectedSamples.push_back(line);
            }
        }
    }
    for (const auto& [line, times] : left) {
        count.missing += times;
        count.missingPollLines += line.rfind("P ", 0) == 0 ? times : 0;
    }
    return count;
}

std::ostream& operator<<(std::ostream& out, const LineCount& count) {
    return out << count.expected << " expected, " << count.missing << " missing, "
               << count.unexpected << " unexpected";
}

// Appends numbered lines until told to stop, one write() each on a
// descriptor opened with O_APPEND, as a Unix mailer writes its log.
struct AppendingWriter {
    AppendingWriter(std::filesystem::path file, std::string linePrefix, std::string lineSuffix,
                    bool reopen, std::chrono::microseconds linePace)
        : path(std::move(file)),
          prefix(std::move(linePrefix)),
          suffix(std::move(lineSuffix)),
          openEachTime(reopen),
          pace(linePace) {}

    std::filesystem::path path;
    std::string prefix;
    std::string suffix;
    bool openEachTime;
    std::chrono::microseconds pace;
    std::atomic<bool> stop{false};
    std::atomic<int> written{0};
    std::atomic<int> failures{0};
    std::thread thread;

    std::string lineOf(int number) const { return prefix + formatted("%08X", number) + suffix; }

    void start() {
        thread = std::thread([this] {
            int fd = -1;
            for (int number = 1; !stop; ++number) {
                if (fd < 0) {
                    fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
                }
                const std::string line = lineOf(number) + "\r\n";
                if (fd < 0 ||
                    ::write(fd, line.data(), line.size()) != static_cast<ssize_t>(line.size())) {
                    ++failures;
                }
                written = number;
                if (openEachTime && fd >= 0) {
                    ::close(fd);
                    fd = -1;
                }
                std::this_thread::sleep_for(pace);
            }
            if (fd >= 0) {
                ::close(fd);
            }
        });
    }
    void finish() {
        stop = true;
        thread.join();
    }
};

class BusyStation : public ::testing::Test {
  protected:
    Station station;

    void SetUp() override {
        for (int task = 1; task <= Tasks; ++task) {
            station.writeFile(taskConfigFile(std::to_string(task)), StandardConfig);
        }
        station.writeFile("MAILER/MAILER.LOG", OldMailerLog);
        station.makeDirectory("OUTBOUND");
        station.makeDirectory("SEEN");
    }

    RunResult runTask(int task) const {
        StationRun run;
        run.environment = {"KVT=C:\\MAILER", "TASK=" + std::to_string(task)};
        run.arguments = {"C:\\BT\\TASK" + std::to_string(task) + ".LOG"};
        return runOnStation(station, run);
    }

    std::string fileOr(const std::string& relative, const std::string& missing) const {
        return station.exists(relative) ? station.readFile(relative) : missing;
    }
};

TEST_F(BusyStation, RunsAtOnceLoseNoWritersLine) {
    AppendingWriter mailer{station.path("MAILER/MAILER.LOG"), "+ 05 Mar 14:07:40 [9] line ", "",
                           false, 150us};
    AppendingWriter tosser{station.path(flowFile("OUTBOUND/" + std::string(TosserNodeBase))),
                           "^C:\\OUTBOUND\\", ".PKT", true, 300us};
    mailer.start();
    tosser.start();

    std::map<std::string, int> logLines{{FirstLogLine, 1}};
    std::map<std::string, std::map<std::string, int>> requests;  // by base
    std::vector<std::string> planBases;
    int badRuns = 0;
    for (int round = 0; round < Rounds; ++round) {
        std::vector<RunPlan> plans;
        for (int task = 1; task <= Tasks; ++task) {
            const RunPlan plan = planOf(task, round);
            station.writeFile("BT/TASK" + std::to_string(task) + ".LOG",
                              OlderSession + brokenSession(plan.ownNode, plan.ownRequest) +
                                  brokenSession(plan.sharedNode, plan.sharedRequest));
            plans.push_back(plan);
        }
        // The mailer called the tosser's node and removed its flow file, as
        // after every session; what the flow file held is kept for the check.
        const std::filesystem::path flow =
            station.path(flowFile("OUTBOUND/" + std::string(TosserNodeBase)));
        if (std::filesystem::exists(flow)) {
            std::filesystem::rename(flow, station.path("SEEN/FLOW" + std::to_string(round)));
        }
        std::vector<RunResult> results(Tasks);
        std::vector<std::thread> runs;
        for (int task = 1; task <= Tasks; ++task) {
            runs.emplace_back([&, task] { results[task - 1] = runTask(task); });
        }
        for (std::thread& run : runs) {
            run.join();
        }
        for (int task = 1; task <= Tasks; ++task) {
            const RunPlan& plan = plans[task - 1];
            const RunResult& result = results[task - 1];
            const bool good = exitedNormallyWithZero(result) && result.standardError.empty() &&
                              result.standardOutput == configReadBytes() +
                                                           pollScreen(plan.ownNode) +
                                                           pollScreen(plan.sharedNode);
            if (!good) {
                ++badRuns;
                ADD_FAILURE() << "round " << round << ", task " << task << ": "
                              << describeEnd(result) << ", standard output \""
                              << result.standardOutput << "\", standard error \""
                              << result.standardError << "\"";
            }
            ++logLines[logPollLine(plan.ownNode)];
            ++logLines[logPollLine(plan.sharedNode)];
            ++requests[plan.ownBase][plan.ownRequest];
            ++requests[plan.sharedBase][plan.sharedRequest];
            planBases.push_back(plan.ownBase);
        }
    }
    mailer.finish();
    tosser.finish();
    EXPECT_EQ(mailer.failures, 0);
    EXPECT_EQ(tosser.failures, 0);

    for (int number = 1; number <= mailer.written; ++number) {
        ++logLines[mailer.lineOf(number)];
    }
    // A run that looks at the log while the mailer's line is half written
    // (the host extends a file a page at a time) sees a line without its end,
    // and puts its own line on a line of its own: an empty line, and nothing
    // lost. At most one for each line of a run.
    const LineCount log =
        compareLines(logLines, linesOf(station.readFile("MAILER/MAILER.LOG")), EmptyLines::Allowed);

    LineCount request;
    for (const auto& [base, names] : requests) {
        const LineCount one =
            compareLines(names, linesOf(fileOr(requestFile("OUTBOUND/" + base), "")));
        request.expected += one.expected;
        request.missing += one.missing;
        request.unexpected += one.unexpected;
    }

    // Every entry the tosser queued, among the empty lines of the polls.
    std::map<std::string, int> entries;
    for (int number = 1; number <= tosser.written; ++number) {
        ++entries[tosser.lineOf(number)];
    }
    std::vector<std::string> flowLines;
    for (const std::string& name : station.list("SEEN")) {
        for (const std::string& line : linesOf(station.readFile("SEEN/" + name))) {
            flowLines.push_back(line);
        }
    }
    for (const std::string& line :
         linesOf(fileOr(flowFile("OUTBOUND/" + std::string(TosserNodeBase)), ""))) {
        flowLines.push_back(line);
    }
    // The empty lines are the polls'.
    const LineCount flow = compareLines(entries, flowLines, EmptyLines::Allowed);

    int wrongSmallFiles = 0;
    for (const std::string& base : planBases) {
        wrongSmallFiles += fileOr(flowFile("OUTBOUND/" + base), "missing") != PollFileBytes;
        wrongSmallFiles += fileOr(markerFile("OUTBOUND/" + base), "missing") != PollFileBytes;
    }
    for (const char* base : {"00F1000C", "00F1000D", "00F1000E", "00F1000F"}) {
        wrongSmallFiles +=
            fileOr(markerFile("OUTBOUND/" + std::string(base)), "missing") != PollFileBytes;
    }
    for (const char* base : {"00F1000D", "00F1000E", "00F1000F"}) {
        wrongSmallFiles +=
            fileOr(flowFile("OUTBOUND/" + std::string(base)), "missing") != PollFileBytes;
    }
    wrongSmallFiles += fileOr(RescanFlagFile, "missing") != RescanFlagBytes;

    std::vector<std::string> flags;
    for (const std::string& name : station.list("OUTBOUND")) {
        if (name.size() > 4 &&
            (name.substr(name.size() - 4) == ".bsy" || name.substr(name.size() - 4) == ".BSY")) {
            flags.push_back(name);
        }
    }

    std::cout << "busy station: " << Rounds * Tasks << " runs (" << badRuns
              << " did not end as they should)\n"
              << "  mailer log lines: " << log << "; " << mailer.written
              << " of them from the unlocked writer, " << log.missing - log.missingPollLines
              << " of those missing; " << 2 * Rounds * Tasks << " poll lines, "
              << log.missingPollLines << " of those missing; " << log.emptyLines << " empty lines\n"
              << "  request lines: " << request << "\n"
              << "  queued flow entries: " << flow << "\n"
              << "  marker, flow and rescan files not holding their bytes once: " << wrongSmallFiles
              << "\n"
              << "  busy flags left: " << flags.size() << "\n";
    for (const LineCount* count : std::vector<const LineCount*>{&log, &request, &flow}) {
        for (const std::string& line : count->unexpectedSamples) {
            std::cout << "  a line never written: \"" << line << "\"\n";
        }
    }
    EXPECT_EQ(log.missing + log.unexpected, 0) << log;
    EXPECT_LE(log.emptyLines, 2 * Rounds * Tasks);
    EXPECT_EQ(request.missing + request.unexpected, 0) << request;
    EXPECT_EQ(flow.missing + flow.unexpected, 0) << flow;
    EXPECT_EQ(wrongSmallFiles, 0);
    EXPECT_TRUE(flags.empty()) << flags.front();
    EXPECT_EQ(badRuns, 0);
}

}  // namespace
}  // namespace repoll::e2e
