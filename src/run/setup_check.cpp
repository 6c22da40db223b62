#include "run/setup_check.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "bytes/ascii.h"
#include "channels/channel_table.h"
#include "channels/input.h"
#include "errors/run_error.h"
#include "logscan/answered_record.h"
#include "logscan/log_scan.h"
#include "logscan/newest_entry.h"
#include "logscan/session_stamp.h"
#include "outbound/busy_flag.h"
#include "outbound/line_file.h"
#include "outbound/node_address.h"
#include "outbound/poll.h"
#include "outbound/request.h"
#include "platform/dos_files.h"
#include "platform/dos_path.h"
#include "platform/drives.h"
#include "platform/host_access.h"
#include "platform/host_files.h"
#include "platform/host_lookup.h"
#include "platform/terminal.h"
#include "prims/text.h"
#include "run/run_notes.h"
#include "run/shown_text.h"
#include "run/stop_reason.h"
#include "setup/environment.h"
#include "setup/mailer_config.h"
#include "setup/near_key.h"

namespace repoll::run {

using errors::FileRole;
using errors::RunError;
using shared::RunContext;

namespace {

constexpr std::int64_t MinuteSeconds = 60;
constexpr std::int64_t HourSeconds = 60 * MinuteSeconds;
constexpr std::int64_t DaySeconds = 24 * HourSeconds;
constexpr std::string_view BusyFlagExtension = ".BSY";

// The findings so far, one a line, and whether one was a problem.
struct Report {
    std::string lines;
    bool problem = false;
};

void ok(Report& report, std::string_view text) {
    report.lines += "ok: " + std::string(text) + "\n";
}

void problem(Report& report, std::string_view text) {
    report.lines += "problem: " + std::string(text) + "\n";
    report.problem = true;
}

void note(Report& report, std::string_view text) {
    report.lines += "note: " + std::string(text) + "\n";
}

std::string named(std::string_view dosName, std::string_view hostPath) {
    return hostPath.empty() ? shown(dosName) : shown(dosName) + " (" + shown(hostPath) + ")";
}

// A line of the run's standard error as a finding: without its head and
// its line end.
std::string inTheRunsWords(std::string line) {
    constexpr std::string_view Head = "repoll: ";
    line = line.substr(line.starts_with(Head) ? Head.size() : 0);
    if (line.ends_with('\n')) {
        line.pop_back();
    }
    return line;
}

void problemOf(Report& report, const RunError& error) {
    problem(report, inTheRunsWords(stopReasonLine(error)));
}

std::string age(std::int64_t seconds) {
    if (seconds < 2 * MinuteSeconds) {
        return std::to_string(seconds) + " seconds";
    }
    if (seconds < 2 * HourSeconds) {
        return std::to_string(seconds / MinuteSeconds) + " minutes";
    }
    if (seconds < 2 * DaySeconds) {
        return std::to_string(seconds / HourSeconds) + " hours";
    }
    return std::to_string(seconds / DaySeconds) + " days";
}

std::string currentDirectoryText() {
    const NamedDirectory directory = currentDirectoryNamed();
    return named(directory.dosName, directory.hostPath);
}

bool isHostDirectory(const std::string& hostPath) {
    platform::HostFileStatus status;
    return platform::hostFiles().statusOfPath(hostPath.c_str(), status) == 0 &&
           status.kind == platform::HostFileKind::Directory;
}

void checkDrives(Report& report) {
    const std::optional<std::string> setting = platform::driveSetting();
    const platform::DriveSetting drives = platform::parseDriveSetting(setting);
    if (!setting) {
        note(report, "REPOLL_DRIVES is not set, so the host's own drives are taken");
    }
    for (const std::string& entry : drives.ignoredEntries) {
        problem(report, "REPOLL_DRIVES: the entry " + quoted(entry) +
                            " is ignored: an entry is a letter, \"=\" and an absolute directory");
    }
    for (const platform::DriveEntry& drive : drives.drives) {
        const std::string text =
            "drive " + std::string(1, drive.letter) + " is " + shown(drive.hostDirectory);
        if (isHostDirectory(drive.hostDirectory)) {
            ok(report, text);
        } else {
            problem(report, text + ", which is no directory");
        }
    }
    note(report, "the current directory is " + currentDirectoryText());
}

// False where the run would stop for want of KVT.
bool checkEnvironment(RunContext& context, Report& report) {
    setup::scanEnvironment(context);
    if (context.mailerDir.empty()) {
        problem(report, inTheRunsWords(mailerDirMissingLine(context)));
        return false;
    }
    ok(report, "KVT=" + quoted(context.mailerDir) + " is the mailer directory");
    if (!context.taskFound) {
        note(report, "TASK is not set, so the configuration is DURAZA.cfg");
    } else if (context.taskId.size() > 2) {
        problem(report, "TASK=" + quoted(context.taskId) + " is longer than two characters");
    } else {
        ok(report,
           "TASK=" + quoted(context.taskId) + " chooses DURAZA" + shown(context.taskId) + ".cfg");
    }
    return true;
}

// Whatever follows a key: one blank, then the value without a comment.
void checkKeyValue(std::string_view item, std::string_view value, std::string_view name,
                   Report& report) {
    const std::string line = "the " + std::string(name) + " line " + quotedItem(item);
    if (value.empty()) {
        problem(report, line + " names nothing after its key");
    } else if (value.front() == '=' || value.front() == '\t') {
        problem(report, line + " has " + quoted(value.substr(0, 1)) +
                            " after its key: the key and its value are separated by one blank");
    } else if (value.front() != ' ') {
        problem(report, line + " goes on after its key with " + quoted(value.substr(0, 1)) +
                            ": the key and its value are separated by one blank");
    } else if (value.find(';') != std::string_view::npos) {
        problem(report, line + " holds a \";\": a comment cannot stand after the value");
    } else {
        ok(report, line);
    }
}

void checkItem(std::string_view item, bool firstItem, Report& report) {
    using prims::LetterCase;
    if (const auto value = prims::textAfterPrefix(item, setup::OutboundKey, LetterCase::AnyCase)) {
        checkKeyValue(item, *value, "outbound", report);
    } else if (const auto logfile =
                   prims::textAfterPrefix(item, setup::LogfileKey, LetterCase::AnyCase)) {
        checkKeyValue(item, *logfile, "logfile", report);
    } else if (firstItem && setup::beginsWithByteOrderMark(item)) {
        problem(report, "the first line " + quotedItem(item) +
                            " begins with the bytes of a byte-order mark, which hide its key: "
                            "save the file as plain text");
    } else if (setup::isNearMissOf(item, setup::OutboundKey)) {
        problem(report, "the line " + quotedItem(item) + " looks like a misspelt outbound line");
    } else if (setup::isNearMissOf(item, setup::LogfileKey)) {
        problem(report, "the line " + quotedItem(item) + " looks like a misspelt logfile line");
    } else {
        note(report, "the line " + quotedItem(item) + " is passed over");
    }
}

// Each item again from the start, as the run read it.
void checkItems(const std::string& config, Report& report) {
    if (!channels::inputCanReturn(shared::ConfigChannel)) {
        note(report, config + " cannot be read again to show its lines");
        return;
    }
    channels::returnToInput(shared::ConfigChannel, 0);
    if (channels::skipByteOrderMark(shared::ConfigChannel)) {
        problem(report, config +
                            " begins with a UTF-8 byte-order mark: repoll passes over it, but DOS "
                            "programs take it for part of the first line; save the file as plain "
                            "text");
    }
    for (bool firstItem = true; !channels::atEnd(shared::ConfigChannel); firstItem = false) {
        checkItem(channels::readItem(shared::ConfigChannel), firstItem, report);
    }
}

void checkMissingKeys(const RunContext& context, const std::string& config, Report& report) {
    if (context.outboundDir.empty()) {
        problem(report, "the configuration file " + config +
                            " names no outbound, so the node's files would go to the current "
                            "directory " +
                            currentDirectoryText() +
                            meantLineClause("outbound", context.outboundMeant));
    }
    if (!context.mailerLogPath.empty()) {
        return;
    }
    if (context.logfileLineFound) {
        problem(report, "the logfile line of " + config + " names no file");
    } else {
        problem(report, "the configuration file " + config + " names no logfile" +
                            meantLineClause("logfile", context.logfileMeant));
    }
}

// False where the run would stop at its configuration.
bool checkConfiguration(RunContext& context, Report& report) {
    try {
        setup::readMailerConfig(context);
        const channels::ChannelFile file = channels::channelFile(shared::ConfigChannel);
        const std::string config = named(file.dosName, file.hostPath);
        ok(report, "the configuration file is " + config);
        checkItems(config, report);
        checkMissingKeys(context, config, report);
    } catch (const RunError& error) {
        problemOf(report, error);
        return false;
    }
    return true;
}

// Where a path's file stands or would stand, as the run's open would walk
// to it; nullopt, told in the run's own words, where the open would fail.
struct Place {
    platform::DosPath path;
    platform::HostPlace host;
};

std::optional<Place> placeOf(const errors::NamedFile& file, Report& report) {
    const channels::ChannelPath path = channels::resolveChannelPath(file.name);
    std::optional<RunError> refusal = path.refusal;
    std::optional<Place> place;
    if (path.path) {
        platform::HostWalk walk =
            platform::walkToLastComponent(*path.path, platform::OpenMode::Append);
        refusal = std::move(walk.refusal);
        place = Place{*path.path, std::move(walk.place)};
    }
    if (refusal) {
        refusal->file = file;
        problemOf(report, *refusal);
        return std::nullopt;
    }
    return place;
}

std::string flagText(const platform::StandingFlag& flag, const outbound::FlagHolder& holder) {
    std::string text = " is " + age(std::max<std::int64_t>(holder.ageSeconds, 0)) + " old";
    if (holder.processId) {
        text += " and names process " + std::to_string(*holder.processId) +
                (holder.processGone       ? ", which is gone"
                 : holder.beforeHostStart ? ", written before this host was started"
                                          : ", which lives");
    } else {
        text += " and holds " + quotedItem(flag.contents);
    }
    return text;
}

void checkFlag(const std::string& dosName, const std::string& hostPath, Report& report) {
    const std::optional<platform::DosPath> path = platform::acceptedDosPath(dosName);
    const std::vector<platform::StandingFlag> standing =
        path ? platform::standingFlags(*path) : std::vector<platform::StandingFlag>{};
    const auto flag = std::find_if(standing.begin(), standing.end(),
                                   [&](const auto& one) { return one.hostPath == hostPath; });
    if (flag == standing.end()) {
        note(report, "the busy flag " + shown(hostPath) + " has no DOS name a run looks for");
        return;
    }
    const outbound::FlagHolder holder = outbound::flagHolder(*flag);
    const std::string text =
        "the busy flag " + named(path->text, hostPath) + flagText(*flag, holder);
    if (holder.processGone || holder.beforeHostStart) {
        problem(report, text +
                            ": a run removes it, but until then the mailer does not call "
                            "the node");
    } else if (holder.stale) {
        problem(report, text +
                            ": it is stale, and while it stands the mailer does not call the "
                            "node; remove it");
    } else {
        note(report, text + ": another program holds the node");
    }
}

void checkOutbound(RunContext& context, Report& report) {
    if (context.outboundDir.empty()) {
        return;
    }
    const std::string directory = prims::textTrimLeft(context.outboundDir);
    const std::optional<Place> place =
        placeOf(outbound::nodeFile(directory, FileRole::FlowFile, context), report);
    if (!place) {
        return;
    }
    const std::string& hostDirectory = place->host.directory;
    const std::string text = "the outbound " + named(place->path.text, hostDirectory);
    if (platform::hostMayWrite(hostDirectory)) {
        ok(report, text + " is a directory this user may write in");
    } else {
        problem(report, text + " is a directory this user may not write in");
    }
    for (const std::string& name : place->host.names) {
        if (bytes::dosUpper(name).ends_with(BusyFlagExtension)) {
            checkFlag(place->path.text + name, platform::hostJoin(hostDirectory, name), report);
        }
    }
}

// How a file is written: appended to or cut and written where it stands, or
// made whole under another name and put in its place, which takes its
// directory.
enum class Writing { InPlace, PutInPlace };

// A file that a run writes: there and writable, or to be made in a
// directory that takes it.
void checkWrittenFile(const errors::NamedFile& file, std::string_view what, Writing writing,
                      Report& report) {
    const std::optional<Place> place = placeOf(file, report);
    if (!place) {
        return;
    }
    const std::string& directory = place->host.directory;
    const std::optional<std::string> hostName =
        place->path.endsInSeparator
            ? std::nullopt
            : platform::matchEntry(place->host.names, place->path.components.back()).name;
    if (!hostName) {
        const std::string text = std::string(what) + " " + shown(place->path.text);
        if (platform::hostMayWrite(directory)) {
            ok(report, text + " is not there yet; a run makes it in " + shown(directory));
        } else {
            problem(report,
                    text + " is not there, and this user may not make it in " + shown(directory));
        }
        return;
    }
    const std::string hostPath = platform::hostJoin(directory, *hostName);
    const std::string text = std::string(what) + " " + named(place->path.text, hostPath);
    const bool mayWrite = writing == Writing::InPlace ? platform::hostMayWrite(hostPath)
                                                      : platform::hostMayWrite(directory);
    if (isHostDirectory(hostPath)) {
        problem(report, text + " is a directory");
    } else if (mayWrite) {
        ok(report, text + " is there, and this user may write it");
    } else {
        problem(report, text + " is there, but this user may not write it");
    }
}

void checkMailerFiles(const RunContext& context, Report& report) {
    if (!context.mailerLogPath.empty()) {
        checkWrittenFile(outbound::mailerLogFile(context), "the mailer log", Writing::InPlace,
                         report);
    }
    checkWrittenFile(outbound::rescanFlagFile(context), "the rescan flag", Writing::InPlace,
                     report);
    checkWrittenFile(logscan::answeredRecordFile(context), "the record of the answered log",
                     Writing::PutInPlace, report);
}

// Where the scan's actions tell what a run would do; only while it scans.
Report* scanReport = nullptr;

void wouldPoll(std::string_view item, RunContext& context) {
    const outbound::NodeAddress address = outbound::parseNodeAddress(item);
    context.lastPoll.node = address.displayText;
    context.sessionFound = true;
    note(*scanReport, "a run now would poll " + shown(address.displayText));
}

// As the request does, whose failures are the same.
void wouldRequest(std::string_view item, RunContext& context) {
    if (context.lastPoll.node.empty()) {
        errors::raise(errors::RunError{.code = errors::ErrorCode::IllegalFunctionCall,
                                       .cause = errors::FailureCause::NoPollBefore,
                                       .activity = errors::Activity::TakingFileName,
                                       .item = std::string(item)});
    }
    note(*scanReport, "a run now would ask " + shown(context.lastPoll.node) + " again for " +
                          quoted(outbound::requestLine(item)));
}

// An earlier run polled it: the node is the last poll's, and nothing is told.
void wouldRemember(std::string_view item, RunContext& context) {
    context.lastPoll.node = outbound::parseNodeAddress(item).displayText;
}

constexpr logscan::ScanActions CheckActions = {wouldPoll, wouldRequest, wouldRemember};

void checkNewestEntry(const RunContext& context, Report& report) {
    const std::optional<prims::Text> newest = logscan::newestDatedEntry();
    if (!newest) {
        note(report, noDatedEntryClause());
        return;
    }
    const std::optional<std::int64_t> minutes = logscan::minutesBeforeClock(*newest, context.stamp);
    const std::int64_t shownMinutes = minutes.value_or(0);
    note(report, "its newest dated entry is " + quotedItem(*newest) + ", " +
                     (shownMinutes < 0 ? std::to_string(-shownMinutes) + " minutes ahead of"
                                       : std::to_string(shownMinutes) + " minutes before") +
                     " this clock");
}

// What the scan found, then what a run would do with it, then the log's
// newest dated entry.
void scanTheLog(RunContext& context, Report& report, Report& actions) {
    context.stamp = logscan::takeSessionStamp();
    context.patterns = logscan::buildSearchPatterns(context.stamp);
    scanReport = &actions;
    logscan::scanLog(context, CheckActions);
    scanReport = nullptr;
    const std::string minutes = "the minutes a run would search now, " +
                                quoted(context.patterns.currentMinutePattern) + " and " +
                                quoted(context.patterns.previousMinutePattern);
    if (context.scanStart == shared::ScanStart::Found) {
        ok(report, "it holds an entry of " + minutes);
    } else if (context.scanStart == shared::ScanStart::OnlyEarlierRuns) {
        note(report, "every entry it holds of " + minutes +
                         " has entries of other dates after it: a run now would find nothing");
    } else {
        note(report, "it holds no entry of " + minutes + ": a run now would find nothing");
    }
    report.lines += actions.lines;
    checkNewestEntry(context, report);
}

// How far an earlier run answered the log, which a run now passes over.
void checkRecord(RunContext& context, Report& report) {
    logscan::readAnsweredRecord(context);
    const std::uint64_t answered = context.answered.recordedBytes;
    if (answered == 0) {
        note(report, "no record of an earlier run counts for it: a run now reads it all");
    } else {
        note(report, "an earlier run answered it up to byte " + std::to_string(answered) +
                         ": a run now looks only at what follows");
    }
}

void checkLog(std::string_view tail, RunContext& context, Report& report) {
    const std::string name = setup::checkedLogName(tail);
    if (name.empty()) {
        note(report, "no log was named: repoll --check 'C:\\BT\\BINK.LOG' checks it too");
        return;
    }
    Report actions;
    try {
        channels::openChannel(setup::scannedLogFile(name), shared::ScannedLogChannel,
                              channels::OpenMode::Input);
        const channels::ChannelFile log = channels::channelFile(shared::ScannedLogChannel);
        platform::HostFileStatus status;
        platform::hostFiles().statusOfPath(log.hostPath.c_str(), status);
        const std::string text = "the log " + named(log.dosName, log.hostPath);
        if (status.sizeBytes == 0) {
            note(report, text + " is empty (0 bytes)");
        } else {
            ok(report, text + " is readable, " + std::to_string(status.sizeBytes) + " bytes");
        }
        const std::optional<platform::DosPath> mailerLog =
            platform::acceptedDosPath(context.mailerLogPath);
        if (mailerLog && mailerLog->text == log.dosName) {
            problem(report,
                    "the mailer log of the configuration is this log, which a run only "
                    "reads: a run ends quietly at its first poll");
        }
        if (context.mailerDir.empty()) {
            note(report,
                 "without KVT there is no mailer directory, and so no record of an earlier run "
                 "to look at");
        } else {
            checkRecord(context, report);
        }
        scanTheLog(context, report, actions);
    } catch (const RunError& error) {
        // What the scan told before a failure of its own.
        if (scanReport != nullptr) {
            report.lines += actions.lines;
            scanReport = nullptr;
        }
        problemOf(report, error);
    }
}

}  // namespace

int checkSetup(std::string_view tail) {
    Report report;
    RunContext context;
    checkDrives(report);
    if (checkEnvironment(context, report) && checkConfiguration(context, report)) {
        checkOutbound(context, report);
        checkMailerFiles(context, report);
    }
    checkLog(tail, context, report);
    channels::closeAllChannels();
    platform::writeStandardOutput(report.lines);
    return report.problem ? 1 : 0;
}

}  // namespace repoll::run
