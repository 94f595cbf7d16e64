#pragma once
// Close requests from outside the program on Windows: console events and
// messages to the program's hidden top-level window. Only *_windows.cc files
// include this.

namespace platform::windows {

// Installs the console handler (once per process).
void ListenForConsoleCloseRequests();

// Opens the hidden top-level window that receives WM_CLOSE and the
// session-end messages (once per process, on a thread of its own). Only the
// program polls for close requests, so the first poll opens it: the tools
// never show a window.
void ListenForWindowCloseRequests();

// The class name of that window, for whoever wants to find it.
inline constexpr wchar_t kCloseRequestWindowClass[] = L"Orlix316ConfigWindow";

// True when a close request waits for the program's decision; see
// windows_close_requests_windows.cc.
bool TakeCloseRequest();

}  // namespace platform::windows
