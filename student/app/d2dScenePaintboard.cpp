#include "student/app/d2dScenePaintboard.h"

#include <algorithm>
#include <cmath>

#include "stroke/FileMap.h"
#include "student/app/AtomicFile.h"
#include "student/app/RecoveryFile.h"
#include "student/ui/d2dControlBackdrop.h"

namespace {

struct ButtonRow {
  int id, normal, pressed, mode;
  uint32_t colour;
};
// Picture ids for style 1; mode 2 buttons show their pressed picture while selected.
constexpr ButtonRow kButtons[] = {
    {1, 402, 0, 0, 0},          {2, 403, 404, 2, 0},        {3, 405, 406, 2, 0},
    {4, 407, 408, 2, 0},        {5, 409, 0, 0, 0},          {6, 410, 0, 0, 0},
    {7, 430, 431, 2, 0},        {8, 411, 412, 2, 0x008080}, {9, 413, 414, 2, 0xFFFFFF},
    {10, 415, 416, 2, 0xFB82BA}, {11, 417, 418, 2, 0x3082FB}, {12, 419, 420, 2, 0xFB4141},
    {13, 421, 422, 2, 0xFBFB00}, {14, 423, 424, 2, 0x38B249}, {15, 425, 426, 2, 0x8A9292},
    {16, 427, 428, 2, 0x000000}, {17, 429, 0, 0, 0},
};
constexpr int kCanvasId = 18;

D2D1_COLOR_F Rgb(uint32_t rgb) {
  return D2D1::ColorF(((rgb >> 16) & 0xFF) / 255.0f, ((rgb >> 8) & 0xFF) / 255.0f, (rgb & 0xFF) / 255.0f, 1.0f);
}

int StyleOffset(int style) { return style == 2 ? 30 : style == 3 ? 60 : 0; }

// Preferred size of a button shrunk to a limit on one side (keeping its aspect) and scaled.
D2D1_SIZE_F Shrunk(d2dControlSuper* control, float maxWidth, float maxHeight, float s) {
  D2D1_SIZE_F size = {0, 0};
  control->GetPreferredSize(&size);
  if (maxWidth > 0 && size.width > maxWidth && size.width > 0) {
    size.height = size.height * maxWidth / size.width;
    size.width = maxWidth;
  }
  if (maxHeight > 0 && size.height > maxHeight && size.height > 0) {
    size.width = size.width * maxHeight / size.height;
    size.height = maxHeight;
  }
  return D2D1::SizeF(size.width * s, size.height * s);
}

std::u16string ToU16(const std::wstring& text) { return std::u16string(text.begin(), text.end()); }

bool EndsWithNoCase(const std::wstring& text, const wchar_t* suffix) {
  const size_t n = wcslen(suffix);
  return text.size() >= n && _wcsicmp(text.c_str() + text.size() - n, suffix) == 0;
}

}  // namespace

// ---- guards ----

d2dScenePaintboard::ButtonDisabledManager::ButtonDisabledManager(d2dControlSuper* control)
    : m_control(control), m_wasEnabled(control->IsEnabled()) {
  control->SetEnabled(false);
}

d2dScenePaintboard::ButtonDisabledManager::~ButtonDisabledManager() { m_control->SetEnabled(m_wasEnabled); }

// ---- build ----

d2dScenePaintboard::d2dScenePaintboard() : d2dBackgroundScene(D2D1::ColorF(0x595959)) {
  wchar_t folder[MAX_PATH + 1] = {};
  if (GetTempPathW(MAX_PATH, folder)) m_recoveryFolder = folder;
}

uint32_t d2dScenePaintboard::ColourOfButton(int id) {
  for (const ButtonRow& row : kButtons)
    if (row.id == id && id >= 8 && id <= 16) return row.colour;
  return 0x000000;
}

void d2dScenePaintboard::PictureIdsOfButton(int id, int style, int* normal, int* pressed) {
  *normal = *pressed = 0;
  for (const ButtonRow& row : kButtons) {
    if (row.id != id) continue;
    *normal = row.normal + StyleOffset(style);
    *pressed = row.pressed ? row.pressed + StyleOffset(style) : 0;
  }
}

void d2dScenePaintboard::SetConfig(const PaintboardConfig& config) {
  m_config = config;
  if (m_canvas) m_canvas->SetConfig(config);
}

void d2dScenePaintboard::SetPrompts(IPaintboardPrompts* prompts) {
  m_prompts = prompts;
  if (m_canvas) m_canvas->SetPrompts(prompts);
}

IPaintboardPrompts* d2dScenePaintboard::Prompts() const { return m_prompts ? m_prompts : GetDefaultPaintboardPrompts(); }

bool d2dScenePaintboard::Initialize() {
  const int style = m_config.style == 2 || m_config.style == 3 ? m_config.style : 1;
  ReleaseControls();
  try {
    ComPtr<d2dControlBackdrop> panel;
    d2dControlBackdrop::CreateInstance(&panel, this, 0);
    m_panel = panel;
    m_panel->SetStyle(d2dControlStatic::StyleFill, false);
    m_panel->SetBackgroundColor(Rgb(style == 1 ? 0x006837 : 0xA0B9CD), false);
    m_controls.push_back(m_panel);
    for (const ButtonRow& row : kButtons) {
      ComPtr<d2dControlButton> button;
      d2dControlButton::CreateInstance(&button, this, row.id);
      int normal = 0, pressed = 0;
      PictureIdsOfButton(row.id, style, &normal, &pressed);
      button->SetImages(normal, pressed);
      if (row.mode == 2) button->SetMode(d2dControlButton::ModeSelect);
      m_buttons[row.id] = button;
      m_controls.push_back(button);
    }
    d2dControlPaintboard::CreateInstance(&m_canvas, this, kCanvasId);
    m_canvas->SetConfig(m_config);
    m_canvas->SetPrompts(m_prompts);
    m_controls.push_back(m_canvas);
  } catch (...) {
    ReleaseControls();
    return false;
  }
  m_penWidthChoice = 3;
  m_eraserWidthChoice = 4;
  SelectWidth(3);
  SelectColour(16);
  m_canvas->SetCentered(false);
  SetPictureMode(false);
  return true;
}

void d2dScenePaintboard::ReleaseControls() {
  m_guards.clear();
  m_panel.Reset();
  for (auto& button : m_buttons) button.Reset();
  m_canvas.Reset();
  d2dSceneSuper::ReleaseControls();
  m_layoutSize = D2D1::SizeF(0, 0);
}

d2dControlButton* d2dScenePaintboard::GetButton(int id) const {
  return id >= 1 && id <= 17 ? m_buttons[id].Get() : nullptr;
}

HWND d2dScenePaintboard::Window() { return reinterpret_cast<HWND>(RequestParent(BridgeRequestWindow)); }

int d2dScenePaintboard::Ask(const wchar_t* title, const wchar_t* text, bool twoButtons) {
  HWND window = Window();
  HWND owner = window ? GetLastActivePopup(window) : nullptr;
  if (window) InvalidateRect(window, nullptr, FALSE);
  IPaintboardPrompts* prompts = Prompts();
  int answer = prompts ? prompts->Ask(owner, title, text, twoButtons ? L"はい" : L"OK", twoButtons ? L"いいえ" : nullptr)
                       : 2;
  if (window) InvalidateRect(window, nullptr, FALSE);
  return answer;
}

// ---- selections ----

int d2dScenePaintboard::SelectWidth(int id) {
  const int counted = id == 2 || id == 4 ? id : 3;
  for (int b = 2; b <= 4; ++b)
    if (m_buttons[b]) m_buttons[b]->SetSelected(b == id, true);
  if (m_canvas) m_canvas->SetPenWidth(counted == 2 ? 3.0f : counted == 4 ? 12.0f : 7.0f);
  RequestParent(BridgeRequestInvalidate);
  return counted;
}

void d2dScenePaintboard::SelectColour(int id) {
  for (int b = 8; b <= 16; ++b)
    if (m_buttons[b]) m_buttons[b]->SetSelected(b == id, true);
  if (m_buttons[6]) m_buttons[6]->SetEnabled(id != 8);
  if (m_canvas) m_canvas->SetPen(Rgb(ColourOfButton(id)), id == 8);
  RequestParent(BridgeRequestInvalidate);
}

void d2dScenePaintboard::DisableAllButtons(bool release) {
  if (release) {
    m_guards.clear();
    return;
  }
  if (!m_guards.empty()) return;
  for (auto& control : m_controls) {
    if (control.Get() == m_panel.Get() || control.Get() == m_buttons[7].Get()) continue;
    m_guards.push_back(std::make_shared<ButtonDisabledManager>(control.Get()));
  }
}

// ---- commands ----

LONG_PTR d2dScenePaintboard::Notify(int source, int code, LONG_PTR param, void* data) {
  if (source < 1 || source > 18) return d2dBackgroundScene::Notify(source, code, param, data);
  if (code != 0) return 0;
  switch (source) {
    case 1:
      ReportToParent(0);
      break;
    case 2: case 3: case 4:
      if (m_buttons[8] && m_buttons[8]->IsSelected())
        m_eraserWidthChoice = SelectWidth(source);
      else
        m_penWidthChoice = SelectWidth(source);
      break;
    case 5:
      OnClear();
      break;
    case 6:
      OnBackground();
      break;
    case 7:
      OnReplayButton();
      break;
    case 8:
      SelectWidth(m_eraserWidthChoice);
      SelectColour(8);
      break;
    case 17:
      if (HasChosenBackground()) {
        OnSend();
      } else {
        OnBackground();
        OnReplayFinish();
      }
      break;
    case 18:
      OnReplayFinish();
      break;
    default:  // 9 to 16
      SelectWidth(m_penWidthChoice);
      SelectColour(source);
      break;
  }
  return 0;
}

void d2dScenePaintboard::OnClear() {
  if (Ask(L"消去確認", L"描いている内容を消去しますが、よろしいですか？", true) != 1 || !m_canvas) return;
  m_canvas->Clear();
  // The cleared state is the student's work too: it must replace an earlier recovery file,
  // with or without a chosen background, or the erased drawing comes back at the next opening.
  m_canvas->SetModified(true);
}

void d2dScenePaintboard::OnBackground() {
  if (!m_backgroundAllowed || !m_canvas) return;
  if (m_pictureMode) {
    IPaintboardPrompts* prompts = Prompts();
    std::wstring path;
    if (!prompts || !prompts->ChooseBackgroundPicture(Window(), &path) || path.empty()) return;
    m_canvas->SetBackgroundPicture(&path, true);
    m_canvas->SetModified(true);
    return;
  }
  if (Ask(L"バックの色ぬり", L"今選んでいるペンの色でバックをぬりますが、いいですか？", true) != 1) return;
  m_canvas->SetBackgroundColour(nullptr);
  m_canvas->SetModified(true);
}

void d2dScenePaintboard::OnSend() {
  if (Ask(L"送信", L"送信します。良いですか？", true) == 1) ReportToParent(1);
}

void d2dScenePaintboard::ShowReplayError(const std::wstring& text) {
  HWND window = Window();
  if (window) InvalidateRect(window, nullptr, FALSE);
  if (IPaintboardPrompts* prompts = Prompts())
    prompts->Ask(window ? GetLastActivePopup(window) : nullptr, L"エラー", text.c_str(), L"OK", nullptr);
  if (window) InvalidateRect(window, nullptr, FALSE);
}

void d2dScenePaintboard::OnReplayButton() {
  if (!m_canvas || m_replayState == ReplayUnavailable) return;
  switch (m_replayState) {
    case ReplayStopped:
      try {
        m_canvas->StartReplay();
      } catch (const std::wstring& text) {
        ShowReplayError(text);
        return;
      }
      DisableAllButtons(false);
      m_replayState = ReplayPlaying;
      break;
    case ReplayPlaying:
      m_replayState = ReplayPaused;
      break;
    case ReplayPaused:
      m_canvas->DelayReplay();
      m_replayState = ReplayPlaying;
      break;
  }
  if (m_buttons[7]) m_buttons[7]->SetSelected(m_replayState == ReplayPlaying, true);
}

void d2dScenePaintboard::StopReplay() {
  m_replayState = ReplayStopped;
  if (m_buttons[7]) m_buttons[7]->SetSelected(false, true);
  DisableAllButtons(true);
  // Pen strokes of the live eraser's colour are redrawn one blue step off.
  if (m_canvas && m_canvas->HasLiveKeyPenStroke()) m_canvas->RedrawFromStrokes();
  RequestParent(BridgeRequestInvalidate);
}

void d2dScenePaintboard::OnReplayFinish() {
  if (!m_canvas || (m_replayState != ReplayPlaying && m_replayState != ReplayPaused)) return;
  std::wstring failure;
  for (int attempt = 0; attempt < 2; ++attempt) {
    try {
      m_canvas->ReplayAll();
      StopReplay();
      return;
    } catch (const std::wstring& text) {
      failure = text;
    }
  }
  ShowReplayError(failure);
}

bool d2dScenePaintboard::OnIdle() {
  if (m_replayState != ReplayPlaying || !m_canvas) return false;
  if (m_canvas->ReplayStep()) return true;
  StopReplay();
  return false;
}

bool d2dScenePaintboard::OnContextMenu(HWND window, POINT screenPoint) {
  if (m_replayState != ReplayPaused || !m_buttons[7]) return false;
  POINT client = screenPoint;
  if (window) ScreenToClient(window, &client);
  if (!m_buttons[7]->HitTest(static_cast<float>(client.x), static_cast<float>(client.y))) return false;
  if (Ask(L"確認", L"最初から再生しますか？", true) == 1) {
    m_replayState = ReplayStopped;
    DisableAllButtons(true);
    OnReplayButton();
  }
  return true;
}

// ---- layout, gestures, activation ----

void d2dScenePaintboard::Layout(const D2D1_RECT_F& rect) {
  const D2D1_SIZE_F size = D2D1::SizeF(rect.right - rect.left, rect.bottom - rect.top);
  if (!m_canvas || (size.width == m_layoutSize.width && size.height == m_layoutSize.height)) return;
  m_layoutSize = size;
  const float s = std::min(size.height / 600.0f, size.width / 1024.0f);
  const float areaLeft = rect.left + (size.width - 1024 * s) / 2, areaTop = rect.top + (size.height - 600 * s) / 2;
  const D2D1_RECT_F area = D2D1::RectF(areaLeft, areaTop, areaLeft + 1024 * s, areaTop + 600 * s);
  m_panel->SetRect(area);
  static const float kGapAbove[] = {0, 24, 24, 12, 12, 24, 24, 24};  // before buttons 1 to 7
  const float columnCentre = area.left + 45 * s;
  float top = area.top;
  for (int id = 1; id <= 8; ++id) {
    const D2D1_SIZE_F b = Shrunk(m_buttons[id].Get(), 90, 0, s);
    float y = id == 8 ? area.bottom - b.height : top + kGapAbove[id] * s;
    m_buttons[id]->SetRect(D2D1::RectF(columnCentre - b.width / 2, y, columnCentre + b.width / 2, y + b.height));
    top = y + b.height;
  }
  float x = area.left + 90 * s;
  for (int id = 9; id <= 16; ++id) {
    const D2D1_SIZE_F b = Shrunk(m_buttons[id].Get(), 0, 53, s);
    x += 4 * s;
    m_buttons[id]->SetRect(D2D1::RectF(x, area.bottom - b.height, x + b.width, area.bottom));
    x += b.width;
  }
  const D2D1_SIZE_F send = Shrunk(m_buttons[17].Get(), 0, 53, s);
  m_buttons[17]->SetRect(D2D1::RectF(area.right - 36 - send.width, area.bottom - send.height, area.right - 36, area.bottom));
  m_canvas->SetRect(D2D1::RectF(area.left + 90 * s, area.top + s, area.right - s, area.bottom - 53 * s));
}

bool d2dScenePaintboard::OnGesture(HWND window, int kind, void* data, bool toAllControls) {
  if (kind == 1 && m_canvas) return m_canvas->OnGesture(window, kind, data);
  return d2dBackgroundScene::OnGesture(window, kind, data, toAllControls);
}

void d2dScenePaintboard::Activate(bool active) {
  if (!active) {
    DiscardDeviceResources();
    return;
  }
  m_focusId = kCanvasId;
  MoveFocus(true);
}

bool d2dScenePaintboard::AllowsPressAndHold(POINT p) {
  if (!m_canvas) return false;
  const D2D1_RECT_F r = m_canvas->GetRect();
  const LONG left = static_cast<LONG>(r.left), top = static_cast<LONG>(r.top);
  const LONG right = static_cast<LONG>(r.right + 0.5f), bottom = static_cast<LONG>(r.bottom + 0.5f);
  return !(p.x >= left && p.x < right && p.y >= top && p.y < bottom);
}

// ---- settings from the controller ----

bool d2dScenePaintboard::SetCanvasSize(const SIZE& size) {
  if (!m_canvas || size.cx <= 0 || size.cy <= 0) return false;
  return m_canvas->SetCanvasSize(static_cast<UINT>(size.cx), static_cast<UINT>(size.cy));
}

void d2dScenePaintboard::SetStrokeMode(bool on) {
  if (m_canvas) m_canvas->SetStrokeMode(on);
  if (!on) {
    if (m_buttons[7]) m_buttons[7]->SetVisible(false);
    m_replayState = ReplayUnavailable;
  } else if (m_replayState == ReplayUnavailable) {
    if (m_buttons[7]) m_buttons[7]->SetVisible(true);
    m_replayState = ReplayStopped;
  }
}

void d2dScenePaintboard::SetPictureMode(bool on) {
  m_pictureMode = on;
  if (m_canvas) m_canvas->SetPictureMode(on);
}

bool d2dScenePaintboard::HasChosenBackground() const { return m_canvas && m_canvas->HasChosenBackground(); }

void d2dScenePaintboard::SetModified(bool on) {
  if (m_canvas) m_canvas->SetModified(on);
}

bool d2dScenePaintboard::ApplyBackground(const std::wstring& picturePath, const std::wstring* strokeFilePath, int type,
                                         bool centred, uint32_t colour) {
  if (!m_canvas || !m_buttons[1] || !m_buttons[6]) return false;
  const bool inWork = m_backgroundAllowed && type == 1;
  if (type == 2) {
    SetPictureMode(true);
    m_buttons[1]->SetVisible(false);
    m_buttons[6]->SetVisible(true);
  } else {
    m_buttons[1]->SetVisible(!picturePath.empty());
    m_buttons[6]->SetVisible(inWork);
  }
  if (strokeFilePath && !strokeFilePath->empty()) ImportFile(*strokeFilePath);
  m_canvas->SetBackgroundPicture(type == 1 ? nullptr : &picturePath, inWork);
  if (centred) m_canvas->SetCentered(true);
  if (type == 1) {
    const D2D1_COLOR_F c = Rgb(colour);
    m_canvas->SetBackgroundColour(&c);
    m_canvas->ClearColourPixels(c);
  }
  return true;
}

bool d2dScenePaintboard::ImportFile(const std::wstring& path) {
  libstroke::FileMap map;
  if (!m_canvas || !map.Open(path.c_str())) return false;
  return m_canvas->ImportDrawing(map.m_view, map.m_size);
}

bool d2dScenePaintboard::ExportForSend(std::vector<BYTE>* picture, std::vector<BYTE>* strokes,
                                       std::vector<BYTE>* background, std::wstring* colourText) {
  return m_canvas && m_canvas->ExportDrawing(picture, strokes, background, colourText, true);
}

// ---- recovery file ----

std::wstring d2dScenePaintboard::RecoveryFilePath(const std::wstring& taskId) const {
  const std::u16string name = recovery::FileNameForTaskId(ToU16(taskId));
  return m_recoveryFolder + L"pallv_pb_" + std::wstring(name.begin(), name.end()) + L".rcv";
}

namespace {

// The background picture's path as the recovery file keeps it: ANSI text of at most 258
// bytes (the export's rule; the file's readers take up to 259), else left out.
std::string RecoveryBackgroundPath(const std::wstring& path) {
  char ansi[MAX_PATH - 1];
  const int n = WideCharToMultiByte(CP_ACP, 0, path.c_str(), -1, ansi, sizeof ansi, nullptr, nullptr);
  return n > 1 ? std::string(ansi, static_cast<size_t>(n - 1)) : std::string();
}

}  // namespace

bool d2dScenePaintboard::SaveRecoveryFile(const std::wstring& taskId) {
  if (!m_canvas || !m_canvas->IsModified()) return false;
  if (WriteRecoveryFile(taskId)) return true;
  // The earlier file stays whole; the program keeps no log file of its own, so the line goes
  // to the system's debug output.
  const std::wstring line =
      L"pallavine: the paintboard recovery file was not written: " + RecoveryFilePath(taskId) + L"\n";
  OutputDebugStringW(line.c_str());
  return false;
}

bool d2dScenePaintboard::WriteRecoveryFile(const std::wstring& taskId) {
  // Stroke data goes from the set to the file in pieces, and a picture is written from its
  // export: a copy of a large drawing in fresh memory costs more than the write itself.
  std::vector<BYTE> picture;
  std::wstring colourText;
  const bool strokes = m_canvas->IsStrokeMode();
  if (!m_canvas->ExportDrawing(strokes ? nullptr : &picture, nullptr, nullptr, &colourText, false)) return false;
  const libstroke::StrokeSet& set = m_canvas->Strokes();
  recovery::PaintboardContent content;
  content.taskId = ToU16(taskId);
  if (colourText.size() == 7) {
    content.hasColour = true;
    content.colour = static_cast<uint32_t>(wcstoul(colourText.c_str() + 1, nullptr, 16));
  }
  if (m_pictureMode && !m_canvas->GetBackgroundPicturePath().empty())
    content.backgroundPathAnsi = RecoveryBackgroundPath(m_canvas->GetBackgroundPicturePath());
  const uint64_t drawingSize = strokes ? set.SerializedSize() : picture.size();
  if (drawingSize > 0xFFFFFFFFull) return false;  // more than the section's length can say
  content.drawingSize = static_cast<size_t>(drawingSize);
  std::vector<uint8_t> head;
  if (!recovery::BuildPaintboardFileHead(content, &head)) return false;
  return WriteFileAtomically(RecoveryFilePath(taskId), [&](const AtomicFileWrite& write) {
    if (!write(head.data(), head.size())) return false;
    if (!strokes) return write(picture.data(), picture.size());
    return set.SerializeTo([&](const uint8_t* bytes, size_t size) { return write(bytes, size); });
  });
}

void d2dScenePaintboard::LoadRecoveryFile(const std::wstring& taskId, bool deleteOthers) {
  const std::wstring ownPath = RecoveryFilePath(taskId);
  bool keepOwn = false, broken = false;
  {
    libstroke::FileMap map;
    const DWORD attributes = GetFileAttributesW(ownPath.c_str());
    const bool exists = attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
    if (map.Open(ownPath.c_str()) && m_canvas) {
      const recovery::PaintboardRestore r = recovery::ReadPaintboardFile(map.m_view, map.m_size, ToU16(taskId));
      broken = r.broken;
      if (r.restorable) {
        bool restored = false;
        if (r.hasColour) {
          const D2D1_COLOR_F c = Rgb(r.colour);
          m_canvas->SetBackgroundColour(&c);
        }
        if (r.drawingSize > 0) {
          restored = m_canvas->ImportDrawing(r.drawing, r.drawingSize);
          if (!restored) broken = true;
        }
        if (!r.backgroundPathAnsi.empty()) {
          wchar_t path[MAX_PATH + 1] = {};
          const int n = MultiByteToWideChar(CP_ACP, 0, r.backgroundPathAnsi.c_str(), -1, path, MAX_PATH);
          WIN32_FILE_ATTRIBUTE_DATA info;
          if (n > 1 && GetFileAttributesExW(path, GetFileExInfoStandard, &info) &&
              !(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && (info.nFileSizeLow || info.nFileSizeHigh)) {
            const std::wstring chosen = path;
            m_canvas->SetBackgroundPicture(&chosen, true);
            m_canvas->SetModified(true);
          }
        }
        if (restored) m_canvas->SetModified(true);
        // What was restored stays on disk until its replacement is written.
        keepOwn = restored || r.hasColour || m_canvas->IsModified();
      }
    } else if (exists) {
      broken = true;  // an empty file of this task
    }
  }
  if (deleteOthers) {
    WIN32_FIND_DATAW found;
    HANDLE find = FindFirstFileW((m_recoveryFolder + L"pallv_pb_*.rcv").c_str(), &found);
    if (find != INVALID_HANDLE_VALUE) {
      do {
        const std::wstring name = found.cFileName;
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
        if (_wcsnicmp(name.c_str(), L"pallv_pb_", 9) != 0 || !EndsWithNoCase(name, L".rcv")) continue;
        const std::wstring path = m_recoveryFolder + name;
        if (keepOwn && _wcsicmp(path.c_str(), ownPath.c_str()) == 0) continue;
        DeleteFileW(path.c_str());
      } while (FindNextFileW(find, &found));
      FindClose(find);
    }
  }
  if (broken) Ask(L"確認", L"前回の描画を復元できませんでした。", false);
}
