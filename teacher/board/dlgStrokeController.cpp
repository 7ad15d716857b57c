/*
 * Gives stroke playback a small tool bar whose commands travel to a viewer window as posted
 * messages. Initialising the dialog reads the list of step counts and builds the tool bar; the
 * receiver and message number are filled in only after creation, and until then a button press
 * does nothing. Plain buttons post their own id, while the two multi-step buttons first open a
 * menu, whose choice comes back through the message map and is posted with a count. The ids 1001
 * to 1009 tie together the table, the tool bar, the tips and the posted commands.
 */
#include "teacher/board/dlgStrokeController.h"

#include <algorithm>
#include <cstdlib>
#include <cwchar>

#include "teacher/app/CBitmapResource.h"
#include "teacher/app/MonitorLayout.h"
#include "teacher/app/appTavLumora.h"

namespace {

constexpr COLORREF kStripMask = RGB(0, 128, 128);
constexpr int kButtons = 9;
constexpr UINT kMenuNone = 20000;
constexpr UINT kMenuBackFirst = 20001;
constexpr UINT kMenuForwardFirst = 20101;
// Back entries take 20001 to 20100 and forward entries start at 20101, so a larger maximum would
// make the two id ranges overlap.
constexpr size_t kMenuMax = 100;

struct ButtonEntry {
  int command;
  const char* tip;
  const wchar_t* tipW;
  bool enabled;
};
// The order is both that of the buttons and that of the pictures in the strip. The ids must stay
// within 1001 to 1009, the range the message map handles. Stop (1006) starts disabled because
// nothing plays yet.
const ButtonEntry kButtonTable[kButtons] = {
    {1001, "開始位置へ", L"開始位置へ", true},
    {1002, "複数ステップ戻る", L"複数ステップ戻る", true},
    {1003, "１ステップ戻る", L"１ステップ戻る", true},
    {1004, "自動再生", L"自動再生", true},
    {1005, "倍速自動再生", L"倍速自動再生", true},
    {1006, "自動再生を停止", L"自動再生を停止", false},
    {1007, "１ステップ進む", L"１ステップ進む", true},
    {1008, "複数ステップ進む", L"複数ステップ進む", true},
    {1009, "最後へ", L"最後へ", true},
};

const ButtonEntry* FindButton(UINT id) {
  for (const ButtonEntry& b : kButtonTable)
    if (b.command == static_cast<int>(id)) return &b;
  return nullptr;
}

// Setting "0" selects 459, "2" selects 472, and anything else, a missing value included, selects
// 471; the offset of the bitmap set is added to that.
UINT StripResource() {
  CString size = theApp.GetProfileString("stroke", "ControllerSize", "1");
  UINT id = size == "0" ? 459 : size == "2" ? 472 : 471;
  return id + static_cast<UINT>(GetBitmapSetOffset());
}

}  // namespace

BEGIN_MESSAGE_MAP(dlgStrokeController, CVariableDialog)
  ON_WM_CTLCOLOR()
  ON_WM_LBUTTONDOWN()
  ON_WM_SETCURSOR()
  ON_NOTIFY_RANGE(TTN_NEEDTEXTA, 1001, 1009, OnNeedText)
  ON_NOTIFY_RANGE(TTN_NEEDTEXTW, 1001, 1009, OnNeedTextW)
  ON_COMMAND_RANGE(1001, 1009, OnButton)
  ON_COMMAND(kMenuNone, OnMenuNone)
  ON_COMMAND_RANGE(kMenuBackFirst, kMenuBackFirst + kMenuMax - 1, OnStepsBack)
  ON_COMMAND_RANGE(kMenuForwardFirst, kMenuForwardFirst + kMenuMax - 1, OnStepsForward)
END_MESSAGE_MAP()

dlgStrokeController::dlgStrokeController() : CVariableDialog(IDD_STROKECONTROLLER) {
  for (int i = 0; i < 2; ++i) m_schemeBrushes[i].CreateSolidBrush(m_schemeColours[i]);
}

dlgStrokeController::~dlgStrokeController() {
  // The window goes first and takes its child tool bar window along, so the wrapper deleted next
  // no longer has a live window.
  if (m_hWnd) DestroyWindow();
  delete m_toolBar;
}

bool dlgStrokeController::IsSkipChecked() const {
  return m_hWnd && ::IsDlgButtonChecked(m_hWnd, IDC_STROKE_SKIP) == BST_CHECKED;
}

void dlgStrokeController::EnableButton(int id, bool enable) {
  if (m_toolBar && m_toolBar->m_hWnd) m_toolBar->EnableButton(id, enable ? TRUE : FALSE);
}

BOOL dlgStrokeController::OnInitDialog() {
  CVariableDialog::OnInitDialog();
  m_steps.clear();
  CString steps = theApp.GetProfileString("stroke", "step", "1,2,3,4,5,10,15,20");
  int start = 0;
  // Empty items are skipped: "1,,20" gives "1" and "20". The last item has no comma, so the text's
  // end (5) stands in for one, and start becomes 6, which ends the loop.
  while (start <= steps.GetLength()) {
    int comma = steps.Find(',', start);
    if (comma < 0) comma = steps.GetLength();
    if (comma > start) m_steps.push_back(steps.Mid(start, comma - start));
    start = comma + 1;
  }
  BuildToolBar();
  ShowWindow(SW_HIDE);
  return TRUE;
}

void dlgStrokeController::BuildToolBar() {
  if (m_toolBar) {
    if (m_toolBar->m_hWnd) m_toolBar->DestroyWindow();
    delete m_toolBar;
    m_toolBar = nullptr;
  }
  auto* bar = new CToolBarCtrl;
  // Without CCS_NOPARENTALIGN and CCS_NORESIZE the control would align and size itself to the
  // parent, undoing the placement made below.
  const DWORD style = WS_CHILD | WS_VISIBLE | TBSTYLE_TRANSPARENT | TBSTYLE_FLAT | TBSTYLE_TOOLTIPS |
                      CCS_NODIVIDER | CCS_NOPARENTALIGN | CCS_NORESIZE | CCS_TOP;
  if (!bar->Create(style, RECT{0, 0, 0, 0}, this, IDC_STROKE_TOOLBAR)) {
    delete bar;  // no buttons: the commands are ignored
    return;
  }
  m_toolBar = bar;

  SIZE image = {16, 16};
  // The old tool bar is destroyed by now, so no control still uses this list; a tool bar does not
  // own its image list.
  m_images.DeleteImageList();
  if (HBITMAP strip = LoadProgramBitmap(StripResource())) {
    BITMAP info = {};
    ::GetObject(strip, sizeof info, &info);
    // The strip holds nine pictures of equal width side by side: 216 x 24 pixels gives cells of 24
    // x 24. The lower limit of 1 keeps the image list from being asked for empty cells.
    image = {std::max(1L, static_cast<LONG>(info.bmWidth / kButtons)), std::max(1L, static_cast<LONG>(info.bmHeight))};
    if (m_images.Create(image.cx, image.cy, ILC_COLOR32 | ILC_MASK, kButtons, 0))
      m_images.Add(strip, kStripMask);
    ::DeleteObject(strip);
  }
  if (m_images.GetSafeHandle()) bar->SetImageList(&m_images);

  TBBUTTON buttons[kButtons] = {};
  for (int i = 0; i < kButtons; ++i) {
    buttons[i].iBitmap = i;
    buttons[i].idCommand = kButtonTable[i].command;
    buttons[i].fsState = kButtonTable[i].enabled ? TBSTATE_ENABLED : 0;
    buttons[i].fsStyle = BTNS_BUTTON;
  }
  bar->AddButtons(kButtons, buttons);
  bar->SetBitmapSize(image);
  bar->AutoSize();
  if (CToolTipCtrl* tips = bar->GetToolTips()) {
    // Tips also while the bar's window is not the active one.
    tips->ModifyStyle(0, TTS_ALWAYSTIP);
    tips->SetMaxTipWidth(640);
    tips->Activate(TRUE);
  }

  // The tool bar in the size of its buttons, the skip box to its right, the bar around
  // both.
  RECT last = {};
  bar->GetItemRect(kButtons - 1, &last);
  RECT tb = {0, 0, last.right, last.bottom};
  ::AdjustWindowRectEx(&tb, bar->GetStyle(), FALSE, bar->GetExStyle());
  const int tbWidth = tb.right - tb.left, tbHeight = tb.bottom - tb.top;
  bar->SetWindowPos(nullptr, 18, 4, tbWidth, tbHeight, SWP_NOZORDER | SWP_NOACTIVATE);
  int boxWidth = 0;
  if (HWND box = ::GetDlgItem(m_hWnd, IDC_STROKE_SKIP)) {
    RECT r;
    ::GetWindowRect(box, &r);
    boxWidth = r.right - r.left;
    const int boxHeight = r.bottom - r.top;
    ::SetWindowPos(box, nullptr, tbWidth + 36, (tbHeight - boxHeight + 1) / 2 + 4, 0, 0,
                   SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  // Margins are 18 pixels left, between and right (54 in all), and 4 above and below. With a tool
  // bar 216 wide and a box 80 wide, the box starts at 252, ends at 332, and the client area is 350
  // wide. The position is left alone, since the viewer places the bar.
  RECT client = {0, 0, boxWidth + tbWidth + 54, tbHeight + 8};
  ::AdjustWindowRectEx(&client, GetStyle(), FALSE, GetExStyle());
  SetWindowPos(nullptr, 0, 0, client.right - client.left, client.bottom - client.top,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void dlgStrokeController::Post(int command, int count) {
  if (m_receiver && m_receiver->m_hWnd)
    ::PostMessage(m_receiver->m_hWnd, m_message, static_cast<WPARAM>(command), static_cast<LPARAM>(count));
}

void dlgStrokeController::OnButton(UINT id) {
  if (!m_receiver || !m_message || !m_toolBar) return;
  switch (id) {
    case 1002:
    case 1008:
      // Nothing is posted yet; the viewer hears of it only when a step count is chosen, and "やめる"
      // sends it nothing.
      OpenStepMenu(static_cast<int>(id));
      break;
    case 1004:
      Post(1004, 0);
      // At once, before the viewer's next update.
      EnableButton(1004, false);
      EnableButton(1005, false);
      EnableButton(1006, true);
      break;
    case 1006:
      Post(1006, 0);
      EnableButton(1004, true);
      EnableButton(1005, true);
      EnableButton(1006, false);
      break;
    default:
      Post(static_cast<int>(id), 0);
      break;
  }
}

void dlgStrokeController::OpenStepMenu(int button) {
  CMenu menu;
  if (!menu.CreatePopupMenu()) return;
  menu.AppendMenu(MF_STRING, kMenuNone, "やめる");
  const UINT first = button == 1002 ? kMenuBackFirst : kMenuForwardFirst;
  // Entries beyond the hundredth are left out, as their ids would run out of the menu's range.
  const size_t count = std::min(m_steps.size(), kMenuMax);
  for (size_t i = 0; i < count; ++i) menu.AppendMenu(MF_STRING, first + i, m_steps[i]);
  RECT r = {};
  m_toolBar->GetRect(button, &r);
  POINT at = {r.left, r.top};
  ::ClientToScreen(m_toolBar->m_hWnd, &at);
  TrackStepMenu(menu, at);
}

void dlgStrokeController::TrackStepMenu(CMenu& menu, POINT at) {
  menu.TrackPopupMenu(TPM_LEFTALIGN | TPM_TOPALIGN | TPM_RIGHTBUTTON, at.x, at.y, this);
}

void dlgStrokeController::PostSteps(int button, size_t entry) {
  if (!m_receiver || !m_message || !m_toolBar || entry >= m_steps.size()) return;
  // "5" posts 4, "1" posts 0 and "-3" also posts 0. Zero, or text that does not start with a
  // number, posts nothing.
  const int n = atoi(m_steps[entry]);
  // The viewer takes the first step at once and chains the others; a negative entry is
  // one step (it would chain without end).
  if (n != 0) Post(button, std::max(n, 1) - 1);
}

void dlgStrokeController::OnStepsBack(UINT id) { PostSteps(1002, id - kMenuBackFirst); }
void dlgStrokeController::OnStepsForward(UINT id) { PostSteps(1008, id - kMenuForwardFirst); }

HBRUSH dlgStrokeController::OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor) {
  // The skip box gets the same colour as the dialog body, so it blends in. SetPlayingScheme only
  // stores the scheme; the new colour appears when the window is next painted.
  const bool own = ctlColor == CTLCOLOR_DLG || (wnd && wnd->GetSafeHwnd() == ::GetDlgItem(m_hWnd, IDC_STROKE_SKIP));
  if (!own) return CVariableDialog::OnCtlColor(dc, wnd, ctlColor);
  const int scheme = m_scheme == 1 ? 1 : 0;
  dc->SetBkColor(m_schemeColours[scheme]);
  return static_cast<HBRUSH>(m_schemeBrushes[scheme].GetSafeHandle());
}

void dlgStrokeController::OnLButtonDown(UINT, CPoint point) {
  // Dragged anywhere on its body, as by a caption.
  POINT screen = point;
  ClientToScreen(&screen);
  // The non-client message expects screen coordinates, hence the conversion first.
  PostMessage(WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(screen.x, screen.y));
}

BOOL dlgStrokeController::OnSetCursor(CWnd* wnd, UINT hitTest, UINT message) {
  if (hitTest != HTCLIENT) return CVariableDialog::OnSetCursor(wnd, hitTest, message);
  ::SetCursor(reinterpret_cast<HCURSOR>(::GetClassLongPtr(m_hWnd, GCLP_HCURSOR)));
  return TRUE;
}

void dlgStrokeController::OnNeedText(UINT id, NMHDR* header, LRESULT* result) {
  if (const ButtonEntry* b = FindButton(id)) {
    auto* info = reinterpret_cast<NMTTDISPINFOA*>(header);
    // The tip control keeps using this pointer after the handler returns, which works because the
    // table's strings live as long as the program. A null hinst marks the text as a string, not a
    // resource.
    info->lpszText = const_cast<char*>(b->tip);
    info->hinst = nullptr;
  }
  *result = 0;
}

void dlgStrokeController::OnNeedTextW(UINT id, NMHDR* header, LRESULT* result) {
  if (const ButtonEntry* b = FindButton(id)) {
    auto* info = reinterpret_cast<NMTTDISPINFOW*>(header);
    info->lpszText = const_cast<wchar_t*>(b->tipW);
    info->hinst = nullptr;
  }
  *result = 0;
}

StrokeControllerBar* CreateStrokeController(strokeViewerHelper* viewer) {
  if (!viewer || !viewer->m_hWnd) return nullptr;
  auto* bar = new dlgStrokeController;
  if (!bar->Create(IDD_STROKECONTROLLER, viewer)) {
    delete bar;
    return nullptr;
  }
  // Set after Create, so OnInitDialog must not rely on the receiver or the message number.
  bar->m_receiver = viewer;
  bar->m_message = WM_STROKECONTROLLER;
  bar->ShowWindow(SW_HIDE);
  return bar;
}
