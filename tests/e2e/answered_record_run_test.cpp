// Runs that follow one another on the same log, as in the loop around a
// mailer: each broken call is answered once, by the first run after it, and
// the record of how far the log is answered (REPOLL.DAT in the mailer
// directory) says so to the runs after it; a rotated or rewritten log, a
// record of another log or of no form counts as none; a record that cannot be
// written is told; a run killed on the way leaves a whole record.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <ctime>
#include <filesystem>
#include <future>
#include <string>

#include "e2e/harness.h"
#include "e2e/station.h"
#include "e2e/station_runs.h"
#include "support/golden_texts.h"

namespace repoll::e2e {
namespace {

const std::string BrokenLog = OlderSession + brokenSession("2:241/12", "NODELIST.ZIP");
// The same call once more, and it went well: the file came in.
const std::string GoodSession =
    "? 05 Mar 14:07:40 [7] call to 2:241/12\r\n"
    "+ 05 Mar 14:07:45 [7] received NODELIST.ZIP\r\n"
    "+ 05 Mar 14:07:50 [7] session ended\r\n";
// The records of BrokenLog, of it with GoodSession after it, and of both
// with a new broken call after them (their CRC-32 as zlib gives it).
const std::string BrokenLogRecord = "C:\\BT\\BINK.LOG 224 28381883\r\n";
const std::string GoodSessionRecord = "C:\\BT\\BINK.LOG 346 D6A0BED4\r\n";
const std::string NewBreakRecord = "C:\\BT\\BINK.LOG 527 19CF2AC0\r\n";

// The station's clock in seconds since 1970, its local time being UTC.
const std::time_t StationSeconds = [] {
    std::tm time{};
    time.tm_year = 2026 - 1900;
    time.tm_mon = 2;
    time.tm_mday = 5;
    time.tm_hour = 14;
    time.tm_min = 7;
    time.tm_sec = 33;
    return ::timegm(&time);
}();

class AnsweredRun : public ::testing::Test {
  protected:
    Station station;

    void SetUp() override { layOutStandardStation(station); }

    RunResult run(const std::string& log,
                  std::vector<std::string> environment = {"KVT=C:\\MAILER"}) const {
        station.writeFile("BT/BINK.LOG", log);
        return runAgain(std::move(environment));
    }
    RunResult runAgain(std::vector<std::string> environment = {"KVT=C:\\MAILER"},
                       const std::string& log = "C:\\BT\\BINK.LOG") const {
        StationRun run;
        run.environment = std::move(environment);
        run.arguments = {log};
        return runOnStation(station, run);
    }
    std::string record(const std::string& name = std::string(golden::AnsweredRecordName)) const {
        return station.readFile("MAILER/" + name);
    }
    std::string mailerLog() const { return station.readFile("MAILER/MAILER.LOG"); }
    std::string request() const { return station.readFile(requestFile("OUTBOUND/00F1000C")); }

    // The run polled the node once and said nothing on standard error.
    void expectOnePoll(const RunResult& result, const std::string& node = "2:241/12") const {
        EXPECT_TRUE(exitedNormallyWithZero(result));
        EXPECT_EQ(result.standardError, "");
        EXPECT_TRUE(showsExactly(result, configReadShown() + pollShown(node, 5)));
    }
    // The run found its start, every item of it answered.
    void expectNothingAnswered(const RunResult& result) const {
        EXPECT_TRUE(exitedNormallyWithZero(result));
        EXPECT_EQ(result.standardError, "");
        EXPECT_TRUE(showsExactly(result, configReadShown() + noSessionShown()));
    }
};

// A break, its poll, the session that fetched the file, the run after it,
// which neither polls nor asks again; then a new break, which is polled.
TEST_F(AnsweredRun, TheLoopPollsOncePerBreak) {
    expectOnePoll(run(BrokenLog));
    EXPECT_EQ(record(), BrokenLogRecord);
    EXPECT_EQ(request(), "NODELIST.ZIP\r\n");

    // The mailer sends the request and removes it.
    std::filesystem::remove(station.path(requestFile("OUTBOUND/00F1000C")));
    expectNothingAnswered(run(BrokenLog + GoodSession));
    EXPECT_FALSE(station.exists(requestFile("OUTBOUND/00F1000C")));
    EXPECT_EQ(mailerLog(), OldMailerLog + pollLogLine("2:241/12"));
    EXPECT_EQ(record(), GoodSessionRecord);

    expectOnePoll(run(BrokenLog + GoodSession + brokenSession("2:241/12", "FILES.ZIP")));
    EXPECT_EQ(request(), "FILES.ZIP\r\n");
    EXPECT_EQ(mailerLog(), OldMailerLog + pollLogLine("2:241/12") + pollLogLine("2:241/12"));
    EXPECT_EQ(record(), NewBreakRecord);
}

// A log that is not the one recorded, or no longer holds its bytes, is
// answered as if no record stood, and gets its own.
TEST_F(AnsweredRun, ARotatedOrRewrittenLogIsAnsweredAgain) {
    struct Case {
        const char* name;
        std::string log;
        std::string record;
    };
    std::string rewritten = BrokenLog;
    rewritten.replace(rewritten.find("older"), 5, "elder");
    const Case cases[] = {
        {"a new, shorter log", brokenSession("2:241/12", "NODELIST.ZIP"),
         "C:\\BT\\BINK.LOG 184 8482A2F4\r\n"},
        {"rewritten to the same length", rewritten, "C:\\BT\\BINK.LOG 224 678B8D69\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        station.writeFile("MAILER/MAILER.LOG", OldMailerLog);
        station.writeFile(std::string("MAILER/") + std::string(golden::AnsweredRecordName),
                          BrokenLogRecord);
        expectOnePoll(run(c.log));
        EXPECT_EQ(mailerLog(), OldMailerLog + pollLogLine("2:241/12"));
        EXPECT_EQ(record(), c.record);
    }
}

// Only a record of this log's name, in its one line of its form, counts; any
// other is passed over without a word and replaced. One of the name in
// another case is the record.
TEST_F(AnsweredRun, ARecordOfAnotherLogOrOfNoFormIsNone) {
    struct Case {
        const char* name;
        std::string recordName;
        std::string record;
        bool counts;
    };
    const Case cases[] = {
        {"another log's", "REPOLL.DAT", "C:\\BT\\OTHER.LOG 224 28381883\r\n", false},
        {"the log by another spelling", "REPOLL.DAT", "C:\\BT\\..\\BT\\BINK.LOG 224 28381883\r\n",
         false},
        {"no CRC", "REPOLL.DAT", "C:\\BT\\BINK.LOG 224\r\n", false},
        {"a CRC in lower case", "REPOLL.DAT", "C:\\BT\\BINK.LOG 224 28381aa3\r\n", false},
        {"no line end", "REPOLL.DAT", "C:\\BT\\BINK.LOG 224 28381883", false},
        {"a second line", "REPOLL.DAT", BrokenLogRecord + BrokenLogRecord, false},
        {"an offset past the log", "REPOLL.DAT", "C:\\BT\\BINK.LOG 225 28381883\r\n", false},
        {"an offset far past the log", "REPOLL.DAT", "C:\\BT\\BINK.LOG 20000000000000 00000000\r\n",
         false},
        {"an offset past what a seek reaches", "REPOLL.DAT",
         "C:\\BT\\BINK.LOG 9223372036854775808 28381883\r\n", false},
        {"the largest offset", "REPOLL.DAT", "C:\\BT\\BINK.LOG 18446744073709551615 FFFFFFFF\r\n",
         false},
        {"empty", "REPOLL.DAT", "", false},
        {"this log's, named in lower case", "repoll.dat", BrokenLogRecord, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        station.writeFile("MAILER/MAILER.LOG", OldMailerLog);
        std::filesystem::remove(station.path(requestFile("OUTBOUND/00F1000C")));
        station.writeFile("MAILER/" + c.recordName, c.record);
        const RunResult result = run(BrokenLog);
        if (c.counts) {
            expectNothingAnswered(result);
            EXPECT_EQ(mailerLog(), OldMailerLog);
        } else {
            expectOnePoll(result);
            EXPECT_EQ(mailerLog(), OldMailerLog + pollLogLine("2:241/12"));
        }
        EXPECT_EQ(record(c.recordName), BrokenLogRecord);
        std::filesystem::remove(station.path("MAILER/" + c.recordName));
        EXPECT_EQ(station.list("MAILER"),
                  (std::vector<std::string>{"DURAZA.cfg", "KVTSCAN.ALL", "MAILER.LOG"}));
    }
}

// A run that found no start, or that stopped on the way, leaves the record as
// it was: what it read does not count as answered.
TEST_F(AnsweredRun, ARunWithoutAStartOrStoppedEarlyLeavesTheRecord) {
    struct Case {
        const char* name;
        std::string log;
        std::string config;
    };
    const Case cases[] = {
        {"no entry of the two minutes", OlderSession + "+ 05 Mar 13:51:00 [6] done\r\n",
         StandardConfig},
        {"only an earlier day's run", BrokenLog + "? 06 Mar 10:00:00 [6] the day after\r\n",
         StandardConfig},
        {"a poll that fails", BrokenLog + GoodSession,
         "outbound C:\\OUTBOND\r\nlogfile C:\\MAILER\\MAILER.LOG\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        station.writeFile(DefaultConfigFile, c.config);
        station.writeFile("MAILER/REPOLL.DAT", "C:\\BT\\BINK.LOG 100 01234567\r\n");
        const RunResult result = run(c.log);
        EXPECT_TRUE(exitedNormallyWithZero(result));
        EXPECT_NE(result.standardError, "");
        EXPECT_EQ(record(), "C:\\BT\\BINK.LOG 100 01234567\r\n");
    }
}

// What the run did stands; one line says that the next may do it again.
TEST_F(AnsweredRun, ARecordThatCannotBeWrittenIsToldInOneLine) {
    station.makeDirectory("MAILER/REPOLL.DAT");
    const RunResult result = run(BrokenLog);
    EXPECT_TRUE(exitedNormallyWithZero(result));
    EXPECT_TRUE(showsExactly(result, configReadShown() + pollShown("2:241/12", 5)));
    EXPECT_EQ(result.standardError,
              golden::recordNotWrittenLine(
                  "C:\\MAILER\\REPOLL.DAT (" + station.path("MAILER/REPOLL.DAT").string() + ")",
                  "path/file access error (75); the host says: Is a directory"));
    EXPECT_EQ(mailerLog(), OldMailerLog + pollLogLine("2:241/12"));
    EXPECT_EQ(request(), "NODELIST.ZIP\r\n");
    EXPECT_EQ(station.list("MAILER"),
              (std::vector<std::string>{"DURAZA.cfg", "KVTSCAN.ALL", "MAILER.LOG", "REPOLL.DAT/"}));
}

// A run killed the moment it makes the new record's file leaves the old
// record or the new one, each whole.
TEST_F(AnsweredRun, ARunKilledWhileItWritesTheRecordLeavesOneWhole) {
    for (int attempt = 0; attempt < 5; ++attempt) {
        SCOPED_TRACE(attempt);
        station.writeFile("MAILER/REPOLL.DAT", GoodSessionRecord);
        station.writeFile("BT/BINK.LOG", BrokenLog);
        const int watch = ::inotify_init1(IN_CLOEXEC);
        ASSERT_GE(::inotify_add_watch(watch, station.path("MAILER").c_str(), IN_CREATE), 0);
        std::future<RunResult> running =
            std::async(std::launch::async, [this] { return runAgain(); });
        pid_t writer = 0;
        while (writer == 0) {
            pollfd ready{watch, POLLIN, 0};
            ASSERT_EQ(::poll(&ready, 1, 10'000), 1) << "no new record was made";
            alignas(inotify_event) char buffer[4096];
            const ssize_t got = ::read(watch, buffer, sizeof buffer);
            for (ssize_t at = 0; at < got;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                const std::string name = event->len != 0 ? event->name : "";
                if (name.starts_with("REPOLL.DAT.") && name.ends_with(".new")) {
                    writer = static_cast<pid_t>(std::stol(name.substr(11)));
                }
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
        }
        ::kill(writer, SIGKILL);
        running.get();
        ::close(watch);
        const std::string left = record();
        EXPECT_TRUE(left == GoodSessionRecord || left == BrokenLogRecord) << left;
    }
}

// The data ends at a Ctrl-Z: the record stops there, and the lines the mailer
// writes in its place are answered next.
TEST_F(AnsweredRun, ACtrlZEndsWhatIsAnswered) {
    expectOnePoll(run(BrokenLog + "\x1A" + brokenSession("2:241/5", "FILES.ZIP")));
    EXPECT_EQ(record(), BrokenLogRecord);
    EXPECT_EQ(mailerLog(), OldMailerLog + pollLogLine("2:241/12"));

    const RunResult result = run(BrokenLog + brokenSession("2:241/5", "FILES.ZIP") + "\x1A");
    EXPECT_TRUE(exitedNormallyWithZero(result));
    EXPECT_TRUE(showsExactly(result, configReadShown() + pollShown("2:241/5", 5)));
    EXPECT_EQ(mailerLog(), OldMailerLog + pollLogLine("2:241/12") + pollLogLine("2:241/5"));
    EXPECT_EQ(station.readFile(requestFile("OUTBOUND/00F10005")), "FILES.ZIP\r\n");
    EXPECT_EQ(request(), "NODELIST.ZIP\r\n");
}

// A lost carrier answered by an earlier run was polled by it: a failed
// transfer that the log gained after it goes to that node, and nothing is
// polled again.
TEST_F(AnsweredRun, AFailedTransferAfterAnAnsweredBreakIsAskedFor) {
    const std::string call = OlderSession + "+ 05 Mar 14:07:02 [2214] call to 2:241/12\r\n" +
                             "? 05 Mar 14:07:27 [2214] Carrier lost (2:241/12.0)\r\n" +
                             "+ 05 Mar 14:07:28 [2214] session ended\r\n";
    const std::string failed =
        "? 05 Mar 14:07:29 [2214] Error receiving C:\\INBOUND\\NODELIST.ZIP\r\n";
    expectOnePoll(run(call));
    EXPECT_FALSE(station.exists(requestFile("OUTBOUND/00F1000C")));
    EXPECT_EQ(record(), "C:\\BT\\BINK.LOG 175 B65C4A59\r\n");

    // The screen tells of polls; a request alone leaves it as a run without.
    expectNothingAnswered(run(call + failed));
    EXPECT_EQ(request(), "NODELIST.ZIP\r\n");
    EXPECT_EQ(mailerLog(), OldMailerLog + pollLogLine("2:241/12"));
    EXPECT_EQ(record(), "C:\\BT\\BINK.LOG 241 58F64130\r\n");

    // The mailer sends the request and removes it: nothing is asked again.
    std::filesystem::remove(station.path(requestFile("OUTBOUND/00F1000C")));
    expectNothingAnswered(run(call + failed));
    EXPECT_FALSE(station.exists(requestFile("OUTBOUND/00F1000C")));
    EXPECT_EQ(mailerLog(), OldMailerLog + pollLogLine("2:241/12"));
    EXPECT_EQ(record(), "C:\\BT\\BINK.LOG 241 58F64130\r\n");
}

// A last item that holds both texts gets its request, and its lost carrier
// no poll, being the last: it is answered, and the runs after it neither
// fail for want of a poll before it nor ask for its file again.
TEST_F(AnsweredRun, ALastItemWithBothTextsIsAnsweredOnce) {
    const std::string log = OlderSession + "+ 05 Mar 14:07:02 [2214] call to 2:241/12\r\n" +
                            "? 05 Mar 14:07:27 [2214] Carrier lost (2:241/12.0)\r\n" +
                            "? 05 Mar 14:07:28 [2214] Error receiving C:\\INBOUND\\NODELIST.ZIP "
                            "Carrier lost (2:241/12.0)\r\n";
    expectOnePoll(run(log));
    EXPECT_EQ(request(), "NODELIST.ZIP\r\n");
    EXPECT_EQ(record(), "C:\\BT\\BINK.LOG 227 E284F86B\r\n");
    std::filesystem::remove(station.path(requestFile("OUTBOUND/00F1000C")));
    const std::string ended = log + "+ 05 Mar 14:07:30 [2214] session ended\r\n";
    for (const std::string& again : {log, log, ended}) {
        expectNothingAnswered(run(again));
        EXPECT_FALSE(station.exists(requestFile("OUTBOUND/00F1000C")));
        EXPECT_EQ(mailerLog(), OldMailerLog + pollLogLine("2:241/12"));
    }
}

// The record vouches for the bytes the run read: a log written anew in its
// place while the run waits for a node that another program holds, after
// the scan and before the record, is another log to the next run, which
// answers its new break.
TEST_F(AnsweredRun, ALogRewrittenWhileTheRunWaitsIsAnsweredAgain) {
    const std::string flag = "OUTBOUND/00f1000c.bsy";
    station.writeFile(flag, std::to_string(::getpid()) + "\n");
    const std::time_t modified = StationSeconds - 60;
    const timespec times[2] = {{modified, 0}, {modified, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, station.path(flag).c_str(), times, 0), 0);
    station.writeFile("BT/BINK.LOG", BrokenLog);
    std::string rewritten = BrokenLog;
    for (std::size_t at = rewritten.find("2:241/12"); at != std::string::npos;
         at = rewritten.find("2:241/12", at)) {
        rewritten.replace(at, 8, "2:241/55");
    }
    const int watch = ::inotify_init1(IN_CLOEXEC);
    ASSERT_GE(::inotify_add_watch(watch, station.path("OUTBOUND").c_str(), IN_OPEN), 0);
    const std::vector<std::string> environment = {"KVT=C:\\MAILER", "TZ=UTC", "NO_FAKE_STAT=1"};
    std::future<RunResult> running =
        std::async(std::launch::async, [&] { return runAgain(environment); });
    // The run looks at the node's flag only once its scan has read the log.
    bool looked = false;
    while (!looked) {
        pollfd ready{watch, POLLIN, 0};
        ASSERT_EQ(::poll(&ready, 1, 10'000), 1) << "the run did not look at the flag";
        alignas(inotify_event) char buffer[4096];
        const ssize_t got = ::read(watch, buffer, sizeof buffer);
        for (ssize_t at = 0; at < got;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            looked = looked || (event->len != 0 && std::string(event->name) == "00f1000c.bsy");
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
    }
    ::close(watch);
    station.writeFile("BT/BINK.LOG", rewritten);
    std::filesystem::remove(station.path(flag));
    EXPECT_TRUE(exitedNormallyWithZero(running.get()));
    EXPECT_EQ(record(), BrokenLogRecord);

    expectOnePoll(runAgain(), "2:241/55");
    EXPECT_EQ(station.readFile(requestFile("OUTBOUND/00F10037")), "NODELIST.ZIP\r\n");
}

// A line the mailer has not ended yet is read again by the next run, and so is
// a lost carrier that was the last item: nothing after it had shown it to be
// no last item. A log without any line end leaves no record.
TEST_F(AnsweredRun, WhatMayStillGrowIsReadAgain) {
    const std::string call = "? 05 Mar 14:07:01 [7] call to 2:241/12\r\n";
    const std::string lost = "? 05 Mar 14:07:20 [7] Carrier lost (2:241/12.0)\r\n";
    const std::string rest = "? 05 Mar 14:07:21 [7] Error receiving C:\\IN\\NODELIST.ZIP\r\n";
    expectNothingAnswered(run(OlderSession + call + lost));
    EXPECT_EQ(record(), "C:\\BT\\BINK.LOG 80 29F436E7\r\n");
    expectOnePoll(run(OlderSession + call + lost + rest + "+ 05 Mar 14:07:22 [7] sess"));
    EXPECT_EQ(request(), "NODELIST.ZIP\r\n");
    EXPECT_EQ(record(), "C:\\BT\\BINK.LOG 187 9771BAA4\r\n");

    std::filesystem::remove(station.path("MAILER/REPOLL.DAT"));
    expectNothingAnswered(run("? 05 Mar 14:07:01 [7] call to 2:241/12"));
    EXPECT_FALSE(station.exists("MAILER/REPOLL.DAT"));
}

// Runs on one log at once may each answer it; the record the last of them
// leaves is whole, and nothing of the others' stays.
TEST_F(AnsweredRun, RunsAtOnceLeaveOneWholeRecord) {
    station.writeFile("BT/BINK.LOG", BrokenLog);
    std::vector<std::future<RunResult>> running;
    for (int run = 0; run < 4; ++run) {
        running.push_back(std::async(std::launch::async, [this] { return runAgain(); }));
    }
    for (std::future<RunResult>& run : running) {
        const RunResult result = run.get();
        EXPECT_TRUE(exitedNormallyWithZero(result));
        EXPECT_EQ(result.standardError, "");
    }
    EXPECT_EQ(record(), BrokenLogRecord);
    EXPECT_EQ(station.list("MAILER"),
              (std::vector<std::string>{"DURAZA.cfg", "KVTSCAN.ALL", "MAILER.LOG", "REPOLL.DAT"}));
}

// Each line of a station has its task, its log and its record.
TEST_F(AnsweredRun, TwoTasksKeepTwoRecords) {
    for (const std::string task : {"1", "2"}) {
        station.writeFile("MAILER/" + golden::taskConfigName(task),
                          "outbound C:\\OUTBOUND\r\nlogfile C:\\MAILER\\MAILER.LOG\r\n");
    }
    station.writeFile("BT/BINK1.LOG", BrokenLog);
    station.writeFile("BT/BINK2.LOG", BrokenLog + GoodSession);
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        for (const std::string task : {"1", "2"}) {
            SCOPED_TRACE(task);
            const RunResult result =
                runAgain({"KVT=C:\\MAILER", "TASK=" + task}, "C:\\BT\\BINK" + task + ".LOG");
            if (round == 1) {
                expectOnePoll(result);
            } else {
                expectNothingAnswered(result);
            }
        }
    }
    EXPECT_EQ(record(golden::taskAnsweredRecordName("1")), "C:\\BT\\BINK1.LOG 224 28381883\r\n");
    EXPECT_EQ(record(golden::taskAnsweredRecordName("2")), "C:\\BT\\BINK2.LOG 346 D6A0BED4\r\n");
    EXPECT_FALSE(station.exists("MAILER/REPOLL.DAT"));
    EXPECT_EQ(mailerLog(), OldMailerLog + pollLogLine("2:241/12") + pollLogLine("2:241/12"));
}

}  // namespace
}  // namespace repoll::e2e
