// Whole runs on a small station of the fake host, each with one host call
// failing: the nth call of each kind, for every n a clean run makes, with each
// errno a host gives, and each write cut short with the disk full from then
// on. The station's log holds a broken call and a failed file, so that the
// run reads the configuration and the log and writes the mailer log, the
// node's flow, marker and request files, the rescan flag and the busy flag.
//
// After each faulted run: no byte that stood before is changed, every line
// is whole, no poll line stands without the node's files, no flag is left,
// standard error has one line when the work was not done and none when it
// was; and a clean run after it does the work. The first broken rule ends
// the test, naming the call, its n and its errno.
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "run/run_program.h"
#include "shared/console.h"
#include "support/fake_host.h"
#include "support/process_image.h"

namespace repoll::run {
namespace {

using testing::FakeCall;
using testing::FakeFault;
using testing::FakeHost;
using testing::FakeHostScope;

const std::string ConfigPath = "/c/MAILER/DURAZA.cfg";
const std::string MailerLogPath = "/c/MAILER/MAILER.LOG";
const std::string ScannedLogPath = "/c/BT/BINK.LOG";
const std::string FlowPath = "/c/OUTBOUND/00F1000C.ILO";
const std::string MarkerPath = "/c/OUTBOUND/00F1000C.-00";
const std::string RequestPath = "/c/OUTBOUND/00F1000C.REQ";
const std::string RescanFlagPath = "/c/MAILER/KVTSCAN.ALL";
const std::string BusyFlagPath = "/c/OUTBOUND/00f1000c.bsy";
const std::string RecordPath = "/c/MAILER/REPOLL.DAT";

const std::string Config = "outbound C:\\OUTBOUND\r\nlogfile C:\\MAILER\\MAILER.LOG\r\n";
const std::string ScannedLog =
    "+ 05 Mar 14:07:01 [7] call to 2:241/12\r\n"
    "? 05 Mar 14:07:04 [7] Remote 2:241/12, The Other Station\r\n"
    "? 05 Mar 14:07:20 [7] Carrier lost (2:241/12.0)\r\n"
    "? 05 Mar 14:07:21 [7] Error receiving C:\\IN\\NODELIST.ZIP\r\n"
    "+ 05 Mar 14:07:22 [7] session ended\r\n";
// The mailer log ends in a Ctrl-Z, which the poll line is written over.
const std::string OldMailerLog = "+ 05 Mar 14:00:00 [1] mailer started\r\n\x1a";
const std::string PollLine = "P 05 Mar 14:07:33 QEV  creating poll for 2:241/12\r\n";
const std::string PolledMailerLog = "+ 05 Mar 14:00:00 [1] mailer started\r\n" + PollLine;
const std::string OldRequest = "FILES.ZIP\r\n";
const std::string Request = OldRequest + "NODELIST.ZIP\r\n";
const std::string NodeFileBytes = "\r\n";
const std::string RescanFlagBytes = " \r\n";
// The log answered to its end: its 242 bytes, and the CRC-32 of them.
const std::string Record = "C:\\BT\\BINK.LOG 242 A848C745\r\n";

platform::ClockReading fixedClock() {
    return {14, 7, 33, 0, 5, 3, 2026};
}

void noPause(int) {}

void layOutStation(FakeHost& host) {
    host.addFile(ConfigPath, Config);
    host.addFile(MailerLogPath, OldMailerLog);
    host.addFile(ScannedLogPath, ScannedLog);
    host.addFile(RequestPath, OldRequest);
}

// A file descriptor of the process taken into a file of its own while the
// run writes to it.
class Captured {
  public:
    explicit Captured(int descriptor)
        : descriptor_(descriptor), saved_(::dup(descriptor)), file_(std::tmpfile()) {
        ::dup2(::fileno(file_), descriptor_);
    }
    ~Captured() {
        ::dup2(saved_, descriptor_);
        ::close(saved_);
        std::fclose(file_);
    }
    Captured(const Captured&) = delete;
    Captured& operator=(const Captured&) = delete;

    std::string taken() const {
        std::string bytes;
        std::rewind(file_);
        char block[4096];
        for (std::size_t got; (got = std::fread(block, 1, sizeof block, file_)) > 0;) {
            bytes.append(block, got);
        }
        return bytes;
    }

  private:
    int descriptor_;
    int saved_;
    std::FILE* file_;
};

// Runs the program on the station with its standard output redirected, and
// gives what it wrote to standard error.
std::string runOnStation() {
    const testing::ProcessImage image({"C:\\BT\\BINK.LOG"}, {"KVT=C:\\MAILER"});
    std::fflush(nullptr);
    const Captured output(STDOUT_FILENO);
    const Captured error(STDERR_FILENO);
    runProgram(shared::ConsoleTarget::Redirected);
    return error.taken();
}

std::optional<std::string> contentOf(const FakeHost& host, const std::string& path) {
    if (!host.exists(path)) {
        return std::nullopt;
    }
    return host.contentOf(path);
}

std::string shownContent(const std::optional<std::string>& content) {
    if (!content) {
        return "(none)";
    }
    std::string shown = "\"";
    for (const char c : *content) {
        shown += c == '\r'   ? std::string("\\r")
                 : c == '\n' ? std::string("\\n")
                             : std::string(1, c);
    }
    return shown + "\"";
}

// The file is one of the forms it may take; empty when it is, else why not.
std::string unlessOneOf(const FakeHost& host, const std::string& path,
                        const std::vector<std::optional<std::string>>& forms) {
    const std::optional<std::string> content = contentOf(host, path);
    if (std::find(forms.begin(), forms.end(), content) != forms.end()) {
        return {};
    }
    return path + " holds " + shownContent(content);
}

bool workDone(const FakeHost& host) {
    return contentOf(host, RecordPath) == Record &&
           contentOf(host, MailerLogPath) == PolledMailerLog &&
           contentOf(host, FlowPath) == NodeFileBytes &&
           contentOf(host, MarkerPath) == NodeFileBytes &&
           contentOf(host, RequestPath) == Request &&
           contentOf(host, RescanFlagPath) == RescanFlagBytes;
}

// The mailer log's first line, which the first line of a run is written over
// the Ctrl-Z after.
const std::string MailerLogHead = "+ 05 Mar 14:00:00 [1] mailer started\r\n";

// The lines a run may put in the mailer log after its head: the poll's, and
// the line of a poll or a request that failed with its DOS code.
bool isRunsLine(const std::string& line) {
    static const std::regex RunsLine(
        "P 05 Mar 14:07:33 QEV  (creating poll for 2:241/12|poll failed for 2:241/12 \\([0-9]+\\)|"
        "request failed for NODELIST\\.ZIP \\([0-9]+\\))\r\n");
    return std::regex_match(line, RunsLine);
}

// The old log as it was, or its head and whole lines of the run's.
std::string unlessMailerLogWhole(const FakeHost& host) {
    const std::optional<std::string> content = contentOf(host, MailerLogPath);
    if (content == OldMailerLog) {
        return {};
    }
    if (!content || !content->starts_with(MailerLogHead)) {
        return MailerLogPath + " holds " + shownContent(content);
    }
    for (std::size_t at = MailerLogHead.size(); at < content->size();) {
        const std::size_t end = content->find("\r\n", at);
        if (end == std::string::npos || !isRunsLine(content->substr(at, end + 2 - at))) {
            return MailerLogPath + " holds " + shownContent(content);
        }
        at = end + 2;
    }
    return {};
}

bool isOneLine(const std::string& text) {
    return text.starts_with("repoll: ") && text.find('\n') == text.size() - 1;
}

// The first rule the station breaks after a faulted run; empty when it
// breaks none.
std::string brokenRule(const FakeHost& host, const std::string& standardError, bool flagMayStay) {
    const std::string forms[] = {
        unlessOneOf(host, ConfigPath, {Config}),
        unlessOneOf(host, ScannedLogPath, {ScannedLog}),
        unlessMailerLogWhole(host),
        unlessOneOf(host, RequestPath, {OldRequest, Request}),
        unlessOneOf(host, FlowPath, {std::nullopt, "", NodeFileBytes}),
        unlessOneOf(host, MarkerPath, {std::nullopt, "", NodeFileBytes}),
        unlessOneOf(host, RescanFlagPath, {std::nullopt, "", RescanFlagBytes}),
        unlessOneOf(host, RecordPath, {std::nullopt, Record}),
    };
    for (const std::string& broken : forms) {
        if (!broken.empty()) {
            return "a changed byte or a torn line: " + broken;
        }
    }
    if (contentOf(host, MailerLogPath).value_or("").find(PollLine) != std::string::npos &&
        (contentOf(host, FlowPath) != NodeFileBytes ||
         contentOf(host, MarkerPath) != NodeFileBytes)) {
        return "a poll line without its files";
    }
    if (contentOf(host, RecordPath) && !workDone(host)) {
        return "the log recorded as answered, and the work not done";
    }
    const std::set<std::string> known = {"/",           "/c",       "/c/MAILER",   "/c/BT",
                                         "/c/OUTBOUND", ConfigPath, MailerLogPath, ScannedLogPath,
                                         FlowPath,      MarkerPath, RequestPath,   RescanFlagPath,
                                         RecordPath};
    for (const auto& [path, entry] : host.entries) {
        // A file whose removal the host refused: the busy flag, or the new
        // record's file, of a name that no DOS name reaches.
        const bool refusedRemoval = path == BusyFlagPath || path.starts_with(RecordPath + ".");
        if (known.count(path) == 0 && !(flagMayStay && refusedRemoval)) {
            return "a file left: " + path;
        }
    }
    if (host.openHandles != 0) {
        return std::to_string(host.openHandles) + " files left open";
    }
    if (workDone(host) ? !standardError.empty() && !(flagMayStay && isOneLine(standardError))
                       : !isOneLine(standardError)) {
        return std::string(workDone(host) ? "the work done" : "the work not done") +
               ", and standard error says \"" + standardError + "\"";
    }
    return {};
}

// After the faulted run, on what it left: the work is done, once more where
// the faulted run did it but could not record the log as answered, and not
// again where it could.
std::string brokenByTheNextRun(FakeHost& host) {
    const std::string mailerLog = contentOf(host, MailerLogPath).value_or("");
    const std::string logAfter = mailerLog == OldMailerLog ? MailerLogHead : mailerLog;
    const bool answered = contentOf(host, RecordPath).has_value();
    // A flag whose removal the host refused stays; the next run, a process of
    // its own, removes it as left by a process that is gone.
    host.entries.erase(BusyFlagPath);
    const std::string standardError = runOnStation();
    const std::string forms[] = {
        unlessOneOf(host, MailerLogPath, {answered ? logAfter : logAfter + PollLine}),
        unlessOneOf(host, RecordPath, {Record}),
        unlessOneOf(host, RequestPath, {Request}),
        unlessOneOf(host, FlowPath, {NodeFileBytes}),
        unlessOneOf(host, MarkerPath, {NodeFileBytes}),
        unlessOneOf(host, RescanFlagPath, {RescanFlagBytes}),
        unlessOneOf(host, BusyFlagPath, {std::nullopt}),
        standardError.empty() ? "" : "standard error says \"" + standardError + "\"",
    };
    for (const std::string& broken : forms) {
        if (!broken.empty()) {
            return "the next run: " + broken;
        }
    }
    return {};
}

struct CallKind {
    FakeCall call;
    const char* name;
};

constexpr CallKind CallKinds[] = {
    {FakeCall::Open, "open"},
    {FakeCall::Create, "create"},
    {FakeCall::Read, "read"},
    {FakeCall::Write, "write"},
    {FakeCall::WriteAt, "write at"},
    {FakeCall::Reserve, "reserve"},
    {FakeCall::Seek, "seek"},
    {FakeCall::Truncate, "truncate"},
    {FakeCall::Sync, "sync"},
    {FakeCall::Close, "close"},
    {FakeCall::Status, "status"},
    {FakeCall::StatusOfPath, "status of path"},
    {FakeCall::TryLock, "lock"},
    {FakeCall::Remove, "remove"},
    {FakeCall::Rename, "rename"},
    {FakeCall::Link, "link"},
    {FakeCall::ListDirectory, "list directory"},
    {FakeCall::WorkingDirectory, "working directory"},
};

// 0: the write is cut short, and the disk full from then on.
constexpr int FaultErrnos[] = {ENOSPC, EIO, EACCES, EINTR, ENOLCK, 0};

std::string faultName(const CallKind& kind, int nth, int errnoValue) {
    return std::string("call ") + kind.name + " #" + std::to_string(nth) + " " +
           (errnoValue == 0 ? std::string("cut short") : std::strerror(errnoValue));
}

class FaultTable : public ::testing::Test {
  protected:
    void SetUp() override {
        platform::setClockSource(fixedClock);
        platform::setPauseSource(noPause);
    }
    void TearDown() override {
        platform::setClockSource(nullptr);
        platform::setPauseSource(nullptr);
    }
};

TEST_F(FaultTable, EveryFailingCallLeavesTheStationWholeAndTheNextRunDoesTheWork) {
    std::map<FakeCall, int> callsOfACleanRun;
    {
        FakeHostScope scope("C=/c", "/c");
        layOutStation(scope.host);
        ASSERT_EQ(runOnStation(), "");
        ASSERT_TRUE(workDone(scope.host)) << "the clean run";
        callsOfACleanRun = scope.host.callsMade;
    }
    int rows = 0;
    for (const CallKind& kind : CallKinds) {
        for (const int errnoValue : FaultErrnos) {
            const bool writes = kind.call == FakeCall::Write || kind.call == FakeCall::WriteAt;
            if (errnoValue == 0 && !writes) {
                continue;
            }
            for (int nth = 1; nth <= callsOfACleanRun[kind.call]; ++nth) {
                FakeHostScope scope("C=/c", "/c");
                layOutStation(scope.host);
                scope.host.fault = FakeFault{kind.call, nth, errnoValue};
                const std::string standardError = runOnStation();
                std::string broken =
                    brokenRule(scope.host, standardError, kind.call == FakeCall::Remove);
                if (broken.empty()) {
                    // The host works again, and the disk has room.
                    scope.host.fault.reset();
                    scope.host.diskRoomBytes = FakeHost{}.diskRoomBytes;
                    broken = brokenByTheNextRun(scope.host);
                }
                ASSERT_EQ(broken, "") << faultName(kind, nth, errnoValue);
                ++rows;
            }
        }
    }
    RecordProperty("rows", rows);
}

}  // namespace
}  // namespace repoll::run
