// Placeholder until the canonical file names land.
#include "prims/canonical_name.h"

namespace repoll::prims {

Text canonicalFileName(std::string_view path) { return Text(path); }

}  // namespace repoll::prims
