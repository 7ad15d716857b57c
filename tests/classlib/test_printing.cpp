// The application's printer settings, the print dialog and the document calls, against
// the test printer of the printer seam; the spin button.
#include <windows.h>
#include <gtest/gtest.h>

#include "classlib/app.h"
#include "classlib/cmnctrl.h"
#include "classlib/printing.h"
#include "support/printer_seam.h"

namespace {

TEST(Printing, ApplicationTakesTheDefaultPrinterOnceAndTheSetUpChoice) {
  TestPrinter printer(800, 600, 100);
  CWinApp app;
  PRINTDLG pd = {sizeof pd};

  printer.hasPrinter = false;
  EXPECT_FALSE(app.GetPrinterDeviceDefaults(&pd));
  EXPECT_EQ(nullptr, app.m_hDevNames);

  printer.hasPrinter = true;
  ASSERT_TRUE(app.GetPrinterDeviceDefaults(&pd));
  EXPECT_EQ(app.m_hDevNames, pd.hDevNames);
  HGLOBAL names = app.m_hDevNames;
  // Asked again, the chosen printer stays: the default is not taken anew.
  printer.device = "Changed Default";
  ASSERT_TRUE(app.GetPrinterDeviceDefaults(&pd));
  EXPECT_EQ(names, app.m_hDevNames);

  // A cancelled set-up dialog keeps the printer; a confirmed one replaces it.
  printer.setupAnswer = false;
  app.OnFilePrintSetup();
  EXPECT_EQ(names, app.m_hDevNames);
  printer.setupAnswer = true;
  printer.setupDevice = "Chosen";
  app.OnFilePrintSetup();
  EXPECT_EQ(2, printer.dialogs);
  EXPECT_NE(names, app.m_hDevNames);
  CPrintDialog dialog(TRUE);
  dialog.m_pd.hDevNames = app.m_hDevNames;
  EXPECT_EQ(CString(TEXT("Chosen")), dialog.GetDeviceName());
  dialog.m_pd.hDevNames = nullptr;

  // The printer's context and the document calls go through the seam.
  CDC dc;
  ASSERT_TRUE(app.CreatePrinterDC(dc));
  EXPECT_EQ("Chosen", printer.usedDevice);
  EXPECT_EQ(800, dc.GetDeviceCaps(HORZRES));
  EXPECT_EQ(100, dc.GetDeviceCaps(LOGPIXELSY));
  EXPECT_GT(dc.StartDoc(TEXT("doc")), 0);
  EXPECT_GT(dc.StartPage(), 0);
  EXPECT_GT(dc.EndPage(), 0);
  EXPECT_GT(dc.EndDoc(), 0);
  EXPECT_EQ("doc", printer.documentName);
  EXPECT_EQ(1u, printer.pages.size());
  EXPECT_EQ(1, printer.ended);
}

TEST(Printing, SpinButtonKeepsItsRangeAndPosition) {
  HWND parent = CreateWindowEx(0, TEXT("STATIC"), TEXT(""), WS_POPUP, 0, 0, 200, 100, nullptr, nullptr, nullptr, nullptr);
  HWND edit = CreateWindowEx(0, TEXT("EDIT"), TEXT(""), WS_CHILD | ES_NUMBER, 0, 0, 60, 20, parent, nullptr, nullptr,
                             nullptr);
  HWND spin = CreateWindowEx(0, UPDOWN_CLASS, TEXT(""), WS_CHILD | UDS_SETBUDDYINT | UDS_ALIGNRIGHT, 0, 0, 10, 20,
                             parent, reinterpret_cast<HMENU>(5), nullptr, nullptr);
  CSpinButtonCtrl control;
  ASSERT_TRUE(control.SubclassWindow(spin));
  control.SetBuddy(CWnd::FromHandle(edit));
  control.SetRange32(1, 2000);
  int lower = 0, upper = 0;
  control.GetRange32(lower, upper);
  EXPECT_EQ(1, lower);
  EXPECT_EQ(2000, upper);
  control.SetPos32(1500);
  TCHAR text[16] = {};
  GetWindowText(edit, text, 16);
  EXPECT_EQ(CString(TEXT("1,500")) == text || CString(TEXT("1500")) == text, true) << "the buddy shows it";
  SetWindowText(edit, TEXT("12"));
  EXPECT_EQ(12, control.GetPos32());
  control.UnsubclassWindow();
  DestroyWindow(parent);
}

}  // namespace
