#include "student/app/d2dSceneSocialReading.h"

#include <algorithm>
#include <cmath>

#include "stroke/FileMap.h"
#include "student/app/AtomicFile.h"
#include "student/app/RecoveryFile.h"
#include "student/app/TextMarkToolColumn.h"
#include "student/app/appTablet.h"
#include "student/ui/ScreenMode.h"
#include "student/ui/d2dControlBackdrop.h"

namespace {

constexpr int kIndicatorPictures[5] = {492, 493, 494, 495, 496};
constexpr int kColourButtonPictures[5] = {497, 498, 499, 500, 501};

std::u16string U16(const std::wstring& text) { return std::u16string(text.begin(), text.end()); }

bool EndsWithNoCase(const std::wstring& text, const wchar_t* suffix) {
  const size_t n = wcslen(suffix);
  return text.size() >= n && _wcsicmp(text.c_str() + text.size() - n, suffix) == 0;
}

}  // namespace

d2dSceneSocialReading::d2dSceneSocialReading() : d2dBackgroundScene(D2D1::ColorF(0xFBFBF5, 1.0f)) {
  wchar_t folder[MAX_PATH + 1] = {};
  if (GetTempPathW(MAX_PATH, folder)) m_recoveryFolder = folder;
}

bool d2dSceneSocialReading::Initialize() {
  ReleaseControls();
  try {
    ComPtr<d2dControlBackdrop> panel;
    d2dControlBackdrop::CreateInstance(&panel, this, IdPanel);
    m_panel = panel;
    textmark_column::SetUpPanel(m_panel.Get());
    m_controls.push_back(m_panel);

    d2dControlLabel::CreateInstance(&m_indicator, this, IdIndicator);
    m_indicator->SetStyle(d2dControlStatic::StylePicture, false);
    m_indicator->SetImage(kIndicatorPictures[0], false);
    m_controls.push_back(m_indicator);

    for (int i = 0; i < 5; ++i) {
      d2dControlButton::CreateInstance(&m_colours[i], this, IdFirstColour + i);
      m_colours[i]->SetImages(kColourButtonPictures[i], 0);
      m_controls.push_back(m_colours[i]);
    }

    ComPtr<d2dControlBackdrop> separator;
    d2dControlBackdrop::CreateInstance(&separator, this, IdSeparator);
    m_separator = separator;
    m_separator->SetStyle(d2dControlStatic::StyleFill, false);
    const D2D1_GRADIENT_STOP separatorStops[] = {{0.5f, D2D1::ColorF(0xC0C0C0, 1.0f)},
                                                 {1.0f, D2D1::ColorF(0xFFFFFF, 1.0f)}};
    m_separator->SetGradient(0, separatorStops, 2, false);
    m_controls.push_back(m_separator);

    d2dControlButton::CreateInstance(&m_eraseAll, this, IdEraseAll);
    m_eraseAll->SetImages(502, 0);
    m_controls.push_back(m_eraseAll);
    if (m_editMode == 1) {
      d2dControlButton::CreateInstance(&m_editText, this, IdEditText);
      m_editText->SetImages(805, 0);
      m_controls.push_back(m_editText);
    }
    d2dControlButton::CreateInstance(&m_send, this, IdSend);
    m_send->SetImages(503, 0);
    m_controls.push_back(m_send);

    d2dControlSocialReading::CreateInstance(&m_view, this, IdView);
    const std::wstring font =
        theTabletApp.GetProfileString(_T("worksheet"), _T("font"), _T("ＭＳ Ｐ明朝")).GetString();
    if (!font.empty()) m_view->SetFonts(font, font[0] == L'@' ? font : L"@" + font, false);
    m_controls.push_back(m_view);
  } catch (const std::exception&) {
    ReleaseControls();
    return false;
  }
  SelectColour(0);
  m_view->SetVertical(false, true);
  return true;
}

void d2dSceneSocialReading::ReleaseControls() {
  m_panel.Reset();
  m_indicator.Reset();
  for (auto& button : m_colours) button.Reset();
  m_separator.Reset();
  m_eraseAll.Reset();
  m_editText.Reset();
  m_send.Reset();
  m_view.Reset();
  d2dBackgroundScene::ReleaseControls();
  m_layoutSize = D2D1::SizeF(0, 0);
}

void d2dSceneSocialReading::Layout(const D2D1_RECT_F& r) {
  const D2D1_SIZE_F size = D2D1::SizeF(r.right - r.left, r.bottom - r.top);
  if (!m_view || (size.width == m_layoutSize.width && size.height == m_layoutSize.height)) return;
  m_layoutSize = size;
  const float s = std::min(size.height / 600.0f, size.width / 1024.0f);
  m_panel->SetRect(D2D1::RectF(r.left, r.top, r.left + 88 * s, r.bottom));
  auto place = [&](d2dControlSuper* control, float top) {
    const D2D1_SIZE_F c = textmark_column::ControlSize(control, s);
    const float left = r.left + (86 * s - c.width) / 2;
    control->SetRect(D2D1::RectF(left, top, left + c.width, top + c.height));
    return top + c.height;
  };
  const D2D1_SIZE_F indicator = textmark_column::ControlSize(m_indicator.Get(), s);
  float bottom = place(m_indicator.Get(), r.top + std::max(0.0f, (110 * s - indicator.height) / 2));
  bottom = std::max(bottom + 8 * s, 110 * s);
  for (auto& button : m_colours) bottom = place(button.Get(), bottom + 2 * s);
  const float separatorLeft = r.left + (86 * s - 66 * s) / 2, separatorTop = bottom + 16 * s;
  m_separator->SetRect(D2D1::RectF(separatorLeft, separatorTop, separatorLeft + 66 * s, separatorTop + 2 * s));
  bottom = place(m_eraseAll.Get(), separatorTop + 2 * s + 12 * s);
  if (m_editText) place(m_editText.Get(), bottom + 12 * s);
  const D2D1_SIZE_F send = textmark_column::ControlSize(m_send.Get(), s);
  place(m_send.Get(), r.bottom - 10 * s - send.height);
  m_view->SetRect(D2D1::RectF(r.left + 90 * s, r.top + 2 * s, r.right - 2 * s, r.bottom - 2 * s));
}

void d2dSceneSocialReading::Activate(bool active) {
  if (!active) {
    DiscardDeviceResources();
    return;
  }
  m_focusId = IdView;
  MoveFocus(true);
}

bool d2dSceneSocialReading::OnGesture(HWND window, int kind, void* data, bool toAllControls) {
  if (kind == 1 && m_view) return m_view->OnGesture(window, kind, data);
  return d2dBackgroundScene::OnGesture(window, kind, data, toAllControls);
}

bool d2dSceneSocialReading::AllowsPressAndHold(POINT p) {
  if (!m_view) return false;
  const D2D1_RECT_F r = m_view->GetRect();
  const bool inside = p.x >= std::lround(r.left) && p.x < std::lround(r.right) && p.y >= std::lround(r.top) &&
                      p.y < std::lround(r.bottom);
  return !inside;
}

// ---- the text view's forwarders ----

void d2dSceneSocialReading::SetVertical(bool vertical) {
  if (m_view) m_view->SetVertical(vertical, true);
}
void d2dSceneSocialReading::SetText(const std::wstring& text) {
  if (m_view) m_view->SetText(text, true);
}
std::wstring d2dSceneSocialReading::GetText() const { return m_view ? m_view->GetText() : std::wstring(); }
void d2dSceneSocialReading::LoadMarkStrings(const std::vector<std::wstring>& marks) {
  if (m_view) m_view->LoadMarkStrings(marks);
}

bool d2dSceneSocialReading::GetMarkStrings(std::vector<std::wstring>* out) const {
  out->clear();
  if (!m_view) return false;
  for (const TextMarkRange& mark : m_view->GetMarks()) {
    const std::u16string text = textmarks::MarkText(mark);
    out->emplace_back(text.begin(), text.end());
  }
  return true;
}

// ---- events ----

HWND d2dSceneSocialReading::Window() { return reinterpret_cast<HWND>(RequestParent(BridgeRequestWindow)); }

HWND d2dSceneSocialReading::BoxOwner() {
  HWND window = Window();
  return window ? GetLastActivePopup(window) : nullptr;
}

void d2dSceneSocialReading::AfterBox() {
  if (HWND window = Window()) InvalidateRect(window, nullptr, FALSE);
}

void d2dSceneSocialReading::SelectColour(int index) {
  if (!m_view || index < 0 || index >= textmarks::kColourCount) return;
  m_view->SetMarkColor(textmarks::kColours[index]);
  m_indicatorPicture = kIndicatorPictures[index];
  m_indicator->SetImage(m_indicatorPicture, false);
  RequestParent(BridgeRequestInvalidate);
}

LONG_PTR d2dSceneSocialReading::Notify(int source, int code, LONG_PTR param, void* data) {
  if (source < 0 || code != 0) return d2dBackgroundScene::Notify(source, code, param, data);
  if (source >= IdFirstColour && source < IdFirstColour + 5) {
    SelectColour(source - IdFirstColour);
    return 0;
  }
  ITextMarkPrompts* prompts = Prompts();
  switch (source) {
    case IdEraseAll: {
      const int answer = prompts->Ask(BoxOwner(), L"消去確認", L"全てのマークを消去しますが、よろしいですか？", L"はい", L"いいえ");
      AfterBox();
      if (answer == 1 && m_view) {
        m_view->ClearMarks();
        m_erasedAll = true;
      }
      return 0;
    }
    case IdEditText: {
      if (!m_view) return 0;
      std::wstring text = m_view->GetText();
      const int answer =
          prompts->EditText(BoxOwner(), true, 805, L"テキスト", L"テキストを編集後、登録してください。", &text);
      AfterBox();
      if (answer == 1 && m_view) {
        m_view->ClearMarks();
        m_erasedAll = true;
        m_view->SetText(text, true);
        SaveRecoveryFile(m_encId);
      }
      return 0;
    }
    case IdSend: {
      const int answer = prompts->Ask(BoxOwner(), L"送信", L"送信します。良いですか？", L"はい", L"いいえ");
      AfterBox();
      if (answer == 1) ReportToParent(0);
      return 0;
    }
    case IdView:
      return OnMarkTapped(reinterpret_cast<TextMarkRange*>(param), static_cast<const std::wstring*>(data));
    default:
      return d2dBackgroundScene::Notify(source, code, param, data);
  }
}

LONG_PTR d2dSceneSocialReading::OnMarkTapped(TextMarkRange* mark, const std::wstring* characters) {
  if (!mark) return -1;
  ITextMarkPrompts* prompts = Prompts();
  const int row = prompts->Choose(BoxOwner(), L"メニュー", {L"コメント", L"消去"});
  AfterBox();
  if (row == 0) {
    const int index = textmarks::ColourIndex(mark->colour);
    std::wstring comment(mark->comment.begin(), mark->comment.end());
    const int answer = prompts->EditText(BoxOwner(), false, kIndicatorPictures[index < 0 ? 0 : index], L"コメント入力",
                                         characters ? *characters : std::wstring(), &comment);
    AfterBox();
    if (answer != 1) return -1;
    mark->comment = U16(comment);
    return 0;
  }
  if (row == 1) {
    const int answer = prompts->Ask(BoxOwner(), L"消去確認", L"マークを消去しますが、よろしいですか？", L"はい", L"いいえ");
    AfterBox();
    return answer == 1 ? 1 : -1;
  }
  return -1;
}

// ---- recovery file ----

std::wstring d2dSceneSocialReading::RecoveryFilePath(const std::wstring& encId) const {
  const std::u16string name = recovery::FileNameForTaskId(U16(encId));
  return m_recoveryFolder + L"pallv_tm_" + std::wstring(name.begin(), name.end()) + L".rcv";
}

void d2dSceneSocialReading::SaveRecoveryFile(const std::wstring& encId) {
  if (!m_view) return;
  const bool modified = m_view->IsModified();
  if (!modified && m_editMode <= 0 && !m_erasedAll) return;
  const std::u16string text = U16(m_view->GetText());
  if (m_editMode > 0 && text.empty()) return;
  std::vector<uint8_t> bytes;
  if (!textmarks::BuildFile(U16(encId), modified ? &m_view->GetMarks() : nullptr, m_editMode > 0 ? &text : nullptr,
                            &bytes))
    return;
  if (WriteFileAtomically(RecoveryFilePath(encId), bytes.data(), bytes.size())) {
    m_erasedAll = false;
    return;
  }
  // The earlier file stays whole; the program keeps no log of its own.
  const std::wstring line = L"pallavine: the text-marking recovery file was not written: " + RecoveryFilePath(encId) + L"\n";
  OutputDebugStringW(line.c_str());
}

void d2dSceneSocialReading::LoadRecoveryFile(const std::wstring& encId, bool deleteOthers) {
  const std::wstring ownPath = RecoveryFilePath(encId);
  bool opened = false, broken = false, keepOwn = false;
  {
    libstroke::FileMap map;
    const DWORD attributes = GetFileAttributesW(ownPath.c_str());
    const bool exists = attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
    if (map.Open(ownPath.c_str())) {
      opened = true;
      const textmarks::Restore r = textmarks::ReadFile(map.m_view, map.m_size, U16(encId));
      broken = r.broken;
      if (m_view && (r.hasText || r.hasMarks)) {
        bool gotText = false;
        if (r.hasText) gotText = m_view->LoadTextRecord(r.text, r.textSize);
        if (r.hasMarks) m_view->LoadMarkRecords(r.marks, r.marksSize);
        const bool restored = gotText || !m_view->GetMarks().empty();
        m_view->SetModified(restored);
        keepOwn = restored;
      }
    } else if (exists) {
      broken = true;  // an empty file of this task
      opened = true;
    }
  }
  if (opened && IsScreenMode(3)) return;
  if (deleteOthers) {
    WIN32_FIND_DATAW found;
    HANDLE find = FindFirstFileW((m_recoveryFolder + L"pallv_tm_*.rcv").c_str(), &found);
    if (find != INVALID_HANDLE_VALUE) {
      do {
        const std::wstring name = found.cFileName;
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
        if (_wcsnicmp(name.c_str(), L"pallv_tm_", 9) != 0 || !EndsWithNoCase(name, L".rcv")) continue;
        const std::wstring path = m_recoveryFolder + name;
        // What was restored stays on disk until its replacement is written.
        if (keepOwn && _wcsicmp(path.c_str(), ownPath.c_str()) == 0) continue;
        DeleteFileW(path.c_str());
      } while (FindNextFileW(find, &found));
      FindClose(find);
    }
  }
  if (broken) {
    Prompts()->Ask(BoxOwner(), L"確認", L"前回のマークを復元できませんでした。", L"OK", nullptr);
    AfterBox();
  }
}
