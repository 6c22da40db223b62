// The lines on standard error that tell the sysop what the screen leaves
// unsaid, besides why a run ended early: a node left alone because another
// program held it, a stale busy flag the node's files were written beside, a
// flag removed because the process it named is gone, a missing KVT, and a
// scan that found no entry to start from. Each is one line, with its line
// end.
#pragma once

#include <optional>
#include <string>

#include "prims/text.h"
#include "shared/run_context.h"

namespace repoll::run {

std::string flagNoteLine(const shared::FlagNote& note);

// For a run that stopped before its configuration for want of KVT.
std::string mailerDirMissingLine(const shared::RunContext& context);

// A scan that found no start: the scanned log, the minutes searched, and the
// newest dated entry the log holds, if one was found.
struct QuietScan {
    shared::ScanStart start = shared::ScanStart::NoEntry;
    std::string logDosName;
    std::string logHostPath;
    std::optional<prims::Text> newestEntry;
};
std::string quietScanLine(const QuietScan& scan, const shared::SearchPatterns& patterns);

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
