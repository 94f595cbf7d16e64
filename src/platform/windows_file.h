#pragma once
// An open file of the Windows Env: reads and writes at offsets through the
// handle. Only *_windows.cc files include this.

#include <memory>
#include <string>

#include "platform/env.h"
#include "platform/windows_io.h"

namespace platform::windows {

std::unique_ptr<File> MakeWindowsFile(UniqueHandle handle, std::string path, bool writable);

}  // namespace platform::windows
