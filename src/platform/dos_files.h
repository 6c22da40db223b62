// Files named by DOS paths, reached on the host through the drive mapping
// (platform/host_lookup.h tells how a path finds its host file); a last
// component NUL is the null device. Opening, creating, reading and writing
// raise RunError with the code of the DOS failure they meet
// (platform/dos_failures.h), the canonical name, the host path as far as the
// mapping reaches, and the cause.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "errors/run_error.h"
#include "platform/dos_path.h"
#include "platform/host_files.h"

namespace repoll::platform {

// The modes of a text file channel, with their DOS numbers.
enum class OpenMode : int { Input = 1, Output = 2, Append = 8 };

struct DosFile {
    int handle = -1;
    bool nullDevice = false;
    // A regular file has a length: it can be cut and positioned in.
    bool regular = true;
    std::uint64_t sizeAtOpenBytes = 0;
    // The host file a regular file is, whatever name reached it.
    std::uint64_t hostDevice = 0;
    std::uint64_t hostInode = 0;
    // What a failure of reading or writing names.
    std::string dosName;
    std::string hostPath;
    errors::NamedFile named;
};

// An entry of the path's name stands in its directory, as openDosFile would
// find it; false where the path would be refused on the way.
bool dosFileExists(const DosPath& path);

// Input reads an existing file, never a character device of the host (the
// null device is the DOS name NUL): such a device's bytes need not end, as
// /dev/zero's never do. Output writes and Append reads and writes,
// creating the file when it is missing (or opening the one another program
// made since the look). Every plain write of an Append file goes to its end,
// moved there and written in one step, whoever else appends. A created file
// keeps the spelling its path gave it where that fits (bink.log stays
// bink.log). No directory is ever created. With LastLink::Refuse a symbolic
// link at the last component is refused (75, FailureCause::SymbolicLink):
// nothing is written through it.
DosFile openDosFile(const DosPath& path, OpenMode mode, LastLink link = LastLink::Follow);

// Up to `count` bytes into `buffer`; 0 at the physical end.
std::size_t readDosFile(const DosFile& file, char* buffer, std::size_t count);

// The `count` bytes from `offsetBytes` on, read until they are all there or
// the physical end comes first; the file stands after the last of them.
std::string readDosFileFrom(const DosFile& file, std::uint64_t offsetBytes, std::size_t count);

// Writes the bytes whole at the current position (at the end for Append), or
// none of them, as far as the host lets a program know: room for them is set
// aside first where the host can, and where the host still takes only a part,
// that part is cut off again while nobody has written after it. Raises the
// failure met; a full disk is disk full (61).
void writeDosFile(const DosFile& file, std::string_view bytes);

// Writes the bytes over as many of the file's own, `replaced`, that stand at
// the offset, also in an Append file; where the host takes only a part,
// `replaced` is put back.
void writeDosFileOver(const DosFile& file, std::uint64_t offsetBytes, std::string_view bytes,
                      std::string_view replaced);

// Puts back bytes of the file that a write covered, as far as the host lets
// it; never raises.
void putBackDosFile(const DosFile& file, std::uint64_t offsetBytes, std::string_view replaced);

// Sets room aside for `count` more bytes at the end, where the host can, so
// that a full disk is met before anything is written (61). Nothing for a
// device.
void reserveDosFileEnd(const DosFile& file, std::size_t count);

// Takes an exclusive lock of the whole file, which its close gives back,
// waiting up to 2 seconds for one that another holds. It orders only those
// who lock; where the host refuses one, or the wait ends, the file is used
// without one. Nothing for a device.
void lockDosFile(const DosFile& file);

// Its length now (0 for a device).
std::uint64_t dosFileSizeBytes(const DosFile& file);

// Cuts the file to length 0 (nothing for a device).
void cutDosFile(const DosFile& file);

void seekDosFile(const DosFile& file, std::uint64_t offsetBytes);

// Both are the same regular file of the host, however their names were spelt.
bool sameHostFile(const DosFile& a, const DosFile& b);

// Never raises; the file is closed whatever the host says.
void closeDosFile(DosFile& file);

// The close of a file that was written: where the host says it failed (a
// network file system writes the bytes back there), that is a failure to
// write, raised as one. The file is closed all the same.
void closeWrittenDosFile(DosFile& file);

// Small files read and put in place whole.

// The bytes of the regular file the path names, found as openDosFile finds
// it, when it holds at most `maxBytes`; nullopt where there is no such file,
// where it cannot be read, where it is no regular file or holds more.
// Nothing here raises.
std::optional<std::string> readSmallDosFile(const DosPath& path, std::size_t maxBytes);

// Puts `contents` in place of the file at the path (one standing there in
// another spelling of case included) whole: they are written to a new file
// of a unique name beside it, which goes to the disk and is closed, and that
// file is then renamed over the path. Whoever opens the path, meanwhile or
// after a run killed on the way, finds the old file or the new one, never a
// part of either. A failure raises as openDosFile and writeDosFile do, and
// takes the unique file away again.
void replaceDosFile(const DosPath& path, const errors::NamedFile& file, std::string_view contents);

// Flag files: they tell by their being there, and nothing here raises.

// A file that stands beside a path under its last component in one spelling
// of case: another program's flag, or one left behind.
struct StandingFlag {
    std::string hostPath;
    std::int64_t modifiedSeconds = 0;  // since 1970
    // Its first bytes, as many as a flag's one line may take.
    std::string contents;
    std::uint64_t hostDevice = 0;
    std::uint64_t hostInode = 0;
};

// Every such file; none where there is none, or where there is no place for
// a flag: where opening the path would be refused.
std::vector<StandingFlag> standingFlags(const DosPath& path);

// What removing a flag that was looked at did. NodeTaken: the file at its
// name was another by then (or could not be removed), and it could not be
// put back: another program made a flag there while it was aside, or the
// host refused. The node may be in use by a program that believes its flag
// stands.
enum class FlagRemoval { Removed, Stays, NodeTaken };

// Removes the flag, but only where the host file at its path is the one that
// was looked at: it is first moved aside to a name of this process's own
// beside it, told apart there by which file it is and what it holds (a flag
// is written whole and never again), and removed there; another file met so
// goes back to its name, never over a file that has it meanwhile.
FlagRemoval removeStandingFlag(const StandingFlag& flag);

enum class FlagOutcome { Made, Exists, CannotMake };

struct MadeFlag {
    FlagOutcome outcome = FlagOutcome::CannotMake;
    std::string hostPath;  // when made
    // The draft the flag was linked from, where the host would not remove
    // it: it goes with the flag.
    std::string draftLeft;
    // Which host file the flag is (0 and 0 where the host cannot tell).
    std::uint64_t hostDevice = 0;
    std::uint64_t hostInode = 0;
};

// Makes the file only if no file of that very name exists (named as
// openDosFile would create it), holding `contents`, and never without them:
// they are written and synced under a name of this process's own
// ("repoll-<pid>.tmp" beside it), which is then linked to the flag's and
// removed. Where the draft or its link fails for another reason than a flag
// of that name (a file system that keeps one name a file, a full disk, a
// share that refuses), the flag is made in place and filled. Such a name that
// a killed run left goes once its process is gone. What cannot be filled,
// synced and closed goes again, and so does the place a path's open would be
// refused: CannotMake.
MadeFlag makeFlagFile(const DosPath& path, std::string_view contents);

}  // namespace repoll::platform
