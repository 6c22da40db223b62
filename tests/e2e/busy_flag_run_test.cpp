// Runs on a station where other programs hold nodes: the busy flag that a
// run waits for, one that stays, a stale one, the flag a run holds while it
// writes a node's files and leaves nowhere, whether it ends normally,
// through its error handler or by a signal; and the request file's and the
// mailer log's lines that start on a line of their own and are asked once.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <ctime>
#include <fstream>
#include <future>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "e2e/harness.h"
#include "e2e/station.h"
#include "e2e/station_runs.h"
#include "support/golden_texts.h"

namespace repoll::e2e {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr std::time_t Hours = 60 * 60;
// Another program's flag: the id of a process that is there all the while
// the run is, this test's own.
const std::string LiveFlag = std::to_string(::getpid()) + "\n";

// Tells what happens in a directory: who opens it to look, which file is
// made there, written and closed or linked there whole.
class DirectoryWatch {
  public:
    explicit DirectoryWatch(const std::filesystem::path& directory)
        : fd_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
        EXPECT_GE(::inotify_add_watch(fd_, directory.c_str(), IN_OPEN | IN_CLOSE_WRITE | IN_CREATE),
                  0);
    }
    ~DirectoryWatch() { ::close(fd_); }
    DirectoryWatch(const DirectoryWatch&) = delete;
    DirectoryWatch& operator=(const DirectoryWatch&) = delete;

    // True once the directory itself has been opened this many times.
    bool waitForLooks(int looks) {
        return waitFor([&] { return looks_ >= looks; });
    }
    // True once a file of this name has been written and closed there, or
    // linked there, which a flag is with its content.
    bool waitForPlaced(const std::string& name) {
        return waitFor([&] { return written_.count(name) != 0; });
    }

  private:
    template <typename Done>
    bool waitFor(Done done) {
        const Clock::time_point deadline = Clock::now() + 20s;
        while (!done()) {
            if (Clock::now() >= deadline) {
                return false;
            }
            pollfd ready{fd_, POLLIN, 0};
            ::poll(&ready, 1, 100);
            alignas(inotify_event) char buffer[4096];
            const ssize_t got = ::read(fd_, buffer, sizeof buffer);
            for (ssize_t at = 0; at < got;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                if ((event->mask & IN_OPEN) != 0 && (event->mask & IN_ISDIR) != 0 &&
                    event->len == 0) {
                    ++looks_;
                }
                if ((event->mask & (IN_CLOSE_WRITE | IN_CREATE)) != 0 && event->len != 0) {
                    written_.insert(event->name);
                }
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
        }
        return true;
    }

    int fd_;
    int looks_ = 0;
    std::set<std::string> written_;
};

class BusyNodeRun : public ::testing::Test {
  protected:
    Station station;

    void SetUp() override { layOutStandardStation(station); }

    StationRun runOf(const std::string& log) const {
        station.writeFile("BT/BINK.LOG", OlderSession + log);
        StationRun run;
        // The fake clock library would show every file's time as the time it
        // stands at: a flag's age is told by the file system's own.
        run.environment = {"KVT=C:\\MAILER", "TZ=UTC", "NO_FAKE_STAT=1"};
        run.arguments = {"C:\\BT\\BINK.LOG"};
        run.timeout = 30s;
        return run;
    }

    RunResult run(const std::string& log) const { return runOnStation(station, runOf(log)); }

    std::future<RunResult> start(const std::string& log) const {
        const StationRun run = runOf(log);
        return std::async(std::launch::async, [this, run] { return runOnStation(station, run); });
    }

    // The mailer log made a named pipe that nobody reads and that is full: a
    // run's write to it waits until the run is stopped. The pipe's one open
    // end, for the caller to close; -1 where no pipe could be made.
    int fullPipeAsMailerLog() const {
        std::filesystem::remove(station.path("MAILER/MAILER.LOG"));
        if (::mkfifo(station.path("MAILER/MAILER.LOG").c_str(), 0666) != 0) {
            return -1;
        }
        const int pipe =
            ::open(station.path("MAILER/MAILER.LOG").c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
        const std::string fill(4096, 'x');
        while (::write(pipe, fill.data(), fill.size()) > 0) {
        }
        return pipe;
    }

    // The busy flags in the outbound, in any spelling, with what they hold.
    std::map<std::string, std::string> flags() const {
        std::map<std::string, std::string> found;
        for (const std::string& name : station.list("OUTBOUND")) {
            std::string lower = name;
            for (char& c : lower) {
                c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            }
            if (lower.size() > 4 && lower.substr(lower.size() - 4) == ".bsy") {
                found[name] = station.readFile("OUTBOUND/" + name);
            }
        }
        return found;
    }

    // Every file the run wrote: the outbound and the mailer directory.
    std::map<std::string, std::string> written() const {
        std::map<std::string, std::string> files;
        for (const std::string& name : station.tree()) {
            if (name.back() != '/' && name.rfind("BT/", 0) != 0 && name != DefaultConfigFile &&
                !isAnsweredRecord(name)) {
                files[name] = station.readFile(name);
            }
        }
        return files;
    }
};

using Files = std::map<std::string, std::string>;

// What a run leaves for 2:241/12 once it has polled it and asked again for
// NODELIST.ZIP: the rescan flag, the poll line, the node's files.
Files polledWithRequest() {
    return {{RescanFlagFile, RescanFlagBytes},
            {"MAILER/MAILER.LOG", OldMailerLog + pollLogLine("2:241/12")},
            {markerFile("OUTBOUND/00F1000C"), PollFileBytes},
            {flowFile("OUTBOUND/00F1000C"), PollFileBytes},
            {requestFile("OUTBOUND/00F1000C"), golden::lines({"NODELIST.ZIP"})}};
}

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

TEST_F(BusyNodeRun, AFlagThatGoesAwayWithinTheWaitIsWaitedFor) {
    for (const char* name : {"00f1000c.bsy", "00F1000C.BSY"}) {
        SCOPED_TRACE(name);
        std::filesystem::remove_all(station.path("OUTBOUND"));
        station.makeDirectory("OUTBOUND");
        station.writeFile("MAILER/MAILER.LOG", OldMailerLog);
        std::filesystem::remove(station.path(AnsweredRecordFile));
        station.writeFile(std::string("OUTBOUND/") + name, LiveFlag);
        DirectoryWatch outbound(station.path("OUTBOUND"));
        const Clock::time_point started = Clock::now();
        std::future<RunResult> running = start(brokenSession("2:241/12", "NODELIST.ZIP"));
        // Two looks at the outbound that met the flag: the run is waiting.
        ASSERT_TRUE(outbound.waitForLooks(2));
        std::filesystem::remove(station.path(std::string("OUTBOUND/") + name));
        const RunResult result = running.get();
        EXPECT_TRUE(exitedNormallyWithZero(result));
        EXPECT_LT(secondsSince(started), 9.0);
        EXPECT_TRUE(showsExactly(result, configReadShown() + pollShown("2:241/12", 5)));
        EXPECT_EQ(written(), polledWithRequest());
    }
}

// Ten seconds for the whole run: the busy node's request waits no more, and
// the free node after it is polled as ever.
TEST_F(BusyNodeRun, AFlagThatStaysLeavesTheNodeAlone) {
    station.writeFile("OUTBOUND/00f1000c.bsy", LiveFlag);
    station.setModified("OUTBOUND/00f1000c.bsy", StationSeconds - 12 * Hours + 60);
    const Clock::time_point started = Clock::now();
    const RunResult result =
        run(brokenSession("2:241/12", "NODELIST.ZIP") + brokenSession("2:241/5", "FILES.ZIP"));
    const double seconds = secondsSince(started);
    EXPECT_TRUE(exitedNormallyWithZero(result));
    EXPECT_GE(seconds, 9.9);
    EXPECT_LT(seconds, 15.0);
    EXPECT_TRUE(showsExactly(
        result, configReadShown() + busyShown("2:241/12", 5) + pollShown("2:241/5", 7)));
    EXPECT_EQ(written(), (Files{{RescanFlagFile, RescanFlagBytes},
                                {"MAILER/MAILER.LOG", OldMailerLog + busyPollLogLine("2:241/12") +
                                                          busyRequestLogLine("NODELIST.ZIP") +
                                                          pollLogLine("2:241/5")},
                                {markerFile("OUTBOUND/00F10005"), PollFileBytes},
                                {flowFile("OUTBOUND/00F10005"), PollFileBytes},
                                {requestFile("OUTBOUND/00F10005"), golden::lines({"FILES.ZIP"})},
                                {"OUTBOUND/00f1000c.bsy", LiveFlag}}));
    // The node's poll and its request, each in one line.
    const std::string flag =
        "C:\\OUTBOUND\\00F1000C.BSY (" + station.path("OUTBOUND/00f1000c.bsy").string() + ")";
    const std::string holder = std::to_string(::getpid());
    EXPECT_EQ(result.standardError,
              golden::nodeBusyLine("2:241/12", flag, holder, "10.0 s") +
                  golden::requestBusyLine("NODELIST.ZIP", flag, "2:241/12", holder, "10.0 s"));
}

TEST_F(BusyNodeRun, ABusyNodeOnTheScreen) {
    station.writeFile("OUTBOUND/00F1000C.BSY", "");
    StationRun terminalRun = runOf(brokenSession("2:241/12", "NODELIST.ZIP"));
    terminalRun.output = OutputKind::Terminal;
    const RunResult result = runOnStation(station, terminalRun);
    EXPECT_TRUE(exitedNormallyWithZero(result));
    // In the place and colour of a poll's pair.
    EXPECT_TRUE(showsExactly(result, configReadShown() + busyShown("2:241/12", 5)));
    // Nothing new for the mailer: no rescan flag, no file of the node.
    EXPECT_EQ(written(), (Files{{"MAILER/MAILER.LOG", OldMailerLog + busyPollLogLine("2:241/12") +
                                                          busyRequestLogLine("NODELIST.ZIP")},
                                {"OUTBOUND/00F1000C.BSY", ""}}));
    const std::string flag =
        "C:\\OUTBOUND\\00F1000C.BSY (" + station.path("OUTBOUND/00F1000C.BSY").string() + ")";
    EXPECT_EQ(result.standardError,
              "repoll: no poll for 2:241/12: its busy flag " + flag +
                  ", which is empty, still stood when the run had waited 10.0 s\n"
                  "repoll: no request for NODELIST.ZIP: the busy flag " +
                  flag +
                  " of 2:241/12, which is empty, still stood when the run had waited 10.0 s; ask "
                  "for the file by hand\n");
}

TEST_F(BusyNodeRun, AStaleFlagIsLeftAndTheNodesFilesAreWritten) {
    station.writeFile("OUTBOUND/00F1000C.BSY", LiveFlag);
    station.setModified("OUTBOUND/00F1000C.BSY", StationSeconds - 13 * Hours);
    const Clock::time_point started = Clock::now();
    const RunResult result = run(brokenSession("2:241/12", "NODELIST.ZIP"));
    EXPECT_TRUE(exitedNormallyWithZero(result));
    EXPECT_LT(secondsSince(started), 5.0);
    EXPECT_TRUE(showsExactly(result, configReadShown() + pollShown("2:241/12", 5)));
    Files withTheStaleFlag = polledWithRequest();
    withTheStaleFlag.emplace("OUTBOUND/00F1000C.BSY", LiveFlag);
    EXPECT_EQ(written(), withTheStaleFlag);
    // Said once, though the poll and the request both met it.
    EXPECT_EQ(result.standardError,
              golden::staleFlagLine("C:\\OUTBOUND\\00F1000C.BSY (" +
                                        station.path("OUTBOUND/00F1000C.BSY").string() + ")",
                                    "13 hours", "2:241/12"));
}

// The station is changed so that the run ends through its handler while it
// holds the node's flag.
struct HandlerEndCase {
    const char* what;
    const char* config;
    const char* directory;  // made in the node's place, so that opening it fails
    Shown screen;
    std::string mailerLog;
};

TEST_F(BusyNodeRun, ARunThatEndsThroughItsHandlerLeavesNoFlag) {
    const HandlerEndCase cases[] = {
        {"no mailer log configured", "outbound C:\\OUTBOUND\r\n", nullptr,
         configReadShown() + pollShown("2:241/12", 5) + handlerShown(golden::LogfileMissingMessage),
         OldMailerLog},
        // The poll line follows the files it tells of: none without them, but
        // the line of the poll or the request that failed, given back first.
        {"the flow file cannot be opened", nullptr, "OUTBOUND/00F1000C.ILO",
         configReadShown() + pollShown("2:241/12", 5),
         OldMailerLog + failedPollLogLine("2:241/12", 75)},
        {"the marker file cannot be opened", nullptr, "OUTBOUND/00F1000C.-00",
         configReadShown() + pollShown("2:241/12", 5),
         OldMailerLog + failedPollLogLine("2:241/12", 75)},
        {"the request file cannot be opened", nullptr, "OUTBOUND/00F1000C.REQ",
         configReadShown() + pollShown("2:241/12", 5),
         OldMailerLog + pollLogLine("2:241/12") + failedRequestLogLine("NODELIST.ZIP", 75)},
    };
    for (const HandlerEndCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(station.path("OUTBOUND"));
        station.makeDirectory("OUTBOUND");
        station.writeFile("MAILER/MAILER.LOG", OldMailerLog);
        station.writeFile(DefaultConfigFile, c.config != nullptr ? c.config : StandardConfig);
        if (c.directory != nullptr) {
            station.makeDirectory(c.directory);
        }
        const RunResult result = run(brokenSession("2:241/12", "NODELIST.ZIP"));
        EXPECT_TRUE(exitedNormallyWithZero(result));
        EXPECT_TRUE(showsExactly(result, c.screen));
        EXPECT_EQ(station.readFile("MAILER/MAILER.LOG"), c.mailerLog);
        EXPECT_EQ(flags(), (std::map<std::string, std::string>{}));
    }
}

// While the run holds the node's flag it writes its poll line to the mailer
// log, here a named pipe that nobody reads and that is full: the write waits
// until the signal comes. The node's files stand by then, or are on their
// way: the poll line follows them.
TEST_F(BusyNodeRun, ARunEndedByASignalWhileItHoldsAFlagLeavesNone) {
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(::strsignal(signal));
        std::filesystem::remove_all(station.path("OUTBOUND"));
        station.makeDirectory("OUTBOUND");
        const int pipe = fullPipeAsMailerLog();
        ASSERT_GE(pipe, 0);
        DirectoryWatch outbound(station.path("OUTBOUND"));
        std::future<RunResult> running = start(brokenSession("2:241/12", "NODELIST.ZIP"));
        ASSERT_TRUE(outbound.waitForPlaced("00f1000c.bsy"));
        const std::string flag = station.readFile("OUTBOUND/00f1000c.bsy");
        const pid_t holder = static_cast<pid_t>(std::stol(flag));
        EXPECT_EQ(flag, std::to_string(holder) + "\n");
        std::ifstream command("/proc/" + std::to_string(holder) + "/comm");
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(command), {}), "repoll\n");
        ::kill(holder, signal);
        const RunResult result = running.get();
        ::close(pipe);
        EXPECT_FALSE(result.exited);
        EXPECT_EQ(result.signal, signal);
        // The signal may come before the screen lines or after them.
        const std::string screen =
            configReadBytes() +
            golden::lines({golden::SessionFoundLine, golden::pollScreenLine("2:241/12")});
        EXPECT_EQ(screen.substr(0, result.standardOutput.size()), result.standardOutput);
        EXPECT_GE(result.standardOutput.size(), configReadBytes().size());
        EXPECT_EQ(flags(), (std::map<std::string, std::string>{}));
    }
}

// A run killed outright (the OOM killer, a power cut) cannot remove its flag,
// which holds its process id: the next run finds that process gone, removes
// the flag and polls the node, as if none stood.
TEST_F(BusyNodeRun, ARunKilledWhileItHoldsAFlagDoesNotKeepTheNextFromPolling) {
    const int pipe = fullPipeAsMailerLog();
    ASSERT_GE(pipe, 0);
    DirectoryWatch outbound(station.path("OUTBOUND"));
    std::future<RunResult> killed = start(brokenSession("2:241/12", "NODELIST.ZIP"));
    ASSERT_TRUE(outbound.waitForPlaced("00f1000c.bsy"));
    const std::string holder = station.readFile("OUTBOUND/00f1000c.bsy");
    ::kill(static_cast<pid_t>(std::stol(holder)), SIGKILL);
    EXPECT_EQ(killed.get().signal, SIGKILL);
    ::close(pipe);
    EXPECT_EQ(flags(), (std::map<std::string, std::string>{{"00f1000c.bsy", holder}}));

    std::filesystem::remove(station.path("MAILER/MAILER.LOG"));
    station.writeFile("MAILER/MAILER.LOG", OldMailerLog);
    std::filesystem::remove(station.path(flowFile("OUTBOUND/00F1000C")));
    std::filesystem::remove(station.path(markerFile("OUTBOUND/00F1000C")));
    const Clock::time_point started = Clock::now();
    const RunResult result = run(brokenSession("2:241/12", "NODELIST.ZIP"));
    EXPECT_TRUE(exitedNormallyWithZero(result));
    EXPECT_LT(secondsSince(started), 5.0) << "no waiting for the flag";
    EXPECT_TRUE(showsExactly(result, configReadShown() + pollShown("2:241/12", 5)));
    EXPECT_EQ(written(), polledWithRequest());
    EXPECT_EQ(result.standardError,
              golden::goneFlagLine("C:\\OUTBOUND\\00F1000C.BSY (" +
                                       station.path("OUTBOUND/00f1000c.bsy").string() + ")",
                                   "2:241/12", holder.substr(0, holder.size() - 1)));
}

// The outbound turns read-only while the run holds the node's flag (its poll
// line waits for room in the mailer log, a full pipe): the host will not
// remove the flag. That is said once, with the host's reason, and the
// request's step takes the flag that holds the run's own process id for its
// own: no wait, and the file is asked for.
TEST_F(BusyNodeRun, AFlagTheHostWillNotRemoveIsSaidAndNeverWaitedFor) {
    station.writeFile(requestFile("OUTBOUND/00F1000C"), "");
    const int pipe = fullPipeAsMailerLog();
    ASSERT_GE(pipe, 0);
    StationRun blocked = runOf(brokenSession("2:241/12", "NODELIST.ZIP"));
    runAsOperator(station, blocked);
    DirectoryWatch outbound(station.path("OUTBOUND"));
    const Clock::time_point started = Clock::now();
    std::future<RunResult> running =
        std::async(std::launch::async, [&] { return runOnStation(station, blocked); });
    // The marker is the poll's last file before its log line.
    ASSERT_TRUE(outbound.waitForPlaced("00F1000C.-00"));
    const std::filesystem::perms writable =
        std::filesystem::status(station.path("OUTBOUND")).permissions();
    station.setPermissions(
        "OUTBOUND", std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec |
                        std::filesystem::perms::group_read | std::filesystem::perms::group_exec |
                        std::filesystem::perms::others_read | std::filesystem::perms::others_exec);
    char room[4096];
    while (::read(pipe, room, sizeof room) > 0) {
    }
    const RunResult result = running.get();
    station.setPermissions("OUTBOUND", writable);
    ::close(pipe);
    EXPECT_TRUE(exitedNormallyWithZero(result));
    EXPECT_LT(secondsSince(started), 5.0) << "the run waited for its own flag";
    EXPECT_TRUE(showsExactly(result, configReadShown() + pollShown("2:241/12", 5)));
    const std::map<std::string, std::string> left = flags();
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left.begin()->first, "00f1000c.bsy");
    EXPECT_EQ(result.standardError,
              golden::flagStaysLine("C:\\OUTBOUND\\00F1000C.BSY (" +
                                        station.path("OUTBOUND/00f1000c.bsy").string() + ")",
                                    "2:241/12", "Permission denied"));
    EXPECT_EQ(station.readFile(requestFile("OUTBOUND/00F1000C")), golden::lines({"NODELIST.ZIP"}));
    EXPECT_EQ(station.readFile(markerFile("OUTBOUND/00F1000C")), PollFileBytes);
    EXPECT_EQ(station.readFile(flowFile("OUTBOUND/00F1000C")), PollFileBytes);
}

// A flag of a live process's id, written before this host was started, was
// left by a process of an earlier start that had the number. The run is on
// the host's own clock (a fake clock would move the start with it), its log
// of the minute the test starts in.
TEST_F(BusyNodeRun, AProcessFlagWrittenBeforeTheHostStartedIsRemoved) {
    timespec now{};
    timespec sinceStart{};
    ASSERT_EQ(::clock_gettime(CLOCK_REALTIME, &now), 0);
    ASSERT_EQ(::clock_gettime(CLOCK_BOOTTIME, &sinceStart), 0);
    station.writeFile("OUTBOUND/00f1000c.bsy", LiveFlag);
    station.setModified("OUTBOUND/00f1000c.bsy", now.tv_sec - sinceStart.tv_sec - Hours);
    std::tm utc{};
    ::gmtime_r(&now.tv_sec, &utc);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%d %b %H:%M", &utc);
    StationRun onTheHostsClock =
        runOf(std::string("? ") + stamp + ":00 [7] call to 2:241/12\r\n" + "? " + stamp +
              ":01 [7] Carrier lost (2:241/12.0)\r\n" + "+ " + stamp + ":02 [7] session ended\r\n");
    onTheHostsClock.clock.clear();
    const Clock::time_point started = Clock::now();
    const RunResult result = runOnStation(station, onTheHostsClock);
    EXPECT_TRUE(exitedNormallyWithZero(result));
    EXPECT_LT(secondsSince(started), 5.0) << "the flag was waited for";
    EXPECT_TRUE(showsExactly(result, configReadShown() + pollShown("2:241/12", 5)));
    EXPECT_EQ(flags(), (std::map<std::string, std::string>{}));
    EXPECT_EQ(result.standardError,
              golden::earlierStartFlagLine("C:\\OUTBOUND\\00F1000C.BSY (" +
                                               station.path("OUTBOUND/00f1000c.bsy").string() + ")",
                                           "2:241/12", std::to_string(::getpid())));
}

TEST_F(BusyNodeRun, LinesStartOnALineOfTheirOwnAndARequestIsAskedOnce) {
    // The mailer log and the request file without their last line ends.
    station.writeFile("MAILER/MAILER.LOG", OldMailerLog.substr(0, OldMailerLog.size() - 2));
    station.writeFile(requestFile("OUTBOUND/00F1000C"), "FILES");
    const std::string log = brokenSession("2:241/12", "NODELIST.ZIP") +
                            brokenSession("2:241/12", "FILES.ZIP") +
                            brokenSession("2:241/12", "NODELIST.ZIP");
    for (int runs = 1; runs <= 2; ++runs) {
        SCOPED_TRACE(runs);
        // Without the record of the first, the second run answers the same
        // calls again, and asks for no file twice all the same.
        std::filesystem::remove(station.path(AnsweredRecordFile));
        const RunResult result = run(log);
        EXPECT_TRUE(exitedNormallyWithZero(result));
        EXPECT_TRUE(showsExactly(result, configReadShown() + pollShown("2:241/12", 5) +
                                             pollShown("2:241/12", 7) + pollShown("2:241/12", 9)));
    }
    EXPECT_EQ(station.readFile(requestFile("OUTBOUND/00F1000C")),
              golden::lines({"FILES", "NODELIST.ZIP", "FILES.ZIP"}));
    std::string pollLines;
    for (int poll = 1; poll <= 6; ++poll) {
        pollLines += pollLogLine("2:241/12");
    }
    EXPECT_EQ(station.readFile("MAILER/MAILER.LOG"), OldMailerLog + pollLines);
    EXPECT_EQ(flags(), (std::map<std::string, std::string>{}));
}

}  // namespace
}  // namespace repoll::e2e
