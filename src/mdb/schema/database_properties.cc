#include "mdb/schema/database_properties.h"

#include <algorithm>
#include <string>

#include "mdb/base/little_endian.h"
#include "mdb/schema/property_map_layout.h"
#include "mdb/text/name_encoding.h"
#include "platform/error.h"

namespace mdb::new_database {
namespace {

constexpr std::int32_t kDatabasesContainer = 251658242;
constexpr std::int16_t kDocumentType = -32757;
// Ids of objects that are not tables count up from the lowest 32-bit number.
constexpr std::int32_t kFirstDocumentId = -2147483647 - 1;
// The rights of the group that may only read a document.
constexpr std::int32_t kReadDocument = 65536;
// MSysDb's rights for the group of ordinary users.
constexpr std::int32_t kUsersOnDatabase = 14;
// A property block that describes the object itself.
constexpr std::uint16_t kObjectBlockChunk = 0x00;

enum class PropertyType : std::uint8_t { kYesNo = 1, kLong = 4, kText = 10 };

struct Property {
  std::string_view name;
  PropertyType type;
  std::vector<std::byte> value;
};

// The title as stored; a title the file's text cannot hold (a Jet 3 file
// named in another alphabet) is left empty rather than failing the creation.
std::vector<std::byte> TitleValue(const Format& format, std::string_view title) {
  try {
    return EncodeName(format, title);
  } catch (const platform::Failure&) {
    return {};
  }
}

std::vector<std::byte> LongValue(std::int32_t value) {
  std::vector<std::byte> out;
  AppendU32(out, static_cast<std::uint32_t>(value));
  return out;
}

void AppendChunk(std::vector<std::byte>& out, std::uint16_t type,
                 const std::vector<std::byte>& body) {
  AppendU32(out, static_cast<std::uint32_t>(kPropertyChunkHeaderSize + body.size()));
  AppendU16(out, type);
  out.insert(out.end(), body.begin(), body.end());
}

// A property map of one block, for the object itself (an empty block name).
std::vector<std::byte> PropertyMap(const Format& format, const std::vector<Property>& properties) {
  std::vector<std::byte> out;
  const std::string_view magic =
      format.jet4() ? std::string_view("MR2\0", 4) : std::string_view("KKD\0", 4);
  for (char c : magic) out.push_back(static_cast<std::byte>(c));
  std::vector<std::byte> names;
  std::vector<std::byte> block;
  constexpr std::uint32_t kEmptyNamePart = 6;  // its own length and a name length of 0
  AppendU32(block, kEmptyNamePart);
  AppendU16(block, 0);
  std::uint16_t index = 0;
  for (const Property& p : properties) {
    const std::vector<std::byte> name = EncodeName(format, p.name);
    AppendU16(names, static_cast<std::uint16_t>(name.size()));
    names.insert(names.end(), name.begin(), name.end());
    constexpr std::size_t kEntryHeader = 8;  // length, DDL flag, type, name index, value length
    AppendU16(block, static_cast<std::uint16_t>(kEntryHeader + p.value.size()));
    AppendU8(block, 0);  // set by Access, not through DDL
    AppendU8(block, static_cast<std::uint8_t>(p.type));
    AppendU16(block, index++);
    AppendU16(block, static_cast<std::uint16_t>(p.value.size()));
    block.insert(block.end(), p.value.begin(), p.value.end());
  }
  AppendChunk(out, kPropertyNamesChunk, names);
  AppendChunk(out, kObjectBlockChunk, block);
  return out;
}

const SystemObject& Find(const SystemObjects& objects, std::string_view name) {
  return *std::find_if(objects.objects.begin(), objects.objects.end(),
                       [&](const SystemObject& o) { return o.name == name; });
}

std::vector<std::uint8_t> UsersGroup(const SystemObjects& objects) {
  for (const SystemAce& ace : objects.aces)
    if (ace.object == "MSysDb" && ace.acm == kUsersOnDatabase) return ace.sid;
  return Find(objects, "MSysDb").owner;
}

}  // namespace

void AddDatabaseDocuments(SystemObjects& objects) {
  const std::vector<std::uint8_t> owner = Find(objects, "MSysDb").owner;
  const std::vector<std::uint8_t> users = UsersGroup(objects);
  std::int32_t id = kFirstDocumentId;
  for (std::string_view name : {"SummaryInfo", "UserDefined"}) {
    objects.objects.push_back({id++, kDatabasesContainer, name, kDocumentType, 0, owner});
    objects.aces.push_back({name, users, kReadDocument, false});
  }
}

std::vector<std::byte> NewObjectProperties(const Format& format, std::string_view object,
                                           std::string_view title) {
  if (object == "MSysDb") {
    // Access 97 stores the version alone; Access 2000 adds its build count.
    std::vector<Property> properties = {{"AccessVersion", PropertyType::kText,
                                         EncodeName(format, format.jet4() ? "08.50" : "07.53")}};
    if (format.jet4()) properties.push_back({"Build", PropertyType::kLong, LongValue(0)});
    return PropertyMap(format, properties);
  }
  if (object == "SummaryInfo") {
    // The title is the file's name; the author (and in Access 2000 the
    // company) come from the user's settings, which a database file made
    // here does not know: they are left empty.
    std::vector<Property> properties = {{"Title", PropertyType::kText, TitleValue(format, title)},
                                        {"Author", PropertyType::kText, {}}};
    if (format.jet4()) properties.push_back({"Company", PropertyType::kText, {}});
    return PropertyMap(format, properties);
  }
  if (object == "UserDefined")
    return PropertyMap(format, {{"ReplicateProject", PropertyType::kYesNo, {std::byte{1}}}});
  return {};
}

}  // namespace mdb::new_database
