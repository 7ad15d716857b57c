#include "student/app/dlgPaintboard.h"

#include <map>

#include "student/app/PaintboardTask.h"
#include "student/app/ServerReplies.h"
#include "student/app/appTablet.h"
#include "student/app/d2dControllerPaintboard.h"
#include "student/app/resource.h"
#include "student/ui/d2dSingleSceneController.h"

namespace {

std::map<std::wstring, std::wstring> QueryValues(const CString& query) {
  std::map<std::wstring, std::wstring> values;
  replies::ParseQueryString(std::wstring(query.GetString()), &values);
  return values;
}

}  // namespace

dlgPaintboard::dlgPaintboard(CWnd* parent)
    : dlgTaskScreen(IDD_PAINTBOARD, parent),
      m_canvasSize{PaintboardTask::kDefaultWidth, PaintboardTask::kDefaultHeight},
      m_strokeMode(false),
      m_taskType(0),
      m_download(true),
      m_extension(0) {}

bool dlgPaintboard::ParseQuery(const CString& query) {
  PaintboardTask task;
  const bool named = ReadPaintboardTask(QueryValues(query), &task);
  m_canvasSize = {static_cast<LONG>(task.width), static_cast<LONG>(task.height)};
  m_strokeMode = task.strokeMode;
  m_taskType = task.type;
  m_download = task.download;
  m_encId = task.encId.c_str();
  m_extension = task.extension;
  return named;
}

bool dlgPaintboard::IsOtherEncId(const CString& query) const {
  if (!m_hWnd || !::IsWindow(m_hWnd)) return false;
  const std::map<std::wstring, std::wstring> values = QueryValues(query);
  auto it = values.find(L"encid");
  return it != values.end() && CString(it->second.c_str()) != m_encId;
}

d2dControllerPaintboard* dlgPaintboard::GetPaintboardController() const {
  return static_cast<d2dControllerPaintboard*>(m_controller.Get());
}

void dlgPaintboard::CreateController(ComPtr<d2dControllerSuper>* out) {
  ComPtr<d2dControllerPaintboard> controller;
  d2dControllerPaintboard::CreateInstance(&controller, nullptr, -1);
  *out = controller;
}

void dlgPaintboard::SetParameters() {
  GetPaintboardController()->SetParameters(m_canvasSize, m_strokeMode, m_taskType, m_download,
                                           std::wstring(m_encId.GetString()), m_extension);
}

void dlgPaintboard::ReadRecoveryFile() {
  GetPaintboardController()->LoadRecoveryFile(std::wstring(m_encId.GetString()));
}

void dlgPaintboard::WriteRecoveryFile() {
  GetPaintboardController()->SaveRecoveryFile(std::wstring(m_encId.GetString()));
}

std::wstring dlgPaintboard::FailureText(const std::exception& error) const {
  if (const auto* load = dynamic_cast<const PaintboardLoadError*>(&error)) {
    if (load->Text().empty()) return L"処理に失敗しました。";
    return L"処理に失敗しました。\n\n『" + load->Text() + L"』";
  }
  return dlgTaskScreen::FailureText(error);
}

BOOL dlgPaintboard::ContinueModal() { return theTabletApp.IsScreenMode(1) && dlgTaskScreen::ContinueModal(); }

LRESULT dlgPaintboard::OnSceneResult(WPARAM status, LPARAM payload) {
  if (status != 0) return 0;
  const CString address = payload ? reinterpret_cast<LPCTSTR>(payload) : _T("");
  SaveRecoveryFile();
  NavigateMainBrowser(address);
  m_sent = true;
  OnOK();
  return 0;
}

void dlgPaintboard::OnForceSend() {
  if (m_controller) m_controller->Notify(0, 1, 0, nullptr);
}

void dlgPaintboard::OnDisplayChange(WPARAM wParam, LPARAM lParam) {
  Place(false);
  dlgSceneHost::WindowProc(WM_DISPLAYCHANGE, wParam, lParam);
}

bool dlgPaintboard::HandleOwnMessage(UINT message, WPARAM, LPARAM, LRESULT* result) {
  if (message != WM_KICKIDLE) return false;
  // The scene's answer keeps the loop idling while a replay runs.
  d2dSceneSuper* scene = m_controller ? m_controller->GetActiveSceneObject() : nullptr;
  *result = scene && scene->OnIdle() ? 1 : 0;
  return true;
}
