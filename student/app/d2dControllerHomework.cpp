/*
 * Starts a homework transfer and hands its outcome back to the window. Initialize builds a fresh
 * scene, the type in the server's reply picks the operation queued there as a job, and the scene's
 * later notification passes through Notify to PostResult, which turns it into a window message.
 * SetEncId has to come before Initialize, because both the request and the job use that id.
 */
#include "student/app/d2dControllerHomework.h"

#include "student/app/SchoolClient.h"

d2dControllerHomework::~d2dControllerHomework() {
  // The worker may still hold the scene: its report must not reach this controller, and
  // the scene's Direct2D objects (of a single-threaded factory) go here, on this thread,
  // not wherever the worker's last reference happens to be dropped.
  if (d2dSceneHomework* scene = GetTypedScene()) {
    scene->DetachParent();
    scene->Activate(false);
    scene->ReleaseControls();
  }
}

void d2dControllerHomework::Initialize() {
  m_scene.Reset();
  CreateScene(&m_scene);
  if (!m_scene || !m_scene->Initialize()) {
    m_scene.Reset();
    throw HomeworkStartError(L"");
  }
  FetchAndQueueJob();
  DiscardDeviceResources();
}

void d2dControllerHomework::FetchAndQueueJob() {
  CString type, clientPath, serverFile, correctionFile, error;
  if (!RequestHomework(m_encId.c_str(), &type, &clientPath, &serverFile, &correctionFile, &error))
    throw HomeworkStartError(error.GetString());
  struct Row {
    const wchar_t* type;
    HomeworkOperation operation;
    const CString* address;
  };
  // A null address row hands the scene a null pointer, not an empty string: type "2" passes none,
  // while type "1" passes the server file's address even if it is empty. A type that matches no
  // row ends in the throw below.
  const Row rows[] = {
      {L"1", HomeworkOperation::Download, &serverFile},
      {L"e", HomeworkOperation::DownloadAndOpen, &serverFile},
      {L"2", HomeworkOperation::Upload, nullptr},
      {L"3", HomeworkOperation::DownloadCorrection, &correctionFile},
      {L"DEL", HomeworkOperation::DeleteFolder, nullptr},
  };
  for (const Row& row : rows) {
    if (type != row.type) continue;
    const std::wstring address = row.address ? row.address->GetString() : L"";
    GetTypedScene()->QueueJob(row.operation, m_encId, std::wstring(clientPath.GetString()),
                              row.address ? &address : nullptr);
    return;
  }
  throw HomeworkStartError(L"");
}

LONG_PTR d2dControllerHomework::Notify(int source, int code, LONG_PTR param, void* data) {
  if (m_scene && source == m_scene->GetId() && source >= 0) {
    if (code != 0) return 0;
    PostResult(param != 0, data ? static_cast<const wchar_t*>(data) : L"");
    return 1;
  }
  return d2dSingleSceneControllerT<d2dSceneHomework>::Notify(source, code, param, data);
}

void d2dControllerHomework::PostResult(bool ok, const std::wstring& message) {
  // Once posted, the result belongs to whoever handles the message; without a window, or when
  // posting fails, it is deleted here.
  HomeworkResult* result = new (std::nothrow) HomeworkResult{ok ? TRUE : FALSE, message};
  if (!result) return;
  if (!m_hwnd || !::PostMessageW(m_hwnd, m_notifyMessage, 0, reinterpret_cast<LPARAM>(result))) delete result;
}
