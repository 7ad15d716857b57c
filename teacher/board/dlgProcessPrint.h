#pragma once
// The progress dialog of printing and PNG export (template 216). A worker thread below
// normal priority renders the works one a page; the dialog only serves its progress
// messages and closes when the worker reports. Everything the worker needs of the
// application is copied in before it starts.
#include <atomic>
#include <vector>

#include "classlib/cstring.h"
#include "classlib/dialog.h"
#include "classlib/gdi.h"
#include "classlib/thread.h"
#include "picture/image.h"

// One work to print: its file, and the label naming the student.
struct PrintWork {
  CString path;
  CString label;
};

// The printer a run prints with, taken from the application's printer settings.
struct PrinterChoice {
  CString driver;
  CString device;
  CString port;
  std::vector<BYTE> devMode;  // a DEVMODE with its driver part; empty: the driver's defaults
};

class dlgProcessPrint : public CDialog {
 public:
  enum { IDD = 216 };
  explicit dlgProcessPrint(CWnd* parent = nullptr);
  // Stops the worker and waits for it.
  ~dlgProcessPrint() override;

  // Copies what the worker reads of the application (lesson folder, picture placement,
  // the output folder setting, the printer); called before the run.
  void TakeApplicationInputs();

  int m_mode = 0;  // 0 print, 1 PNG files
  std::vector<PrintWork> m_works;
  CString m_subjectPicture;
  bool m_showLabels = false;
  CWinThread* m_worker = nullptr;
  std::atomic<bool> m_stop{false};
  CRect m_pageRect;
  Image m_basePicture;
  CString m_status = "準備中...";

  // Copied inputs.
  CString m_lessonFolder;
  int m_displayMode = 0;
  CString m_outputFolder;  // [config] fileout, else the folder the teacher chose
  PrinterChoice m_printer;

  bool PrintWorks();
  bool SavePngWorks();
  bool RenderPages(CDC& dc, bool printing);
  // False only when a picture work cannot be loaded; nothing is drawn then.
  bool RenderWork(CDC& dc, const PrintWork& work, bool printing);

  // Set by the worker just before it posts its result: from then on a close request
  // closes the dialog.
  std::atomic<bool> m_done{false};

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  void OnCancelButton();
  LRESULT OnProgress(WPARAM wParam, LPARAM lParam);
  // The base picture of a picture work into m_basePicture (left empty when none).
  void LoadBasePicture(const CString& workPath);
  // The worker's own boxes; the answer (IDYES...).
  int WorkerBox(const CString& text, UINT type);

  DECLARE_MESSAGE_MAP()
};

UINT PrintWorkerProc(LPVOID dialog);
