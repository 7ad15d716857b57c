#pragma once
// What the two text-marking dialogs share: the six share-option check boxes, "Share.ini" of
// the lesson folder, the collect and share-option commands, their placement at the cursor
// inside the primary work area, and the lesson comment they open.
#include "classlib/dialog.h"
#include "classlib/gdi.h"
#include "teacher/tools/ShareOptions.h"

// Check boxes 824 to 828 (colours) and 829 (names) of both dialogs.
class ShareOptionBoxes {
 public:
  enum { IDC_SHARE_FIRST = 824, IDC_SHARE_NAMES = 829 };
  int m_shareColour1 = 0, m_shareColour2 = 0, m_shareColour3 = 0, m_shareColour4 = 0, m_shareColour5 = 0;
  int m_shareNames = 0;

  ShareOptions Options() const;
  void SetOptions(const ShareOptions& options);
  void ExchangeShareOptions(CDataExchange* pDX);
};

// "%sShare.ini" with the lesson folder; false when it does not fit the 260-character name
// (such a file is neither read nor written).
bool ShareOptionsPath(CString& path);
// [Config] sc1 to sc5 and name: only 1 ticks; a missing file or key clears.
ShareOptions ReadShareOptions();
// The same keys as "1" or "0"; failures are not reported.
void WriteShareOptions(const ShareOptions& options);

// "回収": a session check, then the collect request while marking runs (activity 35).
void CollectTextMarking();
// "設定": a session check; with a session and a session running (35 or 39), the options go
// to the server, and true tells the dialog to save them. False when nothing was sent.
bool SendShareOptions(const ShareOptions& options);

// The top-left corner for a window of this size at the cursor, moved left or up to stay
// inside the primary monitor's work area.
CPoint PlaceAtCursorInPrimaryWorkArea(int width, int height);

// The lesson comment ("記録情報", RecCommentDlg by default); replaceable so the dialogs can
// be tried without it. Null: nothing runs (logged).
using LessonCommentFn = void (*)(CWnd* parent);
extern LessonCommentFn g_runLessonComment;
void RunLessonComment(CWnd* parent);
