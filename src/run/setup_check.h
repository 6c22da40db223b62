// "repoll --check [LOG]": the station's setup checked as a run would meet
// it, before a call breaks. It reads everything a run reads, through the
// stages' own rules, and writes nothing: no channel is opened for writing,
// no flag made, no lock taken. One finding a line on standard output, each
// beginning "ok: ", "problem: " or "note: ":
//   the drives of REPOLL_DRIVES; KVT and TASK;
//   the configuration chosen, each item as read and every mistake in it;
//   the outbound directory, the mailer log, the mailer directory;
//   every busy flag standing in the outbound;
//   with a log: its size, its newest dated entry and that entry's age, the
//   minutes a run would search now, and what a run would do.
#pragma once

#include <string_view>

namespace repoll::run {

// For the command tail "--CHECK" or "--CHECK LOG": 0 when no finding was a
// problem, 1 otherwise.
int checkSetup(std::string_view tail);

}  // namespace repoll::run
