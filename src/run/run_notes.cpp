#include "run/run_notes.h"

#include "logscan/newest_entry.h"
#include "platform/dos_path.h"
#include "platform/drives.h"
#include "platform/flag_content.h"
#include "platform/host_lookup.h"
#include "run/shown_text.h"
#include "setup/near_key.h"

namespace repoll::run {

using shared::FlagNote;
using shared::FlagNoteKind;

namespace {

constexpr std::int64_t HourSeconds = std::int64_t{60} * 60;
constexpr std::int64_t DayHours = 24;
constexpr std::size_t KiB = 1024;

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
           ": set it to the mailer's directory, as KVT='C:\\MAILER'\n";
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
    line += scan.newestEntry ? "; its newest dated entry is " + quotedItem(*scan.newestEntry)
                             : "; it holds no dated entry in its last " +
                                   std::to_string(logscan::LookBackBytes / KiB) + " KiB";
    return line + "; the mailer's clock may differ from this one\n";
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
