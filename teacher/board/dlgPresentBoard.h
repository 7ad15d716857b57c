#pragma once
// The collection board: a modal dialog (template 202, "TavLumoraBOARD") filling the
// work area with the thumbnail grid of the current lesson and its tool strip.
#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "teacher/app/CMiniBtn.h"
#include "teacher/app/CVariableDialog.h"
#include "teacher/app/ctrlBitmapButtonEx.h"
#include "teacher/board/BoardLayout.h"
#include "teacher/board/CCButton.h"
#include "teacher/board/DoubleClickRect.h"
#include "teacher/board/ctrlPresentThumbnail.h"
#include "teacher/connect/BoardScreens.h"

constexpr UINT IDD_PRESENTBOARD = 202;
constexpr UINT kBoardReloadTimer = 1001;

class dlgPresentBoard : public CVariableDialog, public IBoardStateSource {
 public:
  explicit dlgPresentBoard(CWnd* parent = nullptr);
  ~dlgPresentBoard() override;

  BOOL OnInitDialog() override;
  BOOL PreTranslateMessage(MSG* msg) override { return CDialog::PreTranslateMessage(msg); }

  // Layout (tool strip and grid) for the current size and tool-bar position.
  void RelayoutControls();
  void OnBnClickedDockSide();
  void UpdateCounters();
  void UpdateSendButton(bool force);
  DialogUnits Units();

  // Cells, order and selection display.
  void RebuildCells();
  void ApplySortMode();
  void RefitGrid();
  void SetSelectionMode(bool on);
  void OnSelectionChanged();
  void OnSortRequest();
  void OnManualOrder();
  void SelectTool(int id);
  void UpdateCaption();

  // Lessons (dlgPresentBoardLessons.cpp).
  // An emphasis state of 2 (select-colour button pressed) goes back to 1.
  void ResetEmphasis();
  // Shows the newest lesson folder of the current mode; ask (button 1037): with text
  // marking configured and that folder shown already, offers to switch the mode.
  void SwitchBoardMode(bool ask);
  // 0 when the lesson folder holds Lesson.ini and passes [Config] ViewLesson; else the
  // lesson folder is emptied and -1.
  int AcceptLessonFolder();

  // Lesson commands (dlgPresentBoardLessons.cpp).
  void OnBnClickedNextLesson();
  void OnBnClickedPrevLesson();
  // Shows the nearest numbered lesson folder in [low, high] (from high down with down) that
  // the lesson filter accepts, from one listing; false, the shown folder kept, when none is.
  bool StepToNumberedLesson(int low, int high, bool down);
  void OnBnClickedArrival();
  void OnBnClickedSelectionOrder();
  void OnBnClickedNames();
  void OnBnClickedSelectAll();
  void OnBnClickedSelectionDisplay();
  void OnBnClickedEmphasis();
  void OnBnClickedSelectColor();
  void OnBnClickedZoom();
  void OnBack();

  // Tool commands (dlgPresentBoardTools.cpp).
  void OnBnClickedPointer();
  void OnBnClickedPen();
  void OnBnClickedEraser();
  void OnBnClickedClear();
  void OnBnClickedPrint();
  void OnBnClickedAnalyzer();
  void OnBnClickedTimer();
  // Send commands (dlgPresentBoardSend.cpp).
  void OnBnClickedSend();                        // 1040
  void OnContextMenu(CWnd* wnd, CPoint point);   // the send menu of 1040
  void OnSendImage();                            // 32780
  void OnSendImageStrokes();                     // 32775
  void OnSendDistributeOnly();                   // 32793
  void OnSendBlankImage();                       // 32777
  void OnSendBlankStrokes();                     // 32776
  void OnSendWorksheet();                        // 32786, 32779
  void SendBlankSheet();
  void OnSendToBlackboard();                     // 32787
  void OnSaveScreen();                           // 32792
  void OnTextSend();                             // 32788
  void OnBlankTextEdit();                        // 32790
  void OnBnClickedEnd();                         // 1041
  void OnBnClickedResend();                      // 1029
  void OnBnClickedArea();                        // 1039
  bool OnSendCommand(int id);
  bool SendEndRequest(int code);
  bool EndBeforeSend(const char* question, const char* notice);
  // False (the teacher told) when the picture could not be saved.
  bool CaptureGrid(int target);
  void RunBarTextCommand(UINT barCommand);
  // Called while the save notice is up (tests take its picture).
  static void (*s_saveNoticeShown)(CWnd* notice);

  // Mirroring (dlgPresentBoardMirror.cpp).
  void OnBnClickedShowOnBlackboard();            // 813
  void OnBnClickedMinimizeBlackboard();          // 815
  std::string FormatBoardState() override;
  // The selection-display flag; names receives the names flag.
  int ParseBoardState(const char* text, int* names);
  void RestoreBoardState();
  bool OnMirrorCommand(WPARAM wParam);
  // The notification code of the restore's 1028: the selection display is only shown.
  enum : WORD { kMirrorShowCode = 0x4D53 };
  unsigned m_receivedFields = 0;  // fields the last ParseBoardState took

  // Message handlers.
  void OnDestroy();
  HBRUSH OnCtlColor(CDC* dc, CWnd* wnd, UINT kind);
  void OnSize(UINT type, int cx, int cy);
  void OnTimer(UINT_PTR id);
  void OnSysCommand(UINT id, LPARAM lParam);
  BOOL OnMouseWheel(UINT flags, short delta, CPoint point);
  LRESULT OnKickIdle(WPARAM, LPARAM);
  LRESULT OnChildToolClosed(WPARAM, LPARAM);
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  // The screen's width and height (SM_CXSCREEN, SM_CYSCREEN) for its orientation; a
  // test puts a portrait screen here.
  static int (*s_screenMetric)(int index);

  std::vector<int>& m_roster;  // the grid's roster order
  int m_sortMode = 0;
  HBRUSH m_backgroundBrush = nullptr;
  int m_unitCols = 1, m_unitRows = 1;
  int m_unitCols2 = 0, m_unitRows2 = 0;
  bool m_unitAuto = false, m_unit2Auto = false;
  ctrlPresentThumbnail m_grid;
  HBRUSH m_captionBrush = nullptr;
  HFONT m_counterFont = nullptr;
  ctrlBitmapButtonEx m_buttons[18];
  CCButton* m_selectColorButton = nullptr;
  std::unique_ptr<DoubleClickRect> m_doubleClick;  // saved when the board opens
  COLORREF m_windowColor = 0;
  SIZE m_designSize = {-1, -1};
  bool m_portrait = false;
  DrawingLayer& m_drawingLayer = m_grid.m_drawingLayer;  // the grid owns it
  bool m_restoringDone = false;

 protected:
  DECLARE_MESSAGE_MAP()
};

// Opens the collection board from the main tool bar (button 1007): the box when there
// is no lesson yet, else the board run modally with the bar as parent.
void RunCollectionBoard(CWnd* bar);
