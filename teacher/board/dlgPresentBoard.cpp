/*
 * Runs a modal board of thumbnails: a grid window holds the cells, and the dialog around it
 * handles the buttons, counters, layout and sort mode. RunCollectionBoard builds the dialog and
 * waits for it; OnInitDialog creates the grid, fills it from the roster and starts the reload
 * timer. After that, OnCommand routes clicks and internal commands, OnTimer picks up changed
 * cells, and SetSelectionMode swaps the normal buttons for the drawing tools. Much of the state
 * lives in theApp and outlasts the dialog; its session, peer and activity fields are shared and
 * are read here under m_stateLock or through accessors.
 */
#include "teacher/board/dlgPresentBoard.h"
#include "teacher/board/CHtmlPicupDraw.h"

#include <algorithm>
#include <cstdlib>

#include "teacher/app/CMessageBox.h"
#include "teacher/app/MonitorLayout.h"
#include "teacher/app/appTavLumora.h"
#include "teacher/app/dlgTavLumora.h"
#include "teacher/app/log.h"
#include "teacher/board/BoardSettings.h"
#include "teacher/board/ColorName.h"
#include "teacher/board/SendButtons.h"

namespace {

const char kSource[] = "dlgPresentBoard.cpp";
constexpr COLORREF kBoardBackground = 0x636363;

// A picture id of 0 means there is none. The row order of the table below matters, because a row's
// position is also the button's index in m_buttons: the area button 1039 is index 11, the send
// button 1040 is 12, and SelectTool relies on 15 and 16 for 1043 and 1044.
struct ButtonPictures {
  int id;
  UINT normal, pressed, disabled;
};

// The picture buttons and their pictures (normal / pressed / disabled) before the set
// offset; the send and area buttons get theirs by the running activity.
const ButtonPictures kButtons[18] = {
    {1028, 410, 411, 0}, {1029, 413, 414, 0}, {1030, 416, 417, 0}, {1032, 419, 420, 0},
    {1033, 422, 423, 0}, {1035, 425, 426, 0}, {1036, 428, 429, 0}, {1037, 431, 432, 0},
    {1038, 434, 435, 435}, {1053, 463, 463, 0}, {1052, 457, 458, 0}, {1039, 0, 0, 0},
    {1040, 0, 0, 0},     {1041, 440, 441, 0}, {1042, 442, 443, 443}, {1043, 444, 445, 445},
    {1044, 446, 447, 447}, {1045, 422, 423, 0},
};

// The answer is a snapshot: the lock is released on return, so the session can change before the
// caller uses the result.
bool HasSession() {
  CSingleLock lock(&theApp.m_stateLock, TRUE);
  return !theApp.m_sessionId.IsEmpty();
}

}  // namespace

// A replaceable hook for the screen size. OnInitDialog reads width and height through it to decide
// m_portrait, so pointing it at another function changes the orientation the board starts in.
int (*dlgPresentBoard::s_screenMetric)(int) = [](int index) { return GetSystemMetrics(index); };

// Button clicks are not listed here because OnCommand dispatches them by id; the display change is
// likewise caught in WindowProc.
BEGIN_MESSAGE_MAP(dlgPresentBoard, CVariableDialog)
  ON_WM_DESTROY()
  ON_WM_CTLCOLOR()
  ON_WM_SIZE()
  ON_WM_TIMER()
  ON_WM_SYSCOMMAND()
  ON_WM_MOUSEWHEEL()
  ON_WM_CONTEXTMENU()
  ON_MESSAGE(WM_KICKIDLE, OnKickIdle)
  ON_MESSAGE(WM_APP + 0x200, OnChildToolClosed)
END_MESSAGE_MAP()

dlgPresentBoard::dlgPresentBoard(CWnd* parent)
    : CVariableDialog(IDD_PRESENTBOARD, parent), m_roster(m_grid.m_rosterOrder) {
  CString mode = theApp.GetProfileString("Config", "SortMode", "0");
  // The buffer is zeroed and one longer than the copy limit, so the text stays terminated even
  // when 16 characters are copied. Text that is not a number gives mode 0.
  char text[17] = {};
  strncpy(text, mode.GetString(), 16);
  // The mode is a set of bits. Bit 1 checks box 1026 and makes the timer sort again after changes;
  // bit 2 makes 1033 show instead of 1032 even with no cell picked. A stored "3" therefore does
  // both, while 0 has its own sort path and 8 is the manual order.
  m_sortMode = static_cast<int>(atol(text));
  m_backgroundBrush = CreateSolidBrush(kBoardBackground);
  // The grid finds the newest lesson now, as its construction does: the list command
  // asks for the lesson folder right after this (without a login none is set yet).
  m_grid.FindLessonFolder();
}

// Also runs for a board that was never shown, since RunCollectionBoard can delete one before
// DoModal. After a normal close OnDestroy has already set m_selectColorButton to null, so the
// delete here does nothing.
dlgPresentBoard::~dlgPresentBoard() {
  if (m_backgroundBrush) DeleteObject(m_backgroundBrush);
  if (m_captionBrush) DeleteObject(m_captionBrush);
  if (m_counterFont) DeleteObject(m_counterFont);
  delete m_selectColorButton;
}

// A rectangle of 4 by 8 dialog units maps to exactly one base unit each way, which gives the
// font's base size in pixels. Without a window the rectangle stays 4 by 8, so one dialog unit then
// counts as one pixel.
DialogUnits dlgPresentBoard::Units() {
  RECT r = {0, 0, 4, 8};
  if (m_hWnd) ::MapDialogRect(m_hWnd, &r);
  DialogUnits du;
  du.baseX = r.right;
  du.baseY = r.bottom;
  return du;
}

// The order of the steps matters: the grid window is created before its frame, size and cells are
// set, the cells exist before they are sorted and counted, and the window gets its final size
// before the controls are laid out.
BOOL dlgPresentBoard::OnInitDialog() {
  CDialog::OnInitDialog();
  RECT design = {0, 0, 340, 168};
  ::MapDialogRect(m_hWnd, &design);
  m_designSize = {design.right, design.bottom};
  // 2. The window stack.
  theApp.PushWindow(this, WindowKindPresentBoard);
  if (theApp.PendingWindowKind() == 0) theApp.SetAreaZoomed(false);
  // 3.
  m_doubleClick = std::make_unique<DoubleClickRect>();
  // 4. Buttons.
  m_grid.m_selectColor = 0;
  UINT offset = static_cast<UINT>(GetBitmapSetOffset());
  m_selectColorButton = new CCButton(offset);
  m_selectColorButton->SubclassDlgItem(1034, this);
  for (int i = 0; i < 18; ++i) {
    const ButtonPictures& b = kButtons[i];
    m_buttons[i].SubclassDlgItem(b.id, this);
    // The picture set offset goes on non-zero ids alone, because 0 plus an offset would name a
    // picture instead of none. Buttons 1039 and 1040 are skipped here and get their pictures from
    // the send plan in step 18.
    if (b.normal)
      m_buttons[i].LoadBitmaps(b.normal + offset, b.pressed ? b.pressed + offset : 0, 0,
                               b.disabled ? b.disabled + offset : 0);
    if (b.normal) m_buttons[i].SizeToContent();
  }
  // 5.
  CheckDlgButton(1026, (m_sortMode & 1) ? BST_CHECKED : BST_UNCHECKED);
  ModifyStyle(WS_CAPTION | WS_THICKFRAME | DS_MODALFRAME, WS_POPUP | WS_BORDER);
  // 6.
  if (theApp.m_btnPosition % 2 == 1) theApp.m_btnPosition = theApp.m_dockRight ? 3 : 1;
  // 7. The grid's first rectangle.
  RECT gridUnits;
  // The grid leaves a strip of 20 units for the controls: on the left for 1, at the bottom for 2,
  // on the right for 3 and at the top otherwise. The dock switch 1022 is hidden for the top and
  // bottom strips.
  switch (theApp.m_btnPosition) {
    case 1:
      gridUnits = {20, 10, 335, 168};
      SetDlgItemText(1022, ">");
      break;
    case 2:
      gridUnits = {0, 0, 340, 148};
      GetDlgItem(1022)->ShowWindow(SW_HIDE);
      break;
    case 3:
      gridUnits = {5, 10, 320, 168};
      SetDlgItemText(1022, "<");
      break;
    default:
      gridUnits = {0, 20, 340, 168};
      GetDlgItem(1022)->ShowWindow(SW_HIDE);
      break;
  }
  ::MapDialogRect(m_hWnd, &gridUnits);
  // 8.
  if (!m_grid.CreateGrid(this, gridUnits)) {
    LogWarn("the thumbnail grid could not be created", kSource, "OnInitDialog");
    theApp.ShowBox("コントロールの初期化に失敗しました。", MB_OK);
    // DoModal then returns 3 and not IDOK, so RunCollectionBoard leaves the stored comment alone.
    EndDialog(3);
    return FALSE;
  }
  // 9. Frames and colours.
  int frameWidth = static_cast<int>(theApp.GetProfileInt("socialboad", "framewidth", 1));
  COLORREF frameColour = ParseColorName(theApp.GetProfileString("socialboad", "framecolor", "black"));
  if (frameColour == kNoColour) frameColour = 0;
  m_grid.SetFrame(frameWidth, frameColour);
  m_windowColor = GetSysColor(COLOR_WINDOW);
  // Must be reset before SetSelectionMode below, which shows button 1034 when this state is 1 or
  // more.
  theApp.m_emphasisState = 0;
  m_grid.SetBackgroundColour(m_windowColor);
  // 10, 11. The two grid sizes.
  m_portrait = s_screenMetric(SM_CXSCREEN) < s_screenMetric(SM_CYSCREEN);
  RECT work = GetWorkArea();
  // The second grid size is fitted for half the roster: 41 entries give 20. The lower limit of 1
  // keeps an empty roster, or the half of a single entry, from asking for a grid of no cells.
  int roster = static_cast<int>(m_roster.size());
  int fc = 1, fr = 1, fc2 = 1, fr2 = 1;
  m_grid.FitGrid(&fc, &fr, work, std::max(1, roster));
  m_grid.FitGrid(&fc2, &fr2, work, std::max(1, roster / 2));
  CString unitmax = theApp.GetProfileString("socialboad", "unitmax", "");
  CString unitmax2 = theApp.GetProfileString("socialboad", "unitmax2", "");
  // The configured sizes are weighed against the fitted ones. The two auto flags are kept because
  // RefitGrid recomputes just the sizes they mark and leaves the others as they were resolved
  // here.
  BoardGridSizes sizes = ResolveBoardGridSizes(unitmax.Left(32), unitmax2.Left(32), m_portrait, fc, fr, fc2, fr2);
  m_unitAuto = sizes.autoNormal;
  m_unit2Auto = sizes.autoSecond;
  m_unitCols = sizes.cols;
  m_unitRows = sizes.rows;
  m_unitCols2 = sizes.cols2;
  m_unitRows2 = sizes.rows2;
  m_grid.SetGridSize(true, m_unitCols, m_unitRows, false);
  // 13. The counter font.
  CWnd* counter = GetDlgItem(1023);
  RECT counterRect;
  counter->GetClientRect(&counterRect);
  LOGFONTA lf = {};
  HFONT base = reinterpret_cast<HFONT>(counter->SendMessage(WM_GETFONT));
  GetObjectA(base ? base : GetStockObject(DEFAULT_GUI_FONT), sizeof lf, &lf);
  // A negative height asks for a character height rather than a cell height. The font takes 70
  // percent of the counter's height, so a control 40 pixels high gives -28.
  lf.lfHeight = -MulDiv(counterRect.bottom, 7, 10);
  lf.lfWeight = FW_BOLD;
  m_counterFont = CreateFontIndirectA(&lf);
  // WM_SETFONT does not hand over ownership, so the font has to outlive these controls; the
  // destructor deletes it.
  for (int id : {1051, 1021, 1026, 1027, 1031, 813, 815})
    GetDlgItem(id)->SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(m_counterFont), TRUE);
  if (theApp.m_btnPosition == 0 || theApp.m_btnPosition == 2)
    for (int id : {1023, 1025}) GetDlgItem(id)->SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(m_counterFont), TRUE);
  // 14.
  UpdateCaption();
  CheckDlgButton(1027, BST_UNCHECKED);
  m_grid.SetNameLines(0, false);
  // 15.
  SetSelectionMode(false);
  SelectTool(1043);
  // RebuildCells adds the cells in roster order, ApplySortMode then reorders them, and the
  // counters come last because they count the cells now in the grid.
  RebuildCells();
  ApplySortMode();
  UpdateCounters();
  // 16. Placement.
  RECT client;
  GetClientRect(&client);
  m_designSize = {client.right, client.bottom};
  // A window maximizes on the monitor it stands on, so it is first moved to the work area's corner
  // and then maximized. Without maximizing, it is sized to the work area directly.
  if (theApp.m_maximizeScreen) {
    SetWindowPos(nullptr, work.left, work.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    ShowWindow(SW_SHOWMAXIMIZED);
  } else {
    SetWindowPos(nullptr, work.left, work.top, work.right - work.left, work.bottom - work.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
  }
  GetClientRect(&client);
  // Called directly because SetWindowPos sends no WM_SIZE when the size did not change, and the
  // controls would then keep their places from the template.
  RelayoutControls();
  m_grid.RedrawAll();
  // 17.
  int reload = static_cast<int>(theApp.GetProfileInt("socialboad", "reload", 10));
  // The setting is in seconds and the timer in milliseconds: the default 10 becomes 10000. A
  // setting of 0 starts no timer, so cells are then not reloaded by time.
  if (reload != 0) SetTimer(kBoardReloadTimer, static_cast<UINT>(reload) * 1000, nullptr);
  // 18.
  m_selectColorButton->m_state = m_grid.m_selectColor;
  GetDlgItem(1038)->EnableWindow(HasSession());
  GetDlgItem(1034)->ShowWindow(SW_HIDE);
  OnSelectionChanged();
  UpdateCounters();
  SendButtonPlan plan = InitialSendButtons(theApp.m_autoSend, theApp.Activity());
  // A picture id of 0 in the plan leaves the button as it is. The area button is shown further
  // down if it has a picture and the plan does not hide it.
  if (plan.sendNormal) {
    m_buttons[12].LoadBitmaps(plan.sendNormal + offset, plan.sendPressed + offset);
    m_buttons[12].SizeToContent();
  }
  if (plan.areaNormal) {
    m_buttons[11].LoadBitmaps(plan.areaNormal + offset, plan.areaPressed ? plan.areaPressed + offset : 0);
    m_buttons[11].SizeToContent();
  }
  GetDlgItem(1039)->ShowWindow(plan.areaNormal && !plan.areaHidden ? SW_SHOW : SW_HIDE);
  // 19. A board opened for the peer takes its state and opens the next window.
  if (theApp.PendingWindowKind() > 0) {
    // The pending kind is still set while the state is restored. Afterwards kind 1 is used up and
    // cleared, while a higher kind stays pending.
    RestoreBoardState();
    CSingleLock lock(&theApp.m_stateLock, TRUE);
    if (theApp.m_pendingWindowKind == 1) theApp.m_pendingWindowKind = 0;
  }
  return TRUE;
}

void dlgPresentBoard::UpdateCaption() { SetDlgItemText(1021, m_grid.BoardCaption()); }

void dlgPresentBoard::RelayoutControls() {
  // WM_SIZE can arrive while the dialog is still being created, before the grid exists; there is
  // nothing to lay out then.
  if (!m_hWnd || !m_grid.m_hWnd) return;
  RECT client;
  GetClientRect(&client);
  BoardLayoutInput in;
  in.width = client.right;
  in.height = client.bottom;
  in.btnPosition = theApp.m_btnPosition;
  in.dlgPosition = theApp.m_dlgPosition;
  in.units = Units();
  for (int id : {1023, 1024, 1025}) {
    RECT r;
    GetDlgItem(id)->GetWindowRect(&r);
    in.counterHeights += r.bottom - r.top;
  }
  std::vector<ControlPlace> places = ComputeBoardLayout(in);
  // The moves are collected and applied together, so the controls do not shift one by one. The
  // count is a starting capacity that the system enlarges when needed. DeferWindowPos returns a
  // new handle that must replace the old one; if it returns null, the remaining moves are skipped.
  HDWP batch = BeginDeferWindowPos(31);
  for (const ControlPlace& p : places) {
    HWND window = p.id == kBoardGridId ? m_grid.m_hWnd : ::GetDlgItem(m_hWnd, p.id);
    if (!window || !batch) continue;
    batch = DeferWindowPos(batch, window, nullptr, p.x, p.y, p.cx, p.cy,
                           SWP_NOZORDER | SWP_NOACTIVATE | (p.size ? 0 : SWP_NOSIZE));
  }
  if (batch) EndDeferWindowPos(batch);
  if (HWND caption = ::GetDlgItem(m_hWnd, 1021)) ::InvalidateRect(caption, nullptr, TRUE);
}

namespace {
// Callback for ComputeDockSwitch: gives a control's present top edge in the board's client
// coordinates. The rectangle is mapped from the screen as two points, and a control that does not
// exist gives 0.
int ControlY(int id, void* context) {
  dlgPresentBoard* board = static_cast<dlgPresentBoard*>(context);
  HWND window = id == kBoardGridId ? board->m_grid.m_hWnd : ::GetDlgItem(board->m_hWnd, id);
  RECT r = {0, 0, 0, 0};
  if (window) {
    ::GetWindowRect(window, &r);
    ::MapWindowPoints(nullptr, board->m_hWnd, reinterpret_cast<POINT*>(&r), 2);
  }
  return r.top;
}
}  // namespace

// Works out the moves for the other side, stores the new side in theApp and moves the controls
// without resizing them. An empty move list means the present position cannot be switched, and
// nothing is changed. RunCollectionBoard later compares m_dockRight to learn whether the bar has
// to follow.
void dlgPresentBoard::OnBnClickedDockSide() {
  RECT client;
  GetClientRect(&client);
  DockSwitch s = ComputeDockSwitch(theApp.m_btnPosition, client.right, Units(), ControlY, this);
  if (s.moves.empty()) return;
  theApp.m_btnPosition = s.newPosition;
  theApp.m_dockRight = s.dockRight;
  HDWP batch = BeginDeferWindowPos(25);
  for (const ControlPlace& p : s.moves) {
    HWND window = p.id == kBoardGridId ? m_grid.m_hWnd : ::GetDlgItem(m_hWnd, p.id);
    if (window && batch)
      batch = DeferWindowPos(batch, window, nullptr, p.x, p.y, 0, 0, SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOSIZE);
  }
  if (batch) EndDeferWindowPos(batch);
  SetDlgItemText(1022, s.switchCaption);
  RECT grid;
  m_grid.GetClientRect(&grid);
  // A move without a size change sends no WM_SIZE, so the grid is sent one with its present size
  // to make it lay itself out again.
  m_grid.SendMessage(WM_SIZE, SIZE_RESTORED, MAKELPARAM(grid.right, grid.bottom));
  if (m_grid.m_overlay && m_grid.m_overlay->m_hWnd) {
    // The overlay does not travel with the grid and is placed over it again by the grid's new
    // screen rectangle.
    m_grid.GetWindowRect(&grid);
    m_grid.m_overlay->MoveWindow(&grid);
  }
}

// With 30 cells and one of them being dragged, the grid lists 29 and the counter still shows 30.
// In the selection display a dragged cell is not added.
void dlgPresentBoard::UpdateCounters() {
  // A cell lifted by a drag is out of the grid's list until it is dropped: it still counts.
  const ThumbnailCell* lifted = m_grid.IsSelectionDisplay() ? nullptr : m_grid.m_draggedCell;
  CString text;
  text.Format("%d", m_grid.CountSubmitted() + (lifted && !lifted->m_itemPath.IsEmpty() ? 1 : 0));
  SetDlgItemText(1023, text);
  text.Format("%d", static_cast<int>(m_grid.Shown().size()) + (lifted ? 1 : 0));
  SetDlgItemText(1025, text);
  bool peer;
  {
    // The lock covers just the read. It is gone before ShowWindow, which sends window messages
    // whose handlers may want the lock themselves.
    CSingleLock lock(&theApp.m_stateLock, TRUE);
    peer = !theApp.m_peerHost.IsEmpty();
  }
  bool show = peer && theApp.m_mediaBoard == 0;
  for (int id : {813, 815}) GetDlgItem(id)->ShowWindow(show ? SW_SHOW : SW_HIDE);
}

// The activity is read before and again after the server request, so the plan can compare both
// sides of it. OnChildToolClosed forces the update; command 32784 does not. The plan can hide just
// the area button, change nothing, or replace the pictures of both buttons.
void dlgPresentBoard::UpdateSendButton(bool force) {
  bool session = HasSession();
  bool before = theApp.Activity() > 0;
  int check = session ? theApp.ServerRequest(0) : 0;
  SendButtonPlan plan = PlanSendButtons(session, before, check, theApp.Activity(), force);
  if (plan.hideAreaOnly) {
    GetDlgItem(1039)->ShowWindow(SW_HIDE);
    return;
  }
  if (!plan.change) return;
  // Posted, not sent, so the main window handles it after this method has returned.
  if (CWnd* main = AfxGetMainWnd()) main->PostMessage(WM_COMMAND, 822, 0);
  UINT offset = static_cast<UINT>(GetBitmapSetOffset());
  if (plan.areaNormal) {
    m_buttons[11].LoadBitmaps(plan.areaNormal + offset, plan.areaPressed + offset);
    GetDlgItem(1039)->ShowWindow(SW_SHOW);
  } else {
    GetDlgItem(1039)->ShowWindow(SW_HIDE);
  }
  m_buttons[12].LoadBitmaps(plan.sendNormal + offset, plan.sendPressed + offset);
  m_buttons[12].SizeToContent();
  GetDlgItem(1039)->Invalidate();
  GetDlgItem(1040)->Invalidate();
}

// Fills the grid anew from the roster. The loop runs over a copy, so a change to the roster while
// cells are added cannot upset it. Submission marks and colours are applied after the cells they
// belong to exist.
void dlgPresentBoard::RebuildCells() {
  m_grid.ClearCells();
  for (int key : std::vector<int>(m_roster)) m_grid.AddCell(key);
  if (theApp.m_textMode == 1) m_grid.UpdateTextMarkingSubmissions();
  m_grid.LoadSelectColors();
  m_grid.UpdateScrollBar(false);
}

void dlgPresentBoard::ApplySortMode() {
  CellComparator compare = BoardSortComparator(m_sortMode, HasSortingIni(CurrentLessonFolder()));
  // A dragged cell is out of the grid's list and would miss the sort, so it is put back first. If
  // the mode yields no comparator, the present order stays.
  m_grid.PutBackDraggedCell();
  if (m_sortMode == 0)
    m_grid.SortCells(0);
  else if (compare)
    m_grid.SortShown(compare);
}

// Recomputes just the sizes that were not fixed by the settings. Both are held to 50 at most, and
// the second keeps at least two rows: a fit of 60 by 1 becomes 50 by 2. The normal size is applied
// to the grid at once, the second is just stored.
void dlgPresentBoard::RefitGrid() {
  RECT work = GetWorkArea();
  int roster = static_cast<int>(m_roster.size());
  if (m_unit2Auto) {
    int c, r;
    m_grid.FitGrid(&c, &r, work, std::max(1, roster / 2));
    m_unitCols2 = std::clamp(c, 1, 50);
    m_unitRows2 = std::clamp(r, 2, 50);
  }
  if (m_unitAuto) {
    int c, r;
    m_grid.FitGrid(&c, &r, work, std::max(1, roster));
    m_unitCols = std::clamp(c, 1, 50);
    m_unitRows = std::clamp(r, 1, 50);
    m_grid.SetGridSize(true, m_unitCols, m_unitRows, false);
  }
}

// Switches between the normal board and the selection display. The grid itself changes state late,
// at SetSelectionDisplay, so IsSelectionDisplay still tells the old state in the lines before it.
// The call from OnInitDialog, with the display not on, skips the clean-up and just sets the
// buttons.
void dlgPresentBoard::SetSelectionMode(bool on) {
  if (!on && m_grid.IsSelectionDisplay()) {
    m_grid.DestroyOverlay();
    if (m_doubleClick) m_doubleClick->Restore();
    m_grid.RefreshCells(false);
  } else if (on) {
    int w = static_cast<int>(theApp.GetProfileInt("Config", "DOUBLECLK_WIDTH", 4));
    int h = static_cast<int>(theApp.GetProfileInt("Config", "DOUBLECLK_HEIGHT", 4));
    if (m_doubleClick) m_doubleClick->Set(w, h);
  }
  // In the selection display the next button 1036 stays visible if the picked run has an end, and
  // the caption 1021 stays if the controls stand at a side.
  bool run = m_grid.PickedRunEnd() != 0;
  bool vertical = theApp.m_btnPosition == 1 || theApp.m_btnPosition == 3;
  HDWP batch = BeginDeferWindowPos(21);
  auto show = [&](int id, bool visible) {
    HWND window = ::GetDlgItem(m_hWnd, id);
    if (window && batch)
      batch = DeferWindowPos(batch, window, nullptr, 0, 0, 0, 0,
                             SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE |
                                 (visible ? SWP_SHOWWINDOW : SWP_HIDEWINDOW));
  };
  for (int id : {1026, 1027, 1037, 1028, 1029, 1035, 1030, 1034, 1032, 1033, 1023, 1024, 1025, 1031, 1052})
    show(id, !on);
  show(1036, !on || run);
  show(1051, false);
  show(1021, !on || vertical);
  for (int id : {1042, 1043, 1044, 1045}) show(id, on);
  if (batch) EndDeferWindowPos(batch);
  if (!on) {
    // Has to follow the batch, which has just shown 1034, 1032 and 1033 together: this hides 1034
    // without emphasis and leaves one of the other two.
    GetDlgItem(1034)->ShowWindow(theApp.m_emphasisState >= 1 ? SW_SHOW : SW_HIDE);
    // As OnSelectionChanged, which would return at once: the grid still shows the picks.
    bool picked = (m_sortMode & 2) != 0 || m_grid.CountPicked() > 0;
    GetDlgItem(1033)->ShowWindow(picked ? SW_SHOW : SW_HIDE);
    GetDlgItem(1032)->ShowWindow(picked ? SW_HIDE : SW_SHOW);
  }
  m_grid.SetSelectionDisplay(on, true);
  if (on) {
    // Indexed by the grid's tool number: 0 is the pen button, 1 the eraser and 2 the pointer. The
    // clamp keeps other values inside the table, so 5 would select the pointer.
    static const int kToolButtons[3] = {1043, 1044, 1042};
    SelectTool(kToolButtons[std::clamp(m_grid.CurrentTool(), 0, 2)]);
  } else {
    m_grid.ResetThumbnails(true);
  }
  GetDlgItem(1038)->EnableWindow(HasSession());
}

// Keeps one of the buttons 1032 and 1033 visible, depending on whether something is picked. Both
// run the same select-all handler. In the selection display both are hidden and must stay so.
void dlgPresentBoard::OnSelectionChanged() {
  if (m_grid.IsSelectionDisplay()) return;
  bool picked = (m_sortMode & 2) != 0 || m_grid.CountPicked() > 0;
  GetDlgItem(1033)->ShowWindow(picked ? SW_SHOW : SW_HIDE);
  GetDlgItem(1032)->ShowWindow(picked ? SW_HIDE : SW_SHOW);
}

void dlgPresentBoard::OnSortRequest() {
  ApplySortMode();
  m_grid.UpdateNewMarks(false);
  m_grid.RefreshCells(false);
  m_grid.RedrawAll();
}

void dlgPresentBoard::OnManualOrder() {
  if (m_grid.IsSelectionDisplay()) return;
  CheckDlgButton(1026, BST_UNCHECKED);
  CheckDlgButton(1031, BST_UNCHECKED);
  // Mode 8 has neither bit 1 nor bit 2, so the reload timer no longer sorts and the order the
  // cells have now is kept.
  m_sortMode = 8;
  m_grid.UpdateNewMarks(false);
  m_grid.RefreshCells(false);
  m_grid.RedrawAll();
}

// Any id other than 1043 and 1044 selects the pointer. For 1043 the pen button gets picture 445 as
// its normal one and the eraser goes back to 446. The pointer button is disabled while it is the
// tool, which draws 443, the same picture as its pressed state.
void dlgPresentBoard::SelectTool(int id) {
  if (id == 1043)
    m_grid.SetPenTool();
  else if (id == 1044)
    m_grid.SetEraserTool();
  else
    m_grid.SetPointerTool();
  UINT offset = static_cast<UINT>(GetBitmapSetOffset());
  // The current tool's button shows its pressed picture in every state.
  struct {
    int id, index;
    UINT normal, pressed;
  } tools[2] = {{1043, 15, 444, 445}, {1044, 16, 446, 447}};
  for (auto& t : tools) {
    UINT normal = t.id == id ? t.pressed : t.normal;
    m_buttons[t.index].LoadBitmaps(normal + offset, t.pressed + offset, 0, t.pressed + offset);
    if (m_buttons[t.index].m_hWnd) m_buttons[t.index].Invalidate();
  }
  // The pointer's button is pressed for as long as the pointer is the tool.
  if (CWnd* pointer = GetDlgItem(1042)) pointer->EnableWindow(id == 1043 || id == 1044);
}

void dlgPresentBoard::OnDestroy() {
  KillTimer(kBoardReloadTimer);
  theApp.PopWindow(this);
  CDialog::OnDestroy();
  m_doubleClick.reset();  // puts the double-click rectangle back
  if (m_selectColorButton) {
    // The button's window still exists while its parent handles WM_DESTROY. It must be detached
    // before the object is deleted, or its later messages would reach freed memory.
    if (m_selectColorButton->m_hWnd) m_selectColorButton->UnsubclassWindow();
    delete m_selectColorButton;
    m_selectColorButton = nullptr;
  }
}

// Windows paints with the returned brush after this method has returned, so the brushes are
// members and not locals. The caption 1021 gets a dark green background with white text in text
// mode and a grey one otherwise; COLORREF holds blue, green, red from high to low, so 0x003300 is
// green.
HBRUSH dlgPresentBoard::OnCtlColor(CDC* dc, CWnd* wnd, UINT kind) {
  if (kind == CTLCOLOR_DLG) return m_backgroundBrush;
  HDC hdc = dc->GetSafeHdc();
  if (wnd && wnd->GetDlgCtrlID() == 1021) {
    bool text = theApp.m_textMode == 1;
    COLORREF colour = text ? 0x003300 : 0x888888;
    // The brush of the previous message goes: one brush alive, not one per repaint.
    if (m_captionBrush) DeleteObject(m_captionBrush);
    m_captionBrush = CreateSolidBrush(colour);
    SetBkColor(hdc, colour);
    if (text) SetTextColor(hdc, RGB(255, 255, 255));
    return m_captionBrush;
  }
  SetBkColor(hdc, 0x5C5C5C);
  // Check boxes ask for their colours as static controls too, so their labels also turn white
  // here.
  if (kind == CTLCOLOR_STATIC) SetTextColor(hdc, RGB(255, 255, 255));
  return m_backgroundBrush;
}

void dlgPresentBoard::OnSize(UINT type, int cx, int cy) {
  CDialog::OnSize(type, cx, cy);
  RelayoutControls();
  m_designSize = {cx, cy};
}

// The selection display still has its cells refreshed, but its counters are hidden and its order
// is left alone. On the normal board a new sort needs both a changed cell and bit 1 of the mode.
void dlgPresentBoard::OnTimer(UINT_PTR id) {
  if (id != kBoardReloadTimer) {
    CDialog::OnTimer(id);
    return;
  }
  m_grid.UpdateNewMarks(false);
  bool changed = m_grid.RefreshCells(true);
  if (m_grid.IsSelectionDisplay()) return;
  UpdateCounters();
  if (changed && (m_sortMode & 1)) {
    ApplySortMode();
    m_grid.RedrawAll();
  }
}

void dlgPresentBoard::OnSysCommand(UINT id, LPARAM lParam) {
  // The system uses the low four bits of the command itself, so they are masked off: 0xF122 counts
  // as SC_RESTORE, 0xF120. Swallowing it keeps a maximized board maximized.
  if ((id & 0xFFF0) == SC_RESTORE && IsZoomed()) return;
  Default();
  (void)lParam;
}

// Passes the wheel on to the grid as one line per message, whatever the size of the turn; a
// negative delta scrolls down.
BOOL dlgPresentBoard::OnMouseWheel(UINT, short delta, CPoint) {
  Default();
  if (m_grid.m_hWnd) m_grid.PostMessage(WM_VSCROLL, delta < 0 ? SB_LINEDOWN : SB_LINEUP, 0);
  return TRUE;
}

// MFC's modal loop sends this when no messages wait. A result of 1 asks for further idle calls, so
// the animation runs on until StepAnimation reports that it has nothing left to do.
LRESULT dlgPresentBoard::OnKickIdle(WPARAM, LPARAM) { return m_grid.StepAnimation() ? 1 : 0; }

LRESULT dlgPresentBoard::OnChildToolClosed(WPARAM, LPARAM) {
  UpdateSendButton(true);
  return 1;
}

BOOL dlgPresentBoard::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
  NMHDR* header = reinterpret_cast<NMHDR*>(lParam);
  // Code 1 from the grid asks for a recount. It is accepted in the selection display too, but the
  // hidden counters are not updated then.
  if (header && header->idFrom == kGridControlId && header->code == 1) {
    if (!m_grid.IsSelectionDisplay()) UpdateCounters();
    *result = 0;
    return TRUE;
  }
  return CVariableDialog::OnNotify(wParam, lParam, result);
}

BOOL dlgPresentBoard::OnCommand(WPARAM wParam, LPARAM lParam) {
  int id = LOWORD(wParam);
  // The restore's own commands first, then the send commands; the tool strip acts on clicks
  // only (its check boxes and buttons notify nothing else here).
  if (OnMirrorCommand(wParam)) return TRUE;
  if (HIWORD(wParam) == BN_CLICKED && OnSendCommand(id)) return TRUE;
  // BN_CLICKED is 0, so internal commands sent with a bare id, such as 1048 to 1050, pass this
  // test along with real clicks. A sender that sets the high word would be dropped here.
  if (id >= 1026 && id <= 1053 && HIWORD(wParam) != BN_CLICKED) return TRUE;
  switch (id) {
    case 1048:
      OnSelectionChanged();
      return TRUE;
    case 1049:
      OnSortRequest();
      return TRUE;
    case 1050:
      OnManualOrder();
      return TRUE;
    case 1022:
      OnBnClickedDockSide();
      return TRUE;
    // Lesson commands.
    case 1037: SwitchBoardMode(true); return TRUE;
    case 1035: OnBnClickedPrevLesson(); return TRUE;
    case 1036: OnBnClickedNextLesson(); return TRUE;
    case 1026: OnBnClickedArrival(); return TRUE;
    case 1031: OnBnClickedSelectionOrder(); return TRUE;
    case 1027: OnBnClickedNames(); return TRUE;
    case 1032: case 1033: OnBnClickedSelectAll(); return TRUE;
    case 1028: OnBnClickedSelectionDisplay(); return TRUE;
    case 1030: OnBnClickedEmphasis(); return TRUE;
    case 1034: OnBnClickedSelectColor(); return TRUE;
    case 1047: OnBnClickedZoom(); return TRUE;
    case 1046: OnBack(); return TRUE;
    // Tool commands.
    case 1042: OnBnClickedPointer(); return TRUE;
    case 1043: OnBnClickedPen(); return TRUE;
    case 1044: OnBnClickedEraser(); return TRUE;
    case 1045: OnBnClickedClear(); return TRUE;
    case 1052: OnBnClickedPrint(); return TRUE;
    case 1038: OnBnClickedAnalyzer(); return TRUE;
    case 1053: OnBnClickedTimer(); return TRUE;
    case 32784:
      UpdateSendButton(false);
      return TRUE;
    case 32791:
      // RebuildCells empties the grid first, so the cells have to be refreshed and redrawn
      // afterwards.
      RebuildCells();
      m_grid.RefreshCells(false);
      m_grid.RedrawAll();
      return TRUE;
    case kGridControlId:
    case IDOK:
    case IDCANCEL:
      return TRUE;  // ENTER and ESC do not end the board; only "終了" does
    default:
      return CVariableDialog::OnCommand(wParam, lParam);
  }
}

// Handles a change of screen size or orientation: the window is fitted to the new screen first,
// then the grid is turned if needed, and last the cells are laid out for the new room.
LRESULT dlgPresentBoard::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message != WM_DISPLAYCHANGE) return CVariableDialog::WindowProc(message, wParam, lParam);
  if (theApp.m_maximizeScreen) {
    ShowWindow(SW_SHOWMAXIMIZED);
  } else {
    RECT work;
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
    SetWindowPos(nullptr, work.left, work.top, work.right - work.left, work.bottom - work.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
  }
  // The message carries the new width in the low word and the height in the high word. On a turn,
  // columns and rows change places, so 8 by 5 becomes 5 by 8; the grid's rows are passed as
  // columns on purpose.
  bool portrait = LOWORD(lParam) < HIWORD(lParam);
  if (portrait != m_portrait) {
    std::swap(m_unitCols, m_unitRows);
    std::swap(m_unitCols2, m_unitRows2);
    m_grid.SetGridSize(m_grid.m_fixedGrid, m_grid.m_gridRows, m_grid.m_gridCols, false);
    m_portrait = portrait;
  }
  if (m_grid.IsSelectionDisplay()) {
    // The cells are laid out in the normal state, so the selection display is left for that moment
    // and entered again afterwards.
    m_grid.SetSelectionDisplay(false, false);
    m_grid.LayoutCells(m_grid.m_gridCols, m_grid.m_gridRows, false);
    m_grid.SetSelectionDisplay(true, true);
    // A new overlay over the grid where the display put it.
    if (m_grid.m_overlay) m_grid.CreateOverlay(this);
  } else {
    m_grid.LayoutCells(m_grid.m_gridCols, m_grid.m_gridRows, true);
  }
  return 0;
}

// Opens the board over the bar and returns when it is closed. Unless a window is already pending,
// the server is asked first, so the activity that decides the text mode is read after the request.
void RunCollectionBoard(CWnd* bar) {
  if (theApp.PendingWindowKind() <= 0 && HasSession()) {
    theApp.ServerRequest(0);
    CSingleLock lock(&theApp.m_stateLock, TRUE);
    if (theApp.m_activity == 35 || theApp.m_activity == 39) theApp.m_textMode = 1;
  }
  // The board is built before the folder test because its constructor is what finds the newest
  // lesson. From here on, each way out has to delete it.
  dlgPresentBoard* board = new dlgPresentBoard(bar);
  if (CurrentLessonFolder().GetLength() < 2) {
    CMessageBox notice(bar);
    notice.ShowMessage(0, "データがまだありませんので、一覧は開けません。");
    delete board;
    return;
  }
  // One quiz window at a time: the bar's modeless result monitor goes before the board.
  if (dlgTavLumora* toolBar = dynamic_cast<dlgTavLumora*>(bar)) {
    if (toolBar->m_childTool) {
      CMessageBox question(bar);
      if (question.ShowMessage(0, "アナライザーを閉じて一覧を開きます。いいですか?") == IDCANCEL) {
        delete board;
        return;
      }
      toolBar->OnToolClosed();
    }
  }
  // Side and work area are noted before the modal loop, because the dock switch or a display
  // change can alter them while the board is open. Comparing them afterwards tells whether the bar
  // must be moved or flipped.
  int dockRight = theApp.m_dockRight;
  RECT before = GetWorkArea();
  INT_PTR result = board->DoModal();
  delete board;
  // The stored comment is cleared when the board ended with IDOK and the ToggleBtn setting is "1";
  // any other result keeps it.
  if (result == IDOK && theApp.GetProfileString("Config", "ToggleBtn", "0").CompareNoCase("1") == 0) {
    CSingleLock lock(&theApp.m_stateLock, TRUE);
    theApp.m_comment.Empty();
  }
  RECT after = GetWorkArea();
  if (bar && bar->m_hWnd && !EqualRect(&before, &after)) {
    bar->SetWindowPos(nullptr, after.left, after.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    bar->SendMessage(WM_COMMAND, 1003, 0);  // the bar's side flip lays it out there
  }
  if (bar && bar->m_hWnd) {
    bar->SendMessage(WM_COMMAND, 822, 0);
    if (theApp.m_dockRight != dockRight) bar->SendMessage(WM_COMMAND, 1003, 0);
  }
}
