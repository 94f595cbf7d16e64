#pragma once
// Windows only: the top-level window of a child process, as another program
// on the same desktop finds it (the e2e tests that close the program through
// its window or answer its message boxes).

#ifdef _WIN32

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <chrono>
#include <thread>

#include "support/process_run.h"

namespace e2e {

// The first window of `window_class` that the child shows (visible ones
// only, when asked), waited for up to a minute; nullptr when the child ends
// first.
inline HWND AwaitWindowOf(testsupport::ChildProcess& child, const wchar_t* window_class,
                          bool visible_only) {
  using namespace std::chrono_literals;
  const auto deadline = std::chrono::steady_clock::now() + 60s;
  while (!child.Poll() && std::chrono::steady_clock::now() < deadline) {
    for (HWND window = FindWindowExW(nullptr, nullptr, window_class, nullptr); window != nullptr;
         window = FindWindowExW(nullptr, window, window_class, nullptr)) {
      DWORD process = 0;
      GetWindowThreadProcessId(window, &process);
      if (process == child.id() && (!visible_only || IsWindowVisible(window))) return window;
    }
    std::this_thread::sleep_for(2ms);
  }
  return nullptr;
}

}  // namespace e2e

#endif  // _WIN32
