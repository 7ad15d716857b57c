#pragma once
// The program's own message box: sized to its message, one OK button or two or three
// captioned buttons for a question, OK held back or pressed by itself, kept in front.
#include "classlib/cstring.h"
#include "classlib/gdi.h"
#include "teacher/app/CVariableDialog.h"

class CMessageBox : public CVariableDialog {
 public:
  explicit CMessageBox(CWnd* parent = nullptr);
  ~CMessageBox() override;

  // Stores the delay, the message and the captions (null = empty) and runs the box;
  // returns 1 for OK (also pressed by itself), 2 for cancel or Esc, 3 for button 3.
  virtual int ShowMessage(int okDelay, LPCTSTR message, LPCTSTR cancelCaption = nullptr,
                          LPCTSTR thirdCaption = nullptr, LPCTSTR yesCaption = nullptr);

  // Seconds OK stays hidden; -n presses OK by itself after n seconds.
  int m_okDelay = 0;
  CString m_yesText;     // OK of a question; "はい" when empty
  CString m_cancelText;  // button 2; the template's caption when empty
  // Seconds from showing a held-back OK until it is pressed by itself; 0 never.
  int m_autoOkSeconds = 0;
  CString m_thirdText;   // button 3 of a question; none when empty
  CString m_message;

  // Timer ids of the box.
  enum : UINT_PTR { kShowOkTimer = 2002, kAutoOkTimer = 2003, kFrontTimer = 2004 };

 protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  void OnOK() override;
  void OnThird();
  void OnTimer(UINT_PTR id);
  void OnDestroy();

  DECLARE_MESSAGE_MAP()

 private:
  void LayOut();
  bool m_okHeld = false;  // OK is hidden until timer 2002
};

// Top-left corner for a box of this outer size opened at the mouse cursor: moved left or
// up so that it ends at the right or bottom edge of the work area instead of passing it.
CPoint PlaceAtCursor(int width, int height);
