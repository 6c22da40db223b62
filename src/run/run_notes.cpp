#include "run/run_notes.h"

#include "logscan/date_stamp.h"
#include "logscan/newest_entry.h"
#include "platform/dos_path.h"
#include "platform/drives.h"
#include "platform/flag_content.h"
#include "platform/host_lookup.h"
#include "platform/host_shell.h"
#include "run/shown_text.h"
#include "setup/near_key.h"

namespace repoll::run {

using shared::FlagNote;
using shared::FlagNoteKind;

namespace {

constexpr std::int64_t HourSeconds = std::int64_t{60} * 60;
constexpr std::int64_t DayHours = 24;
constexpr std::size_t KiB = 1024;
constexpr int HourMinutes = 60;
constexpr int DayHours24 = 24;

std::string named(std::string_view dosName, std::string_view hostPath) {
    return hostPath.empty() ? shown(dosName) : shown(dosName) + " (" + shown(hostPath) + ")";
}

std::string holding(std::string_view contents) {
    const std::string_view shownContent = platform::flagContentShown(contents);
    return shownContent.empty() ? "which is empty" : "which holds " + quoted(shownContent);
}

std::string age(std::int64_t seconds) {
    const std::int64_t hours = seconds / HourSeconds;
    if (hours < 2 * DayHours) {
        return std::to_string(hours) + " hours";
    }
    return std::to_string(hours / DayHours) + " days";
}

std::string waited(int milliseconds) {
    return std::to_string(milliseconds / 1000) + "." + std::to_string(milliseconds % 1000 / 100) +
           " s";
}

std::string theFlag(const FlagNote& note) {
    return "the busy flag " + named(note.flagDosName, note.flagHostPath);
}

bool isDigit(char byte) {
    return byte >= '0' && byte <= '9';
}

// "14:07" as minutes of its day; nullopt for anything else, an hour from 24
// on included.
std::optional<int> minuteOfDay(std::string_view time) {
    if (time.size() < 5 || !isDigit(time[0]) || !isDigit(time[1]) || time[2] != ':' ||
        !isDigit(time[3]) || !isDigit(time[4])) {
        return std::nullopt;
    }
    const int hour = (time[0] - '0') * 10 + (time[1] - '0');
    const int minute = (time[3] - '0') * 10 + (time[4] - '0');
    return hour < DayHours24 ? std::optional<int>(hour * HourMinutes + minute) : std::nullopt;
}

// How many minutes before the current one the entry's first stamp of the
// current minute's own date lies, where that is before both minutes
// searched: the run came that much later than the entry, on the same clock.
std::optional<int> minutesLate(std::string_view entry, const shared::SearchPatterns& patterns) {
    const std::string_view current = patterns.currentMinutePattern;
    const std::string_view date = current.substr(0, logscan::DateStampBytes);
    const std::optional<int> now = minuteOfDay(current.substr(logscan::DateStampBytes));
    const std::size_t at = entry.find(date);
    if (!now || at == std::string_view::npos) {
        return std::nullopt;
    }
    const std::optional<int> then = minuteOfDay(entry.substr(at + date.size()));
    if (!then || *now - *then < 2) {
        return std::nullopt;
    }
    return *now - *then;
}

}  // namespace

std::string flagNoteLine(const FlagNote& note) {
    std::string line = "repoll: ";
    switch (note.kind) {
        case FlagNoteKind::NodeBusy:
            line += "no poll for " + shown(note.subject) + ": its busy flag " +
                    named(note.flagDosName, note.flagHostPath) + ", " + holding(note.contents) +
                    ", still stood when the run had waited " + waited(note.waitedMilliseconds);
            break;
        case FlagNoteKind::RequestBusy:
            line += "no request for " + shown(note.subject) + ": " + theFlag(note) + " of " +
                    shown(note.node) + ", " + holding(note.contents) +
                    ", still stood when the run had waited " + waited(note.waitedMilliseconds) +
                    "; ask for the file by hand";
            break;
        case FlagNoteKind::Stale:
            line += theFlag(note) + " is " + age(note.ageSeconds) + " old: the files of " +
                    shown(note.subject) +
                    " were written beside it, but while it stands the mailer does not call " +
                    shown(note.subject) + "; remove it";
            break;
        case FlagNoteKind::GoneRemoved:
            line += "removed " + theFlag(note) + " of " + shown(note.subject) +
                    ": it named process " + shown(platform::flagContentShown(note.contents)) +
                    ", which is gone";
            break;
        case FlagNoteKind::None:
            return {};
    }
    return line + "\n";
}

std::string mailerDirMissingLine(const shared::RunContext& context) {
    return std::string("repoll: ") + (context.mailerDirFound ? "KVT is empty" : "KVT is not set") +
           ": set it to the mailer's directory, as " +
           platform::settingExample("KVT", "C:\\MAILER") + "\n";
}

std::string quietScanLine(const QuietScan& scan, const shared::SearchPatterns& patterns) {
    const std::string minutes = "the minutes searched, " + quoted(patterns.currentMinutePattern) +
                                " and " + quoted(patterns.previousMinutePattern);
    const std::string log = named(scan.logDosName, scan.logHostPath);
    std::string line = "repoll: ";
    if (scan.start == shared::ScanStart::OnlyEarlierRuns) {
        line += "in " + log + ", every entry of " + minutes +
                ", has entries of other dates after it, as an earlier day's or year's run has";
    } else {
        line += log + " holds no entry of " + minutes;
    }
    if (scan.logBytes == 0) {
        return line + "; it is empty (0 bytes)\n";
    }
    line += scan.newestEntry ? "; its newest dated entry is " + quotedItem(*scan.newestEntry)
                             : "; " + noDatedEntryClause();
    if (const std::optional<int> late =
            scan.newestEntry ? minutesLate(*scan.newestEntry, patterns) : std::nullopt) {
        return line + "; it is " + std::to_string(*late) +
               " minutes older than the current minute: the run came late\n";
    }
    return line + "; the mailer's clock may differ from this one\n";
}

std::string noDatedEntryClause() {
    return "it holds no dated entry in its last " + std::to_string(logscan::LookBackBytes / KiB) +
           " KiB";
}

NamedDirectory currentDirectoryNamed() {
    const char drive = platform::currentDrive();
    NamedDirectory directory{
        std::string(1, drive) + ":\\" + platform::currentDirectory(drive).value_or(""), {}};
    const std::string& name = directory.dosName;
    if (const std::optional<platform::DosPath> path =
            platform::acceptedDosPath(name.ends_with('\\') ? name : name + "\\")) {
        const platform::HostWalk walk =
            platform::walkToLastComponent(*path, platform::OpenMode::Input);
        directory.hostPath = walk.refusal ? std::string() : walk.place.directory;
    }
    return directory;
}

std::string meantLineClause(std::string_view key, std::string_view meant) {
    if (meant.empty()) {
        return {};
    }
    if (setup::beginsWithByteOrderMark(meant)) {
        return "; its first line " + quotedItem(meant) +
               " begins with the bytes of a byte-order mark, which hide its key: save the file "
               "as plain text";
    }
    return "; its line " + quotedItem(meant) + " looks like a misspelt " + std::string(key) +
           " line";
}

std::string bareNodeFilesLine(const BareNodeFiles& files) {
    return "repoll: the configuration file " + named(files.configDosName, files.configHostPath) +
           " names no outbound, so the node's files went to the current directory " +
           named(files.directoryDosName, files.directoryHostPath) +
           meantLineClause("outbound", files.outboundMeant) + "\n";
}

}  // namespace repoll::run
