// Capture on the blackboard PC (commands 501 to 504): its own bar and the pen software's
// floating windows step out of the picture, the pen software's main window is captured
// when it shows, and the picture is distributed with this PC's own session.
#include <windows.h>

#include <vector>

#include "classlib/sync.h"
#include "teacher/app/appTavLumora.h"
#include "teacher/connect/BoardScreens.h"
#include "teacher/connect/PenWindows.h"

namespace {

// How long the windows of other threads and programs may take, all together, to step out
// of the picture or back: a busy one is waited for, a hung one cannot hold the link.
constexpr DWORD kSettleMs = 2000;

// Waits until each window that still exists is hidden (visible false) or shown, within
// kSettleMs.
void WaitUntilSettled(const std::vector<HWND>& windows, bool visible) {
  const DWORD start = GetTickCount();
  for (;;) {
    bool settled = true;
    for (HWND window : windows)
      if (IsWindow(window) && (IsWindowVisible(window) != FALSE) != visible) settled = false;
    if (settled || GetTickCount() - start >= kSettleMs) return;
    Sleep(10);
  }
}

// Hides the first ten windows of a list that are not minimised; returns how many.
int HideListed(const std::vector<HWND>& list, std::vector<HWND>& hidden) {
  int count = 0;
  for (size_t i = 0; i < list.size() && i < 10; ++i) {
    if (IsIconic(list[i])) continue;
    ShowWindowAsync(list[i], SW_HIDE);
    hidden.push_back(list[i]);
    ++count;
  }
  return count;
}

}  // namespace

void appTavLumora::CaptureBoardScreen(char* reply) {
  HWND top = nullptr;
  {
    std::vector<WindowStackHandle> stack = CopyWindowHandles();
    if (!stack.empty() && (stack.back().kind == WindowKindToolBar || stack.back().kind == WindowKindMiniBar) &&
        stack.back().hwnd && IsWindow(stack.back().hwnd))
      top = stack.back().hwnd;
  }
  // The other threads' windows change as they handle it: asked here, waited for (with a
  // bound) before the capture.
  if (top) ShowWindowAsync(top, SW_HIDE);
  HWND main;
  {
    CSingleLock lock(&m_stateLock, TRUE);
    main = m_pMainWnd ? m_pMainWnd->GetSafeHwnd() : nullptr;
  }
  bool mainHidden = main && IsWindowVisible(main);
  if (mainHidden) ShowWindowAsync(main, SW_HIDE);

  HWND target = nullptr;
  int mode = 0, count = 0;
  std::vector<HWND> hidden;
  bool done = false;
  if (GetProfileString("Cap", "KELTO_PEN_SOFT", "ON").CompareNoCase("ON") == 0) {
    std::vector<HWND> mains, tools;
    EnumWindows(FindPenWindowProc, reinterpret_cast<LPARAM>(&mains));
    if (!mains.empty() && !IsIconic(mains[0])) {
      target = mains[0];
      mode = 1;
      count = 1;
    }
    EnumWindows(FindPenToolbarProc, reinterpret_cast<LPARAM>(&tools));
    count += HideListed(tools, hidden);
    done = count >= 1;
  }
  if (!done && GetProfileString("Cap", "Inkrest", "ON").CompareNoCase("ON") == 0) {
    std::vector<HWND> ink;
    EnumWindows(FindInkrestWindowProc, reinterpret_cast<LPARAM>(&ink));
    count += HideListed(ink, hidden);
    done = count >= 1;
  }
  if (!done) {
    int rules = static_cast<int>(GetProfileInt("Cap", "Max", 0));
    for (int n = 1; n <= rules; ++n) {
      CString section;
      section.Format("Cap_%d", n);
      CString text = GetProfileString(section, "Text", "");
      CString className = GetProfileString(section, "Class", "");
      if (text.IsEmpty() && className.IsEmpty()) break;
      if (className.IsEmpty()) continue;
      if (HWND window = FindWindowA(className, nullptr)) {
        target = window;
        mode = static_cast<int>(GetProfileInt(section, "mode", 0));
        break;
      }
    }
  }
  std::vector<HWND> steppedAside = hidden;
  if (top) steppedAside.push_back(top);
  if (mainHidden) steppedAside.push_back(main);
  WaitUntilSettled(steppedAside, false);
  BoardSleep(500);
  CaptureScreen(target, mode);

  CString lesson = LessonFolderName(m_subjectScreenPath);
  CString text;
  {
    CSingleLock lock(&m_stateLock, TRUE);
    auto zero = [](const CString& s) { return s.IsEmpty() ? CString("0") : s; };
    text.Format("%d,%s,%s,%s,%s,%s", m_activity, zero(m_paintboardId).GetString(), zero(m_homeworkId).GetString(),
                zero(m_practiceId).GetString(), zero(m_socialReadingId).GetString(), lesson.GetString());
  }
  if (reply) lstrcpynA(reply, text, 1024);

  for (HWND window : hidden) ShowWindowAsync(window, SW_SHOWNA);
  if (mainHidden) ShowWindowAsync(main, SW_SHOW);
  if (top) ShowWindowAsync(top, SW_SHOW);
  WaitUntilSettled(steppedAside, true);
}
