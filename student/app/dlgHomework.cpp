/*
 * Runs one homework transfer as a modal screen. ParseQuery must have stored the task's id before
 * DoModal, since OnInitDialog hands it to the controller and starts the transfer at once. The
 * outcome comes back as a posted WM_APP_SCENE_RESULT carrying a heap-allocated HomeworkResult,
 * which OnSceneResult owns and turns into the dialog's end code. WindowProc redraws on a timer
 * meanwhile and, on destruction, frees results that arrived too late.
 */
#include "student/app/dlgHomework.h"

#include <map>
#include <memory>

#include "classlib/app.h"
#include "student/app/SchoolClient.h"
#include "student/app/ServerReplies.h"
#include "student/app/appTablet.h"
#include "student/app/d2dControllerHomework.h"
#include "student/app/dlgMainBrowser.h"
#include "student/app/resource.h"

namespace {

std::wstring FailureText(const std::exception& error) {
  if (const auto* start = dynamic_cast<const HomeworkStartError*>(&error)) {
    if (start->Text().empty()) return L"処理に失敗しました。";
    return L"処理に失敗しました。\n\n『" + start->Text() + L"』";
  }
  return SceneFailureText(error);
}

int OwnCaptionHeight(HWND window) {
  const LONG_PTR style = ::GetWindowLongPtr(window, GWL_STYLE);
  // WS_CAPTION consists of two bits, one of them WS_BORDER, so the whole mask is compared; a
  // window with only a border counts as having no caption.
  return (style & WS_CAPTION) == WS_CAPTION ? ::GetSystemMetrics(SM_CYCAPTION) : 0;
}

}  // namespace

dlgHomework::dlgHomework(CWnd* parent) : dlgSceneHost(IDD_HOMEWORK, parent) {}

bool dlgHomework::ParseQuery(const CString& query) {
  // Cleared first, so a query without an encid fails instead of reusing the id of the previous
  // task.
  m_encId.Empty();
  std::map<std::wstring, std::wstring> values;
  replies::ParseQueryString(std::wstring(query.GetString()), &values);
  auto it = values.find(L"encid");
  if (it != values.end()) m_encId = it->second.c_str();
  return !m_encId.IsEmpty();
}

d2dControllerHomework* dlgHomework::GetHomeworkController() const {
  return static_cast<d2dControllerHomework*>(m_controller.Get());
}

void dlgHomework::CreateController(ComPtr<d2dControllerSuper>* out) {
  ComPtr<d2dControllerHomework> controller;
  d2dControllerHomework::CreateInstance(&controller, nullptr, -1);
  *out = controller;
}

BOOL dlgHomework::OnInitDialog() {
  CDialog::OnInitDialog();
  try {
    if (theTabletApp.m_dataFolder.IsEmpty()) throw HomeworkStartError(L"宿題の保存先フォルダが指定されていません。");
    m_controller.Reset();
    CreateController(&m_controller);
    if (!m_controller) throw HomeworkStartError(L"");
    // The window is attached and the id set before scene 0 becomes active, because the transfer
    // starts there and reports to this window.
    m_controller->AttachWindow(m_hWnd, WM_APP_SCENE_RESULT);
    GetHomeworkController()->SetEncId(std::wstring(m_encId.GetString()));
    SetUpController(m_controller.Get());
    m_controller->Initialize();
    m_controller->SetActiveScene(0, false);  // starts the transfer
    SetTabletPenServiceProperty(m_hWnd, PenServiceFlags(), true);
    Place();
    SetTimer(kProgressTimer, 250, nullptr);
    AfterBuild();
  } catch (const std::exception& error) {
    // The controller is dropped before the error box opens, as the box pumps messages while it
    // waits.
    m_controller.Reset();
    ShowFailure(FailureText(error));
    EndDialog(3);
  }
  return TRUE;
}

void dlgHomework::Place() {
  if (theTabletApp.m_maximize) {
    ShowWindow(SW_MAXIMIZE);
    return;
  }
  RECT work;
  ::SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0);
  // Raising the top also adds to the height: with a 23 pixel caption and a work area from 0 to
  // 1000, the window runs from -23 to 1000.
  if (!theTabletApp.m_titleBar) work.top -= OwnCaptionHeight(m_hWnd);
  SetWindowPos(nullptr, work.left, work.top, work.right - work.left, work.bottom - work.top,
               SWP_NOZORDER | SWP_NOACTIVATE);
}

BOOL dlgHomework::ContinueModal() { return theTabletApp.IsScreenMode(4) && dlgSceneHost::ContinueModal(); }

void dlgHomework::ShowError(const std::wstring& text) { AfxMessageBox(text.c_str(), MB_ICONEXCLAMATION); }

LRESULT dlgHomework::OnSceneResult(WPARAM status, LPARAM payload) {
  // Only status 0 carries a result to act on. From here the unique_ptr owns the payload and frees
  // it on every path.
  if (status != 0) return 0;
  std::unique_ptr<HomeworkResult> result(reinterpret_cast<HomeworkResult*>(payload));
  if (!result) return 0;
  KillTimer(kProgressTimer);
  if (result->ok) {
    CString url;
    ByteBuffer body;
    BuildHomeworkEndRequest(m_encId, &url, &body);
    CString header;
    header.Format(_T("Content-Type: multipart/form-data; charset=utf-8; boundary=%s\r\n"), MultipartBoundary);
    // The end request goes through the main browser, so its answer appears there as a page once
    // this screen has closed.
    if (theTabletApp.m_mainBrowser && theTabletApp.m_mainBrowser->GetSafeHwnd())
      theTabletApp.m_mainBrowser->Navigate(url, 0, nullptr, header, body.data(), static_cast<DWORD>(body.size()));
    EndDialog(1);
  } else {
    ShowError(result->message.empty() ? std::wstring(L"エラーが発生しました。")
                                      : L"エラーが発生しました。\n\n『" + result->message + L"』");
    EndDialog(2);
  }
  return 0;
}

void dlgHomework::DiscardLateResult(std::unique_ptr<HomeworkResult>) {}

LRESULT dlgHomework::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_TIMER && wParam == kProgressTimer) {
    InvalidateRect(nullptr, FALSE);
    return 0;
  }
  if (message != WM_DESTROY) return dlgSceneHost::WindowProc(message, wParam, lParam);
  // The controller goes first, so that no result is posted after the queue is emptied; a
  // result posted as the screen ended comes to nobody else, and the screen acts on none.
  const LRESULT result = dlgSceneHost::WindowProc(message, wParam, lParam);
  MSG late;
  // Only this window's result messages are removed; the payload is cast under the same status 0
  // rule as in OnSceneResult.
  while (::PeekMessageW(&late, m_hWnd, WM_APP_SCENE_RESULT, WM_APP_SCENE_RESULT, PM_REMOVE))
    if (late.wParam == 0 && late.lParam)
      DiscardLateResult(std::unique_ptr<HomeworkResult>(reinterpret_cast<HomeworkResult*>(late.lParam)));
  return result;
}
