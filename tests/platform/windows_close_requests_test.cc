// Close requests from outside on Windows (run under Wine in CI, on a virtual
// display): WM_CLOSE and the session-end messages to the program's hidden
// window, and console events, become the request that the next poll takes,
// and whoever sent them waits until the program has decided. Here the
// program is still running after the poll, so each request counts as
// refused: the window stays and the session-end query is answered FALSE.

#ifdef _WIN32

#include <gtest/gtest.h>

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <chrono>
#include <future>
#include <memory>
#include <thread>

#include "platform/env.h"

namespace {

using namespace std::chrono_literals;

constexpr wchar_t kWindowClass[] = L"Orlix316ConfigWindow";

// Polls until a close request is taken; false after a few seconds.
bool PollUntilRequested(platform::Env& env) {
  const auto deadline = std::chrono::steady_clock::now() + 10s;
  while (std::chrono::steady_clock::now() < deadline) {
    if (env.PollCloseRequest()) return true;
    std::this_thread::sleep_for(2ms);
  }
  return false;
}

// The hidden window of this process, which the first poll opens.
HWND FindOwnWindow(platform::Env& env) {
  env.PollCloseRequest();
  const auto deadline = std::chrono::steady_clock::now() + 10s;
  while (std::chrono::steady_clock::now() < deadline) {
    for (HWND window = FindWindowExW(nullptr, nullptr, kWindowClass, nullptr); window != nullptr;
         window = FindWindowExW(nullptr, window, kWindowClass, nullptr)) {
      DWORD process = 0;
      GetWindowThreadProcessId(window, &process);
      if (process == GetCurrentProcessId()) return window;
    }
    std::this_thread::sleep_for(5ms);
  }
  return nullptr;
}

struct WindowMessageCase {
  const char* name;
  UINT message;
  WPARAM wparam;
};

class WindowCloseRequests : public ::testing::TestWithParam<WindowMessageCase> {};

TEST_P(WindowCloseRequests, BecomeTheRequestOfTheNextPollAndWaitForItsDecision) {
  const std::unique_ptr<platform::Env> env = platform::MakeSystemEnv(0, nullptr);
  const HWND window = FindOwnWindow(*env);
  ASSERT_NE(window, nullptr) << "no hidden window: Wine needs a display (scripts/test --windows "
                                "runs the tests on Xvfb)";
  EXPECT_FALSE(IsWindowVisible(window));
  EXPECT_FALSE(env->PollCloseRequest()) << "a request without a message";

  const WindowMessageCase& c = GetParam();
  auto answer =
      std::async(std::launch::async, [&] { return SendMessageW(window, c.message, c.wparam, 0); });
  ASSERT_TRUE(PollUntilRequested(*env)) << c.name << " raised no close request";
  EXPECT_EQ(answer.wait_for(200ms), std::future_status::timeout)
      << c.name << " returned before the program decided";
  EXPECT_FALSE(env->PollCloseRequest());  // still running: refused
  ASSERT_EQ(answer.wait_for(10s), std::future_status::ready);
  EXPECT_EQ(answer.get(), 0) << c.name;
  EXPECT_TRUE(IsWindow(window)) << "a refused WM_CLOSE destroyed the window";
}

INSTANTIATE_TEST_SUITE_P(Messages, WindowCloseRequests,
                         ::testing::Values(WindowMessageCase{"WM_CLOSE", WM_CLOSE, 0},
                                           WindowMessageCase{"WM_QUERYENDSESSION",
                                                             WM_QUERYENDSESSION, 0},
                                           WindowMessageCase{"WM_ENDSESSION", WM_ENDSESSION, TRUE}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ConsoleCloseRequests, CtrlCBecomesTheRequestOfTheNextPoll) {
  // A console of this process's own, so that the event reaches only it.
  FreeConsole();
  ASSERT_TRUE(AllocConsole());
  const std::unique_ptr<platform::Env> env = platform::MakeSystemEnv(0, nullptr);
  env->PollCloseRequest();  // nothing pending left from before
  for (int round = 0; round < 2; ++round) {
    ASSERT_TRUE(GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0));
    ASSERT_TRUE(PollUntilRequested(*env)) << "round " << round;
    EXPECT_FALSE(env->PollCloseRequest());  // refused: the handler returns
  }
  FreeConsole();
}

}  // namespace

#endif  // _WIN32
