#pragma once
// The quiz set-up: the kind of choices and their number, or the quiz history instead.
#include "classlib/controls.h"
#include "teacher/app/CVariableDialog.h"

class CSetAnaraizer : public CVariableDialog {
 public:
  enum {
    IDD = 207,
    IDC_KIND_FIRST = 1161,   // "123"; the kinds run to 1165
    IDC_KIND_MARKS = 1165,   // "○×△"
    IDC_COUNT_FIRST = 1166,  // "2"; the numbers run to 1173 "9"
    IDC_COUNT_SIX = 1170,
    IDC_COUNT_LAST = 1173,
    IDC_HISTORY = 1174,
    kResultStart = 1,
    kResultHistory = 6,
    kResultCancel = 2,
  };

  // kindPosition: the radio position 1 to 5 (callers pass ChoiceRadioPosition of the
  // stored kind); anything else takes the stored kind. count: 2 to 9 choices, else 2.
  CSetAnaraizer(CWnd* parent, int kindPosition, int count);

  // The number of choices chosen.
  int ChosenCount() const { return m_countIndex + 2; }

  int m_kindIndex = 0;   // radio group 1161, 0 to 4
  int m_countIndex = 0;  // radio group 1166, 0 to 7 for 2 to 9
  CButton m_historyButton;

 protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  // "アンケート開始": stores the chosen kind in appTavLumora::m_choiceId.
  void OnOK() override;
  void OnBnClickedMarks();
  void OnBnClickedKind(UINT id);
  void OnBnClickedHistory();
  void OnDestroy();

  DECLARE_MESSAGE_MAP()

 private:
  void EnableLargeCounts(bool enable);
};
