#include "run/usage.h"

namespace repoll::run {

namespace {

constexpr const char* Usage =
    "Usage: repoll LOG\n"
    "       repoll --check [LOG]\n"
    "\n"
    "Run right after the mailer ends a call, with the mailer's session log as\n"
    "the whole command tail. In the log's entries of this clock minute and the\n"
    "one before, repoll makes the mailer call again every node whose call\n"
    "broke off (\"Carrier lost\"), and asks again for every file whose transfer\n"
    "broke off (\"Error receiving\"). A run always returns 0.\n"
    "\n"
    "  LOG            the mailer's log as a DOS path, quoted: 'C:\\BT\\BINK.LOG'\n"
    "  --check [LOG]  check the setup, and the log, as a run would meet them,\n"
    "                 writing nothing: one finding a line on standard output,\n"
    "                 \"ok:\", \"problem:\" or \"note:\"; returns 1 when a problem\n"
    "                 was found, else 0\n"
    "\n"
    "Environment:\n"
    "  KVT            the mailer's directory, which holds DURAZA.cfg\n"
    "  TASK           the task, at most two characters: DURAZA<TASK>.cfg\n"
    "  REPOLL_DRIVES  DOS drives on host directories: 'C=/srv/fido/drive_c'\n"
    "\n"
    "The screen speaks German; why a run ended early, or found nothing, goes\n"
    "to standard error. --help (-h), --version and --check answer only where\n"
    "no file of that name stands.\n"
    "\n"
    "More: man repoll, and README.md in share/doc/repoll where repoll is\n"
    "installed (/usr/share/doc/repoll from the Debian package).\n";

}  // namespace

std::string usageText() {
    return Usage;
}

std::string versionLine() {
    return "repoll " REPOLL_VERSION "\n";
}

}  // namespace repoll::run
