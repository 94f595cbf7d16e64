#include "platform/windows_close_requests.h"

#include <condition_variable>
#include <cstdint>
#include <mutex>

#include "platform/windows_io.h"

namespace platform::windows {
namespace {

// Close requests from the console (its window closed, logoff, shutdown,
// Ctrl+C, Ctrl+Break). Windows calls the handler on a thread of its own and,
// for close, logoff and shutdown, ends the process as soon as the handler
// returns. So the handler raises the request and waits for the program's
// decision: the poll that takes the request lets the window model decide; an
// accepted request ends the process before the next poll, so the next poll
// tells the handler that the request was refused and the program runs on.
class ConsoleCloseRequests {
 public:
  // On the console thread: returns once the request has been refused.
  void RaiseAndAwaitRefusal() {
    std::unique_lock<std::mutex> lock(mutex_);
    const std::uint64_t mine = ++raised_;
    decided_.wait(lock, [&] { return refused_ >= mine; });
  }

  // On the program's thread: true when a request waits to be decided.
  bool Poll() {
    std::lock_guard<std::mutex> lock(mutex_);
    refused_ = taken_;  // the program is still running: taken ones were refused
    const bool pending = raised_ > taken_;
    taken_ = raised_;
    decided_.notify_all();
    return pending;
  }

 private:
  std::mutex mutex_;
  std::condition_variable decided_;
  std::uint64_t raised_ = 0;
  std::uint64_t taken_ = 0;
  std::uint64_t refused_ = 0;
};

// Run-wide state of the process: the console handler has no other way in.
ConsoleCloseRequests g_console_close_requests;

BOOL WINAPI OnConsoleEvent(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
      g_console_close_requests.RaiseAndAwaitRefusal();
      return TRUE;
    default:
      return FALSE;
  }
}

}  // namespace

void ListenForConsoleCloseRequests() {
  SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
}

bool TakeConsoleCloseRequest() {
  return g_console_close_requests.Poll();
}

}  // namespace platform::windows
