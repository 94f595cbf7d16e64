#pragma once
// Close requests from the Windows console. Only *_windows.cc files include
// this.

namespace platform::windows {

// Installs the console handler (once per process).
void ListenForConsoleCloseRequests();

// True when a console close request waits for the program's decision; see
// windows_close_requests_windows.cc.
bool TakeConsoleCloseRequest();

}  // namespace platform::windows
