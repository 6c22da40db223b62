// Runs killed outright at any moment: sixteen at once on one small station,
// round after round, each run polling the same four nodes and asking for a
// file of each, and each killed with SIGKILL at a moment drawn from a seeded
// random, as the OOM killer or a power cut ends a program. Afterwards no flag
// stands empty, every line written is whole, and one clean run polls every
// node at once: what the killed runs left never keeps a node from its poll.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <iostream>
#include <random>
#include <set>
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
using Clock = std::chrono::steady_clock;

constexpr int RunsAtOnce = 16;
constexpr int Rounds = 12;
constexpr unsigned Seed = 20270103;
// A run alone takes a few milliseconds, sixteen at once some more: kills
// drawn from this span come at every step of a run, and before.
constexpr long KillWithinMicroseconds = 120'000;

struct Node {
    std::string address;
    std::string base;
    std::string file;
};

const Node Nodes[] = {
    {"2:241/12", "00F1000C", "NODELIST.ZIP"},
    {"2:241/13", "00F1000D", "FILESBBS.ZIP"},
    {"2:241/14", "00F1000E", "SEGMENTS.ARC"},
    {"2:241/15", "00F1000F", "NEWSLTR1.TXT"},
};

std::string brokenSessions() {
    std::string log = OlderSession;
    for (const Node& node : Nodes) {
        log += brokenSession(node.address, node.file);
    }
    return log;
}

// The lines of a file, each without its CR LF; bytes after the last CR LF
// are a line too, so that a torn line shows.
std::vector<std::string> linesOf(const std::string& bytes) {
    std::vector<std::string> lines;
    for (std::size_t start = 0; start < bytes.size();) {
        const std::size_t end = bytes.find("\r\n", start);
        lines.push_back(bytes.substr(start, end == std::string::npos ? end : end - start));
        start = end == std::string::npos ? bytes.size() : end + 2;
    }
    return lines;
}

bool isFlag(const std::string& name) {
    return name.size() > 4 && (name.ends_with(".bsy") || name.ends_with(".BSY"));
}

class KilledRuns : public ::testing::Test {
  protected:
    Station station;

    void SetUp() override {
        layOutStandardStation(station);
        station.writeFile("BT/BINK.LOG", brokenSessions());
    }

    StationRun runOf(std::optional<std::chrono::microseconds> killAfter) const {
        StationRun run;
        run.arguments = {"C:\\BT\\BINK.LOG"};
        run.timeout = 30s;
        run.killAfter = killAfter;
        return run;
    }

    // Every round answers the same broken calls: the record of how far the
    // log was answered goes, as the sysop removes it to have them answered
    // again.
    void forgetWhatWasAnswered() const {
        std::filesystem::remove(station.path("MAILER/REPOLL.DAT"));
    }

    // The lines of the mailer log that are no line a run writes.
    std::vector<std::string> strangeLogLines() const {
        std::set<std::string> whole = {OldMailerLog.substr(0, OldMailerLog.size() - 2), ""};
        for (const Node& node : Nodes) {
            const std::string line = pollLogLine(node.address);
            whole.insert(line.substr(0, line.size() - 2));
        }
        std::vector<std::string> strange;
        for (const std::string& line : linesOf(station.readFile("MAILER/MAILER.LOG"))) {
            if (whole.count(line) == 0) {
                strange.push_back(line);
            }
        }
        return strange;
    }
};

TEST_F(KilledRuns, NoFlagIsLeftEmptyAndNoNodeStaysBlocked) {
    std::mt19937 random(Seed);
    std::uniform_int_distribution<long> moment(0, KillWithinMicroseconds);
    int killed = 0;
    int badRuns = 0;
    std::vector<std::string> emptyFlags;
    const Clock::time_point started = Clock::now();
    for (int round = 0; round < Rounds; ++round) {
        forgetWhatWasAnswered();
        std::vector<StationRun> runs;
        for (int i = 0; i < RunsAtOnce; ++i) {
            runs.push_back(runOf(std::chrono::microseconds(moment(random))));
        }
        std::vector<RunResult> results(RunsAtOnce);
        std::vector<std::thread> threads;
        for (int i = 0; i < RunsAtOnce; ++i) {
            threads.emplace_back([&, i] { results[i] = runOnStation(station, runs[i]); });
        }
        for (std::thread& thread : threads) {
            thread.join();
        }
        for (const RunResult& result : results) {
            if (!result.exited && result.signal == SIGKILL) {
                ++killed;
            } else if (!exitedNormallyWithZero(result)) {
                ++badRuns;
                ADD_FAILURE() << "round " << round << ": " << describeEnd(result);
            }
        }
        for (const std::string& name : station.list("OUTBOUND")) {
            if (isFlag(name) && station.readFile("OUTBOUND/" + name).empty()) {
                emptyFlags.push_back(name);
            }
        }
    }
    const double stormSeconds = std::chrono::duration<double>(Clock::now() - started).count();

    // The clean run: every node is polled and asked again, without a wait.
    forgetWhatWasAnswered();
    const Clock::time_point cleanStart = Clock::now();
    const RunResult clean = runOnStation(station, runOf(std::nullopt));
    const double cleanSeconds = std::chrono::duration<double>(Clock::now() - cleanStart).count();
    EXPECT_GT(killed, 0);
    EXPECT_EQ(badRuns, 0);
    EXPECT_TRUE(emptyFlags.empty()) << emptyFlags.front();
    EXPECT_TRUE(exitedNormallyWithZero(clean));
    EXPECT_LT(cleanSeconds, 5.0) << "a node was waited for";
    std::string polls = configReadBytes();
    for (const Node& node : Nodes) {
        polls += golden::lines({golden::SessionFoundLine, golden::pollScreenLine(node.address)});
    }
    EXPECT_EQ(clean.standardOutput, polls);
    // What it says is only of flags that killed runs left, which it removed.
    int removedFlags = 0;
    for (std::size_t start = 0; start < clean.standardError.size(); ++removedFlags) {
        const std::size_t end = clean.standardError.find('\n', start);
        const std::string line = clean.standardError.substr(start, end - start);
        EXPECT_TRUE(line.starts_with("repoll: removed the busy flag ") &&
                    line.ends_with(", which is gone"))
            << line;
        start = end == std::string::npos ? clean.standardError.size() : end + 1;
    }
    std::cout << "killed runs: " << Rounds * RunsAtOnce << " runs, " << RunsAtOnce << " at once, "
              << killed << " killed within " << KillWithinMicroseconds << " us of their start, in "
              << stormSeconds << " s; the clean run took " << cleanSeconds << " s and removed "
              << removedFlags << " flags they left\n";
    std::string cleanLines;
    for (const Node& node : Nodes) {
        cleanLines += pollLogLine(node.address);
    }
    EXPECT_TRUE(station.readFile("MAILER/MAILER.LOG").ends_with(cleanLines));
    for (const Node& node : Nodes) {
        SCOPED_TRACE(node.address);
        EXPECT_EQ(station.readFile(flowFile("OUTBOUND/" + node.base)), PollFileBytes);
        EXPECT_EQ(station.readFile(markerFile("OUTBOUND/" + node.base)), PollFileBytes);
        EXPECT_EQ(station.readFile(requestFile("OUTBOUND/" + node.base)),
                  golden::lines({node.file}));
    }
    EXPECT_EQ(strangeLogLines(), std::vector<std::string>{});
    // Nothing of any run is left in the outbound but the nodes' files.
    std::vector<std::string> left;
    for (const std::string& name : station.list("OUTBOUND")) {
        if (isFlag(name) || name.starts_with("repoll-")) {
            left.push_back(name);
        }
    }
    EXPECT_EQ(left, std::vector<std::string>{});
}

}  // namespace
}  // namespace repoll::e2e
