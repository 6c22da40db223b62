// Runs of repoll on a station laid out as a DOS mailer sees it: drive C is the
// station's root (REPOLL_DRIVES), the mailer directory is C:\MAILER, and the
// clock stands at 14:07:33 on 5 March unless a test says otherwise; a run on
// a terminal has TERM set, so that the screen is drawn there. Beside them,
// what such a run shows, described once for both outputs: the bytes on a pipe
// and the texts, their places and colours on the terminal.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "e2e/harness.h"
#include "e2e/station.h"
#include "support/golden_texts.h"

namespace repoll::e2e {

using golden::lines;

inline constexpr std::string_view StationClock = "2026-03-05 14:07:33.00";
// The same in seconds since 1970, for a run whose local time is UTC: a
// file's age is told against it.
inline constexpr std::time_t StationSeconds =
    (std::chrono::sys_days{std::chrono::year{2026} / 3 / 5} + std::chrono::hours{14} +
     std::chrono::minutes{7} + std::chrono::seconds{33})
        .time_since_epoch()
        .count();

struct StationRun {
    // REPOLL_DRIVES, which comes first; nullopt: drive C is the station's root.
    std::optional<std::string> drives;
    std::vector<std::string> environment = {"KVT=C:\\MAILER"};
    std::vector<std::string> arguments;
    OutputKind output = OutputKind::Pipe;
    // TERM for a run on a terminal, put right after REPOLL_DRIVES; empty: none.
    std::string terminalType = "xterm";
    TerminalSize terminalSize;
    bool standardErrorOnOutput = false;
    std::string clock = std::string(StationClock);
    std::optional<RunAs> runAs;
    std::chrono::milliseconds timeout{10'000};
    // SIGKILL once this has passed, unless the run has ended.
    std::optional<std::chrono::microseconds> killAfter;
    // Below the station's root; empty: the root.
    std::string workingDirectory;
};

RunResult runOnStation(const Station& station, const StationRun& run);

// The run is made as whoever operates the station: as root, the user nobody,
// with everything of the station handed over to it (root passes every
// permission bit); otherwise the test's own user.
void runAsOperator(const Station& station, StationRun& run);

// The tests that hold for either output run once on each.
inline const auto BothOutputs = ::testing::Values(OutputKind::Pipe, OutputKind::Terminal);
// "OnAPipe" or "OnTheTerminal", for the names of those tests.
std::string outputName(OutputKind output);

// ---- The standard station ----

// The configuration names C:\OUTBOUND and the mailer log C:\MAILER\MAILER.LOG,
// which holds one line.
inline const std::string StandardConfig =
    "outbound C:\\OUTBOUND\r\nlogfile C:\\MAILER\\MAILER.LOG\r\n";
inline const std::string OldMailerLog = "+ 05 Mar 14:00:00 [1] mailer started\r\n";
// A log line from before the minute the scan looks for.
inline const std::string OlderSession = "+ 05 Mar 13:50:00 [6] an older session\r\n";

// Where the run finds its configuration and writes its rescan flag, below the
// station's root.
inline const std::string DefaultConfigFile = "MAILER/" + std::string(golden::DefaultConfigName);
inline const std::string RescanFlagFile = "MAILER/" + std::string(golden::RescanFlagName);
// The record of how far the scanned log is answered, which every run whose
// scan found its start leaves beside the configuration. The run tests of
// other behaviours look at every file but the record; its own tests look at
// it.
inline const std::string AnsweredRecordFile = "MAILER/" + std::string(golden::AnsweredRecordName);
bool isAnsweredRecord(std::string_view relative);
std::string taskConfigFile(std::string_view task);

// A poll's files and the request file, by the path of their stem below the
// station's root ("OUTBOUND/00F1000C").
std::string flowFile(std::string_view stem);
std::string markerFile(std::string_view stem);
std::string requestFile(std::string_view stem);

// What the files of a poll hold, as the tests' maps of files take them.
inline const std::string PollFileBytes(golden::PollFileBytes);
inline const std::string RescanFlagBytes(golden::RescanFlagBytes);

void layOutStandardStation(const Station& station);

// The station's files with their bytes, but for the record of how far the
// log is answered.
std::map<std::string, std::string> stationFiles(const Station& station);
// What a run on the standard station wrote: its files but for the scanned
// log, BT/BINK.LOG, and the configuration, which a run only reads.
std::map<std::string, std::string> writtenFiles(const Station& station);

// A broken session for a node in the station's minute: its start, the lost
// carrier, the broken transfer and one more line, so that the lost carrier is
// not the last item.
std::string brokenSession(const std::string& address, const std::string& file);

// The line a poll at the station's clock appends to the mailer log.
std::string pollLogLine(std::string_view address);
// The lines in its place for a node that another program holds: the poll's
// and the request's.
std::string busyPollLogLine(std::string_view address);
std::string busyRequestLogLine(std::string_view requestLine);
// The line in the mailer log of a poll or a request whose file failed, with
// the code the run ended on.
std::string failedPollLogLine(std::string_view address, int code);
std::string failedRequestLogLine(std::string_view requestLine, int code);

// ---- What a run shows ----

// A text as the run writes it: on a pipe its bytes and CR LF, on the terminal
// from its row and column in its foreground on black.
struct ShownLine {
    int row;
    int column;
    std::string text;
    int foreground;
};
using Shown = std::vector<ShownLine>;

// The title, the contact line and the empty line that every run starts with.
Shown bannerShown();
// The banner and the configuration notices of a run that read its
// configuration.
Shown configReadShown();
// Just the notice before the configuration is read, row 4.
ShownLine readingConfigShown();
// A poll's pair, from this row on.
Shown pollShown(std::string_view address, int row);
// The pair for a node that another program holds.
Shown busyShown(std::string_view address, int row);
// The handler's message on row 7.
ShownLine handlerShown(std::string_view message);
// The closing notice of a scan that found nothing.
ShownLine noSessionShown();

Shown operator+(Shown lines, const Shown& more);
Shown operator+(Shown lines, const ShownLine& more);

// The run showed exactly these lines and nothing else: on a pipe, standard
// output holds their bytes in order; on the terminal, each stands in its
// place and colour, every other cell is blank, and the cursor waits at
// column 1 below the last. On the terminal the lines must keep apart from
// each other and each fit its row, above row 24.
::testing::AssertionResult showsExactly(const RunResult& result, const Shown& shown);

// What a redirected run writes first: the banner.
std::string bannerBytes();
// The banner and the configuration notices.
std::string configReadBytes();

}  // namespace repoll::e2e
