#pragma once
// The notice window shown while a longer step runs (connecting, looking for the
// classroom, copying pictures); it has no buttons and is destroyed when the step ends.
#include "classlib/cstring.h"
#include "classlib/dialog.h"
#include "teacher/app/resource.h"

class CfindPatner : public CDialog {
 public:
  // kind: 2 while the classroom or the blackboard PC is looked for, else 0; kept only.
  explicit CfindPatner(int kind = 0);

  // Creates the window (modeless, no parent); show it and set m_text on control 1201.
  BOOL Create(CWnd* parent = nullptr);
  using CDialog::Create;

  CString m_text;
  int m_kind;

 protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
};
