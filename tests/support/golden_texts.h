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
// Just before a run ends because a poll's flow or marker file, or a request
// file, could not be written: the node or the file, and the code.
inline constexpr std::string_view FailedPollLogTag = " QEV  poll failed for ";
inline constexpr std::string_view FailedRequestLogTag = " QEV  request failed for ";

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

// "P 05 Mar 14:07:33 QEV  poll failed for 2:241/12 (76)"
inline std::string failedPollLogText(std::string_view day, int month, std::string_view time,
                                     std::string_view address, int code) {
    return mailerLogText(day, month, time, FailedPollLogTag,
                         std::string(address) + " (" + std::to_string(code) + ")");
}

// "P 05 Mar 14:07:33 QEV  request failed for NODELIST.ZIP (61)"
inline std::string failedRequestLogText(std::string_view day, int month, std::string_view time,
                                        std::string_view requestLine, int code) {
    return mailerLogText(day, month, time, FailedRequestLogTag,
                         std::string(requestLine) + " (" + std::to_string(code) + ")");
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

// Beside it, the record of how far the scanned log is answered: this one
// without a task, "REPOLL" + task + ".DAT" with one. It holds one line, the
// log's DOS name, the offset past the last line end read and the CRC-32 of
// the bytes before it, as "C:\BT\BINK.LOG 4711 1C291CA3\r\n".
inline constexpr std::string_view AnsweredRecordName = "REPOLL.DAT";

inline std::string taskAnsweredRecordName(std::string_view task) {
    return "REPOLL" + std::string(task) + ".DAT";
}

// ---- In place of a run: --help and --version, on standard output ----

inline constexpr std::string_view UsageText =
    "Usage: repoll LOG\n"
    "       repoll --check [LOG]\n"
    "\n"
    "Run right after the mailer ends a call, with the mailer's session log as\n"
    "the whole command tail. In the log's entries of this clock minute and the\n"
    "one before, repoll makes the mailer call again every node whose call\n"
    "broke off (\"Carrier lost\"), and asks again for every file whose transfer\n"
    "broke off (\"Error receiving\"). A run always returns 0.\n"
    "\n"
    "  LOG            the mailer's log as a DOS path, quoted: 'C:\\BT\\BINK.LOG'\n"
    "  --check [LOG]  check the setup, and the log, as a run would meet them,\n"
    "                 writing nothing: one finding a line on standard output,\n"
    "                 \"ok:\", \"problem:\" or \"note:\"; returns 1 when a problem\n"
    "                 was found, else 0\n"
    "\n"
    "Environment:\n"
    "  KVT            the mailer's directory, which holds DURAZA.cfg\n"
    "  TASK           the task, at most two characters: DURAZA<TASK>.cfg\n"
    "  REPOLL_DRIVES  DOS drives on host directories: 'C=/srv/fido/drive_c'\n"
    "\n"
    "The screen speaks German; why a run ended early, or found nothing, goes\n"
    "to standard error. --help (-h), --version and --check answer only where\n"
    "no file of that name stands.\n"
    "\n"
    "More: man repoll, and README.md in share/doc/repoll where repoll is\n"
    "installed (/usr/share/doc/repoll from the Debian package).\n";
// On Windows the examples are written as cmd takes them, and the README
// stands beside the program.
inline constexpr std::string_view UsageTextOnWindows =
    "Usage: repoll LOG\n"
    "       repoll --check [LOG]\n"
    "\n"
    "Run right after the mailer ends a call, with the mailer's session log as\n"
    "the whole command tail. In the log's entries of this clock minute and the\n"
    "one before, repoll makes the mailer call again every node whose call\n"
    "broke off (\"Carrier lost\"), and asks again for every file whose transfer\n"
    "broke off (\"Error receiving\"). A run always returns 0.\n"
    "\n"
    "  LOG            the mailer's log as a DOS path: C:\\BT\\BINK.LOG\n"
    "  --check [LOG]  check the setup, and the log, as a run would meet them,\n"
    "                 writing nothing: one finding a line on standard output,\n"
    "                 \"ok:\", \"problem:\" or \"note:\"; returns 1 when a problem\n"
    "                 was found, else 0\n"
    "\n"
    "Environment:\n"
    "  KVT            the mailer's directory, which holds DURAZA.cfg\n"
    "  TASK           the task, at most two characters: DURAZA<TASK>.cfg\n"
    "  REPOLL_DRIVES  DOS drives on host folders: C=C:\\fido\\drive_c\n"
    "\n"
    "The screen speaks German; why a run ended early, or found nothing, goes\n"
    "to standard error. --help (-h), --version and --check answer only where\n"
    "no file of that name stands.\n"
    "\n"
    "More: README.md, which the ZIP file of repoll.exe holds beside it.\n";
inline constexpr std::string_view VersionLine = "repoll 0.01 beta\n";

// ---- In place of a run: --check, on standard output ----

// The findings of the setup check, one a line: "ok: ", "problem: " or
// "note: " and the finding. "@ROOT@" stands for drive C's host directory.
// The standard station, with no TASK, a mailer log and no rescan flag yet:
inline constexpr std::string_view CheckDriveLine = "ok: drive C is @ROOT@\n";
inline constexpr std::string_view CheckCurrentDirectoryLine =
    "note: the current directory is C:\\ (@ROOT@)\n";
inline constexpr std::string_view CheckKvtLine = "ok: KVT=\"C:\\MAILER\" is the mailer directory\n";
inline constexpr std::string_view CheckNoTaskLine =
    "note: TASK is not set, so the configuration is DURAZA.cfg\n";
inline constexpr std::string_view CheckConfigurationLine =
    "ok: the configuration file is C:\\MAILER\\DURAZA.CFG (@ROOT@/MAILER/DURAZA.cfg)\n";
inline constexpr std::string_view CheckOutboundItemLine =
    "ok: the outbound line \"outbound C:\\OUTBOUND\"\n";
inline constexpr std::string_view CheckLogfileItemLine =
    "ok: the logfile line \"logfile C:\\MAILER\\MAILER.LOG\"\n";
inline constexpr std::string_view CheckOutboundLine =
    "ok: the outbound C:\\OUTBOUND\\ (@ROOT@/OUTBOUND) is a directory this user may write in\n";
inline constexpr std::string_view CheckMailerLogLine =
    "ok: the mailer log C:\\MAILER\\MAILER.LOG (@ROOT@/MAILER/MAILER.LOG) is there, and this "
    "user may write it\n";
inline constexpr std::string_view CheckRescanFlagLine =
    "ok: the rescan flag C:\\MAILER\\KVTSCAN.ALL is not there yet; a run makes it in "
    "@ROOT@/MAILER\n";
inline constexpr std::string_view CheckRecordLine =
    "ok: the record of the answered log C:\\MAILER\\REPOLL.DAT is not there yet; a run makes "
    "it in @ROOT@/MAILER\n";
inline constexpr std::string_view CheckNoRecordLine =
    "note: no record of an earlier run counts for it: a run now reads it all\n";
inline constexpr std::string_view CheckNoRecordWithoutKvtLine =
    "note: without KVT there is no mailer directory, and so no record of an earlier run to "
    "look at\n";
inline std::string checkAnsweredLine(std::size_t bytes) {
    return "note: an earlier run answered it up to byte " + std::to_string(bytes) +
           ": a run now looks only at what follows\n";
}
// With the log C:\BT\BINK.LOG of that many bytes, whose broken session is
// of the station's minute.
inline std::string checkLogLine(std::size_t bytes) {
    return "ok: the log C:\\BT\\BINK.LOG (@ROOT@/BT/BINK.LOG) is readable, " +
           std::to_string(bytes) + " bytes\n";
}
inline constexpr std::string_view CheckMinutesFoundLine =
    "ok: it holds an entry of the minutes a run would search now, \"? 05 Mar 14:07\" and "
    "\"? 05 Mar 14:06\"\n";
inline constexpr std::string_view CheckMinutesMissingLine =
    "note: it holds no entry of the minutes a run would search now, \"? 05 Mar 14:07\" and "
    "\"? 05 Mar 14:06\": a run now would find nothing\n";
inline constexpr std::string_view CheckWouldPollLine = "note: a run now would poll 2:241/12\n";
inline constexpr std::string_view CheckWouldRequestLine =
    "note: a run now would ask 2:241/12 again for \"NODELIST.ZIP\"\n";
inline std::string checkNewestEntryLine(std::string_view entry, std::string_view minutes) {
    return "note: its newest dated entry is \"" + std::string(entry) + "\", " +
           std::string(minutes) + " this clock\n";
}
inline constexpr std::string_view CheckNoLogLine =
    "note: no log was named: repoll --check 'C:\\BT\\BINK.LOG' checks it too\n";

// The mistakes, each a problem.
inline constexpr std::string_view CheckByteOrderMarkLine =
    "problem: C:\\MAILER\\DURAZA.CFG (@ROOT@/MAILER/DURAZA.cfg) begins with a UTF-8 byte-order "
    "mark: repoll passes over it, but DOS programs take it for part of the first line; save "
    "the file as plain text\n";
inline constexpr std::string_view CheckEqualsSignLine =
    "problem: the outbound line \"outbound=C:\\OUTBOUND\" has \"=\" after its key: the key and "
    "its value are separated by one blank\n";
inline constexpr std::string_view CheckTabLine =
    "problem: the logfile line \"logfile\\x09C:\\MAILER\\MAILER.LOG\" has \"\\x09\" after its key: "
    "the key and its value are separated by one blank\n";
inline constexpr std::string_view CheckCommentLine =
    "problem: the outbound line \"outbound C:\\OUTBOUND ; the station's\" holds a \";\": a "
    "comment cannot stand after the value\n";
inline constexpr std::string_view CheckNearMissLine =
    "problem: the line \"outbond C:\\OUTBOUND\" looks like a misspelt outbound line\n";
inline constexpr std::string_view CheckOtherKeyLine =
    "note: the line \"inbound C:\\INBOUND\" is passed over\n";
inline constexpr std::string_view CheckNoOutboundLine =
    "problem: the configuration file C:\\MAILER\\DURAZA.CFG (@ROOT@/MAILER/DURAZA.cfg) names no "
    "outbound, so the node's files would go to the current directory C:\\ (@ROOT@); its line "
    "\"outbond C:\\OUTBOUND\" looks like a misspelt outbound line\n";
inline constexpr std::string_view CheckNoLogfileLine =
    "problem: the configuration file C:\\MAILER\\DURAZA.CFG (@ROOT@/MAILER/DURAZA.cfg) names no "
    "logfile\n";
inline constexpr std::string_view CheckOutboundMissingLine =
    "problem: cannot write C:\\OUTBOND\\ (@ROOT@/OUTBOND): path not found (76); the directory "
    "comes from the outbound line of C:\\MAILER\\DURAZA.cfg\n";
inline constexpr std::string_view CheckOutboundReadOnlyLine =
    "problem: the outbound C:\\OUTBOUND\\ (@ROOT@/OUTBOUND) is a directory this user may not "
    "write in\n";
inline constexpr std::string_view CheckConfigurationMissingLine =
    "problem: cannot read C:\\MAILER\\DURAZA.CFG (@ROOT@/MAILER/DURAZA.CFG): file not found "
    "(53); its name comes from KVT=\"C:\\MAILER\", with TASK not set\n";
inline constexpr std::string_view CheckKvtNotSetLine =
    "problem: KVT is not set: set it to the mailer's directory, as KVT='C:\\MAILER'\n";
inline constexpr std::string_view CheckIgnoredDriveLine =
    "problem: REPOLL_DRIVES: the entry \"D=g\" is ignored: an entry is a letter, \"=\" and an "
    "absolute directory\n";
inline constexpr std::string_view CheckLogMissingLine =
    "problem: cannot read C:\\BT\\NOSUCH.LOG (@ROOT@/BT/NOSUCH.LOG): file not found (53); the "
    "name is the command tail \"C:\\BT\\NOSUCH.LOG\"\n";
inline constexpr std::string_view CheckMailerLogIsTheLogLine =
    "problem: the mailer log of the configuration is this log, which a run only reads: a run "
    "ends quietly at its first poll\n";
// The busy flags standing in the outbound.
inline std::string checkLiveFlagLine(std::string_view flag, std::string_view processId) {
    return "note: the busy flag " + std::string(flag) + " is 5 minutes old and names process " +
           std::string(processId) + ", which lives: another program holds the node\n";
}
inline std::string checkGoneFlagLine(std::string_view flag, std::string_view processId) {
    return "problem: the busy flag " + std::string(flag) + " is 5 minutes old and names process " +
           std::string(processId) +
           ", which is gone: a run removes it, but until then the mailer does not call the node\n";
}
inline std::string checkStaleFlagLine(std::string_view flag) {
    return "problem: the busy flag " + std::string(flag) +
           " is 13 hours old and holds \"busy\\x0D\\x0A\": it is stale, and while it stands the "
           "mailer does not call the node; remove it\n";
}

// ---- Standard error ----

// One line for every entry of REPOLL_DRIVES that is passed over, with the
// reason.
inline constexpr std::string_view DrivesWarningHead = "repoll: REPOLL_DRIVES: ignoring entry \"";
inline constexpr std::string_view DrivesWarningTail = "\": ";

inline std::string drivesWarning(std::string_view entry, std::string_view reason) {
    return std::string(DrivesWarningHead) + std::string(entry) + std::string(DrivesWarningTail) +
           std::string(reason) + "\n";
}

// The reasons, as a POSIX host words them: "C=g", "C:=/x", " D=/x" (a blank
// after the ";"), "CC=/x", "1=/x", "C=", "C=~/fido", and one in quotes.
inline constexpr std::string_view NotAnAbsoluteDirectoryReason =
    "\"g\" is not an absolute directory";
inline constexpr std::string_view ColonAfterTheLetterReason =
    "a drive letter is followed by \"=\", not \":\", as C=/srv/fido/drive_c";
inline constexpr std::string_view BlankBeforeTheLetterReason =
    "a blank stands before its letter: entries are separated by \";\" alone";
inline constexpr std::string_view NotOfTheFormReason =
    "it is not of the form letter=directory, as C=/srv/fido/drive_c";
inline constexpr std::string_view NoDriveLetterReason = "\"1\" is no drive letter";
inline constexpr std::string_view NoDirectoryReason = "it names no directory";
inline constexpr std::string_view UnexpandedHomeReason =
    "\"~/fido\" is not an absolute directory; its \"~\" is a name: no shell expanded it; write "
    "$HOME";
inline constexpr std::string_view QuotedDrivesReason =
    "remove the quotes, as REPOLL_DRIVES=C=/srv/fido/drive_c";
// On Windows: "C=/srv/fido", and a setting in quotes as cmd's set keeps it.
inline constexpr std::string_view NotAFolderWithItsDriveReason =
    "\"/srv/fido\" is not a folder with its drive, as C:\\fido\\drive_c";
inline constexpr std::string_view QuotedDrivesOnWindowsReason =
    "remove the quotes, as set REPOLL_DRIVES=C=C:\\fido\\drive_c";

// The one line of a run that ends early without its screen message: what it
// was doing, the DOS name, the host path where there is one, the reason and
// the DOS code, and the cause where more is known. In these lines "@ROOT@"
// stands for the host directory that drive C maps to, as atRoot fills it in.
inline constexpr std::string_view RootPlaceholder = "@ROOT@";

inline std::string atRoot(std::string_view text, std::string_view root) {
    std::string filled(text);
    for (std::size_t at = filled.find(RootPlaceholder); at != std::string::npos;
         at = filled.find(RootPlaceholder, at + root.size())) {
        filled.replace(at, RootPlaceholder.size(), root);
    }
    return filled;
}

// The configuration.
inline constexpr std::string_view MailerDirectoryMissingDiagnosis =
    "repoll: cannot read C:\\MAILERS\\DURAZA.CFG "
    "(@ROOT@/MAILERS/DURAZA.CFG): path not found (76); its name comes from "
    "KVT=\"C:\\MAILERS\", with TASK not set\n";
inline constexpr std::string_view TaskOfThreeCharactersDiagnosis =
    "repoll: cannot read C:\\MAILER\\DURAZA123.cfg: bad file name (64); "
    "\"DURAZA123.cfg\" has no 8.3 form; its name comes from KVT=\"C:\\MAILER\" "
    "and TASK=\"123\"; TASK is at most two characters\n";
inline constexpr std::string_view ConfigurationEndingInBlanksDiagnosis =
    "repoll: cannot read C:\\MAILER\\DURAZA.CFG (@ROOT@/MAILER/DURAZA.cfg): "
    "input past end (62); only blanks follow its last item\n";
inline constexpr std::string_view ConfigurationItemTooLongDiagnosis =
    "repoll: cannot read C:\\MAILER\\DURAZA.cfg: illegal function call (5); "
    "an item of it is longer than 32767 bytes\n";
inline constexpr std::string_view ConfigurationItemWithoutEndDiagnosis =
    "repoll: cannot read C:\\MAILER\\DURAZA.CFG (@ROOT@/MAILER/DURAZA.cfg): "
    "illegal function call (5); an item of it has no end within 1048576 bytes\n";
inline constexpr std::string_view ConfigurationIsACharacterDeviceDiagnosis =
    "repoll: cannot read C:\\MAILER\\DURAZA.CFG (@ROOT@/MAILER/DURAZA.cfg): "
    "path/file access error (75); it is a character device, not a file; its name "
    "comes from KVT=\"C:\\MAILER\", with TASK not set\n";
// The scanned log.
inline constexpr std::string_view ScannedLogDirectoryMissingDiagnosis =
    "repoll: cannot read C:\\NOSUCH\\BINK.LOG (@ROOT@/NOSUCH/BINK.LOG): "
    "path not found (76); the name is the command tail \"C:\\NOSUCH\\BINK.LOG\"\n";
inline constexpr std::string_view ScannedLogNameRefusedDiagnosis =
    "repoll: cannot read C:\\BT\\BINK+.LOG: bad file name (64); "
    "a DOS name cannot hold \"+\"; the name is the command tail \"C:\\BT\\BINK+.LOG\"\n";
inline constexpr std::string_view ScannedLogIsADirectoryDiagnosis =
    "repoll: cannot read C:\\BT\\BINK.LOG (@ROOT@/BT/BINK.LOG): "
    "path/file access error (75); it is a directory; the name is the command "
    "tail \"C:\\BT\\BINK.LOG\"\n";
inline constexpr std::string_view ScannedLogUnreadableDiagnosis =
    "repoll: cannot read C:\\BT\\BINK.LOG (@ROOT@/BT/BINK.LOG): "
    "path/file access error (75); the host says: Permission denied\n";
inline constexpr std::string_view ScannedLogEndingInBlanksDiagnosis =
    "repoll: cannot read C:\\BT\\BINK.LOG (@ROOT@/BT/BINK.LOG): "
    "input past end (62); only blanks follow its last item\n";
inline constexpr std::string_view ScannedLogItemTooLongDiagnosis =
    "repoll: cannot read C:\\BT\\BINK.LOG: illegal function call (5); "
    "an item of it is longer than 32767 bytes\n";
inline constexpr std::string_view ScannedLogItemWithoutEndDiagnosis =
    "repoll: cannot read C:\\BT\\BINK.LOG (@ROOT@/BT/BINK.LOG): illegal function "
    "call (5); an item of it has no end within 1048576 bytes\n";
// Through a link, or as the device's own name on a drive mapped to /dev.
inline constexpr std::string_view ScannedLogIsACharacterDeviceDiagnosis =
    "repoll: cannot read C:\\BT\\BINK.LOG (@ROOT@/BT/BINK.LOG): path/file access "
    "error (75); it is a character device, not a file; the name is the command "
    "tail \"C:\\BT\\BINK.LOG\"\n";
inline constexpr std::string_view ScannedLogIsDevZeroDiagnosis =
    "repoll: cannot read D:\\ZERO (/dev/zero): path/file access error (75); it is a "
    "character device, not a file; the name is the command tail \"D:\\ZERO\"\n";
inline constexpr std::string_view CommandTailTooLongDiagnosis =
    "repoll: cannot read the command tail: illegal function call (5); it is longer "
    "than 32767 bytes\n";
// The address and the file name in a log item.
inline constexpr std::string_view AddressCutOffByACommaDiagnosis =
    "repoll: cannot take the node address from the log item "
    "\"? 05 Mar 14:07:20 [7] Carrier lost\": illegal function call (5); "
    "its address is not of the form (zone:net/node.point)\n";
inline constexpr std::string_view NetTooLargeDiagnosis =
    "repoll: cannot take the node address from the log item "
    "\"? 05 Mar 14:07:20 [7] Carrier lost (2:99999999999/1.0)\": "
    "overflow (6); its net or node is no number that fits\n";
inline constexpr std::string_view FailedTransferBeforeAnyPollDiagnosis =
    "repoll: cannot take the file name from the log item "
    "\"? 05 Mar 14:07:21 [7] Error receiving C:\\IN\\NODELIST.ZIP\": "
    "illegal function call (5); no poll came before it in this log\n";
inline constexpr std::string_view FailedTransferWithoutAFileNameDiagnosis =
    "repoll: cannot take the file name from the log item "
    "\"? 05 Mar 14:07:21 [7] Error receiving NOFILE\": illegal function call "
    "(5); it holds no \".\" with eight characters before it\n";
// The mailer log.
// Without a logfile line.
inline constexpr std::string_view NoLogfileDiagnosis =
    "repoll: cannot write the mailer log: bad file name or number (52); the "
    "configuration file C:\\MAILER\\DURAZA.cfg names no logfile\n";
// With one that names nothing.
inline constexpr std::string_view LogfileLineNamesNoFileDiagnosis =
    "repoll: cannot write the mailer log: bad file name or number (52); the "
    "logfile line of C:\\MAILER\\DURAZA.cfg names no file\n";
// Without one, but with a line that was probably meant as it.
inline constexpr std::string_view LogfileMisspeltDiagnosis =
    "repoll: cannot write the mailer log: bad file name or number (52); the "
    "configuration file C:\\MAILER\\DURAZA.cfg names no logfile; its line "
    "\"logfle C:\\MAILER\\MAILER.LOG\" looks like a misspelt logfile line\n";
// A second byte-order mark after the one that is passed over hides the key.
inline constexpr std::string_view LogfileBehindAByteOrderMarkDiagnosis =
    "repoll: cannot write the mailer log: bad file name or number (52); the "
    "configuration file C:\\MAILER\\DURAZA.cfg names no logfile; its first line "
    "\"\\xEF\\xBB\\xBFlogfile C:\\MAILER\\MAILER.LOG\" begins with the bytes of a "
    "byte-order mark, which hide its key: save the file as plain text\n";
inline constexpr std::string_view MailerLogIsTheScannedLogDiagnosis =
    "repoll: cannot write C:\\BT\\BINK.LOG (@ROOT@/BT/BINK.LOG): file already "
    "open (55); it is the scanned log, which is only read\n";
inline constexpr std::string_view MailerLogIsTheScannedLogSpeltOtherwiseDiagnosis =
    "repoll: cannot write C:\\BT\\\\BINK.LOG (@ROOT@/BT/BINK.LOG): file "
    "already open (55); it is the scanned log, which is only read\n";
inline constexpr std::string_view MailerLogIsTheConfigurationDiagnosis =
    "repoll: cannot write C:\\MAILER\\DURAZA.CFG (@ROOT@/MAILER/DURAZA.cfg): "
    "file already open (55); it is the configuration file, which is only "
    "read\n";
// The poll line waits on its channel until the node's files stand.
inline constexpr std::string_view MailerLogIsTheFlowFileDiagnosis =
    "repoll: cannot write C:\\OUTBOUND\\00F1000C.ILO "
    "(@ROOT@/OUTBOUND/00F1000C.ILO): file already open (55); it is the mailer "
    "log, which waits for the poll line\n";
inline constexpr std::string_view MailerLogInAMissingDirectoryDiagnosis =
    "repoll: cannot write C:\\LOGS\\MAILER.LOG (@ROOT@/LOGS/MAILER.LOG): "
    "path not found (76); the name comes from the logfile line of "
    "C:\\MAILER\\DURAZA.cfg\n";
// A mailer log that is read-only, or cannot be made in its directory.
inline constexpr std::string_view MailerLogRefusedDiagnosis =
    "repoll: cannot write C:\\MAILER\\MAILER.LOG (@ROOT@/MAILER/MAILER.LOG): "
    "path/file access error (75); the host says: Permission denied\n";
inline constexpr std::string_view MailerLogIsADirectoryDiagnosis =
    "repoll: cannot write C:\\MAILER\\MAILER.LOG (@ROOT@/MAILER/MAILER.LOG): "
    "path/file access error (75); the host says: Is a directory\n";
inline constexpr std::string_view MailerLogOnAFullDiskDiagnosis =
    "repoll: cannot write C:\\MAILER\\MAILER.LOG (@ROOT@/MAILER/MAILER.LOG): "
    "disk full (61); the host says: No space left on device\n";
inline constexpr std::string_view MailerLogNameHasNo83FormDiagnosis =
    "repoll: cannot write C:\\MAILER\\mailer.log.1: bad file name (64); "
    "\"mailer.log.1\" has no 8.3 form; the name comes from the logfile line of "
    "C:\\MAILER\\DURAZA.cfg; a DOS name has at most eight characters, a \".\" and "
    "three more: rename the file or link it under such a name\n";
// The outbound directory.
inline constexpr std::string_view OutboundMistypedDiagnosis =
    "repoll: cannot write C:\\OUTBOND\\00F1000C.ILO "
    "(@ROOT@/OUTBOND/00F1000C.ILO): path not found (76); the directory comes "
    "from the outbound line of C:\\MAILER\\DURAZA.cfg\n";
// A name of nine letters is looked up, and named, in its 8.3 form.
inline constexpr std::string_view OutboundMistypedWithANinthLetterDiagnosis =
    "repoll: cannot write C:\\OUTBOUND.S\\00F1000C.ILO "
    "(@ROOT@/OUTBOUND.S/00F1000C.ILO): path not found (76); the directory "
    "comes from the outbound line of C:\\MAILER\\DURAZA.cfg\n";
inline constexpr std::string_view OutboundReadOnlyDiagnosis =
    "repoll: cannot write C:\\OUTBOUND\\00F1000C.ILO "
    "(@ROOT@/OUTBOUND/00F1000C.ILO): path/file access error (75); the host "
    "says: Permission denied\n";
inline constexpr std::string_view OutboundHostNameWithout83FormDiagnosis =
    "repoll: cannot write C:\\OUTBOUND.FID\\00F1000C.ILO "
    "(@ROOT@/OUTBOUND.FID/00F1000C.ILO): path not found (76); "
    "@ROOT@/outbound.fido.d has no 8.3 form, so no DOS name reaches it; the "
    "directory comes from the outbound line of C:\\MAILER\\DURAZA.cfg; rename it "
    "or link it under a name of 8.3 form\n";
inline constexpr std::string_view FlowFileOnAFullDiskDiagnosis =
    "repoll: cannot write C:\\OUTBOUND\\00F1000C.ILO "
    "(@ROOT@/OUTBOUND/00F1000C.ILO): disk full (61); the host says: No space "
    "left on device\n";
inline constexpr std::string_view MarkerFileOnAFullDiskDiagnosis =
    "repoll: cannot write C:\\OUTBOUND\\00F1000C.-00 "
    "(@ROOT@/OUTBOUND/00F1000C.-00): disk full (61); the host says: No space "
    "left on device\n";
// A symbolic link where the run would write a file of the outbound or the
// rescan flag: it is not written through.
inline constexpr std::string_view FlowFileIsASymbolicLinkDiagnosis =
    "repoll: cannot write C:\\OUTBOUND\\00F1000C.ILO "
    "(@ROOT@/OUTBOUND/00F1000C.ILO): path/file access error (75); it is a "
    "symbolic link; repoll does not write through it\n";
inline constexpr std::string_view MarkerFileIsASymbolicLinkDiagnosis =
    "repoll: cannot write C:\\OUTBOUND\\00F1000C.-00 "
    "(@ROOT@/OUTBOUND/00F1000C.-00): path/file access error (75); it is a "
    "symbolic link; repoll does not write through it\n";
inline constexpr std::string_view RequestFileIsASymbolicLinkDiagnosis =
    "repoll: cannot write C:\\OUTBOUND\\00F1000C.REQ "
    "(@ROOT@/OUTBOUND/00F1000C.REQ): path/file access error (75); it is a "
    "symbolic link; repoll does not write through it\n";
inline constexpr std::string_view RescanFlagIsASymbolicLinkDiagnosis =
    "repoll: cannot write C:\\MAILER\\KVTSCAN.ALL (@ROOT@/MAILER/KVTSCAN.ALL): "
    "path/file access error (75); it is a symbolic link; repoll does not write "
    "through it\n";
inline constexpr std::string_view MarkerFileIsANamedPipeDiagnosis =
    "repoll: cannot write C:\\OUTBOUND\\00F1000C.-00 "
    "(@ROOT@/OUTBOUND/00F1000C.-00): too many files (67); the host says: No "
    "such device or address\n";
inline constexpr std::string_view RequestFileOnAFullDiskDiagnosis =
    "repoll: cannot write C:\\OUTBOUND\\00F1000C.REQ "
    "(@ROOT@/OUTBOUND/00F1000C.REQ): disk full (61); the host says: No space "
    "left on device\n";
inline constexpr std::string_view NoOutboundLineAndTheCurrentDirectoryRefusesDiagnosis =
    "repoll: cannot write C:\\00F1000C.ILO (@ROOT@/00F1000C.ILO): path/file "
    "access error (75); the host says: Is a directory; the configuration file "
    "C:\\MAILER\\DURAZA.cfg names no outbound, so the node's files go to the "
    "current directory\n";
// The same with a line that was probably meant as the outbound line.
inline constexpr std::string_view MisspeltOutboundLineAndTheCurrentDirectoryRefusesDiagnosis =
    "repoll: cannot write C:\\00F1000C.ILO (@ROOT@/00F1000C.ILO): path/file "
    "access error (75); the host says: Is a directory; the configuration file "
    "C:\\MAILER\\DURAZA.cfg names no outbound, so the node's files go to the "
    "current directory; its line \"outbond C:\\OUTBOUND\" looks like a misspelt "
    "outbound line\n";
// The mailer directory.
inline constexpr std::string_view RescanFlagCannotBeCreatedDiagnosis =
    "repoll: cannot write C:\\MAILER\\KVTSCAN.ALL (@ROOT@/MAILER/KVTSCAN.ALL): "
    "path/file access error (75); the host says: Permission denied\n";
inline constexpr std::string_view RescanFlagOnAFullDiskDiagnosis =
    "repoll: cannot write C:\\MAILER\\KVTSCAN.ALL (@ROOT@/MAILER/KVTSCAN.ALL): "
    "disk full (61); the host says: No space left on device\n";
// The drives.
inline constexpr std::string_view DriveDirectoryMissingDiagnosis =
    "repoll: cannot read C:\\MAILER\\DURAZA.CFG "
    "(/nonexistent/MAILER/DURAZA.CFG): path not found (76); "
    "REPOLL_DRIVES=\"C=/nonexistent\" maps drive C to /nonexistent, which does "
    "not exist; its name comes from KVT=\"C:\\MAILER\", with TASK not set\n";
inline constexpr std::string_view AnotherDriveMappedDiagnosis =
    "repoll: cannot read C:\\MAILER\\DURAZA.CFG: path not found (76); "
    "REPOLL_DRIVES=\"D=@ROOT@\" maps no drive C; its name comes from "
    "KVT=\"C:\\MAILER\", with TASK not set\n";
inline constexpr std::string_view CommaBetweenEntriesDiagnosis =
    "repoll: cannot read C:\\MAILER\\DURAZA.CFG "
    "(@ROOT@,D=/tmp/MAILER/DURAZA.CFG): path not found (76); "
    "REPOLL_DRIVES=\"C=@ROOT@,D=/tmp\" maps drive C to @ROOT@,D=/tmp, which "
    "does not exist; its entries are separated by \";\", not \",\"; its name "
    "comes from KVT=\"C:\\MAILER\", with TASK not set\n";
inline constexpr std::string_view RelativePathOnNoDriveDiagnosis =
    "repoll: cannot read E:BINK.LOG: device unavailable (68); "
    "REPOLL_DRIVES=\"C=@ROOT@\" maps no drive E; the name is the command tail "
    "\"E:BINK.LOG\"\n";
// The environment, before anything is read: a value that wins, too long.
inline constexpr std::string_view KvtTooLongDiagnosis =
    "repoll: cannot read the environment: illegal function call (5); KVT is longer "
    "than 32767 bytes\n";
inline constexpr std::string_view TaskTooLongDiagnosis =
    "repoll: cannot read the environment: illegal function call (5); TASK is longer "
    "than 32767 bytes\n";
// Where REPOLL_DRIVES is not set, drive C is the host's root.
inline constexpr std::string_view NoDriveSettingDiagnosis =
    "repoll: cannot read C:\\MAILER\\DURAZA1.CFG (/MAILER/DURAZA1.CFG): path not found "
    "(76); its name comes from KVT=\"C:\\MAILER\" and TASK=\"1\"; REPOLL_DRIVES is not "
    "set, so drive C is the host's /\n";
// An empty REPOLL_DRIVES maps the drives as an unset one does.
inline constexpr std::string_view EmptyDriveSettingDiagnosis =
    "repoll: cannot read C:\\MAILER\\DURAZA1.CFG (/MAILER/DURAZA1.CFG): path not found "
    "(76); its name comes from KVT=\"C:\\MAILER\" and TASK=\"1\"; REPOLL_DRIVES is "
    "empty, so drive C is the host's /\n";
inline constexpr std::string_view EmptyDriveSettingMapsNoDriveDiagnosis =
    "repoll: cannot read D:\\MAILER\\DURAZA.CFG: path not found (76); REPOLL_DRIVES, "
    "empty, maps no drive D; its name comes from KVT=\"D:\\MAILER\", with TASK not "
    "set\n";
// The control bytes of a name (here KVT=C:\MAILER, ESC, "]0;x", BEL and 0x9B)
// reach standard error, often a terminal, as \xNN.
inline constexpr std::string_view ControlBytesInANameDiagnosis =
    "repoll: cannot read C:\\MAILER\\x1B]0;x\\x07\\x9B\\DURAZA.cfg: bad file name (64); "
    "a DOS name cannot hold \"\\x1B\"; its name comes from "
    "KVT=\"C:\\MAILER\\x1B]0;x\\x07\\x9B\", with TASK not set\n";

// A configuration without an outbound line: the node's files went under bare
// names into the current directory, drive C's root, and the line probably
// meant, where there is one.
inline constexpr std::string_view BareNodeFilesHead =
    "repoll: the configuration file C:\\MAILER\\DURAZA.CFG (@ROOT@/MAILER/DURAZA.cfg) names "
    "no outbound, so the node's files went to the current directory C:\\ (@ROOT@)";
inline std::string bareNodeFilesLine(std::string_view meantClause = "") {
    return std::string(BareNodeFilesHead) + std::string(meantClause) + "\n";
}
inline std::string misspeltOutboundClause(std::string_view item) {
    return "; its line \"" + std::string(item) + "\" looks like a misspelt outbound line";
}
inline constexpr std::string_view OutboundBehindAByteOrderMarkClause =
    "; its first line \"\\xEF\\xBB\\xBFoutbound C:\\OUTBOUND\" begins with the bytes of a "
    "byte-order mark, which hide its key: save the file as plain text";

// What the screen leaves unsaid, each in one line. Names stand as the run
// writes them: the DOS name, then the host path in parentheses.

// KVT and the command tail as a shell leaves them: C:\MAILER unquoted, a "~"
// inside quotes, TASK=01 beside the DURAZA1.cfg it means, the
// emulator's alias of a long file name.
inline constexpr std::string_view KvtWithoutItsBackslashesDiagnosis =
    "repoll: cannot read C:\\BT\\MAILER\\DURAZA.CFG (@ROOT@/BT/MAILER/DURAZA.CFG): path not found "
    "(76); its name comes from KVT=\"C:MAILER\", with TASK not set; it has a drive letter but no "
    "\"\\\": quote the value, as KVT='C:\\MAILER', so that the shell keeps its backslashes\n";
inline constexpr std::string_view KvtWithAnUnexpandedHomeDiagnosis =
    "repoll: cannot read C:\\~/FIDO/MAILER\\DURAZA.CFG (@ROOT@/~/FIDO/MAILER/DURAZA.CFG): path "
    "not found (76); its name comes from KVT=\"~/fido/MAILER\", with TASK not set; its \"~\" is a "
    "name, not the home directory: no shell expanded it; write $HOME\n";
inline constexpr std::string_view TaskWithALeadingZeroDiagnosis =
    "repoll: cannot read C:\\MAILER\\DURAZA01.CFG (@ROOT@/MAILER/DURAZA01.CFG): file not found "
    "(53); its name comes from KVT=\"C:\\MAILER\" and TASK=\"01\"; C:\\MAILER\\DURAZA1.CFG stands "
    "there: TASK=1 names it\n";
inline constexpr std::string_view EmulatorAliasOfALongFileNameDiagnosis =
    "repoll: cannot read C:\\BT\\BINKLE~1.LOG (@ROOT@/BT/BINKLE~1.LOG): file not found (53); the "
    "name is the command tail \"C:\\BT\\BINKLE~1.LOG\"; \"BINKLE~1.LOG\" is the name an emulator "
    "shows for a long host name: give the host file a name of 8.3 form\n";
// cmd's set KVT="C:\MAILER" and set TASK="1" keep the quotes.
inline constexpr std::string_view KvtInQuotesOnWindowsDiagnosis =
    "repoll: cannot read \"C:\\MAILER\"\\DURAZA.cfg: bad file name (64); a DOS name cannot hold "
    "\"\"\"; its name comes from KVT=\"\"C:\\MAILER\"\", with TASK not set; KVT is wrapped in "
    "quotes: remove the quotes, as set KVT=C:\\MAILER\n";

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
// In place of the newest entry and the clock: a log of no byte at all.
inline constexpr std::string_view EmptyLogClause = "; it is empty (0 bytes)\n";

// In place of the clock: the newest entry is of the current minute's date,
// from before both minutes searched.
inline std::string cameLateClause(int minutes) {
    return "; it is " + std::to_string(minutes) +
           " minutes older than the current minute: the run came late\n";
}

// The log holds no entry of the two minutes searched.
inline std::string noEntryLine(std::string_view log, std::string_view current,
                               std::string_view previous, std::string_view newestEntry) {
    return "repoll: " + std::string(log) + " holds no entry of the minutes searched, \"" +
           std::string(current) + "\" and \"" + std::string(previous) + "\"" +
           newestEntryClause(newestEntry) + std::string(OtherClockClause);
}

// The log holds no entry of the two minutes searched, nor any other: it is
// empty.
inline std::string emptyLogLine(std::string_view log, std::string_view current,
                                std::string_view previous) {
    return "repoll: " + std::string(log) + " holds no entry of the minutes searched, \"" +
           std::string(current) + "\" and \"" + std::string(previous) + "\"" +
           std::string(EmptyLogClause);
}

// Its newest entry is of the current minute's date, that many minutes older.
inline std::string cameLateLine(std::string_view log, std::string_view current,
                                std::string_view previous, std::string_view newestEntry,
                                int minutes) {
    return "repoll: " + std::string(log) + " holds no entry of the minutes searched, \"" +
           std::string(current) + "\" and \"" + std::string(previous) + "\"" +
           newestEntryClause(newestEntry) + cameLateClause(minutes);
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

// A flag of a process id written before the host was started: its process
// is of an earlier start, whatever process has that number now.
inline std::string earlierStartFlagLine(std::string_view flag, std::string_view address,
                                        std::string_view processId) {
    return "repoll: removed the busy flag " + std::string(flag) + " of " + std::string(address) +
           ": it named process " + std::string(processId) +
           " and was written before this host was started\n";
}

// The run's own flag, which the host would not remove.
inline std::string flagStaysLine(std::string_view flag, std::string_view address,
                                 std::string_view hostSays) {
    return "repoll: cannot remove the busy flag " + std::string(flag) + " of " +
           std::string(address) + ": the host says: " + std::string(hostSays) +
           "; while it stands the mailer does not call " + std::string(address) + "; remove it\n";
}

// The record of how far the log is answered could not be left: what the run
// did stands.
inline std::string recordNotWrittenLine(std::string_view record, std::string_view why) {
    return "repoll: cannot write " + std::string(record) + ": " + std::string(why) +
           "; the next run may answer these calls again\n";
}

}  // namespace repoll::golden
