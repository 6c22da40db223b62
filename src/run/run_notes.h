// The lines on standard error that tell the sysop what the screen leaves
// unsaid, besides why a run ended early: a node left alone because another
// program held it, a stale busy flag the node's files were written beside, a
// flag removed because the process it named is gone, a missing KVT, and a
// scan that found no entry to start from. Each is one line, with its line
// end.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "prims/text.h"
#include "shared/run_context.h"

namespace repoll::run {

std::string flagNoteLine(const shared::FlagNote& note);

// For a run that stopped before its configuration for want of KVT.
std::string mailerDirMissingLine(const shared::RunContext& context);

// A scan that found no start: the scanned log, the minutes searched, the
// newest dated entry the log holds, if one was found, and the log's length
// where it has one. An empty log is said to be empty; a newest entry of the
// current minute's date from before the minutes searched says that the run
// came late; anything else leaves the mailer's clock as the likely cause.
struct QuietScan {
    shared::ScanStart start = shared::ScanStart::NoEntry;
    std::string logDosName;
    std::string logHostPath;
    std::optional<prims::Text> newestEntry;
    std::optional<std::uint64_t> logBytes;
};
std::string quietScanLine(const QuietScan& scan, const shared::SearchPatterns& patterns);

// The clause that says no dated entry stands as far back as the newest entry
// is looked for, with that reach in KiB.
std::string noDatedEntryClause();

// The current directory of the current drive, where bare names go: its DOS
// name ("C:\\", "C:\\BT") and its host path, empty where it cannot be reached.
struct NamedDirectory {
    std::string dosName;
    std::string hostPath;
};
NamedDirectory currentDirectoryNamed();

// A configuration without an outbound line: its node files went under bare
// names into the current directory. With the line probably meant, if any.
struct BareNodeFiles {
    std::string configDosName;
    std::string configHostPath;
    std::string directoryDosName;
    std::string directoryHostPath;
    prims::Text outboundMeant;
};
std::string bareNodeFilesLine(const BareNodeFiles& files);

// The clause that names the item probably meant as a key's missing line
// ("outbound", "logfile"): a near miss of the key, or a first item behind the
// bytes of a byte-order mark; empty without one.
std::string meantLineClause(std::string_view key, std::string_view meant);

}  // namespace repoll::run
