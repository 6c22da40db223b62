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

// ---- Standard error ----

// One line for every entry of REPOLL_DRIVES that is passed over.
inline constexpr std::string_view DrivesWarningHead = "repoll: REPOLL_DRIVES: ignoring entry \"";
inline constexpr std::string_view DrivesWarningTail = "\"\n";

inline std::string drivesWarning(std::string_view entry) {
    return std::string(DrivesWarningHead) + std::string(entry) + std::string(DrivesWarningTail);
}

}  // namespace repoll::golden
