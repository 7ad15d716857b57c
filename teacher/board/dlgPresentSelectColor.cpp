/*
 * Lets the user pick one colour, from a fixed palette or the system colour dialog, and hands it
 * back in m_color. PickerPalette drives the buttons: OnInitDialog copies its entries into them,
 * and ColorDisplayName finds each tip by colour, not by button. Both ways of choosing write
 * m_color just before EndDialog(IDOK), so a cancelled picker leaves the starting colour in place.
 */
#include "teacher/board/dlgPresentSelectColor.h"

#include "teacher/app/appTavLumora.h"
#include "teacher/board/PenPickers.h"

// COLORREF keeps red in the low byte, so entry 4, 0x0000FF, is red. The order must match
// kColourNames, which is read with the same index.
const COLORREF PickerPalette[kPickerColourCount] = {
    0xFFFFFF, 0x000000, 0xC0C0C0, 0x808080, 0x0000FF, 0x000080, 0xFFFF80, 0xFF8000, 0x4080FF, 0x004080,
    0xFFFF00, 0x808000, 0x00FFFF, 0x008080, 0xFF0000, 0x800000, 0x80FFFF, 0x408080, 0xFF8080, 0x804000,
    0x00FF00, 0x008000, 0xFF00FF, 0x800080, 0x80FF00, 0x404000, 0x8000FF, 0x800040};

namespace {

const char* const kColourNames[kPickerColourCount] = {
    "白",         "黒",         "銀",           "はい色",       "赤",     "こげ茶", "うすい水色",
    "空色",       "オレンジ",   "茶",           "水色",         "青緑",   "黄色",   "おうど色",
    "青",         "あい色",     "うすい黄色",   "うす茶",       "うすいむらさき", "うすいあい色", "黄緑",
    "緑",         "ピンク",     "むらさき",     "うすい緑",     "こい緑", "こいピンク", "こいむらさき"};

constexpr int kMaxTipWidth = 640;
constexpr int kTipShowTime = 32767;

}  // namespace

const char* ColorDisplayName(COLORREF colour) {
  for (int i = 0; i < kPickerColourCount; ++i)
    if (PickerPalette[i] == colour) return kColourNames[i];
  return "";
}

BEGIN_MESSAGE_MAP(dlgPresentSelectColor, CVariableDialog)
  ON_BN_CLICKED(kOtherColourId, OnOtherColor)
  ON_COMMAND_RANGE(kFirstColourId, kLastColourId, OnColorButton)
  ON_WM_DESTROY()
  ON_KEEP_FOREGROUND_TIMER()
END_MESSAGE_MAP()

dlgPresentSelectColor::dlgPresentSelectColor(CWnd* parent) : CVariableDialog(IDD, parent) {}

void dlgPresentSelectColor::DoDataExchange(CDataExchange* pDX) {
  CVariableDialog::DoDataExchange(pDX);
  // The last pass, i = 27, attaches ID 1128, which is kLastColourId.
  for (int i = 0; i < kPickerColourCount; ++i) DDX_Control(pDX, kFirstColourId + i, m_colorButtons[i]);
}

BOOL dlgPresentSelectColor::OnInitDialog() {
  CVariableDialog::OnInitDialog();
  theApp.PushWindow(this, WindowKindSelectColor);
  for (int i = 0; i < kPickerColourCount; ++i) {
    m_colorButtons[i].m_colour = PickerPalette[i];
    m_colorButtons[i].Invalidate();
  }
  m_toolTip.Create(this, TTS_ALWAYSTIP);
  m_toolTip.SetMaxTipWidth(kMaxTipWidth);
  m_toolTip.SetDelayTime(TTDT_AUTOPOP, kTipShowTime);
  for (int i = 0; i < kPickerColourCount; ++i) {
    const char* name = ColorDisplayName(m_colorButtons[i].m_colour);
    if (*name) m_toolTip.AddTool(&m_colorButtons[i], name);
  }
  m_toolTip.Activate(TRUE);
  PlacePickerAtCursor(*this);
  {
    // m_pendingWindowKind is shared, so it is tested and reset under one lock, and a pending
    // request for another window kind is kept.
    CSingleLock lock(&theApp.m_stateLock, TRUE);
    if (theApp.m_pendingWindowKind == WindowKindSelectColor) theApp.m_pendingWindowKind = 0;
  }
  SetTimer(kForegroundTimer, 1000);
  return TRUE;
}

BOOL dlgPresentSelectColor::PreTranslateMessage(MSG* msg) {
  // The tip sees the buttons' mouse messages only through this relay. Messages can arrive before
  // OnInitDialog has created the tip, hence the handle test.
  if (m_toolTip.m_hWnd) m_toolTip.RelayEvent(msg);
  return CVariableDialog::PreTranslateMessage(msg);
}

void dlgPresentSelectColor::OnColorButton(UINT id) {
  // ID 1105 gives index 4, the red button.
  m_color = m_colorButtons[id - kFirstColourId].m_colour;
  EndDialog(IDOK);
}

void dlgPresentSelectColor::OnOtherColor() {
  COLORREF chosen = m_color;
  // A cancelled colour dialog leaves the picker open for another choice.
  if (RunColourDialog(m_color, &chosen) != IDOK) return;
  m_color = chosen;
  EndDialog(IDOK);
}

INT_PTR dlgPresentSelectColor::RunColourDialog(COLORREF start, COLORREF* chosen) {
  CColorDialog dialog(start, CC_RGBINIT | CC_FULLOPEN | CC_ANYCOLOR, this);
  INT_PTR result = dialog.DoModal();
  if (result == IDOK) *chosen = dialog.GetColor();
  return result;
}

void dlgPresentSelectColor::OnDestroy() { PickerOnDestroy(*this); }
