// Runs of repoll on a station laid out as a DOS mailer sees it: drive C is the
// station's root (REPOLL_DRIVES), the mailer directory is C:\MAILER, and the
// clock stands at 14:07:33 on 5 March unless a test says otherwise.
#pragma once

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "e2e/harness.h"
#include "e2e/station.h"
#include "shared/screen_texts.h"

namespace repoll::e2e {

inline constexpr std::string_view StationClock = "2026-03-05 14:07:33.00";

struct StationRun {
    std::vector<std::string> environment = {"KVT=C:\\MAILER"};
    std::vector<std::string> arguments;
    OutputKind output = OutputKind::Pipe;
    std::string clock = std::string(StationClock);
    std::optional<RunAs> runAs;
};

inline RunResult runOnStation(const Station& station, const StationRun& run) {
    RunOptions options;
    options.environment = {"REPOLL_DRIVES=C=" + station.root().string()};
    options.environment.insert(options.environment.end(), run.environment.begin(),
                               run.environment.end());
    options.arguments = run.arguments;
    options.workingDirectory = station.root();
    options.output = run.output;
    options.runAs = run.runAs;
    if (!run.clock.empty()) {
        options.fixedClock = run.clock;
    }
    return runRepoll(options);
}

// The station most run tests start from: the configuration names
// C:\OUTBOUND and the mailer log C:\MAILER\MAILER.LOG, which holds one line.
inline const std::string StandardConfig =
    "outbound C:\\OUTBOUND\r\nlogfile C:\\MAILER\\MAILER.LOG\r\n";
inline const std::string OldMailerLog = "+ 05 Mar 14:00:00 [1] mailer started\r\n";
// A log line from before the minute the scan looks for.
inline const std::string OlderSession = "+ 05 Mar 13:50:00 [6] an older session\r\n";

inline void layOutStandardStation(const Station& station) {
    station.writeFile("MAILER/DURAZA.cfg", StandardConfig);
    station.writeFile("MAILER/MAILER.LOG", OldMailerLog);
    station.makeDirectory("OUTBOUND");
}

// A broken session for a node in the station's minute: its start, the lost
// carrier, the broken transfer and one more line, so that the lost carrier is
// not the last item.
inline std::string brokenSession(const std::string& address, const std::string& file) {
    return "? 05 Mar 14:07:01 [7] call to " + address + "\r\n" +
           "? 05 Mar 14:07:20 [7] Carrier lost (" + address + ".0)\r\n" +
           "? 05 Mar 14:07:21 [7] Error receiving C:\\IN\\" + file + "\r\n" +
           "+ 05 Mar 14:07:22 [7] session ended\r\n";
}

// The line a poll at the station's clock appends to the mailer log.
inline std::string pollLogLine(const std::string& address) {
    return "P 05 Mar 14:07:33 QEV  creating poll for " + address + "\r\n";
}

// The texts, each followed by CR LF, as a redirected run writes them.
inline std::string lines(std::initializer_list<std::string_view> texts) {
    std::string bytes;
    for (std::string_view text : texts) {
        bytes.append(text);
        bytes.append("\r\n");
    }
    return bytes;
}

// What every run writes first: the title, the contact line and an empty line.
inline std::string bannerBytes() {
    return lines({shared::TitleLine.text, shared::ContactLine.text, ""});
}

// The banner and the configuration notices of a run that read its
// configuration.
inline std::string configReadBytes() {
    return bannerBytes() + lines({shared::ReadingConfigNotice.text, shared::ConfigReadNotice.text});
}

}  // namespace repoll::e2e
