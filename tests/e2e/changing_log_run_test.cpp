// Runs on a scanned log that another program changes all the while the run
// reads it: a log of 48 MB, which another process cuts short and writes back
// again and again, or which it keeps appending lines to. Wherever the changes
// fall, the run ends as a run ends, with 0 and the banner first, and nothing
// dies of a signal: a cut only makes the scan's reads shorter.
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "e2e/harness.h"
#include "e2e/station.h"
#include "e2e/station_runs.h"

namespace repoll::e2e {
namespace {

constexpr std::size_t HistoryBytes = std::size_t{48} << 20;

std::string historyLines(std::size_t bytes) {
    std::string lines;
    while (lines.size() < bytes) {
        lines += "+ 04 Mar 09:12:01 [123] rcvd: FILES.BBS (154893, 87506.00 CPS, 2:205/192)\r\n";
    }
    return lines;
}

enum class Change { CutAndWrittenBack, Grown };

// Another process, changing the log until it is told to stop. It says when
// it has begun, so that the run starts on a log already in flux.
class LogChanger {
  public:
    LogChanger(const std::string& path, const std::string& log, Change change) {
        int ready[2];
        int stop[2];
        if (::pipe(ready) != 0 || ::pipe(stop) != 0) {
            throw std::runtime_error("pipe");
        }
        child_ = ::fork();
        if (child_ == 0) {
            ::close(ready[0]);
            ::close(stop[1]);
            changeUntilStopped(path, log, change, ready[1], stop[0]);
            ::_exit(0);
        }
        ::close(ready[1]);
        ::close(stop[0]);
        stop_ = stop[1];
        char begun = 0;
        const bool told = ::read(ready[0], &begun, 1) == 1;
        ::close(ready[0]);
        if (!told) {
            throw std::runtime_error("the changing process did not begin");
        }
    }

    ~LogChanger() {
        ::close(stop_);
        int status = 0;
        ::waitpid(child_, &status, 0);
    }

    LogChanger(const LogChanger&) = delete;
    LogChanger& operator=(const LogChanger&) = delete;

  private:
    static bool stopped(int stop) {
        pollfd told{stop, POLLIN, 0};
        return ::poll(&told, 1, 0) != 0;
    }

    // Cut to a place that moves on each time, then the rest written back a
    // megabyte at a time; or a megabyte of lines appended at a time, up to
    // 256 MB more.
    static void changeUntilStopped(const std::string& path, const std::string& log, Change change,
                                   int ready, int stop) {
        const int file = ::open(path.c_str(), O_RDWR | (change == Change::Grown ? O_APPEND : 0));
        const std::string more = historyLines(std::size_t{1} << 20);
        std::size_t grownBytes = 0;
        bool begun = false;
        for (std::uint64_t round = 0; file >= 0 && !stopped(stop); ++round) {
            if (change == Change::Grown) {
                if (grownBytes < (std::size_t{256} << 20) &&
                    ::write(file, more.data(), more.size()) > 0) {
                    grownBytes += more.size();
                }
            } else {
                const std::size_t cut = (round * 7'654'321 + 12'345) % log.size();
                if (::ftruncate(file, static_cast<off_t>(cut)) == 0) {
                    for (std::size_t at = cut; at < log.size() && !stopped(stop);) {
                        const std::size_t piece = std::min<std::size_t>(1 << 20, log.size() - at);
                        const ssize_t put =
                            ::pwrite(file, log.data() + at, piece, static_cast<off_t>(at));
                        at += put > 0 ? static_cast<std::size_t>(put) : log.size();
                    }
                }
            }
            if (!begun) {
                begun = ::write(ready, "b", 1) == 1;
            }
        }
    }

    pid_t child_ = -1;
    int stop_ = -1;
};

class ChangingLog : public ::testing::TestWithParam<Change> {
  protected:
    Station station;
    std::string log;

    void SetUp() override {
        layOutStandardStation(station);
        station.makeDirectory("BT");
        log = historyLines(HistoryBytes) + OlderSession + brokenSession("2:241/12", "NODELIST.ZIP");
    }

    // Each round begins on the log as the test made it.
    void writeLog() const {
        std::ofstream file(station.path("BT/BINK.LOG"), std::ios::binary | std::ios::trunc);
        file.write(log.data(), static_cast<std::streamsize>(log.size()));
        ASSERT_TRUE(file.good());
    }
};

INSTANTIATE_TEST_SUITE_P(Changes, ChangingLog,
                         ::testing::Values(Change::CutAndWrittenBack, Change::Grown),
                         [](const ::testing::TestParamInfo<Change>& info) {
                             return std::string(info.param == Change::Grown ? "Grown"
                                                                            : "CutAndWrittenBack");
                         });

TEST_P(ChangingLog, TheRunEndsAsARunEnds) {
    for (int round = 0; round < 4; ++round) {
        SCOPED_TRACE(::testing::Message() << "round " << round);
        writeLog();
        const LogChanger changer(station.path("BT/BINK.LOG").string(), log, GetParam());
        StationRun run;
        run.arguments = {"C:\\BT\\BINK.LOG"};
        const RunResult result = runOnStation(station, run);
        EXPECT_TRUE(exitedNormallyWithZero(result));
        EXPECT_TRUE(result.standardOutput.starts_with(configReadBytes())) << result.standardOutput;
    }
}

}  // namespace
}  // namespace repoll::e2e
