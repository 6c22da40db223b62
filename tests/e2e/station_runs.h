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
#include "run/screen_texts.h"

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
    return lines({run::TitleLine.text, run::ContactLine.text, ""});
}

// The banner and the configuration notices of a run that read its
// configuration.
inline std::string configReadBytes() {
    return bannerBytes() + lines({run::ReadingConfigNotice.text, run::ConfigReadNotice.text});
}

}  // namespace repoll::e2e
