#include <windows.h>

#include <string>
#include <vector>

#include "bytes/ascii.h"
#include "platform/cp437.h"
#include "platform/process.h"

namespace repoll::platform {

namespace {

std::vector<std::string> environment;
std::string tail;

// Windows names its variables in any case.
bool sameName(std::string_view a, std::string_view b) {
    return bytes::sameInAnyCase(a, b);
}

// Entries that begin with "=" are the host's own record of each drive's
// current directory, which DOS kept elsewhere: they are no entries of the
// environment a DOS program saw.
std::vector<std::string> environmentOfThisProcess() {
    std::vector<std::string> entries;
    wchar_t* block = GetEnvironmentStringsW();
    if (block == nullptr) {
        return entries;
    }
    for (const wchar_t* entry = block; *entry != L'\0';
         entry += std::wstring_view(entry).size() + 1) {
        if (*entry != L'=') {
            entries.push_back(wideToCp437(entry));
        }
    }
    FreeEnvironmentStringsW(block);
    return entries;
}

// What follows the program's name, as the command line holds it: the name
// runs to its closing quote when it begins with one, else to a blank or tab.
std::string tailOfThisProcess() {
    const std::wstring_view line = GetCommandLineW();
    std::size_t end = 0;
    if (!line.empty() && line.front() == L'"') {
        end = line.find(L'"', 1);
        end = end == std::wstring_view::npos ? line.size() : end + 1;
    } else {
        end = line.find_first_of(L" \t");
        end = end == std::wstring_view::npos ? line.size() : end;
    }
    return wideToCp437(line.substr(end));
}

}  // namespace

void startThisProcess(int /*argc*/, char** /*argv*/) {
    environment = environmentOfThisProcess();
    tail = tailOfThisProcess();
}

void startProcess(int argc, char** argv, char** envp) {
    environment.clear();
    for (int i = 0; envp != nullptr && envp[i] != nullptr; ++i) {
        environment.emplace_back(envp[i]);
    }
    tail.clear();
    for (int i = 1; i < argc; ++i) {
        tail += i > 1 ? " " : "";
        tail += argv[i];
    }
}

int environmentCount() {
    return static_cast<int>(environment.size());
}

std::string_view environmentAt(int index) {
    return environment[static_cast<std::size_t>(index)];
}

std::string commandLineTail() {
    return tail;
}

// A process that has ended but whose handle someone still holds has its exit
// code: it is gone as well.
long thisProcessId() {
    return static_cast<long>(GetCurrentProcessId());
}

bool processIsGone(long processId) {
    if (processId <= 0) {
        return false;
    }
    const HANDLE process =
        OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(processId));
    if (process == nullptr) {
        return GetLastError() == ERROR_INVALID_PARAMETER;
    }
    DWORD exitCode = 0;
    const bool ended = GetExitCodeProcess(process, &exitCode) != 0 && exitCode != STILL_ACTIVE;
    CloseHandle(process);
    return ended;
}

std::optional<std::string_view> environmentValue(std::string_view name) {
    for (const std::string& entry : environment) {
        const std::string_view text = entry;
        if (text.size() > name.size() && text[name.size()] == '=' &&
            sameName(text.substr(0, name.size()), name)) {
            return text.substr(name.size() + 1);
        }
    }
    return std::nullopt;
}

}  // namespace repoll::platform
