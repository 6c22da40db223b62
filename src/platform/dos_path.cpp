#include "platform/dos_path.h"

#include <algorithm>
#include <array>

#include "bytes/ascii.h"
#include "errors/run_error.h"
#include "platform/drives.h"

namespace repoll::platform {

using errors::ErrorCode;
using errors::FailureCause;
using errors::RunError;

namespace {

constexpr std::string_view RefusedPunctuation = "\"+,:;<=>[]|";
constexpr std::size_t NameChars = 8;
constexpr std::size_t WrittenExtensionChars = 3;
// The ninth character of a long name begins an extension of up to four.
constexpr std::size_t InsertedExtensionChars = 4;
constexpr char Backslash = '\\';

// Channels that this system does not provide, named "KYBD:" and the like.
constexpr std::array<std::string_view, 9> DeviceChannelNames = {
    "KYBD", "SCRN", "CONS", "COM1", "COM2", "LPT1", "LPT2", "LPT3", "PIPE"};
constexpr std::string_view NullDeviceName = "NUL";

// A component with the separator written after it (none for the last one),
// so that dropping "." or ".." with its separator keeps the rest literal.
struct Piece {
    std::string component;
    std::optional<char> separatorAfter;
};

// A refusal of the rules, or none. The path as given names the file in every
// refusal: there is no canonical name to tell.
using Refusal = std::optional<RunError>;

Refusal refusal(std::string_view path, ErrorCode code, FailureCause cause,
                std::string_view subject = {}) {
    return RunError{.code = code,
                    .dosName = std::string(path),
                    .cause = cause,
                    .subject = std::string(subject)};
}

struct PathStart {
    char drive;
    std::string_view proper;
};

PathStart splitDrive(std::string_view path) {
    if (path.size() >= 2 && path[1] == ':') {
        return {bytes::upperCase(path[0]), path.substr(2)};
    }
    return {currentDrive(), path};
}

Refusal currentDirectoryPieces(std::string_view path, char drive, std::vector<Piece>& pieces) {
    const std::optional<std::string> directory = currentDirectory(drive);
    if (!directory) {
        return refusal(path, ErrorCode::DeviceUnavailable, FailureCause::DriveNotMapped,
                       std::string(1, drive));
    }
    if (!directory->empty()) {
        for (const PathComponent& component : splitPath(*directory, "\\")) {
            pieces.push_back({std::string(component.name), Backslash});
        }
    }
    return std::nullopt;
}

Refusal badBytes(std::string_view path, std::string_view proper) {
    for (const char c : proper) {
        if (isRefusedNameByte(static_cast<unsigned char>(c))) {
            return refusal(path, ErrorCode::BadFileName, FailureCause::RefusedCharacter,
                           std::string(1, c));
        }
    }
    return std::nullopt;
}

Refusal addComponent(std::string_view path, std::vector<Piece>& pieces, std::string_view written,
                     std::optional<char> separatorAfter) {
    if (written == ".") {
        return std::nullopt;
    }
    if (written == "..") {
        if (pieces.empty()) {
            return refusal(path, ErrorCode::BadFileName, FailureCause::AboveRoot);
        }
        pieces.pop_back();
        return std::nullopt;
    }
    const std::optional<std::string> shaped = shapeComponent(bytes::dosUpper(written));
    if (!shaped) {
        return refusal(path, ErrorCode::BadFileName, FailureCause::NoDosForm, written);
    }
    pieces.push_back({*shaped, separatorAfter});
    return std::nullopt;
}

// The pieces as the path value holds them. After a last separator, or where
// "." or ".." took the last component away, the path names a directory.
DosPath pathOf(std::string_view path, char drive, char rootSeparator,
               const std::vector<Piece>& pieces) {
    DosPath resolved;
    resolved.drive = drive;
    resolved.lastAsWritten = std::string(lastComponentAsWritten(path));
    resolved.text = {drive, ':', rootSeparator};
    for (const Piece& piece : pieces) {
        resolved.components.push_back(piece.component);
        resolved.text += piece.component;
        if (piece.separatorAfter) {
            resolved.text += *piece.separatorAfter;
        }
    }
    resolved.endsInSeparator =
        pieces.empty() || pieces.back().separatorAfter || pieces.back().component.empty();
    if (!pieces.empty() && !pieces.back().separatorAfter && pieces.back().component.empty()) {
        resolved.components.pop_back();
    }
    return resolved;
}

struct Resolved {
    DosPath path;
    Refusal refusal;
};

Resolved resolve(std::string_view path) {
    const PathStart start = splitDrive(path);
    std::string_view proper = start.proper;
    const bool relative =
        proper.empty() || DosSeparators.find(proper.front()) == std::string_view::npos;
    std::vector<Piece> pieces;
    char rootSeparator = Backslash;
    if (relative) {
        if (Refusal refused = currentDirectoryPieces(path, start.drive, pieces)) {
            return {{}, std::move(refused)};
        }
    } else {
        rootSeparator = proper.front();
        proper.remove_prefix(1);
    }
    if (Refusal refused = badBytes(path, start.proper)) {
        return {{}, std::move(refused)};
    }
    for (const PathComponent& component : splitPath(proper)) {
        if (Refusal refused =
                addComponent(path, pieces, component.name, component.separatorAfter)) {
            return {{}, std::move(refused)};
        }
    }
    if (!pieces.empty() && !pieces.back().separatorAfter &&
        pieces.back().component.find_first_of("*?") != std::string::npos) {
        return {
            {},
            refusal(path, ErrorCode::BadFileName, FailureCause::Wildcard, pieces.back().component)};
    }
    DosPath resolved = pathOf(path, start.drive, rootSeparator, pieces);
    if (resolved.text.size() > static_cast<std::size_t>(MaxCanonicalNameChars)) {
        return {{}, refusal(path, ErrorCode::BadFileName, FailureCause::NameTooLong)};
    }
    return {std::move(resolved), std::nullopt};
}

}  // namespace

DosPath resolveDosPath(std::string_view path) {
    Resolved resolved = resolve(path);
    if (resolved.refusal) {
        errors::raise(std::move(*resolved.refusal));
    }
    return std::move(resolved.path);
}

ResolvedDosPath resolveKeepingRefusal(std::string_view path) {
    Resolved resolved = resolve(path);
    if (resolved.refusal) {
        return {std::nullopt, std::move(resolved.refusal)};
    }
    return {std::move(resolved.path), std::nullopt};
}

DosPath siblingPath(const DosPath& path, std::string_view name) {
    DosPath sibling = path;
    std::string& last = sibling.components.back();
    sibling.text.resize(sibling.text.size() - last.size());
    last = shapeComponent(bytes::dosUpper(name)).value_or(bytes::dosUpper(name));
    sibling.text += last;
    sibling.lastAsWritten = std::string(name);
    return sibling;
}

std::optional<DosPath> acceptedDosPath(std::string_view path) {
    Resolved resolved = resolve(path);
    if (resolved.refusal) {
        return std::nullopt;
    }
    return std::move(resolved.path);
}

std::string_view lastComponentAsWritten(std::string_view path) {
    const bool drive = path.size() >= 2 && path[1] == ':';
    return splitPath(path.substr(drive ? 2 : 0)).back().name;
}

bool isDeviceChannelPath(std::string_view path) {
    if (path.size() < 5 || path[4] != ':') {
        return false;
    }
    const std::string device = bytes::dosUpper(path.substr(0, 4));
    return std::find(DeviceChannelNames.begin(), DeviceChannelNames.end(), device) !=
           DeviceChannelNames.end();
}

bool namesNullDevice(const DosPath& path) {
    if (path.endsInSeparator || path.components.empty()) {
        return false;
    }
    const std::string_view last = path.components.back();
    return last.substr(0, last.find('.')) == NullDeviceName;
}

std::vector<PathComponent> splitPath(std::string_view path, std::string_view separators) {
    std::vector<PathComponent> components;
    for (;;) {
        const std::size_t end = path.find_first_of(separators);
        if (end == std::string_view::npos) {
            components.push_back({path, std::nullopt});
            return components;
        }
        components.push_back({path.substr(0, end), path[end]});
        path.remove_prefix(end + 1);
    }
}

bool isRefusedNameByte(unsigned char byte) {
    return byte < 0x20 ||
           RefusedPunctuation.find(static_cast<char>(byte)) != std::string_view::npos;
}

std::optional<std::string> shapeComponent(std::string_view component) {
    if (!component.empty() && component.front() == '.') {
        return std::nullopt;
    }
    std::string shaped;
    std::size_t nameLength = 0;
    bool inExtension = false;
    std::size_t extensionRoom = 0;
    for (const char c : component) {
        if (c == '.') {
            if (inExtension) {
                return std::nullopt;
            }
            inExtension = true;
            extensionRoom = WrittenExtensionChars;
            shaped += '.';
            continue;
        }
        if (!inExtension) {
            if (nameLength < NameChars) {
                shaped += c;
                ++nameLength;
                continue;
            }
            inExtension = true;
            extensionRoom = InsertedExtensionChars;
            shaped += '.';
        }
        if (extensionRoom > 0) {
            shaped += c;
            --extensionRoom;
        }
    }
    return shaped;
}

std::optional<std::string> dosFormOfHostName(std::string_view name) {
    const bool refused = std::any_of(name.begin(), name.end(), [](char c) {
        return isRefusedNameByte(static_cast<unsigned char>(c)) || c == '*' || c == '?' ||
               c == '\\' || c == '/';
    });
    if (refused || name.empty() || name == "." || name == "..") {
        return std::nullopt;
    }
    return shapeComponent(bytes::dosUpper(name));
}

}  // namespace repoll::platform
