// What "repoll --help" and "repoll --version" write on standard output, in
// place of a run: no banner, no file touched.
#pragma once

#include <string>

namespace repoll::run {

std::string usageText();
std::string versionLine();

}  // namespace repoll::run
