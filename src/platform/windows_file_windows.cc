/*
 * Implements the Env's File on an owned Windows handle; MakeWindowsFile wraps the handle, its path
 * and a writable flag in a WindowsFile. Each read or write names its own offset through an
 * OVERLAPPED and moves at most 1 MiB per system call, looping until the whole span is done. Write
 * and Truncate refuse a read-only file before the handle is touched, while Sync simply does
 * nothing on one. System failures become Failures with the mapped VB number, and the path appears
 * only in their messages.
 */
#include "platform/windows_file.h"

#include <algorithm>

namespace platform::windows {
namespace {

class WindowsFile : public File {
 public:
  WindowsFile(UniqueHandle handle, std::string path, bool writable)
      : handle_(std::move(handle)), path_(std::move(path)), writable_(writable) {}

  std::uint64_t Size() override {
    LARGE_INTEGER size;
    if (!GetFileSizeEx(handle_.get(), &size)) throw LastError("Cannot inspect", path_);
    return static_cast<std::uint64_t>(size.QuadPart);
  }

  // Fills out completely or throws. A short read loops on at the advanced offset, and a read that
  // yields nothing is kInputPastEnd, whether ReadFile reports ERROR_HANDLE_EOF or returns zero
  // bytes. For example, asking 10 bytes at offset 95 of a 100-byte file gets 5 bytes on the first
  // call, gets 0 on the next, and throws.
  void Read(std::uint64_t offset, std::span<std::byte> out) override {
    std::size_t done = 0;
    while (done < out.size()) {
      OVERLAPPED at = At(offset + done);
      DWORD got = 0;
      // The 1 MiB cap keeps each request within a DWORD; a 3 MiB span takes three calls.
      const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(out.size() - done, 1u << 20));
      if (!ReadFile(handle_.get(), out.data() + done, chunk, &got, &at)) {
        if (GetLastError() != ERROR_HANDLE_EOF) throw LastError("Cannot read", path_);
        got = 0;
      }
      if (got == 0)
        throw Failure(err::kInputPastEnd, kSource, "Read past the end of '" + path_ + "'");
      done += got;
    }
  }

  void Write(std::uint64_t offset, std::span<const std::byte> data) override {
    RequireWritable();
    std::size_t done = 0;
    while (done < data.size()) {
      OVERLAPPED at = At(offset + done);
      DWORD put = 0;
      const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(data.size() - done, 1u << 20));
      if (!WriteFile(handle_.get(), data.data() + done, chunk, &put, &at))
        throw LastError("Cannot write", path_);
      done += put;
    }
  }

  // Sets the end of file to size, which can shrink or extend the file.
  void Truncate(std::uint64_t size) override {
    RequireWritable();
    FILE_END_OF_FILE_INFO end;
    end.EndOfFile.QuadPart = static_cast<LONGLONG>(size);
    if (!SetFileInformationByHandle(handle_.get(), FileEndOfFileInfo, &end, sizeof end)) {
      throw LastError("Cannot truncate", path_);
    }
  }

  void Sync() override {
    if (writable_ && !FlushFileBuffers(handle_.get())) throw LastError("Cannot flush", path_);
  }

  bool Writable() const override { return writable_; }

 private:
  // Splits the 64-bit offset into the two 32-bit halves OVERLAPPED carries; for example
  // 0x100000010 gives Offset 0x10 and OffsetHigh 1.
  static OVERLAPPED At(std::uint64_t offset) {
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(offset & 0xFFFFFFFFu);
    at.OffsetHigh = static_cast<DWORD>(offset >> 32);
    return at;
  }

  void RequireWritable() {
    if (!writable_)
      throw Failure(err::kPermissionDenied, kSource, "'" + path_ + "' is open for reading only");
  }

  UniqueHandle handle_;
  std::string path_;
  bool writable_;
};

}  // namespace

std::unique_ptr<File> MakeWindowsFile(UniqueHandle handle, std::string path, bool writable) {
  return std::make_unique<WindowsFile>(std::move(handle), std::move(path), writable);
}

}  // namespace platform::windows
