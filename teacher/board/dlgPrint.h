#pragma once
// The print dialog of the collection board (template 214, window kind 18): the printer,
// its copies, and print or PNG files. It works on the application's printer settings,
// so the printer and copies chosen here are what the application prints with.
#include "classlib/cmnctrl.h"
#include "classlib/controls.h"
#include "classlib/printing.h"
#include "teacher/app/CVariableDialog.h"

class dlgPrint : public CVariableDialog {
 public:
  enum { IDD = 214 };
  explicit dlgPrint(CWnd* parent = nullptr);

  CPrintDialog m_printDialog;
  CButton m_okButton;
  CEdit m_copiesEdit;
  CSpinButtonCtrl m_copiesSpin;
  CButton m_pngCheck;
  // 1 when "PNGファイルで出力する" was checked as OK was pressed.
  int m_pngOutput = 0;

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnPrinterSetup();
  void OnPngOutputClicked();
  void OnDestroy();
  // The printer's name, landscape forced again, and its copies into the spin button.
  void RefreshPrinterFields();

  DECLARE_MESSAGE_MAP()
};
