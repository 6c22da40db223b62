// A DOS path as DOS resolved it, once: the drive, the canonical components
// (letters a to z upper-cased, each in its 8.3 shape, "." and ".." folded,
// relative paths from the drive's current directory) and the canonical text,
// by which two paths name the same file ("log\bink.log" on C: in \BT is
// "C:\BT\LOG\BINK.LOG"). The rules of 8.3 names and the device names live
// here too.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "errors/run_error.h"

namespace repoll::platform {

struct DosPath {
    char drive = 'C';
    // Between the root and the end; a doubled separator gives an empty one,
    // which stays in the same directory.
    std::vector<std::string> components;
    // The path names a directory ("C:\MAILER\", "C:\"): there is no last
    // component to open.
    bool endsInSeparator = false;
    // The last component in the path's own spelling ("bink.log"): a file that
    // is made is named so when that fits.
    std::string lastAsWritten;
    // Drive, ":", the root separator as written, the components with the
    // separators as written.
    std::string text;
};

// Canonical texts longer than this are refused.
inline constexpr int MaxCanonicalNameChars = 129;

// Raises BadFileName for a path the rules refuse and DeviceUnavailable for a
// relative path on a drive that is not mapped; the error names the path as
// given and what in it is refused.
DosPath resolveDosPath(std::string_view path);

// The same without raising: nullopt where resolveDosPath raises. For what
// may be left undone when its name is refused.
std::optional<DosPath> acceptedDosPath(std::string_view path);

// The path, or the refusal resolveDosPath would raise, kept for the moment
// the path is used.
struct ResolvedDosPath {
    std::optional<DosPath> path;
    std::optional<errors::RunError> refusal;
};
ResolvedDosPath resolveKeepingRefusal(std::string_view path);

// The file of another name in the same directory as the file `path` names:
// `name` is of 8.3 form, and is the name as written ("00f1000c.bsy").
DosPath siblingPath(const DosPath& path, std::string_view name);

// The last component: what follows the last "\" or "/" (or the drive's ":"),
// as written ("c:\bt\bink.log" gives "bink.log").
std::string_view lastComponentAsWritten(std::string_view path);

// A device channel that this system does not provide: at least five
// characters, the fifth ":", the first four one of KYBD, SCRN, CONS, COM1,
// COM2, LPT1, LPT2, LPT3, PIPE in any case.
bool isDeviceChannelPath(std::string_view path);

// The null device: a last component whose name part is NUL, in any directory.
bool namesNullDevice(const DosPath& path);

// "\" and "/" both separate the components of a DOS path.
inline constexpr std::string_view DosSeparators = "\\/";

// A component of a path and the separator written after it, none after the
// last one.
struct PathComponent {
    std::string_view name;
    std::optional<char> separatorAfter;
};

// Every component between separators, empty ones included: "A\B/" gives
// "A" "\", "B" "/" and "" with none; "" gives one empty component. Lists of
// paths ("C=/srv/c;D=/srv/d") split the same way.
std::vector<PathComponent> splitPath(std::string_view path,
                                     std::string_view separators = DosSeparators);

// A byte below 0x20, the double quote, or one of + , : ; < = > [ ] |.
bool isRefusedNameByte(unsigned char byte);

// The 8.3 shape of one upper-cased component other than "." and "..": when the
// part before any "." reaches a ninth character, a "." is put in before it;
// after an inserted "." up to four characters remain, after a written one up
// to three, and the rest is dropped. nullopt for a second "." (any "." after
// an inserted one included) or a leading ".". An empty component stays empty.
std::optional<std::string> shapeComponent(std::string_view component);

// The 8.3 form of a host directory entry's name; nullopt when it has none
// ("." or "..", a refused byte, "*", "?", "\", a leading dot, two dots):
// "fidonet-station" has the form "FIDONET-.STAT".
std::optional<std::string> dosFormOfHostName(std::string_view name);

}  // namespace repoll::platform
