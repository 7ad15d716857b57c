#pragma once
// The pen colour picker (dialog 205 "どの色にする？", window kind 16): 28 colour buttons
// in seven columns of four, each with its name as tool tip, "他の色" for the system
// colour dialog and "やめる". It opens at the cursor and keeps itself in front.
#include <windows.h>

#include "classlib/cmnctrl.h"
#include "teacher/app/CVariableDialog.h"
#include "teacher/app/ColorButtonC.h"

constexpr int kPickerColourCount = 28;
// Button 1101 + i shows colour i.
extern const COLORREF PickerPalette[kPickerColourCount];
// The name of a palette colour; empty for any other colour.
const char* ColorDisplayName(COLORREF colour);

class dlgPresentSelectColor : public CVariableDialog {
 public:
  enum { IDD = 205, kFirstColourId = 1101, kLastColourId = 1128, kOtherColourId = 1129 };
  explicit dlgPresentSelectColor(CWnd* parent = nullptr);

  // In: the current colour (also the system dialog's start colour); out after IDOK: the
  // chosen one.
  COLORREF m_color = RGB(0, 0, 0);
  CToolTipCtrl m_toolTip;
  ColorButtonC m_colorButtons[kPickerColourCount];

  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  BOOL PreTranslateMessage(MSG* msg) override;
  void OnColorButton(UINT id);
  void OnOtherColor();
  void OnDestroy();

 protected:
  DECLARE_MESSAGE_MAP()

 private:
  // The system colour dialog from the given start colour: IDOK with *chosen set, or
  // IDCANCEL.
  INT_PTR RunColourDialog(COLORREF start, COLORREF* chosen);
};
