#include "platform/host_paths.h"

#include "bytes/ascii.h"

namespace repoll::platform {

namespace {

constexpr std::string_view PosixSeparators = "/";
constexpr std::string_view WindowsSeparators = "\\/";
constexpr char WindowsSeparator = '\\';

bool isSeparator(HostPathStyle style, char c) {
    return hostPathSeparators(style).find(c) != std::string_view::npos;
}

bool sameCharacter(HostPathStyle style, char a, char b) {
    if (style == HostPathStyle::Posix) {
        return a == b;
    }
    return (isSeparator(style, a) && isSeparator(style, b)) ||
           bytes::upperCase(a) == bytes::upperCase(b);
}

// "D:\": a letter, a colon and a separator.
bool isDriveQualified(std::string_view path) {
    return path.size() >= 3 && bytes::isLetter(path[0]) && path[1] == ':' &&
           isSeparator(HostPathStyle::Windows, path[2]);
}

// The length of the root a path begins with: "/" or "D:\".
std::size_t rootLength(HostPathStyle style) {
    return style == HostPathStyle::Posix ? 1 : 3;
}

bool isAbsolute(HostPathStyle style, std::string_view path) {
    return style == HostPathStyle::Posix ? !path.empty() && path.front() == '/'
                                         : isDriveQualified(path);
}

}  // namespace

std::optional<std::string> hostDriveDirectory(HostPathStyle style, std::string_view written) {
    if (!isAbsolute(style, written)) {
        return std::nullopt;
    }
    std::string directory(written);
    if (style == HostPathStyle::Windows) {
        for (char& c : directory) {
            c = isSeparator(style, c) ? WindowsSeparator : c;
        }
    }
    while (directory.size() > rootLength(style) && isSeparator(style, directory.back())) {
        directory.pop_back();
    }
    return directory;
}

std::string defaultDriveSetting(HostPathStyle style) {
    if (style == HostPathStyle::Posix) {
        return "C=/";
    }
    std::string setting = "C=C:\\";
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        if (letter != 'C') {
            setting += std::string(";") + letter + "=" + letter + ":\\";
        }
    }
    return setting;
}

std::string_view hostPathSeparators(HostPathStyle style) {
    return style == HostPathStyle::Posix ? PosixSeparators : WindowsSeparators;
}

std::string joinHostPath(HostPathStyle style, std::string_view directory, std::string_view name) {
    std::string path(directory);
    if (path.empty() || !isSeparator(style, path.back())) {
        path += style == HostPathStyle::Posix ? '/' : WindowsSeparator;
    }
    path += name;
    return path;
}

std::optional<std::string_view> hostPathBelow(HostPathStyle style, std::string_view directory,
                                              std::string_view path) {
    if (!isAbsolute(style, path) || path.size() < directory.size()) {
        return std::nullopt;
    }
    for (std::size_t i = 0; i < directory.size(); ++i) {
        if (!sameCharacter(style, directory[i], path[i])) {
            return std::nullopt;
        }
    }
    std::string_view rest = path.substr(directory.size());
    if (directory.empty() || isSeparator(style, directory.back()) || rest.empty()) {
        return rest;
    }
    if (!isSeparator(style, rest.front())) {
        return std::nullopt;
    }
    return rest.substr(1);
}

}  // namespace repoll::platform
