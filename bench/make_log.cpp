// Writes a mailer log of a station that has called and been called for years:
// CR LF line ends, the usual line shapes (some with commas), a broken session
// now and then in the history, and the entries of the current minute
// (05 Mar 14:06 and 14:07, the bench's fixed clock 14:07:33) only in the last
// few kilobytes, among them one broken session with 2:241/12.
//
// Usage: make_log OUTPUT BYTES [tail|grown|top]
//   tail:  four years of history, the current minute's entries only at the
//          end (the usual run).
//   grown: the year since 5 March of last year, with a broken session of the
//          same minute a year ago ("? 05 Mar 14:07:20 ...") in the first
//          megabyte, then the days since and the current minute's entries at
//          the end: the scan must pass over last year's.
//   top:   one entry of the current minute comes first and every entry after
//          it carries the same date, so the scan examines every item of the
//          file.
//
// Apart from that one session of the grown log, the history never holds an
// entry of 14:06 or 14:07 on a 5 March, so the scan's start item is where the
// bench means it to be.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace {

struct Random {
    std::uint64_t state;
    std::uint64_t next() {
        state += 0x9E3779B97F4A7C15ull;
        std::uint64_t z = state;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    unsigned below(unsigned bound) { return static_cast<unsigned>(next() % bound); }
    bool oneIn(unsigned odds) { return below(odds) == 0; }
};

constexpr const char* MonthTexts[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                      "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// Seconds since 1970-01-01 to day and month (proleptic Gregorian).
void civilDate(std::int64_t days, int& month, int& day) {
    days += 719468;
    const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const unsigned dayOfEra = static_cast<unsigned>(days - era * 146097);
    const unsigned yearOfEra =
        (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const unsigned dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const unsigned shiftedMonth = (5 * dayOfYear + 2) / 153;
    day = static_cast<int>(dayOfYear - (153 * shiftedMonth + 2) / 5 + 1);
    month = static_cast<int>(shiftedMonth < 10 ? shiftedMonth + 3 : shiftedMonth - 9);
}

constexpr std::int64_t HistoryStartSeconds = 1640995200;     // 2022-01-01 00:00:00
constexpr std::int64_t LastYearStartSeconds = 1741161600;    // 2025-03-05 08:00:00
constexpr std::int64_t LastYearsMinuteSeconds = 1741183620;  // 2025-03-05 14:07:00
constexpr std::int64_t HistoryEndSeconds = 1772715600;       // 2026-03-05 13:00:00

enum class Kind { Tail, Grown, Top };

struct Writer {
    std::FILE* out;
    std::string buffer;
    std::uint64_t written = 0;
    char stamp[32] = {};
    unsigned pid = 1000;
    // Every entry on the current minute's date.
    bool oneDate = false;

    void setClock(std::int64_t seconds) {
        int month = 0;
        int day = 0;
        civilDate(seconds / 86400, month, day);
        if (oneDate) {
            month = 3;
            day = 5;
        }
        const int secondOfDay = static_cast<int>(seconds % 86400);
        int hour = secondOfDay / 3600;
        int minute = secondOfDay / 60 % 60;
        // The current minute and the one before it belong to the tail alone.
        if (month == 3 && day == 5 && hour == 14 && (minute == 6 || minute == 7)) {
            minute = 8;
        }
        std::snprintf(stamp, sizeof stamp, "%02d %s %02d:%02d:%02d", day, MonthTexts[month - 1],
                      hour, minute, secondOfDay % 60);
    }

    void line(char mark, std::string_view text) {
        char head[64];
        const int headBytes = std::snprintf(head, sizeof head, "%c %s [%u] ", mark, stamp, pid);
        buffer.append(head, static_cast<std::size_t>(headBytes));
        buffer.append(text);
        buffer.append("\r\n");
        if (buffer.size() >= (1u << 20)) {
            flush();
        }
    }

    void flush() {
        if (std::fwrite(buffer.data(), 1, buffer.size(), out) != buffer.size()) {
            std::perror("make_log: write");
            std::exit(1);
        }
        written += buffer.size();
        buffer.clear();
    }

    std::uint64_t bytes() const { return written + buffer.size(); }
};

struct Node {
    unsigned zone, net, node;
};

std::string addressText(const Node& n) {
    return std::to_string(n.zone) + ":" + std::to_string(n.net) + "/" + std::to_string(n.node);
}

std::string hostName(const Node& n) {
    return "f" + std::to_string(n.node) + ".n" + std::to_string(n.net) + ".z" +
           std::to_string(n.zone) + ".example.net";
}

const char* const Systems[] = {"Point of No Return", "The Old Mill BBS", "Harbour Light",
                               "Night Owl, Inc.", "Sysop's Attic"};
const char* const Sysops[] = {"Hans Meier", "Anna Schulz", "Peter Lang", "Eva Braun-Ludwig"};
const char* const Places[] = {"Hamburg, Germany", "Bremen", "Kiel, Schleswig-Holstein",
                              "Luebeck, Germany"};
const char* const Files[] = {"NODELIST.ZIP", "NODEDIFF.A65", "0000FFFF.SU0",
                             "FILES.BBS",    "00F1000C.TU1", "FIDONEWS.ZIP"};

// One session: a call out or in, the handshake lines, a few files and the end.
// `broken` drops the carrier while a file comes in.
void session(Writer& w, Random& random, const Node& remote, bool broken) {
    const std::string address = addressText(remote);
    const std::string host = hostName(remote);
    w.pid = 1000 + random.below(30000);
    const bool outgoing = random.oneIn(2);
    if (outgoing) {
        w.line('+', "call to " + address + "@fidonet");
        w.line(' ', "trying " + host + " [192.0.2." + std::to_string(remote.node % 250) + "]...");
        w.line(' ', "connected");
        w.line('+', "outgoing session with " + host + ":24554 [192.0.2." +
                        std::to_string(remote.node % 250) + "]");
    } else {
        w.line('+',
               "incoming from " + host + " [198.51.100." + std::to_string(remote.net % 250) + "]");
    }
    w.line('-', std::string("SYS ") + Systems[random.below(5)]);
    w.line('-', std::string("ZYZ ") + Sysops[random.below(4)]);
    w.line('-', std::string("LOC ") + Places[random.below(4)]);
    w.line('-', "NDL 115200,TCP,INA");
    w.line('-', std::string("TIME Thu, ") + w.stamp + " +0100");
    w.line('-', "VER mailer/1.1/Linux");
    w.line('+', "addr: " + address + "@fidonet");
    w.line('?', "pwd protected session (MD5)");
    const unsigned files = random.below(4);
    for (unsigned i = 0; i < files; ++i) {
        const char* file = Files[random.below(6)];
        const unsigned size = 500 + random.below(900000);
        w.line('?',
               std::string("receiving ") + file + " (" + std::to_string(size) + " byte(s), off 0)");
        if (broken && i + 1 == files) {
            w.line('?', "Carrier lost (" + address + ".0)");
            w.line('?', std::string("Error receiving C:\\IN\\") + file);
            w.line('!', "session with " + address + " aborted");
            return;
        }
        w.line('+', std::string("rcvd: ") + file + " (" + std::to_string(size) + ", " +
                        std::to_string(1000 + random.below(90000)) + ".00 CPS, " + address +
                        "@fidonet)");
    }
    if (random.oneIn(3)) {
        w.line('?', "sending /var/spool/ftn/out/00f1000c.pkt as 00f1000c.pkt (" +
                        std::to_string(200 + random.below(9000)) + ")");
        w.line('+', "sent: /var/spool/ftn/out/00f1000c.pkt (1234, 4321.00 CPS, " + address +
                        "@fidonet)");
    }
    w.line('+', "done (" + std::string(outgoing ? "to " : "from ") + address +
                    "@fidonet, OK, S/R: 0/" + std::to_string(files) + " (0/" +
                    std::to_string(files * 1234) + " bytes))");
    w.line(' ', "session closed, quitting...");
}

Node randomNode(Random& random) {
    return {2, 200 + random.below(60), 1 + random.below(300)};
}

Kind kindOf(const char* name) {
    if (std::strcmp(name, "tail") == 0) {
        return Kind::Tail;
    }
    if (std::strcmp(name, "grown") == 0) {
        return Kind::Grown;
    }
    if (std::strcmp(name, "top") == 0) {
        return Kind::Top;
    }
    std::fprintf(stderr, "usage: make_log OUTPUT BYTES [tail|grown|top]\n");
    std::exit(2);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3 || argc > 4) {
        std::fprintf(stderr, "usage: make_log OUTPUT BYTES [tail|grown|top]\n");
        return 2;
    }
    const std::uint64_t targetBytes = std::strtoull(argv[2], nullptr, 10);
    const Kind kind = argc == 4 ? kindOf(argv[3]) : Kind::Tail;
    Writer w{std::fopen(argv[1], "wb"), {}};
    if (w.out == nullptr) {
        std::perror("make_log: open");
        return 1;
    }
    Random random{0x5EED};

    if (kind == Kind::Top) {
        std::snprintf(w.stamp, sizeof w.stamp, "05 Mar 14:06:01");
        w.line('?', "log opened by the night run");
        w.oneDate = true;
    }

    // The tail of the current minute, written last, is about 4 KiB.
    const std::uint64_t tailBytes = 4096;
    const std::uint64_t historyBytes = targetBytes > tailBytes ? targetBytes - tailBytes : 0;
    const std::int64_t startSeconds =
        kind == Kind::Grown ? LastYearStartSeconds : HistoryStartSeconds;
    bool lastYearsMinuteWritten = kind != Kind::Grown;
    while (w.bytes() < historyBytes) {
        const double done = static_cast<double>(w.bytes()) / static_cast<double>(historyBytes);
        const std::int64_t seconds =
            startSeconds + static_cast<std::int64_t>(done * (HistoryEndSeconds - startSeconds));
        if (!lastYearsMinuteWritten && seconds >= LastYearsMinuteSeconds) {
            std::snprintf(w.stamp, sizeof w.stamp, "05 Mar 14:07:20");
            w.pid = 6;
            w.line('+', "call to 2:241/1@fidonet");
            w.line('?', "receiving NODELIST.ZIP (312456 byte(s), off 0)");
            w.line('?', "Carrier lost (2:241/1.0)");
            w.line('?', "Error receiving C:\\IN\\NODELIST.ZIP");
            w.line('!', "session with 2:241/1 aborted");
            lastYearsMinuteWritten = true;
        }
        w.setClock(seconds);
        // One session in five thousand breaks off: a few hundred in a GiB.
        session(w, random, randomNode(random), random.oneIn(5000));
    }

    // The last minutes: sessions of 14:05, then the current minute's with the
    // one broken session.
    const char* const tailStamps[] = {"05 Mar 14:05:02", "05 Mar 14:05:40", "05 Mar 14:06:12",
                                      "05 Mar 14:06:55"};
    for (const char* stamp : tailStamps) {
        std::snprintf(w.stamp, sizeof w.stamp, "%s", stamp);
        session(w, random, randomNode(random), false);
    }
    std::snprintf(w.stamp, sizeof w.stamp, "05 Mar 14:07:01");
    w.pid = 7;
    w.line('+', "call to 2:241/12@fidonet");
    w.line(' ', "connected");
    w.line('?', "receiving NODELIST.ZIP (312456 byte(s), off 0)");
    std::snprintf(w.stamp, sizeof w.stamp, "05 Mar 14:07:20");
    w.line('?', "Carrier lost (2:241/12.0)");
    w.line('?', "Error receiving C:\\IN\\NODELIST.ZIP");
    w.line('!', "session with 2:241/12 aborted");
    std::snprintf(w.stamp, sizeof w.stamp, "05 Mar 14:07:30");
    w.line(' ', "waiting for the next call");
    w.flush();
    if (std::fclose(w.out) != 0) {
        std::perror("make_log: close");
        return 1;
    }
    std::printf("%llu\n", static_cast<unsigned long long>(w.written));
    return 0;
}
