#include "platform/host_shell.h"

#include "platform/host_files.h"

namespace repoll::platform {

namespace {

bool cmd() {
    return hostShell() == HostShell::Cmd;
}

// Bytes sh takes as they are, outside quotes.
bool plainForSh(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           std::string_view("/._-=").find(c) != std::string_view::npos;
}

std::string shWord(std::string_view text) {
    for (const char c : text) {
        if (!plainForSh(c)) {
            return "'" + std::string(text) + "'";
        }
    }
    return std::string(text);
}

}  // namespace

HostShell hostShell() {
    return hostFiles().pathStyle == HostPathStyle::Windows ? HostShell::Cmd : HostShell::Sh;
}

std::string settingExample(std::string_view name, std::string_view value) {
    if (cmd()) {
        return "set " + std::string(name) + "=" + std::string(value);
    }
    return std::string(name) + "=" + shWord(value);
}

std::string commandExample(std::string_view dosPath) {
    return "repoll " + (cmd() ? std::string(dosPath) : shWord(dosPath));
}

std::string_view driveSettingExample() {
    return cmd() ? "C=C:\\fido\\drive_c" : "C=/srv/fido/drive_c";
}

std::string backslashesKept(std::string_view what, std::string_view example) {
    if (cmd()) {
        return "write the " + std::string(what) + " with its backslashes, as " +
               std::string(example);
    }
    return "quote the " + std::string(what) + ", as " + std::string(example) +
           ", so that the shell keeps its backslashes";
}

std::string_view unexpandedHomeHint() {
    return cmd() ? "cmd expands no \"~\"; write %USERPROFILE%"
                 : "no shell expanded it; write $HOME";
}

std::string_view unquotedCommandTail(std::string_view tail) {
    if (!cmd()) {
        return tail;
    }
    std::string_view inner = tail.substr(0, tail.find_last_not_of(' ') + 1);
    if (!wrappedInQuotes(inner)) {
        return tail;
    }
    inner = inner.substr(1, inner.size() - 2);
    return inner.find('"') == std::string_view::npos ? inner : tail;
}

bool wrappedInQuotes(std::string_view value) {
    return value.size() >= 2 && value.front() == '"' && value.back() == '"';
}

}  // namespace repoll::platform
