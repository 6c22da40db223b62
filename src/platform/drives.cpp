#include "platform/drives.h"

#include <algorithm>
#include <array>
#include <utility>

#include "bytes/ascii.h"
#include "platform/dos_path.h"
#include "platform/drives_testing.h"
#include "platform/host_files.h"
#include "platform/host_shell.h"
#include "platform/process.h"
#include "platform/terminal.h"

namespace repoll::platform {

namespace {

struct DriveState {
    bool loaded = false;
    std::optional<std::string> setting;
    char current = 'C';
    std::array<std::optional<std::string>, 26> hostDirectories;
    std::array<std::string, 26> currentDirectories;
};

DriveState state;

std::optional<char> driveLetter(char c) {
    return bytes::isLetter(c) ? std::optional<char>(bytes::upperCase(c)) : std::nullopt;
}

std::size_t driveIndex(char letter) {
    return static_cast<std::size_t>(letter - 'A');
}

HostPathStyle hostStyle() {
    return hostFiles().pathStyle;
}

std::optional<DriveEntry> parseEntry(std::string_view entry) {
    if (entry.size() < 2 || entry[1] != '=') {
        return std::nullopt;
    }
    const std::optional<char> letter = driveLetter(entry[0]);
    if (!letter) {
        return std::nullopt;
    }
    std::optional<std::string> directory = hostDriveDirectory(hostStyle(), entry.substr(2));
    if (!directory) {
        return std::nullopt;
    }
    return DriveEntry{*letter, std::move(*directory)};
}

// Each host component in its 8.3 form, or upper-cased when it has none.
std::string dosDirectoryOf(std::string_view hostRest) {
    std::string directory;
    for (const PathComponent& component : splitPath(hostRest, hostPathSeparators(hostStyle()))) {
        if (!component.name.empty()) {
            directory += directory.empty() ? "" : "\\";
            directory +=
                dosFormOfHostName(component.name).value_or(bytes::dosUpper(component.name));
        }
    }
    return directory;
}

std::string quotedText(std::string_view text) {
    return "\"" + std::string(text) + "\"";
}

// Why the directory of an entry is none.
std::string whyNoDirectory(std::string_view directory) {
    if (directory.empty()) {
        return "it names no directory";
    }
    if (directory.starts_with('~')) {
        return quotedText(directory) + " is not an absolute directory; its \"~\" is a name: " +
               std::string(unexpandedHomeHint());
    }
    if (hostShell() == HostShell::Cmd) {
        return quotedText(directory) + " is not a folder with its drive, as " +
               std::string(driveSettingExample().substr(2));
    }
    return quotedText(directory) + " is not an absolute directory";
}

// Why parseEntry passed an entry over, in the words of the host's shell.
std::string whyIgnored(std::string_view entry, std::string_view setting) {
    const std::string example(driveSettingExample());
    if (entry.starts_with('"') || wrappedInQuotes(setting)) {
        return "remove the quotes, as " + settingExample("REPOLL_DRIVES", example);
    }
    if (entry.starts_with(' ')) {
        return "a blank stands before its letter: entries are separated by \";\" alone";
    }
    if (entry.size() >= 2 && entry[1] == ':') {
        return "a drive letter is followed by \"=\", not \":\", as " + example;
    }
    if (entry.size() < 2 || entry[1] != '=') {
        return "it is not of the form letter=directory, as " + example;
    }
    if (!driveLetter(entry[0])) {
        return quotedText(entry.substr(0, 1)) + " is no drive letter";
    }
    return whyNoDirectory(entry.substr(2));
}

void warnIgnored(std::string_view entry, std::string_view setting) {
    std::string line = "repoll: REPOLL_DRIVES: ignoring entry \"";
    line += entry;
    line += "\": " + whyIgnored(entry, setting) + "\n";
    writeStandardError(line);
}

void ensureLoaded() {
    if (!state.loaded) {
        loadDrives(environmentValue("REPOLL_DRIVES"));
    }
}

}  // namespace

DriveSetting parseDriveSetting(std::optional<std::string_view> setting) {
    const std::string defaultSetting = defaultDriveSetting(hostStyle());
    std::string_view text = setting.value_or(std::string_view());
    if (text.empty()) {
        text = defaultSetting;
    }
    DriveSetting parsed;
    for (const PathComponent& entry : splitPath(text, ";")) {
        if (entry.name.empty()) {
            continue;
        }
        if (const std::optional<DriveEntry> drive = parseEntry(entry.name)) {
            std::erase_if(parsed.drives,
                          [&](const DriveEntry& d) { return d.letter == drive->letter; });
            parsed.drives.push_back(*drive);
        } else {
            parsed.ignoredEntries.emplace_back(entry.name);
        }
    }
    return parsed;
}

void loadDrives(std::optional<std::string_view> setting) {
    const DriveSetting parsed = parseDriveSetting(setting);
    for (const std::string& entry : parsed.ignoredEntries) {
        warnIgnored(entry, setting.value_or(std::string_view()));
    }
    state = DriveState{};
    state.loaded = true;
    if (setting) {
        state.setting = std::string(*setting);
    }
    for (const DriveEntry& drive : parsed.drives) {
        state.hostDirectories[driveIndex(drive.letter)] = drive.hostDirectory;
    }
    if (parsed.drives.empty()) {
        return;
    }
    state.current = parsed.drives.front().letter;

    std::string workingDirectory;
    if (hostFiles().workingDirectory(workingDirectory) != 0) {
        return;
    }
    const DriveEntry* holder = nullptr;
    std::string_view rest;
    for (const DriveEntry& drive : parsed.drives) {
        const std::optional<std::string_view> below =
            hostPathBelow(hostStyle(), drive.hostDirectory, workingDirectory);
        if (below &&
            (holder == nullptr || drive.hostDirectory.size() > holder->hostDirectory.size())) {
            holder = &drive;
            rest = *below;
        }
    }
    if (holder != nullptr) {
        state.current = holder->letter;
        state.currentDirectories[driveIndex(holder->letter)] = dosDirectoryOf(rest);
    }
}

void forgetDrives() {
    state.loaded = false;
}

void mapDrives() {
    ensureLoaded();
}

char currentDrive() {
    ensureLoaded();
    return state.current;
}

std::optional<std::string> currentDirectory(char drive) {
    ensureLoaded();
    const std::optional<char> letter = driveLetter(drive);
    if (!letter || !state.hostDirectories[driveIndex(*letter)]) {
        return std::nullopt;
    }
    return state.currentDirectories[driveIndex(*letter)];
}

std::optional<std::string> driveSetting() {
    ensureLoaded();
    return state.setting;
}

std::optional<std::string> driveHostDirectory(char drive) {
    ensureLoaded();
    const std::optional<char> letter = driveLetter(drive);
    if (!letter) {
        return std::nullopt;
    }
    return state.hostDirectories[driveIndex(*letter)];
}

}  // namespace repoll::platform
