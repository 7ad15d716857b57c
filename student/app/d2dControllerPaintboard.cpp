/*
 * Runs the paint screen on two scenes, one for drawing and one showing the distributed picture,
 * with at most one active. SetParameters must come before Initialize, which builds both scenes and
 * loads the background and any earlier strokes; nothing is drawn until SetActiveScene picks a
 * scene. Notifications from the scenes then switch between them or send the drawing. The path of
 * the downloaded picture is shared state: loading sets it, the picture scene displays it, and the
 * file is deleted before the next load and on destruction.
 */
#include "student/app/d2dControllerPaintboard.h"

#include <vector>

#include "student/app/PaintboardTask.h"
#include "student/app/SchoolClient.h"
#include "student/app/appTablet.h"

namespace {

std::string Narrow(const std::wstring& text) {
  // The first call only measures. Because the length is passed explicitly, the count has no
  // terminator in it, and empty text gives 0 and an empty result.
  const int n = WideCharToMultiByte(CP_ACP, 0, text.c_str(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
  std::string out(n > 0 ? n : 0, '\0');
  if (n > 0) WideCharToMultiByte(CP_ACP, 0, text.c_str(), static_cast<int>(text.size()), &out[0], n, nullptr, nullptr);
  return out;
}

// "#RRGGBB" as 0xRRGGBB; white when the text is empty or of another form.
uint32_t ColourFromText(const CString& text) {
  if (text.GetLength() != 7 || text[0] != L'#') return 0xFFFFFF;
  uint32_t value = 0;
  for (int i = 1; i < 7; ++i) {
    const wchar_t c = text[i];
    const int digit = c >= L'0' && c <= L'9' ? c - L'0' : c >= L'A' && c <= L'F' ? c - L'A' + 10
                      : c >= L'a' && c <= L'f' ? c - L'a' + 10 : -1;
    if (digit < 0) return 0xFFFFFF;
    // Each digit shifts the earlier ones up by four bits: "#0000A5" reaches 10 at the A and then
    // 10 * 16 + 5 = 165, which is 0xA5.
    value = value * 16 + static_cast<uint32_t>(digit);
  }
  return value;
}

PaintboardConfig ConfigOfApplication() {
  PaintboardConfig config;
  config.hakushiGousei = theTabletApp.m_hakushiGousei;
  config.pictSendPng = theTabletApp.m_pictSendPng;
  config.backgroundFill = theTabletApp.m_backgroundFill;
  config.style = static_cast<int>(theTabletApp.GetProfileInt(_T("config"), _T("style"), 1));
  return config;
}

}  // namespace

PaintboardLoadError::PaintboardLoadError(const std::wstring& text) : std::runtime_error(Narrow(text)), m_text(text) {}

d2dControllerPaintboard::~d2dControllerPaintboard() {
  DeleteDownload();
  ReleaseScenes();
}

void d2dControllerPaintboard::SetParameters(const SIZE& canvasSize, bool strokeMode, int type, bool download,
                                            const std::wstring& taskId, int extension) {
  m_canvasSize = canvasSize;
  m_strokeMode = strokeMode;
  m_type = type;
  m_download = download;
  m_taskId = taskId;
  m_extension = extension;
}

// The active pointer is cleared before the references are dropped, so it cannot be left pointing
// at a scene that is gone. It also works when no scene exists, as on the first Initialize.
void d2dControllerPaintboard::ReleaseScenes() {
  if (m_activeScene) m_activeScene->Activate(false);
  m_activeScene = nullptr;
  m_drawing.Reset();
  m_picture.Reset();
}

void d2dControllerPaintboard::DeleteDownload() {
  // Only a download is a file of ours; otherwise the path is the server's address.
  if (m_download && !m_localPicture.empty()) DeleteFileW(m_localPicture.c_str());
  m_localPicture.clear();
}

void d2dControllerPaintboard::Initialize() {
  // A failure at any step drops both scenes, so a half-built pair is never kept. The bare rethrow
  // preserves the exception's own type, and a PaintboardLoadError reaches the caller with its
  // text.
  try {
    m_config = ConfigOfApplication();
    ReleaseScenes();
    d2dScenePaintboard::CreateInstance(&m_drawing, this, 0);
    m_drawing->SetConfig(m_config);
    if (LPCTSTR folder = theTabletApp.MakeTempPath(nullptr, nullptr, 0)) m_drawing->SetRecoveryFolder(folder);
    if (!m_drawing->Initialize()) throw std::runtime_error("");
    // A canvas that cannot be made could not hold a drawing: the screen does not open.
    if (!m_drawing->SetCanvasSize(m_canvasSize)) throw std::runtime_error("");
    m_drawing->SetBackgroundAllowed(m_type == 2 || m_config.backgroundFill);
    m_drawing->SetStrokeMode(m_strokeMode);
    m_drawing->SetPictureMode(m_type == 2);

    d2dScenePaintboardConfirm::CreateInstance(&m_picture, this, 1);
    if (!m_picture->Initialize()) throw std::runtime_error("");

    const bool loaded = m_extension == 1 ? LoadExbExt() : LoadDistributionImage();
    if (!loaded) throw PaintboardLoadError(std::wstring(m_error.GetString()));
    DiscardDeviceResources();
  } catch (const std::exception&) {
    ReleaseScenes();
    throw;
  }
}

bool d2dControllerPaintboard::LoadDistributionImage() {
  m_error.Empty();
  // Must run before the path is overwritten below, or the previous download could no longer be
  // found and deleted.
  DeleteDownload();
  CString picture;
  bool centred = false;
  if (!RequestDistributionImg(m_taskId.c_str(), &picture, m_download, &centred, &m_error)) return false;
  // Without a download the path stays empty, so the background is applied without a picture and
  // ShowDistributionImage does nothing.
  if (!m_download) picture.Empty();
  m_localPicture = picture.GetString();
  m_drawing->ApplyBackground(m_localPicture, nullptr, m_type, centred, 0xFFFFFF);
  return true;
}

// Restores earlier work in one of three ways: strokes alone when nothing is downloaded, the
// student's own picture with strokes, or, for type 2 without such a picture, the distributed
// picture with strokes. The stroke file is temporary and is deleted once it has been applied.
bool d2dControllerPaintboard::LoadExbExt() {
  m_error.Empty();
  DeleteDownload();
  CString picture, strokeAddress, colourText;
  bool centred = false;
  if (!RequestExbExt(m_taskId.c_str(), m_type, &picture, m_download, &centred, &strokeAddress, &colourText, &m_error))
    return false;
  if (!m_download) {
    // Nothing is used from the server but the earlier work itself.
    std::wstring strokeFile;
    if (!strokeAddress.IsEmpty()) {
      CString temp;
      // A failed fetch is not an error here: the name stays empty and the canvas opens without the
      // earlier strokes.
      if (HttpGetToTempFile(strokeAddress, &temp, nullptr)) strokeFile = temp.GetString();
    }
    m_drawing->ApplyBackground(std::wstring(), strokeFile.empty() ? nullptr : &strokeFile, m_type, centred,
                               ColourFromText(colourText));
    if (!strokeFile.empty()) DeleteFileW(strokeFile.c_str());
    return true;
  }
  const std::wstring strokeFile = strokeAddress.GetString();
  m_localPicture = picture.GetString();
  if (m_type != 2 || !m_localPicture.empty()) {
    // Restored work counts as modified once it has been applied.
    if (m_drawing->ApplyBackground(m_localPicture, strokeFile.empty() ? nullptr : &strokeFile, m_type, centred,
                                   0xFFFFFF))
      m_drawing->SetModified(true);
  } else {
    // No picture of the student's: the distributed one, with the earlier drawing kept.
    if (!RequestDistributionImg(m_taskId.c_str(), &picture, true, &centred, &m_error)) {
      if (!strokeFile.empty()) DeleteFileW(strokeFile.c_str());
      return false;
    }
    m_localPicture = picture.GetString();
    // Here the picture is only the distributed one, so the drawing counts as modified only if
    // there were earlier strokes as well.
    if (m_drawing->ApplyBackground(m_localPicture, strokeFile.empty() ? nullptr : &strokeFile, m_type, centred,
                                   0xFFFFFF) &&
        !strokeFile.empty())
      m_drawing->SetModified(true);
  }
  if (!strokeFile.empty()) DeleteFileW(strokeFile.c_str());
  return true;
}

void d2dControllerPaintboard::LoadRecoveryFile(const std::wstring& taskId) {
  if (m_drawing) m_drawing->LoadRecoveryFile(taskId, true);
}

bool d2dControllerPaintboard::SaveRecoveryFile(const std::wstring& taskId) {
  return m_drawing && m_drawing->SaveRecoveryFile(taskId);
}

// Sources 0 and 1 are the numbers the drawing and picture scenes were created with. The drawing
// scene asks for the picture with code 0 and for sending with code 1; code 0 from the picture
// scene leads back to the drawing.
LONG_PTR d2dControllerPaintboard::Notify(int source, int code, LONG_PTR param, void* data) {
  if (source == 0 && code == 0) {
    ShowDistributionImage();
    return 0;
  }
  if (source == 0 && code == 1) {
    SendPaintData();
    return 0;
  }
  if (source == 1 && code == 0) {
    SetActiveScene(0, false);
    return 0;
  }
  return d2dControllerSuper::Notify(source, code, param, data);
}

void d2dControllerPaintboard::ShowDistributionImage() {
  if (m_localPicture.empty() || !m_picture) return;
  m_picture->SetPicture(m_localPicture);
  SetActiveScene(1, false);
}

void d2dControllerPaintboard::SendPaintData() {
  if (!m_drawing) return;
  std::vector<BYTE> picture, strokes, background;
  std::wstring colourText;
  // Exactly one of picture and strokes is requested, depending on the stroke mode; the background
  // is added only for type 2.
  if (!m_drawing->ExportForSend(m_strokeMode ? nullptr : &picture, m_strokeMode ? &strokes : nullptr,
                                m_type == 2 ? &background : nullptr, &colourText))
    return;
  if (!m_drawing->HasChosenBackground()) return;
  std::vector<BYTE>& data = m_strokeMode ? strokes : picture;
  // Stroke data below the minimum length, an empty result included, is replaced by the placeholder
  // before sending.
  if (m_strokeMode && data.size() < kShortestStrokeData) {
    const std::vector<uint8_t> placeholder = PlaceholderStrokeData();
    data.assign(placeholder.begin(), placeholder.end());
  }
  const bool withBackground = m_type == 2 && !background.empty();
  // The window message carries a pointer into this local string, so it is valid only until the
  // send returns; a receiver that needs the address longer has to copy it.
  CString confirmUrl;
  if (!SendStudentPaintData(m_taskId.c_str(), m_strokeMode, data.data(), data.size(),
                            withBackground ? background.data() : nullptr, withBackground ? background.size() : 0,
                            colourText.c_str(), &confirmUrl, nullptr))
    return;  // the student may send again
  // Sent, not posted: the recovery file is written and the screen ends within this call.
  if (!confirmUrl.IsEmpty() && m_hwnd)
    SendMessageW(m_hwnd, m_notifyMessage, 0, reinterpret_cast<LPARAM>(confirmUrl.GetString()));
}

// An index other than 0 or 1 leaves no scene active. The old scene is deactivated before the new
// one is activated and laid out; choosing the current scene again only repaints. UpdateWindow
// makes the repaint happen now instead of when the message queue gets to it.
void d2dControllerPaintboard::SetActiveScene(int index, bool) {
  d2dSceneSuper* next = index == 0 ? static_cast<d2dSceneSuper*>(m_drawing.Get())
                                   : index == 1 ? static_cast<d2dSceneSuper*>(m_picture.Get()) : nullptr;
  if (next != m_activeScene) {
    if (m_activeScene) m_activeScene->Activate(false);
    m_activeScene = next;
    if (m_activeScene) {
      m_activeScene->Activate(true);
      Layout(m_activeScene);
    }
  }
  if (m_hwnd) {
    InvalidateRect(m_hwnd, nullptr, FALSE);
    UpdateWindow(m_hwnd);
  }
}

// Returns 2 when neither scene is active. The null checks matter because an unset active scene
// would otherwise equal an unset drawing scene.
int d2dControllerPaintboard::GetActiveScene() {
  if (m_activeScene && m_activeScene == m_drawing.Get()) return 0;
  if (m_activeScene && m_activeScene == m_picture.Get()) return 1;
  return 2;
}

void d2dControllerPaintboard::DiscardDeviceResources() {
  d2dControllerSuper::DiscardDeviceResources();
  // The inactive scene is included, since it may still hold resources from the time it was shown.
  if (m_drawing) m_drawing->DiscardDeviceResources();
  if (m_picture) m_picture->DiscardDeviceResources();
}

void d2dControllerPaintboard::DrawScene() {
  if (m_renderTarget && m_activeScene) m_activeScene->Draw(m_renderTarget.Get(), nullptr);
}
