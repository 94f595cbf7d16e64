// The message box as a person sees it (run under Wine on a virtual display
// in CI): with no scripted answers the program shows the native box. A close
// request at the first poll brings up the cancel question; the test finds the
// box on the screen, reads its title, text and buttons, and presses Enter,
// which takes the default button (No): the run goes on and finishes its job.
//
// With ORLIX_SCREENSHOT_DIR set, the box is also saved there as
// cancel-question.bmp (scripts/screenshot-cancel-question makes the picture
// of the documentation from it).

#ifdef _WIN32

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "e2e/process_window.h"
#include "e2e/program_run.h"
#include "e2e/project_tree.h"

namespace {

using e2e::ProjectTree;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

// The dialog class of message boxes and the control id of their text.
constexpr wchar_t kDialogClass[] = L"#32770";
constexpr int kTextControl = 0xFFFF;

std::string Utf8(const std::wstring& wide) {
  if (wide.empty()) return {};
  const int length = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()),
                                         nullptr, 0, nullptr, nullptr);
  std::string text(static_cast<std::size_t>(length), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), text.data(), length,
                      nullptr, nullptr);
  return text;
}

std::string WindowText(HWND window) {
  std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
  text.resize(
      static_cast<std::size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
  return Utf8(text);
}

// The first message box the process shows; nullptr when it ends first.
HWND BoxOf(testsupport::ChildProcess& child) {
  return e2e::AwaitWindowOf(child, kDialogClass, /*visible_only=*/true);
}

// The window's pixels from the screen, as a 24-bit BMP file.
void SaveScreenshot(HWND window, const fs::path& file) {
  RECT rect;
  GetWindowRect(window, &rect);
  const int width = rect.right - rect.left;
  const int height = rect.bottom - rect.top;
  const HDC screen = GetDC(nullptr);
  const HDC memory = CreateCompatibleDC(screen);
  const HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
  const HGDIOBJ old = SelectObject(memory, bitmap);
  BitBlt(memory, 0, 0, width, height, screen, rect.left, rect.top, SRCCOPY);
  SelectObject(memory, old);

  BITMAPINFOHEADER info{};
  info.biSize = sizeof(info);
  info.biWidth = width;
  info.biHeight = height;  // bottom-up rows, as BMP files keep them
  info.biPlanes = 1;
  info.biBitCount = 24;
  info.biCompression = BI_RGB;
  const std::size_t row = (static_cast<std::size_t>(width) * 3 + 3) & ~std::size_t{3};
  std::vector<char> pixels(row * static_cast<std::size_t>(height));
  GetDIBits(memory, bitmap, 0, static_cast<UINT>(height), pixels.data(),
            reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS);
  DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);

  BITMAPFILEHEADER header{};
  header.bfType = 0x4D42;  // "BM"
  header.bfOffBits = sizeof(header) + sizeof(info);
  header.bfSize = static_cast<DWORD>(header.bfOffBits + pixels.size());
  std::ofstream out(file, std::ios::binary);
  out.write(reinterpret_cast<const char*>(&header), sizeof(header));
  out.write(reinterpret_cast<const char*>(&info), sizeof(info));
  out.write(pixels.data(), static_cast<std::streamsize>(pixels.size()));
}

// Enter, as the keyboard gives it to the control that has the focus.
void PressEnter(HWND box) {
  GUITHREADINFO thread{};
  thread.cbSize = sizeof(thread);
  const DWORD id = GetWindowThreadProcessId(box, nullptr);
  const HWND focus = GetGUIThreadInfo(id, &thread) && thread.hwndFocus ? thread.hwndFocus : box;
  PostMessageW(focus, WM_KEYDOWN, VK_RETURN, 0x001C0001);
  PostMessageW(focus, WM_KEYUP, VK_RETURN, 0xC01C0001);
}

TEST(MessageBoxOnScreen, TheCancelQuestionShowsAsBuiltAndEnterTakesNo) {
  if (auto missing = ProjectTree::MissingProgram()) GTEST_SKIP() << *missing;
  ProjectTree tree;
  tree.WriteSample({});
  ASSERT_EQ(tree.Run(), 0) << tree.ErrorLogText();

  testsupport::ProcessOptions options;
  options.working_folder = tree.root();
  options.detached = true;
  options.error_file = tree.root() / "stderr.txt";
  // No ORLIXCFG_ANSWERS: the program asks a person.
  options.environment = std::vector<std::string>{
      "ORLIX_E2E_USER=abc", "ORLIXCFG_CLOSE_AT=1",
      "ORLIXCFG_TRANSCRIPT=" + (tree.root() / "transcript.jsonl").string(),
      "ORLIXCFG_SERVICEPACK_LOG=" + (tree.root() / "VelmorServicePack.log").string()};
  std::optional<testsupport::ChildProcess> child =
      testsupport::ChildProcess::Start(e2e::ProgramInTree(tree.root()), {}, options);
  ASSERT_TRUE(child);
  const HWND box = BoxOf(*child);
  ASSERT_NE(box, nullptr) << "no message box appeared (Wine needs a display)";

  EXPECT_EQ(WindowText(box), "Cancel?");
  const HWND text = GetDlgItem(box, kTextControl);
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(WindowText(text),
            "Cancel edits?\n\rRemark:\n\rUntil now no changes have been taken over ");
  EXPECT_NE(GetDlgItem(box, IDYES), nullptr);
  EXPECT_NE(GetDlgItem(box, IDNO), nullptr);
  EXPECT_EQ(GetDlgItem(box, IDOK), nullptr);
  EXPECT_EQ(GetDlgItem(box, IDCANCEL), nullptr);
  // The default button is drawn as such; Enter below shows that it acts so.
  const auto is_default = [&](int id) {
    return (GetWindowLongW(GetDlgItem(box, id), GWL_STYLE) & 0x0F) == BS_DEFPUSHBUTTON;
  };
  EXPECT_TRUE(is_default(IDNO));
  EXPECT_FALSE(is_default(IDYES));
  if (const char* folder = std::getenv("ORLIX_SCREENSHOT_DIR")) {
    std::this_thread::sleep_for(500ms);  // let the box finish drawing
    SaveScreenshot(box, fs::path(folder) / "cancel-question.bmp");
  }

  PressEnter(box);
  EXPECT_EQ(child->Wait(), 0) << tree.Stderr();
  const auto boxes = tree.Boxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0]["flags"], 308);
  EXPECT_EQ(boxes[0]["answer"], "no");
  EXPECT_EQ(tree.ErrorLogText().find("abgebrochen"), std::string::npos);
  tree.ExpectFinishedJob();
}

}  // namespace

#endif  // _WIN32
