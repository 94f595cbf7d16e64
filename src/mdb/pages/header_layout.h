#pragma once
// Where the fields of the database header (page 0) lie; all but the engine
// name and version lie under the header mask.

#include <cstddef>
#include <string_view>

namespace mdb {

inline constexpr std::size_t kEngineNameOffset = 4;
inline constexpr std::string_view kJetEngineName = "Standard Jet DB";
inline constexpr std::string_view kAceEngineName = "Standard ACE DB";
inline constexpr std::size_t kVersionOffset = 0x14;
inline constexpr std::size_t kJet3SortOrderOffset = 0x3A;  // 2 bytes
inline constexpr std::size_t kCodePageOffset = 0x3C;
inline constexpr std::size_t kEncodingKeyOffset = 0x3E;
inline constexpr std::size_t kPasswordOffset = 0x42;
inline constexpr std::size_t kJet4SortOrderOffset = 0x6E;  // order, then version word
inline constexpr std::size_t kCreationDateOffset = 0x72;

}  // namespace mdb
