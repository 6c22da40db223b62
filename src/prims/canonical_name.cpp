#include "prims/canonical_name.h"

#include <optional>
#include <vector>

#include "errors/run_error.h"
#include "platform/dos_names.h"
#include "platform/drives.h"

namespace repoll::prims {

using errors::ErrorCode;
using errors::FailureCause;
using errors::raise;
using errors::RunError;

namespace {

constexpr char Backslash = '\\';

// A component with the separator written after it (none for the last one),
// so that dropping "." or ".." with its separator keeps the rest literal.
struct Piece {
    Text component;
    std::optional<char> separatorAfter;
};

struct PathStart {
    char drive;
    std::string_view proper;
};

PathStart splitDrive(std::string_view path) {
    if (path.size() >= 2 && path[1] == ':') {
        return {platform::dosUpper(path.substr(0, 1)).front(), path.substr(2)};
    }
    return {platform::currentDrive(), path};
}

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

Refusal currentDirectoryPieces(std::string_view path, char drive, std::vector<Piece>& pieces) {
    const std::optional<std::string> directory = platform::currentDirectory(drive);
    if (!directory) {
        return refusal(path, ErrorCode::DeviceUnavailable, FailureCause::DriveNotMapped,
                       std::string(1, drive));
    }
    if (!directory->empty()) {
        for (const platform::PathComponent& component : platform::splitPath(*directory, "\\")) {
            pieces.push_back({Text(component.name), Backslash});
        }
    }
    return std::nullopt;
}

Refusal badBytes(std::string_view path, std::string_view proper) {
    for (const char c : proper) {
        if (platform::isRefusedNameByte(static_cast<unsigned char>(c))) {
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
    const std::optional<std::string> shaped = platform::shapeComponent(platform::dosUpper(written));
    if (!shaped) {
        return refusal(path, ErrorCode::BadFileName, FailureCause::NoDosForm, written);
    }
    pieces.push_back({*shaped, separatorAfter});
    return std::nullopt;
}

struct Canonical {
    Text name;
    Refusal refusal;
};

Canonical canonicalForm(std::string_view path) {
    const PathStart start = splitDrive(path);
    std::string_view proper = start.proper;
    const bool relative =
        proper.empty() || platform::DosSeparators.find(proper.front()) == std::string_view::npos;
    std::vector<Piece> pieces;
    char rootSeparator = Backslash;
    if (relative) {
        if (Refusal refused = currentDirectoryPieces(path, start.drive, pieces)) {
            return {Text(), std::move(refused)};
        }
    } else {
        rootSeparator = proper.front();
        proper.remove_prefix(1);
    }
    if (Refusal refused = badBytes(path, start.proper)) {
        return {Text(), std::move(refused)};
    }

    for (const platform::PathComponent& component : platform::splitPath(proper)) {
        if (Refusal refused =
                addComponent(path, pieces, component.name, component.separatorAfter)) {
            return {Text(), std::move(refused)};
        }
    }

    if (!pieces.empty() && !pieces.back().separatorAfter &&
        pieces.back().component.find_first_of("*?") != Text::npos) {
        return {Text(), refusal(path, ErrorCode::BadFileName, FailureCause::Wildcard,
                                pieces.back().component)};
    }
    Text name{start.drive, ':', rootSeparator};
    for (const Piece& piece : pieces) {
        name += piece.component;
        if (piece.separatorAfter) {
            name += *piece.separatorAfter;
        }
    }
    if (name.size() > static_cast<std::size_t>(MaxCanonicalNameChars)) {
        return {Text(), refusal(path, ErrorCode::BadFileName, FailureCause::NameTooLong)};
    }
    return {name, std::nullopt};
}

}  // namespace

Text canonicalFileName(std::string_view path) {
    Canonical canonical = canonicalForm(path);
    if (canonical.refusal) {
        raise(std::move(*canonical.refusal));
    }
    return std::move(canonical.name);
}

std::optional<Text> acceptedCanonicalFileName(std::string_view path) {
    Canonical canonical = canonicalForm(path);
    if (canonical.refusal) {
        return std::nullopt;
    }
    return std::move(canonical.name);
}

Text lastComponentAsWritten(std::string_view path) {
    const bool drive = path.size() >= 2 && path[1] == ':';
    return Text(platform::splitPath(path.substr(drive ? 2 : 0)).back().name);
}

}  // namespace repoll::prims
