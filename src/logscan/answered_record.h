// The record of how far the scanned log is answered, which each run reads
// before its scan and leaves after it, so that a broken call is answered
// once however often the run follows a session. It is the file REPOLL.DAT,
// or REPOLL<task>.DAT for a task, in the mailer directory, named and reached
// as the configuration file is, and holds one line ended by CR LF: the
// scanned log's canonical DOS name, a blank, the offset in bytes just past
// the last line end the scan read (decimal), a blank, and the CRC-32 of the
// at most 256 bytes of the log right before that offset (eight upper-case
// hexadecimal digits):
//   C:\BT\BINK.LOG 4711 1C291CA3
// A record counts only for the same log, at most as long as it was, with the
// same bytes before the offset: a rotated or rewritten log has none.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "errors/run_error.h"
#include "prims/text.h"
#include "shared/run_context.h"

namespace repoll::logscan {

// The bytes before the offset whose CRC the record holds, at most.
inline constexpr std::size_t RecordCheckBytes = 256;

struct AnsweredRecord {
    prims::Text logName;
    std::uint64_t offsetBytes = 0;
    std::uint32_t checksum = 0;
    bool operator==(const AnsweredRecord&) const = default;
};

// The mailer directory, "\", and the record's name for the run's task.
prims::Text answeredRecordPath(const shared::RunContext& context);

// The record as the run names it: its name comes from KVT and TASK, as the
// configuration's does.
errors::NamedFile answeredRecordFile(const shared::RunContext& context);

// The record's one line, with its CR LF.
std::string answeredRecordLine(const AnsweredRecord& record);

// The record a file's bytes hold: one line of that form, read from its right
// (the name may hold a blank), and nothing after its CR LF; nullopt for any
// other bytes.
std::optional<AnsweredRecord> parseAnsweredRecord(std::string_view bytes);

// Sets the answered part of the open scanned log from the record, where one
// stands that counts for it; leaves it unanswered else. A name that the DOS
// rules refuse raises as the configuration's would; nothing else does.
void readAnsweredRecord(shared::RunContext& context);

// For the scan, once it has read to the end of the data and before any of
// its actions: this run's answering ends at `endBytes`, and the record it
// leaves vouches for the bytes the scan itself read before that place,
// whatever the log holds by the time the record is written. Nothing where the
// scan read no line end, or cannot read the log again (a pipe): no record
// could count for it.
void keepAnsweringEnd(shared::RunContext& context, std::uint64_t endBytes);

// Leaves the record of how far this run answered the scanned log, where its
// scan found a start and read to the end of the data, as keepAnsweringEnd
// took it. A failure raises with the record's name.
void writeAnsweredRecord(const shared::RunContext& context);

}  // namespace repoll::logscan
