#include "run/usage.h"

#include <string>

#include "platform/host_shell.h"

namespace repoll::run {

namespace {

// The lines that speak the host's shell: how a path is written there, and
// where the rest is read.
struct HostLines {
    std::string_view log;
    std::string_view drives;
    std::string_view more;
};

constexpr HostLines ShLines = {
    "  LOG            the mailer's log as a DOS path, quoted: 'C:\\BT\\BINK.LOG'\n",
    "  REPOLL_DRIVES  DOS drives on host directories: 'C=/srv/fido/drive_c'\n",
    "More: man repoll, and README.md in share/doc/repoll where repoll is\n"
    "installed (/usr/share/doc/repoll from the Debian package).\n",
};

constexpr HostLines CmdLines = {
    "  LOG            the mailer's log as a DOS path: C:\\BT\\BINK.LOG\n",
    "  REPOLL_DRIVES  DOS drives on host folders: C=C:\\fido\\drive_c\n",
    "More: README.md, which the ZIP file of repoll.exe holds beside it.\n",
};

constexpr std::string_view Head =
    "Usage: repoll LOG\n"
    "       repoll --check [LOG]\n"
    "\n"
    "Run right after the mailer ends a call, with the mailer's session log as\n"
    "the whole command tail. In the log's entries of this clock minute and the\n"
    "one before, repoll makes the mailer call again every node whose call\n"
    "broke off (\"Carrier lost\"), and asks again for every file whose transfer\n"
    "broke off (\"Error receiving\"). A run always returns 0.\n"
    "\n";

constexpr std::string_view Check =
    "  --check [LOG]  check the setup, and the log, as a run would meet them,\n"
    "                 writing nothing: one finding a line on standard output,\n"
    "                 \"ok:\", \"problem:\" or \"note:\"; returns 1 when a problem\n"
    "                 was found, else 0\n";

constexpr std::string_view Environment =
    "\n"
    "Environment:\n"
    "  KVT            the mailer's directory, which holds DURAZA.cfg\n"
    "  TASK           the task, at most two characters: DURAZA<TASK>.cfg\n";

constexpr std::string_view Notes =
    "\n"
    "The screen speaks German; why a run ended early, or found nothing, goes\n"
    "to standard error. --help (-h), --version and --check answer only where\n"
    "no file of that name stands.\n"
    "\n";

}  // namespace

std::string usageText() {
    const HostLines& host = platform::hostShell() == platform::HostShell::Cmd ? CmdLines : ShLines;
    std::string text(Head);
    text += host.log;
    text += Check;
    text += Environment;
    text += host.drives;
    text += Notes;
    text += host.more;
    return text;
}

std::string versionLine() {
    return "repoll " REPOLL_VERSION "\n";
}

}  // namespace repoll::run
