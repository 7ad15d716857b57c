#pragma once
// The enlarged view of one work over the whole work area, above the collection board: the
// student's strokes replayed, the picture, the share marks from the school server, or the
// text with its marks; and the commands that send the shown screen on or show it on the
// blackboard PC. The modal result tells the opener what next: 1 closed, 2 the next cell,
// 4 open again (new display size or zoom area).
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "classlib/cstring.h"
#include "picture/image.h"
#include "stroke/StrokeSet.h"
#include "teacher/app/CVariableDialog.h"
#include "teacher/board/StrokePlayerSeam.h"
#include "teacher/board/WorkItemFiles.h"

class ShareMarkView;
class strokeViewerHelper;

constexpr UINT kShingleViewTemplate = 212;
// Results of the modal run.
constexpr INT_PTR kViewClosed = IDOK;
constexpr INT_PTR kViewNext = IDCANCEL;
constexpr INT_PTR kViewReopen = 4;

// Where the view's ten buttons go for [Config] BtnPosition: 0 (and any other value) along
// the top, 2 along the bottom, 1 and 3 stood on their side along both edges from the
// middle upward. Client coordinates of a client of width x height; w x h is each button's
// size as the template lays it out.
struct ViewButtonPlace {
  int id;
  RECT rect;
};
std::vector<ViewButtonPlace> LayOutViewButtons(int btnPosition, int width, int height, int w, int h);

class ShingleView : public CVariableDialog {
 public:
  ShingleView();
  ~ShingleView() override;

  // Loads and lays out the view for the outer rectangle (once, from OnInitDialog).
  void LoadItem(int left, int top, int width, int height);
  // Shows or hides the eight command buttons; 813 and 815 only on a teacher PC with a
  // blackboard PC.
  void ShowButtons(bool show);
  // Copies the shown text into the text-marking folder under a new capture name: 0 and
  // the name, or -1.
  int CopyShownText(CString& name);

  // The student's work as the opener gives it.
  int m_notifyBoardOnClose = 0;
  Image m_workImage;
  Image m_backgroundImage;
  libstroke::StrokeSet m_strokes;
  strokeViewerHelper* m_player = nullptr;  // replay case only; owned
  int m_viewTextMode = 0;
  CString m_itemPath;
  CString m_backgroundPath;
  COLORREF m_backgroundColour = kCellNoColour;
  ShareMarkView* m_shareMarkView = nullptr;  // owned
  std::u16string m_text;
  std::vector<TextMark> m_marks;
  CString m_captionSuffix;

  // What LoadItem found: the ids of the share-mark address, the address (its session id
  // masked in the log only) and the page zoom.
  int m_studentId = 0;
  int m_classworkId = 0;
  CString m_shareMarkUrl;
  int m_shareMarkZoom = 100;

  // The waits before a capture and after ending an activity; tests shorten them.
  std::function<void(DWORD)> m_sleep;

  // Commands (message-map entries).
  void OnSendButton(UINT id);
  void OnContextMenu(CWnd* window, CPoint point);
  void OnSendPicture();
  void OnSendPictureStrokes();
  void OnDistributeOnly();
  void OnSendWorksheet();
  void OnSendToBlackboard();
  void OnAreaCapture();
  void OnTextDistribution();
  void OnBlankTextEdit();
  void OnCamera();
  void OnShowOnBlackboard();
  void OnMinimizeBlackboard();
  // "接続が切れました。" for a board command the blackboard PC did not serve.
  void ShowBlackboardGone();
  // Distributes the shown screen by the send parameters set by the command.
  void SendScreen();

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void OnPaint();
  void OnMove(int x, int y);
  LRESULT OnKickIdle(WPARAM, LPARAM);
  void OnDestroy();
  void OnRepaint();
  void OnNext();

  DECLARE_MESSAGE_MAP()

 private:
  bool HasPlayer() const;
  void PaintText(HDC dc, int g, int h);
  void PaintPictures(HDC dc, int x0, int y0, int g, int h);
  void PlaceButtons(int width, int height);
  // The activity's end before a distribution, after the question; false stops the command.
  bool EndActivityFirst(const char* question);
  // The notice after an ended activity (OK after 1 s, pressed by itself); false: cancelled.
  bool NoticeAfterEnd(int endedActivity, const char* notice);
  // Back to the board, or stay open with the notice.
  void ReturnStep(const char* notice);
  // The text-mode of the view set to the running activity; true when the board is to
  // hear of the close.
  bool AlignTextModeOnClose();
  void FinishPlayback();
  // The shown screen saved and handed on by the capture settings; false when it was not.
  bool CaptureShown();
  void PumpPending();
  void TextCommand(bool blank);
  bool m_nextHidden = false;
};
