/*
 * Writes and checks the rollback journal file: a 64-byte header, then one record per original
 * page. Write encodes everything under a new random nonce and syncs it, and removes the file if
 * any step fails. Finish empties and removes the journal once the commit is durable.
 * ReadHotJournal checks the header, the exact length, each record's CRC and the first page's CRC
 * against the database before returning pages. ApplyJournal then writes those pages back,
 * truncates the file and syncs it.
 */
#include "mdb/pager/rollback_journal.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <random>

#include "mdb/base/crc32.h"
#include "mdb/base/little_endian.h"

namespace mdb {
namespace {

// Header: magic, layout version, page size, nonce, database size, number of
// pages, CRC of the first page, reserved bytes, CRC of the header.
constexpr std::array<char, 8> kMagic = {'M', 'D', 'B', 'J', 'R', 'N', 'L', '1'};
constexpr std::uint32_t kLayoutVersion = 1;
// Bytes 40 to 59 are reserved. They stay zero because the header vector is value-initialised, and
// the header CRC at 60 covers them too.
constexpr std::size_t kHeaderSize = 64;
constexpr std::size_t kVersionAt = 8;
constexpr std::size_t kPageSizeAt = 12;
constexpr std::size_t kNonceAt = 16;
constexpr std::size_t kDatabaseSizeAt = 24;
constexpr std::size_t kPageCountAt = 32;
constexpr std::size_t kFirstPageCrcAt = 36;
constexpr std::size_t kHeaderCrcAt = 60;
// Each page: its number, the CRC of nonce + number + bytes, the bytes.
constexpr std::size_t kRecordHeaderSize = 8;

// The 32-bit value at `at` becomes the low half, and the one at at+4 the high half.
std::uint64_t LoadU64(std::span<const std::byte> from, std::size_t at) {
  return std::uint64_t{LoadU32(from, at)} | std::uint64_t{LoadU32(from, at + 4)} << 32;
}

// The CRC of the 12-byte nonce and page-number prefix seeds the CRC over the page bytes. A record
// from a journal with another nonce, or one moved to another page number, fails the check.
std::uint32_t RecordCrc(std::uint64_t nonce, std::uint32_t page, std::span<const std::byte> bytes) {
  std::array<std::byte, 12> prefix{};
  StoreU64(prefix, 0, nonce);
  StoreU32(prefix, 8, page);
  return Crc32(bytes, Crc32(prefix));
}

// Two draws: the first fills the high 32 bits, the second the low.
std::uint64_t NewNonce() {
  std::random_device device;
  return std::uint64_t{device()} << 32 | device();
}

std::vector<std::byte> EncodeHeader(const JournalContent& content, std::uint64_t nonce) {
  std::vector<std::byte> header(kHeaderSize);
  std::memcpy(header.data(), kMagic.data(), kMagic.size());
  StoreU32(header, kVersionAt, kLayoutVersion);
  StoreU32(header, kPageSizeAt, content.page_size);
  StoreU64(header, kNonceAt, nonce);
  StoreU64(header, kDatabaseSizeAt, content.database_size);
  StoreU32(header, kPageCountAt, static_cast<std::uint32_t>(content.pages.size()));
  StoreU32(header, kFirstPageCrcAt, content.first_page_crc);
  // The header CRC is computed last, over every byte before its own field, so every field must be
  // stored before it.
  StoreU32(header, kHeaderCrcAt, Crc32(std::span(header).first(kHeaderCrcAt)));
  return header;
}

std::vector<std::byte> EncodeRecord(const OriginalPage& page, std::uint64_t nonce) {
  // A record is 8 bytes plus one page: 4104 bytes for a 4096-byte page.
  std::vector<std::byte> record(kRecordHeaderSize + page.bytes->size());
  StoreU32(record, 0, page.page);
  StoreU32(record, 4, RecordCrc(nonce, page.page, *page.bytes));
  std::copy(page.bytes->begin(), page.bytes->end(), record.begin() + kRecordHeaderSize);
  return record;
}

bool ValidPageSize(std::uint32_t size) {
  return size == 2048 || size == 4096;
}

// The reason a journal must not be applied, or empty when it may be.
std::string CheckHeader(std::span<const std::byte> bytes) {
  // The page size is validated before it is used in the length. The length must then match
  // exactly: 3 pages of 4096 bytes need 64 + 3 × 4104 = 12376 bytes. An emptied journal fails the
  // first check.
  if (bytes.size() < kHeaderSize) return "it is shorter than its header";
  if (std::memcmp(bytes.data(), kMagic.data(), kMagic.size()) != 0 ||
      LoadU32(bytes, kVersionAt) != kLayoutVersion ||
      LoadU32(bytes, kHeaderCrcAt) != Crc32(bytes.first(kHeaderCrcAt)) ||
      !ValidPageSize(LoadU32(bytes, kPageSizeAt))) {
    return "its header is damaged";
  }
  const std::uint64_t page_size = LoadU32(bytes, kPageSizeAt);
  const std::uint64_t expected =
      kHeaderSize + std::uint64_t{LoadU32(bytes, kPageCountAt)} * (kRecordHeaderSize + page_size);
  if (bytes.size() != expected) return "its size does not match its header";
  return {};
}

}  // namespace

std::string JournalPathFor(std::string_view database_path) {
  return std::string(database_path) + "-journal";
}

std::uint32_t PageCrc(std::span<const std::byte> page) {
  return Crc32(page);
}

OpenJournal OpenJournal::Write(const JournalSite& site, const JournalContent& content) {
  // A new nonce per journal means records left from an earlier journal at the same path do not
  // pass the CRC check.
  std::unique_ptr<platform::File> file = site.env->CreateFile(site.path);
  try {
    const std::uint64_t nonce = NewNonce();
    file->Write(0, EncodeHeader(content, nonce));
    std::uint64_t at = kHeaderSize;
    for (const OriginalPage& page : content.pages) {
      std::vector<std::byte> record = EncodeRecord(page, nonce);
      file->Write(at, record);
      at += record.size();
    }
    // The sync comes before returning, so the original bytes are durable before any database page
    // is overwritten.
    file->Sync();
  } catch (...) {
    // The handle is closed before the file is removed. A failed removal is ignored and the
    // original exception is rethrown.
    file.reset();
    try {
      site.env->RemoveFile(site.path);
    } catch (...) {
      // A journal that was not written whole is never applied.
    }
    throw;
  }
  return OpenJournal(site, std::move(file));
}

OpenJournal::~OpenJournal() = default;

void OpenJournal::Finish() noexcept {
  if (!file_) return;
  try {
    // The journal is truncated to zero before removal, so if removal fails, what remains is
    // shorter than a header and is rejected. Resetting file_ makes a second call return at once.
    file_->Truncate(0);
  } catch (...) {
  }
  file_.reset();
  try {
    site_.env->RemoveFile(site_.path);
  } catch (...) {
    // Left behind empty: recognised as nothing to apply and removed at the
    // next writable open.
  }
}

std::optional<HotJournal> ReadHotJournal(platform::Env& env, std::string_view journal_path,
                                         platform::File& database, std::string* why) {
  auto say = [&](std::string reason) -> std::optional<HotJournal> {
    if (why) *why = std::move(reason);
    return std::nullopt;
  };
  // A missing journal returns nullopt without setting `why`.
  std::optional<std::string> text = env.ReadWholeFile(journal_path);
  if (!text) return std::nullopt;
  const std::span<const std::byte> bytes(reinterpret_cast<const std::byte*>(text->data()),
                                         text->size());
  if (std::string reason = CheckHeader(bytes); !reason.empty()) return say(reason);

  HotJournal hot;
  JournalContent& content = hot.content;
  content.page_size = LoadU32(bytes, kPageSizeAt);
  content.database_size = LoadU64(bytes, kDatabaseSizeAt);
  content.first_page_crc = LoadU32(bytes, kFirstPageCrcAt);
  const std::uint64_t nonce = LoadU64(bytes, kNonceAt);
  const std::uint64_t database_size = database.Size();
  // The recorded size must be a nonzero multiple of the page size. The file may have grown since
  // but not shrunk: for a recorded 20480, a 24576-byte file passes and a 16384-byte file is
  // rejected.
  if (content.database_size % content.page_size != 0 || content.database_size == 0 ||
      database_size < content.database_size) {
    return say("it belongs to a database of another size");
  }
  const std::uint64_t pages_before = content.database_size / content.page_size;
  const std::uint32_t count = LoadU32(bytes, kPageCountAt);
  std::optional<std::uint32_t> first_page_crc;
  for (std::uint32_t i = 0; i < count; ++i) {
    // CheckHeader has already proved the length, so every record lies inside the bytes.
    const auto record = bytes.subspan(kHeaderSize + i * (kRecordHeaderSize + content.page_size),
                                      kRecordHeaderSize + content.page_size);
    const std::uint32_t page = LoadU32(record, 0);
    const auto page_bytes = record.subspan(kRecordHeaderSize);
    // Pages at or past the old size cannot have originals, because appended pages are not
    // journaled.
    if (page >= pages_before || LoadU32(record, 4) != RecordCrc(nonce, page, page_bytes)) {
      return say("its page record " + std::to_string(i + 1) + " is damaged");
    }
    if (page == 0) first_page_crc = PageCrc(page_bytes);
    content.pages.push_back(
        OriginalPage{page, std::make_shared<PageBuffer>(page_bytes.begin(), page_bytes.end())});
  }
  // When page 0 was not journaled, that commit did not overwrite it, so the file's current page 0
  // must match the recorded CRC.
  if (!first_page_crc) {
    PageBuffer first(content.page_size);
    database.Read(0, first);
    first_page_crc = PageCrc(first);
  }
  if (*first_page_crc != content.first_page_crc) return say("it belongs to another database");
  return hot;
}

void ApplyJournal(const HotJournal& journal, platform::File& database) {
  const JournalContent& content = journal.content;
  for (const OriginalPage& page : content.pages) {
    database.Write(std::uint64_t{page.page} * content.page_size, *page.bytes);
  }
  // Truncating to the recorded size removes pages the interrupted commit appended.
  database.Truncate(content.database_size);
  database.Sync();
}

}  // namespace mdb
