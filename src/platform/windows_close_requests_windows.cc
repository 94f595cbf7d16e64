#include "platform/windows_close_requests.h"

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

#include "platform/windows_io.h"

namespace platform::windows {
namespace {

// Close requests from outside: the console (its window closed, logoff,
// shutdown, Ctrl+C, Ctrl+Break) and the hidden window (WM_CLOSE,
// WM_QUERYENDSESSION, WM_ENDSESSION). Both arrive on threads of their own,
// and Windows acts as soon as they return: it ends the process after a
// console close, logoff or shutdown event, and ends the session when the
// window allows it. So each raises the request and waits for the program's
// decision: the poll that takes the request lets the window model decide; an
// accepted request ends the process before the next poll, so the next poll
// tells the waiting thread that the request was refused and the program runs
// on.
class CloseRequestGate {
 public:
  // On a system thread: returns once the request has been refused.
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

// Run-wide state of the process: the console handler and the window
// procedure have no other way in.
CloseRequestGate g_close_requests;

BOOL WINAPI OnConsoleEvent(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
      g_close_requests.RaiseAndAwaitRefusal();
      return TRUE;
    default:
      return FALSE;
  }
}

// Returning from these messages means "refused": the window stays (WM_CLOSE
// is not passed on, which would destroy it) and the session does not end
// (FALSE to WM_QUERYENDSESSION). A session that ends anyway (WM_ENDSESSION
// with TRUE) still lets the program decide first.
LRESULT CALLBACK OnWindowMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_CLOSE:
      g_close_requests.RaiseAndAwaitRefusal();
      return 0;
    case WM_QUERYENDSESSION:
      g_close_requests.RaiseAndAwaitRefusal();
      return FALSE;
    case WM_ENDSESSION:
      if (wparam) g_close_requests.RaiseAndAwaitRefusal();
      return 0;
    default:
      return DefWindowProcW(window, message, wparam, lparam);
  }
}

// The window's thread: a top-level window that is never shown (a
// message-only window would not get the session-end broadcast), and its
// message loop for the rest of the process. Without a display (a Wine run
// with no X server) there is no window, and only the console is heard.
void RunHiddenWindow() {
  const HINSTANCE instance = GetModuleHandleW(nullptr);
  WNDCLASSW window_class{};
  window_class.lpfnWndProc = OnWindowMessage;
  window_class.hInstance = instance;
  window_class.lpszClassName = kCloseRequestWindowClass;
  if (RegisterClassW(&window_class) == 0) return;
  const HWND window = CreateWindowExW(
      0, kCloseRequestWindowClass, L"316_Orlix_Config", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT,
      CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, instance, nullptr);
  if (window == nullptr) return;
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

}  // namespace

void ListenForConsoleCloseRequests() {
  static std::once_flag once;
  std::call_once(once, [] { SetConsoleCtrlHandler(OnConsoleEvent, TRUE); });
}

void ListenForWindowCloseRequests() {
  static std::once_flag once;
  std::call_once(once, [] { std::thread(RunHiddenWindow).detach(); });
}

bool TakeCloseRequest() {
  return g_close_requests.Poll();
}

}  // namespace platform::windows
