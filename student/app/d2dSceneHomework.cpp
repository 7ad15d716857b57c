#include "student/app/d2dSceneHomework.h"

#include <objbase.h>
#include <shellapi.h>
#include <shlwapi.h>

#include <algorithm>
#include <cwctype>
#include <stdexcept>

#include "classlib/app.h"
#include "classlib/thread.h"
#include "student/app/SchoolClient.h"
#include "student/app/appTablet.h"

namespace {


DWORD SystemTick() { return ::GetTickCount(); }
void SystemSleep(DWORD milliseconds) { ::Sleep(milliseconds); }
INT_PTR SystemOpen(const wchar_t* path) {
  return reinterpret_cast<INT_PTR>(::ShellExecuteW(nullptr, L"open", path, nullptr, nullptr, SW_SHOWDEFAULT));
}
// Owned by the main window itself: the homework screen, the last pop-up when a refused
// file is reported at once, ends just then and would take the box with it.
void SystemShowOpenFailure(const wchar_t* text) {
  CWnd* main = theTabletApp.m_pMainWnd;
  ::MessageBoxW(main ? main->GetSafeHwnd() : nullptr, text, AfxGetAppName(), MB_ICONEXCLAMATION);
}

const HomeworkSystem kSystem = {SystemTick, SystemSleep, SystemOpen, SystemShowOpenFailure};
const HomeworkSystem* g_system = &kSystem;

// Types that start programs or change the system when opened, whatever the system's own
// association list says (some systems class none of them as dangerous).
const wchar_t* const kDangerousTypes[] = {
    L".exe", L".com", L".bat", L".cmd", L".scr", L".pif", L".msi", L".msp", L".mst", L".js",  L".jse",
    L".vbs", L".vbe", L".wsf", L".wsh", L".ws",  L".ps1", L".psm1", L".hta", L".lnk", L".url", L".reg",
    L".cpl", L".inf", L".ins", L".isp", L".jar", L".msc", L".scf", L".shb", L".shs", L".application",
    L".appref-ms", L".gadget", L".vb", L".sct", L".chm", L".dll", L".sys", L".library-ms", L".settingcontent-ms"};

struct Picture {
  int operation;
  int banner;
};
Picture PicturesOf(HomeworkOperation operation) {
  switch (operation) {
    case HomeworkOperation::Upload: return {511, 507};
    case HomeworkOperation::DownloadCorrection: return {510, 508};
    case HomeworkOperation::DeleteFolder: return {512, 509};
    default: return {510, 506};
  }
}

bool EqualNoCase(const std::wstring& a, const std::wstring& b) { return ::lstrcmpiW(a.c_str(), b.c_str()) == 0; }

// The folder a "DeleteFolder" names: its own path, or for "X\*.*" the folder X.
std::wstring FolderToCheck(std::wstring path) {
  const size_t last = path.find_last_of(L'\\');
  const std::wstring leaf = last == std::wstring::npos ? path : path.substr(last + 1);
  if (leaf.find_first_of(L"*?") != std::wstring::npos) path = last == std::wstring::npos ? L"" : path.substr(0, last);
  while (!path.empty() && path.back() == L'\\') path.pop_back();
  return path;
}

}  // namespace

void SetHomeworkSystemForTest(const HomeworkSystem* system) { g_system = system ? system : &kSystem; }
const HomeworkSystem& SystemHomeworkSystem() { return kSystem; }

bool IsDangerousToOpen(const std::wstring& path) {
  const std::wstring extension = ::PathFindExtensionW(path.c_str());
  if (extension.empty()) return false;
  for (const wchar_t* type : kDangerousTypes)
    if (EqualNoCase(extension, type)) return true;
  return ::AssocIsDangerous(extension.c_str()) != FALSE;
}

d2dSceneHomework::d2dSceneHomework()
    : d2dBackgroundScene(D2D1::ColorF(0x8CC63F)), m_permit(::CreateEventW(nullptr, FALSE, TRUE, nullptr)) {}

d2dSceneHomework::~d2dSceneHomework() {
  ReleaseControls();
  if (m_permit) ::CloseHandle(m_permit);
}

bool d2dSceneHomework::Initialize() {
  if (!m_permit) return false;
  ReleaseControls();
  try {
    d2dControlStatic::CreateInstance(&m_picture, this, IdPicture);
    m_picture->SetStyle(d2dControlStatic::StylePicture, false);
    m_picture->SetImage(510, false);
    m_controls.push_back(m_picture);
    d2dControlLabel::CreateInstance(&m_name, this, IdName);
    m_name->SetStyle(0, false);
    m_name->SetFontScale(0.65f, false);
    m_name->SetTextColor(D2D1::ColorF(D2D1::ColorF::Black));
    m_name->SetTextAlignment(DWRITE_TEXT_ALIGNMENT_CENTER, DWRITE_PARAGRAPH_ALIGNMENT_FAR,
                             DWRITE_WORD_WRAPPING_NO_WRAP, DWRITE_TRIMMING_GRANULARITY_NONE, false);
    m_controls.push_back(m_name);
    d2dControlStatic::CreateInstance(&m_banner, this, IdBanner);
    m_banner->SetStyle(d2dControlStatic::StylePicture, false);
    m_banner->SetImage(506, false);
    m_controls.push_back(m_banner);
  } catch (const std::exception&) {
    ReleaseControls();
    return false;
  }
  return true;
}

void d2dSceneHomework::ReleaseControls() {
  m_controls.clear();
  m_picture.Reset();
  m_name.Reset();
  m_banner.Reset();
}

void d2dSceneHomework::Activate(bool active) {
  d2dSceneSuper::Activate(active);
  if (active) {
    SetFocusById(-1);
    MoveFocus(true);
    StartJob();
  } else {
    DiscardDeviceResources();
  }
}

void d2dSceneHomework::DiscardDeviceResources() {
  d2dSceneSuper::DiscardDeviceResources();
  m_barBrush.Reset();
  m_barTrackBrush.Reset();
}

bool d2dSceneHomework::QueueJob(HomeworkOperation operation, const std::wstring& encId,
                                const std::wstring& clientPath, const std::wstring* address) {
  if (::WaitForSingleObject(m_permit, 0) != WAIT_OBJECT_0) return false;
  m_operation = operation;
  m_encId = encId;
  m_clientPath = clientPath;
  m_address = address ? *address : std::wstring();
  m_baseUrl = theTabletApp.GetBaseUrl().GetString();  // the worker uses this copy
  ::SetEvent(m_permit);
  return true;
}

void d2dSceneHomework::StartJob() {
  if (::WaitForSingleObject(m_permit, 0) != WAIT_OBJECT_0) return;  // one job in the scene's life
  AddRef();  // the worker's reference
  std::wstring name;
  if (m_operation != HomeworkOperation::DeleteFolder) {
    wchar_t buffer[MAX_PATH * 4] = {};
    ::lstrcpynW(buffer, ::PathFindFileNameW(m_clientPath.c_str()), static_cast<int>(std::size(buffer)));
    ::PathRemoveExtensionW(buffer);
    name.assign(buffer);
    if (name.size() > 255) name.resize(255);
  }
  const Picture pictures = PicturesOf(m_operation);
  if (m_picture) m_picture->SetImage(pictures.operation, false);
  if (m_banner) m_banner->SetImage(pictures.banner, false);
  if (m_name) m_name->SetText(name);
  m_layoutSize = {0, 0};  // the pictures' sizes may change the layout
  RequestParent(BridgeRequestInvalidate, 0);
  m_started = true;
  CWinThread* thread =
      AfxBeginThread(HomeworkJobThread, this, THREAD_PRIORITY_NORMAL, 0, CREATE_SUSPENDED, nullptr);
  if (thread) {
    thread->m_bAutoDelete = TRUE;
    thread->ResumeThread();
  } else {
    HomeworkJobThread(this);
  }
}

void d2dSceneHomework::SetProgress(uint64_t done, uint64_t total) {
  m_total.store(total);
  m_done.store(done);
}

void d2dSceneHomework::GetProgress(uint64_t* done, uint64_t* total, bool* finished) const {
  *finished = m_finished.load();
  *total = m_total.load();
  *done = m_done.load();
}

bool d2dSceneHomework::RunJob(std::wstring* error) {
  CString text;
  bool ok = false;
  const TransferProgress progress = [this](uint64_t done, uint64_t total) { SetProgress(done, total); };
  switch (m_operation) {
    case HomeworkOperation::Download:
    case HomeworkOperation::DownloadAndOpen:
      ok = HttpGetToFile(m_address.c_str(), m_clientPath.c_str(), &text, progress);
      break;
    case HomeworkOperation::Upload:
      ok = SendHomeworkFile(m_encId.c_str(), m_clientPath.c_str(), false, &text, m_baseUrl.c_str(), progress);
      break;
    case HomeworkOperation::DownloadCorrection: {
      const std::wstring extension = ::PathFindExtensionW(m_address.c_str());
      std::wstring target;
      const bool strok = EqualNoCase(extension, L".strok");
      if (strok) {
        wchar_t buffer[MAX_PATH * 4] = {};
        ::lstrcpynW(buffer, m_clientPath.c_str(), static_cast<int>(std::size(buffer)));
        ::PathRemoveExtensionW(buffer);
        target = std::wstring(buffer) + L".strok";
      } else {
        target = m_clientPath + extension;
      }
      ok = HttpGetToFile(m_address.c_str(), target.c_str(), &text, progress);
      // The stroke file goes only once its correction is in place.
      if (ok && strok && !EqualNoCase(target, m_clientPath)) ::DeleteFileW(m_clientPath.c_str());
      break;
    }
    case HomeworkOperation::DeleteFolder: {
      const std::wstring folder = FolderToCheck(m_clientPath);
      const DWORD attributes = folder.empty() ? INVALID_FILE_ATTRIBUTES : ::GetFileAttributesW(folder.c_str());
      if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        std::wstring from = m_clientPath;
        while (!from.empty() && from.back() == L'\\') from.pop_back();
        from.push_back(L'\0');  // double NUL at the end
        SHFILEOPSTRUCTW operation = {};
        operation.wFunc = FO_DELETE;
        operation.pFrom = from.c_str();
        operation.fFlags = FOF_NOCONFIRMATION | FOF_SIMPLEPROGRESS | FOF_NOCONFIRMMKDIR;
        ::SHFileOperationW(&operation);
      }
      ok = true;
      break;
    }
  }
  *error = text.GetString();
  return ok;
}

void d2dSceneHomework::ReportAndRelease(bool ok, const std::wstring& error) {
  m_finished = true;
  {
    std::lock_guard<std::mutex> lock(m_reportLock);
    if (IEventBridge* parent = GetParent()) parent->Notify(GetId(), 0, ok ? 1 : 0, const_cast<wchar_t*>(error.c_str()));
  }
  Release();
}

void d2dSceneHomework::DetachParent() {
  std::lock_guard<std::mutex> lock(m_reportLock);
  SetParent(nullptr);
}

void d2dSceneHomework::Layout(const D2D1_RECT_F& r) {
  const D2D1_SIZE_F size = {r.right - r.left, r.bottom - r.top};
  if (m_controls.empty() || (size.width == m_layoutSize.width && size.height == m_layoutSize.height)) return;
  m_layoutSize = size;
  const float s = std::min(size.height / 600.0f, size.width / 1024.0f);
  D2D1_SIZE_F preferred = {0, 0};
  m_picture->GetPreferredSize(&preferred);
  if (preferred.width == 0 || preferred.height == 0) preferred = {820, 200};
  float w = preferred.width * s, h = preferred.height * s;
  float left = (r.left + r.right - w) / 2, top = r.top + 40 * s;
  m_picture->SetRect({left, top, left + w, top + h});
  const float labelTop = top + h;
  m_name->SetRect({r.left, labelTop, r.right, labelTop + 50 * s});
  m_banner->GetPreferredSize(&preferred);
  if (preferred.width == 0 || preferred.height == 0) preferred = {820, 80};
  w = preferred.width * s;
  h = preferred.height * s;
  left = (r.left + r.right - w) / 2;
  top = labelTop + 50 * s + 10 * s;
  m_banner->SetRect({left, top, left + w, top + h});
  // The progress bar under the banner, as wide as it.
  const float barTop = top + h + 20 * s;
  m_progressRect = {left, barTop, left + w, barTop + 16 * s};
}

void d2dSceneHomework::Draw(ID2D1RenderTarget* target, const D2D1_RECT_F* clip) {
  d2dBackgroundScene::Draw(target, clip);
  if (!m_started || m_operation == HomeworkOperation::DeleteFolder) return;
  const D2D1_RECT_F bar = m_progressRect;
  if (bar.right <= bar.left) return;
  if (!m_barBrush) target->CreateSolidColorBrush(D2D1::ColorF(0x1B5E20), &m_barBrush);
  if (!m_barTrackBrush) target->CreateSolidColorBrush(D2D1::ColorF(0xFFFFFF, 0.6f), &m_barTrackBrush);
  if (!m_barBrush || !m_barTrackBrush) return;
  target->FillRectangle(bar, m_barTrackBrush.Get());
  uint64_t done = 0, total = 0;
  bool finished = false;
  GetProgress(&done, &total, &finished);
  const float width = bar.right - bar.left;
  D2D1_RECT_F filled = bar;
  if (finished) {
    // full
  } else if (total > 0) {
    filled.right = bar.left + width * static_cast<float>(std::min(done, total)) / static_cast<float>(total);
  } else {
    // No size known: a block sweeps along while bytes arrive.
    const float block = width / 5;
    const uint64_t step = done / (64 * 1024) + ::GetTickCount() / 250;
    const float position = static_cast<float>(step % 20) / 20.0f * (width - block);
    filled.left = bar.left + position;
    filled.right = filled.left + block;
  }
  if (filled.right > filled.left) target->FillRectangle(filled, m_barBrush.Get());
}

UINT HomeworkJobThread(LPVOID argument) {
  d2dSceneHomework* scene = static_cast<d2dSceneHomework*>(argument);
  // The shell's open wants COM on this thread.
  const HRESULT com = ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
  const DWORD start = g_system->tick();
  std::wstring error;
  const bool ok = scene->RunJob(&error);
  const DWORD elapsed = g_system->tick() - start;
  // Every state banner shows for at least one second.
  if (elapsed < 1000) g_system->sleep(1000 - elapsed);
  const HomeworkOperation operation = scene->GetOperation();
  const std::wstring path = scene->GetClientPath();
  scene->ReportAndRelease(ok, error);
  if (operation == HomeworkOperation::DownloadAndOpen) {
    if (IsDangerousToOpen(path) || g_system->open(path.c_str()) <= 32) g_system->showOpenFailure(L"起動に失敗しました。");
  }
  if (SUCCEEDED(com)) ::CoUninitialize();
  return 1;
}
