#pragma once
// What the board uses of work that is not in this build yet. BoardPending.cpp holds the
// stand-ins; each goes when its real code lands.
#include <windows.h>

#include "classlib/cstring.h"
#include "classlib/wnd.h"

// Tells that a feature is not in this build yet: logs a warning and shows
// "この機能はまだ使えません。", whose OK presses itself after 5 seconds.
void ShowPendingFeature(const char* feature);

// The freehand layer over the selection display ("Drawing on works, pen pickers,
// print and PNG export, text-marking draw window" brings the real one). The stand-in
// draws nothing: it keeps the tool the board chose, so the tool buttons show it, and
// the mouse acts as the pointer whatever that tool is.
class DrawingLayer {
 public:
  enum { kPen = 0, kEraser = 1, kPointer = 2 };
  // The tool chosen on the board (0 pen, 1 eraser, 2 pointer); others are ignored.
  void SetTool(int tool);
  // The tool the mouse acts with: always the pointer, as nothing is drawn.
  int ActiveTool() const { return kPointer; }
  // Nothing was drawn, so nothing is cleared.
  void Clear() {}
  // What the grid asks of the layer in its selection display: the layer's bitmaps for the
  // window (none are made), its strokes onto a device context through its mask (none),
  // the mouse messages it uses (none) and the cursor of its tool (the arrow).
  void Create(HWND window);
  void BlitTo(HDC dc);
  bool HandleMouseMessage(MSG* msg);
  void UpdateCursor();
  // Whether Create made the layer's bitmaps.
  bool IsCreated() const { return false; }

  int m_tool = kPointer;
};

// Draws label index of a label set (full-width digits, letters or kana) as a badge in
// rect on the layer; false when nothing was drawn (the stand-in draws nothing).
bool DrawLabelGlyph(DrawingLayer* layer, const RECT& rect, int labelSet, int index);

// --- Stand-ins of the board's commands: each screen says it is not in this build and
// returns what a cancel returns.

// The pen and eraser the teacher chose draw nothing yet: says so.
void ShowDrawingPending();

// The minimised bar (template 468, window kind 14): result 1 "一覧", 2 "初期". The
// stand-in returns 1, back to the board.
class CMiniBtn {
 public:
  explicit CMiniBtn(CWnd* parent = nullptr) : m_parent(parent) {}
  INT_PTR DoModal();
  int m_oneButton = 0;
  int m_frontPeriod = 5000;
  UINT_PTR m_frontTimer = 0;
  bool m_leftHalf = true;
  CWnd* m_parent;
};

// The quiz screens are not in this build: the board's quiz command says so and stops
// before any question, request or screen. True while that is so.
bool QuizScreensPending();

// The quiz's choice kind shown as the set-up's 1-based radio position: 1 "123", 2 "ABC",
// 3 "あいう", 4 "アイウ", 5 "○×△"; "いろは" shows as "アイウ", an unknown kind as "123".
int ChoiceRadioPosition(int choiceId);
// "123", "ABC", "いろは", "あいう", "アイウ", "○×△" or "その他".
const char* ChoiceKindText(int choiceId);

// The quiz set-up (template 207, window kind 13): results 1 start, 6 history, other
// cancel; the chosen number of choices is m_countIndex + 2.
class CSetAnaraizer {
 public:
  CSetAnaraizer(CWnd* parent, int kindPosition, int count)
      : m_parent(parent), m_kindPosition(kindPosition), m_count(count) {}
  INT_PTR DoModal();
  int ChosenCount() const { return m_countIndex + 2; }
  int m_kindIndex = 0;
  int m_countIndex = 0;
  CWnd* m_parent;
  int m_kindPosition, m_count;
};

// The running quiz (template 211, window kind 8): results 1 chart, 6 summary, 2 stop;
// m_practiceIdCopy empty when no quiz was started.
class CSetAnaraizerStart {
 public:
  CSetAnaraizerStart(const char* startText, CWnd* parent) : m_startText(startText), m_parent(parent) {}
  INT_PTR DoModal();
  CString m_startText;
  CString m_practiceIdCopy;
  CWnd* m_parent;
};

// The quiz result monitor (template 206, window kind 4): practice id text or none, chart
// kind (-1 the configured default, 1 the summary); a history entry's date and number may
// be set before the run.
class CCapScreen {
 public:
  CCapScreen(CWnd* parent, const char* practiceId, int chartKind)
      : m_parent(parent), m_practiceText(practiceId ? practiceId : ""), m_chartKind(chartKind) {}
  INT_PTR DoModal();
  CWnd* m_parent;
  CString m_practiceText;
  int m_chartKind;
  CString m_captionText;
  int m_historyIndex = 0;
};

// The quiz history of the lesson folder ("Analyzer.ini"): [lesson] max (0 when missing),
// and a new entry appended.
int GetAnalyzerHistoryCount();
int AppendAnalyzerHistory(int practiceId, int choiceCount);
// The text-marking share options (template 480, window kind 21) until the teacher tools
// bring them: built without parent with whether the board shows its selection display;
// the modal run tells that the screen is pending and answers cancel.
class CTextMkShare {
 public:
  explicit CTextMkShare(bool selectionDisplay) : m_selectionDisplay(selectionDisplay) {}
  INT_PTR DoModal();
  bool m_selectionDisplay;
};
