// What each byte scan of the Input channels' fast skip earns: the scanned log
// read through a channel the way the log scan reads it, a skip before every
// readItem, once with each scan. `search` looks for the two minutes' patterns
// as the search for the start does; `held` for "?" and the two trigger texts
// with the date stamp of the patterns' date excused, as the scan does after a
// start. For each scan the medians of RUNS passes: wall time, user and
// system time, and the throughput.
//
// Usage: scan_tiers LOG RUNS search|held
// Built by bench/run.sh against the core library of its build.
#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

#include "channels/channel_table.h"
#include "channels/input.h"
#include "channels/item_skipper.h"
#include "platform/drives.h"

namespace {

using namespace repoll;

constexpr channels::ChannelNumber LogChannel = 1;

struct Pass {
    double wallSeconds;
    double cpuSeconds;
};

double wallNow() {
    timespec time{};
    clock_gettime(CLOCK_MONOTONIC, &time);
    return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_nsec) / 1e9;
}

double cpuNow() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

const char* nameOf(channels::ByteScan scan) {
    switch (scan) {
        case channels::ByteScan::Scalar:
            return "scalar";
        case channels::ByteScan::Vector:
            return "vector";
        case channels::ByteScan::Wide:
            return "wide";
    }
    return "?";
}

Pass readOnce(std::string_view needles[], std::size_t needleCount, std::string_view excused[],
              std::size_t excusedCount) {
    const double wall = wallNow();
    const double cpu = cpuNow();
    channels::openChannel("C:\\CALLS.LOG", LogChannel, channels::OpenMode::Input);
    while (!channels::atEnd(LogChannel)) {
        channels::skipItemsWithout(LogChannel, {needles, needleCount}, {excused, excusedCount});
        if (!channels::atEnd(LogChannel)) {
            channels::readItem(LogChannel);
        }
    }
    channels::closeChannel(LogChannel);
    return {wallNow() - wall, cpuNow() - cpu};
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: scan_tiers LOG RUNS search|held\n");
        return 2;
    }
    const std::string log = argv[1];
    const int runs = std::max(1, std::atoi(argv[2]));
    const bool held = std::string_view(argv[3]) == "held";
    const std::size_t slash = log.rfind('/');
    const std::string directory = slash == std::string::npos ? "." : log.substr(0, slash);
    platform::loadDrives("C=" + directory);
    std::FILE* file = std::fopen(log.c_str(), "rb");
    if (file == nullptr || std::fseek(file, 0, SEEK_END) != 0) {
        std::perror("scan_tiers");
        return 1;
    }
    const double logBytes = static_cast<double>(std::ftell(file));
    std::fclose(file);

    std::string_view patterns[] = {"? 05 Mar 14:07", "? 05 Mar 14:06"};
    std::string_view heldNeedles[] = {"?", "Carrier lost", "Error receiving"};
    std::string_view dates[] = {"? 05 Mar "};
    for (const channels::ByteScan scan : channels::EveryByteScan) {
        channels::chooseChannelByteScan(scan);
        std::vector<double> walls;
        std::vector<double> cpus;
        for (int run = 0; run < runs; ++run) {
            const Pass pass =
                held ? readOnce(heldNeedles, 3, dates, 1) : readOnce(patterns, 2, {}, 0);
            walls.push_back(pass.wallSeconds);
            cpus.push_back(pass.cpuSeconds);
        }
        const double wall = median(walls);
        std::printf("  %-8s %9.3f %11.3f %9.0f\n", nameOf(scan), wall, median(cpus),
                    logBytes / wall / 1e6);
    }
    return 0;
}
