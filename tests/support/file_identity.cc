/*
 * Reads and sets a file's identity and times through a system Env made for each call. IdentifyFile
 * joins the identity from Stat with the times from GetFileTimes; SetLastWriteTime reads all times,
 * replaces only the last-write part and writes them back, so the creation time is kept.
 */
#include "support/file_identity.h"

#include <gtest/gtest.h>

#include <memory>

#include "platform/env.h"
#include "platform/file_time.h"

namespace testsupport {

std::ostream& operator<<(std::ostream& out, const FileIdentity& file) {
  return out << "identity " << file.identity << ", created " << file.creation << ", written "
             << file.last_write << " +" << file.last_write_below_tick_ns << " ns";
}

FileIdentity IdentifyFile(const std::filesystem::path& path) {
  const std::unique_ptr<platform::Env> env = platform::MakeSystemEnv(0, nullptr);
  const auto stamp = env->Stat(path.string());
  const auto times = env->GetFileTimes(path.string());
  // A file that cannot be read fails the test and yields an all-zero FileIdentity.
  EXPECT_TRUE(stamp && times) << "cannot read " << path;
  if (!stamp || !times) return {};
  return {stamp->identity, times->creation, times->last_write, times->last_write_below_tick_ns};
}

void SetLastWriteTime(const std::filesystem::path& path, std::int64_t seconds,
                      std::int64_t nanoseconds) {
  const std::unique_ptr<platform::Env> env = platform::MakeSystemEnv(0, nullptr);
  auto times = env->GetFileTimes(path.string());
  ASSERT_TRUE(times) << "cannot read " << path;
  times->last_write = platform::FileTimeFromUnix(seconds, nanoseconds);
  // The part below 100 ns is kept on its own: 123 ns gives 23.
  times->last_write_below_tick_ns = static_cast<std::int32_t>(nanoseconds % 100);
  ASSERT_TRUE(env->SetFileTimes(path.string(), *times)) << "cannot set the times of " << path;
}

}  // namespace testsupport
