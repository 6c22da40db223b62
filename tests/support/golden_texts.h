// Every text the program shows or writes, spelt out byte for byte: the tests
// compare against these and never against the program's own constants, so
// that a wrong byte in the program fails them. Code page 437 byte 0x81 is
// "ü". Beside the texts, the helpers that put the usual compound texts
// together.
#pragma once

#include <array>
#include <initializer_list>
#include <string>
#include <string_view>

namespace repoll::golden {

// ---- The screen, in the order its texts can appear ----

// Row 2, column 4, light green; row 3, column 4, bright white.
inline constexpr std::string_view TitleLine =
    "repoll - Neuer Anruf nach abgebrochener Session, Version 0.01 beta";
inline constexpr std::string_view ContactLine =
    "Hinweise und Kontakt: siehe README.md des Projekts";
// Whatever else the title says, it begins with the tool's name and names its
// version.
inline constexpr std::string_view ToolName = "repoll";
inline constexpr std::string_view VersionText = "Version 0.01 beta";
// At the cursor (rows 5 and 6 from column 1), light red.
inline constexpr std::string_view MissingKvtLine = "Umgebungsvariable f\x81r KVT fehlt !";
inline constexpr std::string_view CheckAbandonedLine =
    "Logfile-Pr\x81"
    "fung abgebrochen";
// Row 4 from column 4, and from column 26 once the configuration is read.
inline constexpr std::string_view ReadingConfigNotice = "lese konfiguration...";
inline constexpr std::string_view ConfigReadNotice = "OK";
// Every poll's pair at the cursor, light red: this line, then the prefix and
// the node's address.
inline constexpr std::string_view SessionFoundLine = "Abgebrochene Session gefunden !";
inline constexpr std::string_view PollLinePrefix = "Generiere Poll fuer ";
// In its place when another program holds the node's busy flag.
inline constexpr std::string_view NodeBusyLinePrefix = "Node belegt, kein Poll fuer ";
// Row 6, column 4, bright white.
inline constexpr std::string_view NoSessionErrorNotice = "Kein Session Fehler gefunden. ";
// Row 7, column 4, light red: the handler's messages. A missing task
// configuration is named by the prefix, the task and the suffix.
inline constexpr std::string_view TaskConfigMissingPrefix = "DURAZA";
inline constexpr std::string_view TaskConfigMissingSuffix = ".CFG konnte nicht gefunden werden !";
inline constexpr std::string_view DefaultConfigMissingMessage =
    "DURAZA.CFG konnte nicht gefunden werden !";
inline constexpr std::string_view LogfileMissingMessage =
    "Angegebenes Logfile wurde nicht gefunden !";

// The second line of a poll's pair.
inline std::string pollScreenLine(std::string_view address) {
    return std::string(PollLinePrefix) + std::string(address);
}

// The second line of the pair for a node that another program holds.
inline std::string nodeBusyScreenLine(std::string_view address) {
    return std::string(NodeBusyLinePrefix) + std::string(address);
}

inline std::string taskConfigMissingMessage(std::string_view task) {
    return std::string(TaskConfigMissingPrefix) + std::string(task) +
           std::string(TaskConfigMissingSuffix);
}

// ---- Lines as a file or a redirected run has them ----

inline constexpr std::string_view LineEnd = "\r\n";

// Each text followed by CR LF.
inline std::string lines(std::initializer_list<std::string_view> texts) {
    std::string bytes;
    for (std::string_view text : texts) {
        bytes.append(text);
        bytes.append(LineEnd);
    }
    return bytes;
}

// ---- The poll line in the mailer's log ----

inline constexpr std::string_view PollLogHead = "P ";
// By month number 1 to 12, a blank on both sides.
inline constexpr std::array<std::string_view, 12> MonthTexts = {
    " Jan ", " Feb ", " Mar ", " Apr ", " May ", " Jun ",
    " Jul ", " Aug ", " Sep ", " Oct ", " Nov ", " Dec ",
};
inline constexpr std::string_view PollLogTag = " QEV  creating poll for ";
// In place of the poll line for a node that another program holds, and the
// line of its request, which is not written.
inline constexpr std::string_view BusyPollLogTag = " QEV  node busy, no poll for ";
inline constexpr std::string_view BusyRequestLogTag = " QEV  node busy, no request for ";

// A line of the program's in the mailer log, without its line end.
inline std::string mailerLogText(std::string_view day, int month, std::string_view time,
                                 std::string_view tag, std::string_view subject) {
    return std::string(PollLogHead) + std::string(day) +
           std::string(MonthTexts.at(static_cast<std::size_t>(month - 1))) + std::string(time) +
           std::string(tag) + std::string(subject);
}

// The poll line without its line end: day "05", month 3, time "14:07:33"
// and address "2:241/12" give "P 05 Mar 14:07:33 QEV  creating poll for
// 2:241/12".
inline std::string pollLogText(std::string_view day, int month, std::string_view time,
                               std::string_view address) {
    return mailerLogText(day, month, time, PollLogTag, address);
}

// "P 05 Mar 14:07:33 QEV  node busy, no poll for 2:241/12"
inline std::string busyPollLogText(std::string_view day, int month, std::string_view time,
                                   std::string_view address) {
    return mailerLogText(day, month, time, BusyPollLogTag, address);
}

// "P 05 Mar 14:07:33 QEV  node busy, no request for NODELIST.ZIP"
inline std::string busyRequestLogText(std::string_view day, int month, std::string_view time,
                                      std::string_view requestLine) {
    return mailerLogText(day, month, time, BusyRequestLogTag, requestLine);
}

// ---- The files, by name and content ----

// A poll's flow file and its companion marker file, named by the node's base
// name, each hold one empty line; a failed transfer's request file holds the
// file's name as a line.
inline constexpr std::string_view FlowFileExtension = ".ILO";
inline constexpr std::string_view MarkerFileExtension = ".-00";
inline constexpr std::string_view RequestFileExtension = ".REQ";
inline constexpr std::string_view PollFileBytes = "\r\n";
// In the mailer directory, rewritten at every poll.
inline constexpr std::string_view RescanFlagName = "KVTSCAN.ALL";
inline constexpr std::string_view RescanFlagBytes = " \r\n";

// The mailer's configuration in the mailer directory: this one without a
// task, "DURAZA" + task + ".cfg" with one.
inline constexpr std::string_view DefaultConfigName = "DURAZA.cfg";
inline constexpr std::string_view TaskConfigHead = "DURAZA";
inline constexpr std::string_view TaskConfigTail = ".cfg";

inline std::string taskConfigName(std::string_view task) {
    return std::string(TaskConfigHead) + std::string(task) + std::string(TaskConfigTail);
}

// ---- In place of a run: --help and --version, on standard output ----

inline constexpr std::string_view UsageText =
    "Usage: repoll LOG\n"
    "\n"
    "Run right after the mailer ends a call, with the mailer's session log as\n"
    "the whole command tail. In the log's entries of this clock minute and the\n"
    "one before, repoll makes the mailer call again every node whose call\n"
    "broke off (\"Carrier lost\"), and asks again for every file whose transfer\n"
    "broke off (\"Error receiving\"). It always returns 0.\n"
    "\n"
    "  LOG            the mailer's log as a DOS path, quoted: 'C:\\BT\\BINK.LOG'\n"
    "\n"
    "Environment:\n"
    "  KVT            the mailer's directory, which holds DURAZA.cfg\n"
    "  TASK           the task, at most two characters: DURAZA<TASK>.cfg\n"
    "  REPOLL_DRIVES  DOS drives on host directories: 'C=/srv/fido/drive_c'\n"
    "\n"
    "The screen speaks German; why a run ended early, or found nothing, goes\n"
    "to standard error. --help (-h) and --version answer only where no file of\n"
    "that name stands.\n"
    "\n"
    "More: man repoll, and README.md in share/doc/repoll where repoll is\n"
    "installed (/usr/share/doc/repoll from the Debian package).\n";
inline constexpr std::string_view VersionLine = "repoll 0.01 beta\n";

// ---- Standard error ----

// One line for every entry of REPOLL_DRIVES that is passed over.
inline constexpr std::string_view DrivesWarningHead = "repoll: REPOLL_DRIVES: ignoring entry \"";
inline constexpr std::string_view DrivesWarningTail = "\"\n";

inline std::string drivesWarning(std::string_view entry) {
    return std::string(DrivesWarningHead) + std::string(entry) + std::string(DrivesWarningTail);
}

// What the screen leaves unsaid, each in one line. Names stand as the run
// writes them: the DOS name, then the host path in parentheses.

inline constexpr std::string_view KvtNotSetLine =
    "repoll: KVT is not set: set it to the mailer's directory, as KVT='C:\\MAILER'\n";
inline constexpr std::string_view KvtEmptyLine =
    "repoll: KVT is empty: set it to the mailer's directory, as KVT='C:\\MAILER'\n";
inline constexpr std::string_view EmptyCommandTailLine =
    "repoll: no log to scan: bad file name or number (52); the command tail is empty: name the "
    "mailer's log, as repoll 'C:\\BT\\BINK.LOG'\n";

// The end of the line of a scan that found no start: the log's newest dated
// entry, or that it holds none.
inline std::string newestEntryClause(std::string_view newestEntry) {
    return newestEntry.empty() ? "; it holds no dated entry in its last 64 KiB"
                               : "; its newest dated entry is \"" + std::string(newestEntry) + "\"";
}

inline constexpr std::string_view OtherClockClause =
    "; the mailer's clock may differ from this one\n";

// The log holds no entry of the two minutes searched.
inline std::string noEntryLine(std::string_view log, std::string_view current,
                               std::string_view previous, std::string_view newestEntry) {
    return "repoll: " + std::string(log) + " holds no entry of the minutes searched, \"" +
           std::string(current) + "\" and \"" + std::string(previous) + "\"" +
           newestEntryClause(newestEntry) + std::string(OtherClockClause);
}

// The log holds entries of the two minutes, but entries of other dates follow
// each of them.
inline std::string onlyEarlierRunsLine(std::string_view log, std::string_view current,
                                       std::string_view previous, std::string_view newestEntry) {
    return "repoll: in " + std::string(log) + ", every entry of the minutes searched, \"" +
           std::string(current) + "\" and \"" + std::string(previous) +
           "\", has entries of other dates after it, as an earlier day's or year's run has" +
           newestEntryClause(newestEntry) + std::string(OtherClockClause);
}

// The busy flag of a node still stood when the run's waiting was over.
inline std::string nodeBusyLine(std::string_view address, std::string_view flag,
                                std::string_view holds, std::string_view waited) {
    return "repoll: no poll for " + std::string(address) + ": its busy flag " + std::string(flag) +
           ", which holds \"" + std::string(holds) + "\", still stood when the run had waited " +
           std::string(waited) + "\n";
}

inline std::string requestBusyLine(std::string_view file, std::string_view flag,
                                   std::string_view address, std::string_view holds,
                                   std::string_view waited) {
    return "repoll: no request for " + std::string(file) + ": the busy flag " + std::string(flag) +
           " of " + std::string(address) + ", which holds \"" + std::string(holds) +
           "\", still stood when the run had waited " + std::string(waited) +
           "; ask for the file by hand\n";
}

// A flag older than twelve hours, beside which the node's files were written.
inline std::string staleFlagLine(std::string_view flag, std::string_view age,
                                 std::string_view address) {
    return "repoll: the busy flag " + std::string(flag) + " is " + std::string(age) +
           " old: the files of " + std::string(address) +
           " were written beside it, but while it stands the mailer does not call " +
           std::string(address) + "; remove it\n";
}

// A flag of a process that is gone, left by a run or a mailer that was killed.
inline std::string goneFlagLine(std::string_view flag, std::string_view address,
                                std::string_view processId) {
    return "repoll: removed the busy flag " + std::string(flag) + " of " + std::string(address) +
           ": it named process " + std::string(processId) + ", which is gone\n";
}

}  // namespace repoll::golden
