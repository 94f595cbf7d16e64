/*
 * Decodes stored text to UTF-8. TextCodec chooses from the format between the single-byte path and
 * UTF-16LE, and for values it checks for the FF FE mark that sends the rest to DecompressUnicode,
 * whose two-byte runs reuse Utf16LeToUtf8.
 */
#include "mdb/text/text_codec.h"

#include <vector>

#include "platform/utf8.h"
#include "platform/windows1252.h"

namespace mdb {
namespace {

char16_t Unit(std::span<const std::byte> bytes, std::size_t i) {
  return static_cast<char16_t>(static_cast<std::uint8_t>(bytes[i]) |
                               (static_cast<std::uint8_t>(bytes[i + 1]) << 8));
}

}  // namespace

std::string Utf16LeToUtf8(std::span<const std::byte> bytes) {
  std::string out;
  out.reserve(bytes.size() / 2);
  // An odd trailing byte is not a whole unit and is dropped.
  std::size_t units = bytes.size() / 2;
  for (std::size_t u = 0; u < units; ++u) {
    char16_t c = Unit(bytes, u * 2);
    if (c >= 0xD800 && c < 0xDC00 && u + 1 < units) {
      char16_t low = Unit(bytes, (u + 1) * 2);
      if (low >= 0xDC00 && low < 0xE000) {
        // A high and low surrogate pair make one code point: D83D then DE00 gives 0x10000 + (0x3D
        // << 10) + 0x200 = 0x1F600.
        platform::AppendUtf8(out, 0x10000 + ((char32_t{c} - 0xD800) << 10) + (low - 0xDC00));
        ++u;
        continue;
      }
    }
    platform::AppendUtf8(out, c);  // an unpaired surrogate is written as U+FFFD
  }
  return out;
}

std::string DecompressUnicode(std::span<const std::byte> bytes) {
  std::string out;
  out.reserve(bytes.size());
  bool compressed = true;
  std::size_t run_start = 0;
  auto flush = [&](std::size_t end) {
    if (compressed) {
      for (std::size_t i = run_start; i < end; ++i) {
        const auto c = static_cast<std::uint8_t>(bytes[i]);
        if (c < 0x80) {
          out.push_back(static_cast<char>(c));
        } else {
          platform::AppendUtf8(out, c);
        }
      }
    } else {
      out += Utf16LeToUtf8(bytes.subspan(run_start, (end - run_start) & ~std::size_t{1}));
    }
  };
  // Each zero byte ends the current run, is itself dropped and switches the mode. The text starts
  // in one-byte mode, so 41 00 3A 04 00 43 reads as A, then U+043A, then C.
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == std::byte{0}) {
      flush(i);
      compressed = !compressed;
      run_start = i + 1;
    }
  }
  flush(bytes.size());
  return out;
}

// The code page is not consulted: every byte is read as Windows-1252.
std::string CodePageToUtf8(std::span<const std::byte> bytes, std::uint16_t /*code_page*/) {
  return platform::Windows1252ToUtf8(
      std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

std::string TextCodec::DecodeValue(std::span<const std::byte> bytes) const {
  if (!jet4_) return CodePageToUtf8(bytes, code_page_);
  if (bytes.size() >= 2 && bytes[0] == std::byte{0xFF} && bytes[1] == std::byte{0xFE}) {
    return DecompressUnicode(bytes.subspan(2));
  }
  return Utf16LeToUtf8(bytes);
}

// Names are never compressed, so no FF FE check is made here.
std::string TextCodec::DecodeName(std::span<const std::byte> bytes) const {
  return jet4_ ? Utf16LeToUtf8(bytes) : CodePageToUtf8(bytes, code_page_);
}

}  // namespace mdb
