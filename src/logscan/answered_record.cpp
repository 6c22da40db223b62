#include "logscan/answered_record.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

#include "channels/channel_table.h"
#include "channels/input.h"
#include "errors/run_error.h"
#include "platform/dos_files.h"
#include "platform/dos_path.h"
#include "prims/crc32.h"

namespace repoll::logscan {

using prims::Text;
using shared::ScannedLogChannel;

namespace {

constexpr std::string_view RecordStem = "REPOLL";
constexpr std::string_view RecordExtension = ".DAT";
constexpr std::string_view LineEnd = "\r\n";
constexpr int ChecksumDigits = 8;
// A canonical name, two blanks, the offset, the CRC and the line end fit.
constexpr std::size_t MaxRecordBytes = 512;

// Raises as opening the record as a channel would for a name that the DOS
// rules refuse.
platform::DosPath recordDosPath(const errors::NamedFile& file) {
    if (platform::isDeviceChannelPath(file.name)) {
        errors::raise(errors::RunError{
            .code = errors::ErrorCode::DeviceUnavailable, .dosName = file.name, .file = file});
    }
    platform::ResolvedDosPath resolved = platform::resolveKeepingRefusal(file.name);
    if (resolved.refusal) {
        resolved.refusal->file = file;
        errors::raise(std::move(*resolved.refusal));
    }
    return std::move(*resolved.path);
}

std::optional<std::uint64_t> decimalField(std::string_view field) {
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), value);
    if (field.empty() || error != std::errc() || end != field.data() + field.size()) {
        return std::nullopt;
    }
    return value;
}

std::optional<std::uint32_t> checksumField(std::string_view field) {
    const auto upperHex = [](char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); };
    if (field.size() != ChecksumDigits || !std::all_of(field.begin(), field.end(), upperHex)) {
        return std::nullopt;
    }
    std::uint32_t value = 0;
    std::from_chars(field.data(), field.data() + field.size(), value, 16);
    return value;
}

// The CRC of the log's bytes before the offset, as far as the log holds
// them; nullopt where it holds fewer than the record counts.
std::optional<std::uint32_t> logChecksumBefore(std::uint64_t offsetBytes) {
    const std::string bytes =
        channels::dataBefore(ScannedLogChannel, offsetBytes, RecordCheckBytes);
    const std::uint64_t expected = std::min<std::uint64_t>(offsetBytes, RecordCheckBytes);
    if (bytes.size() != expected) {
        return std::nullopt;
    }
    return prims::crc32Of(bytes);
}

}  // namespace

// The record as the run names it: its name comes from KVT and TASK, as the
// configuration's does.
errors::NamedFile answeredRecordFile(const shared::RunContext& context) {
    return {.name = answeredRecordPath(context),
            .role = errors::FileRole::AnsweredRecord,
            .origin = {.source = errors::NameSource::KvtAndTask,
                       .text = context.mailerDir,
                       .taskSet = context.taskFound,
                       .task = context.taskId}};
}

Text answeredRecordPath(const shared::RunContext& context) {
    const std::string_view task = context.taskFound ? std::string_view(context.taskId) : "";
    return prims::textJoin({context.mailerDir, "\\", RecordStem, task, RecordExtension});
}

std::string answeredRecordLine(const AnsweredRecord& record) {
    char checksum[ChecksumDigits + 1];
    std::snprintf(checksum, sizeof checksum, "%08X", static_cast<unsigned>(record.checksum));
    return record.logName + " " + std::to_string(record.offsetBytes) + " " + checksum +
           std::string(LineEnd);
}

std::optional<AnsweredRecord> parseAnsweredRecord(std::string_view bytes) {
    if (!bytes.ends_with(LineEnd)) {
        return std::nullopt;
    }
    std::string_view line = bytes.substr(0, bytes.size() - LineEnd.size());
    if (line.find_first_of(LineEnd) != std::string_view::npos) {
        return std::nullopt;
    }
    const std::size_t checksumBlank = line.rfind(' ');
    if (checksumBlank == std::string_view::npos || checksumBlank == 0) {
        return std::nullopt;
    }
    const std::size_t offsetBlank = line.rfind(' ', checksumBlank - 1);
    if (offsetBlank == std::string_view::npos || offsetBlank == 0) {
        return std::nullopt;
    }
    const std::optional<std::uint64_t> offset =
        decimalField(line.substr(offsetBlank + 1, checksumBlank - offsetBlank - 1));
    const std::optional<std::uint32_t> checksum = checksumField(line.substr(checksumBlank + 1));
    if (!offset || !checksum) {
        return std::nullopt;
    }
    return AnsweredRecord{Text(line.substr(0, offsetBlank)), *offset, *checksum};
}

void readAnsweredRecord(shared::RunContext& context) {
    context.answered = {};
    const platform::DosPath path = recordDosPath(answeredRecordFile(context));
    const std::optional<std::string> bytes = platform::readSmallDosFile(path, MaxRecordBytes);
    const std::optional<AnsweredRecord> record = bytes ? parseAnsweredRecord(*bytes) : std::nullopt;
    if (!record || record->logName != channels::channelFile(ScannedLogChannel).dosName) {
        return;
    }
    // A place past the end of the log is none the log has: nothing is read
    // there.
    const std::optional<std::uint64_t> logBytes = channels::channelFileSizeBytes(ScannedLogChannel);
    if (!logBytes || record->offsetBytes > *logBytes) {
        return;
    }
    if (logChecksumBefore(record->offsetBytes) == record->checksum) {
        context.answered.recordedBytes = record->offsetBytes;
    }
}

void keepAnsweringEnd(shared::RunContext& context, std::uint64_t endBytes) {
    context.answered.reachedBytes = 0;
    if (endBytes == 0 || !channels::inputCanReturn(ScannedLogChannel)) {
        return;
    }
    const std::optional<std::string> bytes =
        channels::dataConsumedBefore(ScannedLogChannel, endBytes);
    if (!bytes) {
        return;
    }
    static_assert(channels::KeptConsumedBytes == RecordCheckBytes);
    context.answered.reachedBytes = endBytes;
    context.answered.reachedChecksum = prims::crc32Of(*bytes);
}

void writeAnsweredRecord(const shared::RunContext& context) {
    const std::uint64_t reached = context.answered.reachedBytes;
    if (context.scanStart != shared::ScanStart::Found || reached == 0) {
        return;
    }
    const AnsweredRecord record{channels::channelFile(ScannedLogChannel).dosName, reached,
                                context.answered.reachedChecksum};
    const errors::NamedFile file = answeredRecordFile(context);
    platform::replaceDosFile(recordDosPath(file), file, answeredRecordLine(record));
}

}  // namespace repoll::logscan
