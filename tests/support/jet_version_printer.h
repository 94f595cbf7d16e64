#pragma once
// Prints a JetVersion test parameter as "Jet3" or "Jet4" instead of its bytes.

#include <ostream>

#include "mdb/base/format.h"

namespace mdb {

inline void PrintTo(JetVersion version, std::ostream* os) {
  *os << (version == JetVersion::kJet3 ? "Jet3" : "Jet4");
}

}  // namespace mdb
