#pragma once
// The notice window shown while a longer step runs (connecting, looking for the
// classroom, copying pictures); it has no buttons and is destroyed when the step ends.
// Callers create it modeless without a parent (Create(IDD_FINDPATNER, nullptr)), show
// it, set m_text on control IDC_MESSAGE_TEXT, do their step and destroy it.
#include "classlib/cstring.h"
#include "classlib/dialog.h"
#include "teacher/app/resource.h"

class CfindPatner : public CDialog {
 public:
  // kind: 2 while the classroom or the blackboard PC is looked for, else 0; kept only.
  explicit CfindPatner(int kind = 0);

  CString m_text;
  int m_kind;

 protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
};
