#pragma once
// The bytes of one page: a buffer being changed, and a shared reference to
// bytes that no longer change.

#include <cstddef>
#include <memory>
#include <vector>

namespace mdb {

using PageBuffer = std::vector<std::byte>;
using PageRef = std::shared_ptr<const PageBuffer>;

}  // namespace mdb
