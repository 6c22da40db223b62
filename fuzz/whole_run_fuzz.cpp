// A whole run in process over an arbitrary configuration file and scanned
// log, on a station of its own with the clock standing still.
//
// The station is a fresh directory for every input, mapped as drive C, with
// the mailer directory C:\MAILER (DURAZA.cfg and DURAZA1.cfg hold the
// configuration, MAILER.LOG an older mailer log), the scanned log
// C:\BT\BINK.LOG and an outbound directory C:\OUTBOUND holding a flow file
// with mail queued. Whatever the bytes, the run returns 0 and throws
// nothing (a tail that asks for the setup check gets 0 or 1, and the check
// leaves every file of the station as it was, and makes none); it leaves no channel open; nothing
// appears outside the station; every file that was there is still there and only ever appended to
// (its bytes up to the append position kept); no busy flag is left, nor a file on its way to its
// place; and on the standard setting the scanned log and the configuration are not changed at all.
//
// Input: parts divided by lines "~~~". One part is the log; two are the
// configuration and the log; three are a setting, the configuration and the
// log. A setting's lines are environment entries after "KVT=C:\MAILER",
// except "@arg=..." (an argument, in place of C:\BT\BINK.LOG) and
// "@clock=YYYY-MM-DD hh:mm:ss.hh" (the clock; 2026-03-05 14:07:33.00 when
// not given).
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "channels/channel_table.h"
#include "errors/run_error.h"
#include "fuzz_check.h"
#include "platform/clock.h"
#include "platform/drives.h"
#include "run/run_program.h"
#include "setup/environment.h"
#include "shared/console.h"
#include "support/golden_texts.h"
#include "support/process_image.h"

namespace repoll::fuzz {
namespace {

// A node's busy flag is its flow files' eight hex digits and ".bsy"; any
// other name ending so (a mailer log called BINK.BSY) is the sysop's file.
bool isNodeFlagName(std::string_view lowerName) {
    constexpr std::string_view Suffix = ".bsy";
    return lowerName.size() == 8 + Suffix.size() && lowerName.substr(8) == Suffix &&
           std::all_of(lowerName.begin(), lowerName.begin() + 8,
                       [](unsigned char c) { return std::isxdigit(c) != 0; });
}

namespace fs = std::filesystem;

constexpr std::string_view PartDivider = "~~~\n";
const std::string StandardConfig = "outbound C:\\OUTBOUND\r\nlogfile C:\\MAILER\\MAILER.LOG\r\n";
const std::string OldMailerLog = "+ 05 Mar 14:00:00 [1] mailer started\r\n";
const std::string QueuedFlowFile = "^C:\\OUTBOUND\\0000FFFE.PKT\r\n";
// The configuration without a task and with task 1, below the station.
const std::string DefaultConfigFile = "MAILER/" + std::string(golden::DefaultConfigName);
const std::string TaskConfigFile = "MAILER/" + golden::taskConfigName("1");
constexpr platform::ClockReading StandardClock = {14, 7, 33, 0, 5, 3, 2026};

fs::path sandbox;  // holds nothing but the station and the working directory
fs::path station;  // drive C
fs::path outside;  // the working directory of the run, outside drive C
platform::ClockReading clockOfRun = StandardClock;

platform::ClockReading readFixedClock() {
    return clockOfRun;
}

struct Input {
    std::vector<std::string> environment = {"KVT=C:\\MAILER"};
    std::vector<std::string> arguments;
    bool standardSetting = true;
    std::string config = StandardConfig;
    std::string log;
};

// The parts of the input, each with the line end before its divider.
std::vector<std::string> partsOf(std::string_view data) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (std::size_t at = 0; at < data.size();) {
        const std::size_t found = data.find(PartDivider, at);
        if (found == std::string_view::npos || parts.size() == 2) {
            break;
        }
        if (found == 0 || data[found - 1] == '\n') {
            parts.emplace_back(data.substr(start, found - start));
            start = found + PartDivider.size();
        }
        at = found + 1;
    }
    parts.emplace_back(data.substr(start));
    return parts;
}

int number(std::string_view digits) {
    int value = 0;
    for (const char c : digits) {
        value = value * 10 + (c >= '0' && c <= '9' ? c - '0' : 0);
    }
    return value;
}

// "YYYY-MM-DD hh:mm:ss.hh", brought into the ranges a real clock gives.
platform::ClockReading clockOf(std::string_view text) {
    std::string digits(text.substr(0, 22));
    digits.resize(22, '0');
    platform::ClockReading reading;
    reading.year = 1980 + number(digits.substr(0, 4)) % 120;
    reading.month = 1 + (number(digits.substr(5, 2)) + 11) % 12;
    static constexpr int DaysInMonth[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = reading.year % 4 == 0;
    const int days = reading.month == 2 && !leap ? 28 : DaysInMonth[reading.month - 1];
    reading.day = 1 + (number(digits.substr(8, 2)) + days - 1) % days;
    reading.hours = number(digits.substr(11, 2)) % 24;
    reading.minutes = number(digits.substr(14, 2)) % 60;
    reading.seconds = number(digits.substr(17, 2)) % 60;
    reading.hundredths = number(digits.substr(20, 2)) % 100;
    return reading;
}

bool beginsWithKey(std::string_view line, std::string_view key) {
    if (line.size() < key.size()) {
        return false;
    }
    for (std::size_t i = 0; i < key.size(); ++i) {
        const char c = line[i] >= 'a' && line[i] <= 'z' ? static_cast<char>(line[i] - 32) : line[i];
        if (c != key[i]) {
            return false;
        }
    }
    return true;
}

void takeSetting(std::string_view setting, Input& input) {
    clockOfRun = StandardClock;
    while (!setting.empty()) {
        const std::size_t end = setting.find('\n');
        std::string line(setting.substr(0, end));
        setting = end == std::string_view::npos ? std::string_view() : setting.substr(end + 1);
        // An entry of the environment ends at its first NUL.
        line = line.substr(0, line.find('\0'));
        if (line.rfind("@arg=", 0) == 0) {
            input.arguments.push_back(line.substr(5));
            input.standardSetting = false;
        } else if (line.rfind("@clock=", 0) == 0) {
            clockOfRun = clockOf(std::string_view(line).substr(7));
        } else {
            input.environment.push_back(line);
            if (beginsWithKey(line, "KVT") || beginsWithKey(line, "TASK")) {
                input.standardSetting = false;
            }
        }
    }
}

Input inputOf(std::string_view data) {
    Input input;
    clockOfRun = StandardClock;
    const std::vector<std::string> parts = partsOf(data);
    input.log = parts.back();
    if (parts.size() >= 2) {
        input.config = parts[parts.size() - 2];
    }
    if (parts.size() == 3) {
        takeSetting(parts[0], input);
    }
    if (input.arguments.empty()) {
        input.arguments = {"C:\\BT\\BINK.LOG"};
    }
    return input;
}

void writeFile(const fs::path& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    check(static_cast<bool>(out), "cannot write " + path.string());
}

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The station before the run: its files by path below the station.
std::map<std::string, std::string> layStation(const Input& input) {
    std::error_code ignored;
    fs::remove_all(station, ignored);
    const std::map<std::string, std::string> files = {
        {DefaultConfigFile, input.config},
        {TaskConfigFile, input.config},
        {"MAILER/MAILER.LOG", OldMailerLog},
        {"BT/BINK.LOG", input.log},
        {"OUTBOUND/00F10005" + std::string(golden::FlowFileExtension), QueuedFlowFile},
    };
    for (const char* directory : {"MAILER", "BT", "OUTBOUND"}) {
        fs::create_directories(station / directory);
    }
    for (const auto& [path, bytes] : files) {
        writeFile(station / path, bytes);
    }
    return files;
}

// Where an append starts: over the first Ctrl-Z of the last 128 bytes, else
// at the end.
std::size_t appendPosition(std::string_view bytes) {
    const std::size_t start = bytes.size() > 128 ? bytes.size() - 128 : 0;
    const std::size_t ctrlZ = bytes.find('\x1A', start);
    return ctrlZ == std::string_view::npos ? bytes.size() : ctrlZ;
}

void checkStation(const Input& input, const std::map<std::string, std::string>& before) {
    for (const auto& entry : before) {
        const std::string& path = entry.first;
        const std::string& old = entry.second;
        const fs::path file = station / path;
        check(fs::is_regular_file(file), path + " is gone");
        const std::string now = readFile(file);
        const std::size_t kept = appendPosition(old);
        check(now.size() >= old.size() && now.compare(0, kept, old, 0, kept) == 0, [&] {
            return path + " was not only appended to: it held \"" + shown(old) + "\", now \"" +
                   shown(now) + "\"";
        });
    }
    if (input.standardSetting) {
        for (const std::string& path : {std::string("BT/BINK.LOG"), DefaultConfigFile}) {
            check(readFile(station / path) == before.at(path), path + " was changed");
        }
    }
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(sandbox)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    check(names == std::vector<std::string>{"outside", "station"},
          "something was written beside the station");
    check(fs::is_empty(outside), "something was written into the working directory");
    // A run gives back every busy flag it took, however it ended.
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(station)) {
        std::string name = entry.path().filename().string();
        std::transform(name.begin(), name.end(), name.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        check(!isNodeFlagName(name),
              [&] { return "a busy flag was left: " + entry.path().string(); });
        // A file put in place whole leaves nothing of its way there.
        check(!name.ends_with(".new"),
              [&] { return "a file on its way to its place was left: " + entry.path().string(); });
    }
}

// The setup check reads, and writes nothing.
void checkStationUnchanged(const std::map<std::string, std::string>& before) {
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(station)) {
        if (!entry.is_directory()) {
            const std::string path = fs::relative(entry.path(), station).generic_string();
            check(before.contains(path), "the check made " + path);
        }
    }
    for (const auto& [path, old] : before) {
        check(readFile(station / path) == old, "the check changed " + path);
    }
}

void checkChannelsClosed() {
    for (channels::ChannelNumber number = 1; number <= 5; ++number) {
        try {
            channels::openChannel("C:\\NUL", number, channels::OpenMode::Input);
        } catch (const errors::RunError& error) {
            fail("channel " + std::to_string(number) + " still open after the run (code " +
                 std::to_string(static_cast<int>(error.code)) + ")");
        }
    }
    channels::closeAllChannels();
}

void checkScreen() {
    const platform::ScreenImage& image = shared::screenImage();
    check(image.cursorRow >= 1 && image.cursorRow <= 25 && image.cursorColumn >= 1 &&
              image.cursorColumn <= 81,
          "the cursor left the screen: row " + std::to_string(image.cursorRow) + ", column " +
              std::to_string(image.cursorColumn));
}

void removeSandbox() {
    std::error_code ignored;
    fs::current_path("/", ignored);
    fs::remove_all(sandbox, ignored);
}

}  // namespace
}  // namespace repoll::fuzz

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    using namespace repoll::fuzz;
    // Under TMPDIR, so that whoever runs the fuzzer can clear away what a
    // crash leaves.
    std::string pattern = (fs::temp_directory_path() / "repoll-fuzz-XXXXXX").string();
    check(::mkdtemp(pattern.data()) != nullptr, "cannot make " + pattern);
    sandbox = pattern;
    station = sandbox / "station";
    outside = sandbox / "outside";
    fs::create_directories(station);
    fs::create_directories(outside);
    std::atexit(removeSandbox);
    repoll::platform::setClockSource(readFixedClock);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace repoll::fuzz;
    const Input input = inputOf(std::string_view(reinterpret_cast<const char*>(data), size));
    const std::map<std::string, std::string> before = layStation(input);
    // The run has a working directory of its own, outside drive C, which
    // must stay empty; the fuzzer's own is given back before any check.
    const fs::path fuzzerDirectory = fs::current_path();
    fs::current_path(outside);
    int code = -1;
    bool checked = false;
    {
        repoll::testing::ProcessImage image(input.arguments, input.environment);
        repoll::platform::loadDrives("C=" + station.string());
        checked = repoll::setup::commandRequest(repoll::setup::readCommandTail()) ==
                  repoll::setup::CommandRequest::Check;
        code = repoll::run::runProgram(repoll::shared::ConsoleTarget::ModelOnly);
    }
    fs::current_path(fuzzerDirectory);
    if (checked) {
        check(code == 0 || code == 1, "the check returned " + std::to_string(code));
        checkStationUnchanged(before);
    } else {
        check(code == 0, "the run returned " + std::to_string(code));
    }
    checkChannelsClosed();
    checkScreen();
    checkStation(input, before);
    return 0;
}
