/*
 * Prints a list of works or saves them as PNG files on a worker thread, while the dialog shows the
 * progress. TakeApplicationInputs copies the application's settings into members and must run
 * before the worker starts. PrintWorkerProc then calls PrintWorks or SavePngWorks, which differ in
 * their device context and share RenderPages; that loads a base picture for a work where one
 * applies and draws the page with RenderWork. The threads meet in m_stop, which asks the worker to
 * end, and m_done, which lets the dialog close. Progress is sent and waited for, while the final
 * result is posted.
 */
#include "teacher/board/dlgProcessPrint.h"

#include <algorithm>
#include <ctime>
#include <map>

#include "classlib/printing.h"
#include "picture/membuffer.h"
#include "teacher/app/appTavLumora.h"
#include "teacher/app/log.h"
#include "teacher/board/LessonFolder.h"
#include "teacher/board/MarkedText.h"
#include "teacher/board/PrintLayout.h"
#include "teacher/board/WorkItemFiles.h"
#include "teacher/board/presentThumbnailThread.h"

namespace {

const char kSource[] = "dlgProcessPrint.cpp";
const char kDocumentName[] = "CORVELLE電子黒板ツール";
constexpr int kStatus = 1301;
// Differs from IDOK and IDCANCEL, so the button has a handler of its own and does not go through
// OnCancel.
constexpr int kCancelButton = 3;
const COLORREF kWhite = RGB(255, 255, 255);

bool IsTextWork(const CString& path) {
  std::string ext = ExtensionOf(path.GetString());
  return EqualNoCase(ext, ".txt") || EqualNoCase(ext, ".ini");
}

bool IsFile(const CString& path) {
  DWORD attributes = GetFileAttributesA(path);
  // A missing path and a folder both give false.
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// The ".bkc" colour beside a work; white without one.
COLORREF WorkBackgroundColour(const CString& workPath) {
  std::vector<uint8_t> bytes;
  bool tooLarge = false;
  uint32_t colour = 0;
  // A file that is missing, cannot be read within 4096 bytes or does not parse ends in the white
  // below.
  if (ReadCappedFile(ReplaceExtension(workPath.GetString(), ".bkc").c_str(), 4096, bytes, &tooLarge) &&
      ParseBackgroundColourFile(bytes.data(), bytes.size(), &colour))
    return colour;
  return kWhite;
}

// The text of a text work: the newest text of the work's name, else the lesson's
// subject text; empty when there is neither.
CString FindPrintText(const CString& lessonFolder, const CString& workPath) {
  CString found = FindShownTextFile(lessonFolder, workPath, CString());
  // The pattern is appended directly, so the lesson folder must end in a backslash.
  if (found.IsEmpty()) found = FindNewestFile(std::string(lessonFolder.GetString()) + "subject_*.txt");
  return found;
}

void FrameBox(CDC& dc, const PrintBox& box) {
  CPen pen;
  pen.CreatePen(PS_SOLID, 1, RGB(0, 0, 0));
  CPen* oldPen = dc.SelectObject(&pen);
  // The empty brush keeps Rectangle from painting over what is already inside the box.
  HGDIOBJ oldBrush = dc.SelectObject(GetStockObject(NULL_BRUSH));
  dc.Rectangle(box.left, box.top, box.right, box.bottom);
  // Pen and brush are put back before the pen's destructor runs, as GDI does not delete an object
  // that is still selected.
  dc.SelectObject(oldBrush);
  dc.SelectObject(oldPen);
}

void DrawLabel(CDC& dc, const CString& label, const PrintBox& band) {
  RECT r = {band.left, band.top, band.right, band.bottom};
  // DT_NOPREFIX prints an "&" in a label as it is instead of underlining the next character.
  dc.DrawText(label, &r, DT_SINGLELINE | DT_NOPREFIX);
}

}  // namespace

BEGIN_MESSAGE_MAP(dlgProcessPrint, CDialog)
  ON_BN_CLICKED(kCancelButton, OnCancelButton)
  ON_MESSAGE(WM_APP, OnProgress)
END_MESSAGE_MAP()

dlgProcessPrint::dlgProcessPrint(CWnd* parent) : CDialog(IDD, parent) {}

// The worker uses this object through a plain pointer, so it must have ended before the members
// go. The thread object is deleted here because OnInitDialog turned its auto-delete off.
dlgProcessPrint::~dlgProcessPrint() {
  m_stop = true;
  if (m_worker) {
    WaitForSingleObject(m_worker->m_hThread, INFINITE);
    delete m_worker;
  }
}

void dlgProcessPrint::TakeApplicationInputs() {
  {
    // One lock covers both reads, so the folder and the display mode belong to the same moment.
    CSingleLock lock(&theApp.m_stateLock, TRUE);
    m_lessonFolder = theApp.m_lessonFolder;
    m_displayMode = theApp.m_boardDisplayMode;
  }
  m_outputFolder = theApp.GetProfileString("config", "fileout", "");
  PRINTDLG pd = {sizeof pd};
  if (m_mode == 0 && theApp.GetPrinterDeviceDefaults(&pd)) {
    if (auto* names = static_cast<DEVNAMES*>(GlobalLock(pd.hDevNames))) {
      const char* base = reinterpret_cast<const char*>(names);
      // DEVNAMES holds offsets from its own start, not pointers, so the strings are copied while
      // the block is locked.
      m_printer.driver = base + names->wDriverOffset;
      m_printer.device = base + names->wDeviceOffset;
      m_printer.port = base + names->wOutputOffset;
      GlobalUnlock(pd.hDevNames);
    }
    if (pd.hDevMode) {
      if (auto* mode = static_cast<const BYTE*>(GlobalLock(pd.hDevMode))) {
        const DEVMODE* dm = reinterpret_cast<const DEVMODE*>(mode);
        // A DEVMODE is longer than its declared struct: the driver's private data follows the
        // public part. With dmSize 156 and dmDriverExtra 500, 656 bytes are copied; sizeof would
        // lose the driver's own settings.
        m_printer.devMode.assign(mode, mode + dm->dmSize + dm->dmDriverExtra);
        GlobalUnlock(pd.hDevMode);
      }
    }
  }
}

BOOL dlgProcessPrint::OnInitDialog() {
  CDialog::OnInitDialog();
  SetDlgItemText(kStatus, m_status);
  // The output folder is asked here, before the worker starts, so the worker reads
  // nothing that the user-interface thread may still change.
  if (m_mode == 1 && m_outputFolder.IsEmpty() && !theApp.BrowseForFolder(this, m_outputFolder)) {
    EndDialog(IDCANCEL);
    return TRUE;
  }
  // Started suspended so that m_stop, m_bAutoDelete and the page rectangle are set before the
  // worker runs its first line. With auto-delete on, a quick worker could free the thread object
  // that the destructor still waits on.
  m_worker = AfxBeginThread(PrintWorkerProc, this, THREAD_PRIORITY_BELOW_NORMAL, 0, CREATE_SUSPENDED);
  if (!m_worker) {
    LogWarn("print worker not started", kSource, "OnInitDialog");
    EndDialog(IDCANCEL);
    return TRUE;
  }
  m_stop = false;
  m_worker->m_bAutoDelete = FALSE;
  m_pageRect.SetRect(0, 0, kPrintPageWidth, kPrintPageHeight);
  m_worker->ResumeThread();
  return TRUE;
}

// Until the worker has reported, Enter, Esc and the button only ask it to stop: its
// waited-for progress messages must still be served.
void dlgProcessPrint::OnOK() {
  if (!m_done) {
    m_stop = true;
    return;
  }
  EndDialog(IDOK);
}

void dlgProcessPrint::OnCancel() {
  if (!m_done) {
    m_stop = true;
    return;
  }
  EndDialog(IDCANCEL);
}

void dlgProcessPrint::OnCancelButton() {
  // Only a request: the dialog closes when the worker notices it and posts its result. The
  // disabled button shows that the click was taken.
  m_stop = true;
  if (CWnd* button = GetDlgItem(kCancelButton)) button->EnableWindow(FALSE);
}

LRESULT dlgProcessPrint::OnProgress(WPARAM wParam, LPARAM) {
  // Points to a CString on the worker's stack. It stays valid only because the worker uses
  // SendMessage and waits for this handler; a posted message would leave it dangling.
  const CString* text = reinterpret_cast<const CString*>(wParam);
  if (!text) return 0;
  m_status = *text;
  SetDlgItemText(kStatus, m_status);
  if (CWnd* status = GetDlgItem(kStatus)) {
    status->Invalidate();
    status->UpdateWindow();
  }
  // PrintWorks hides the dialog before the document starts, and the first real progress text
  // brings it back.
  if (m_status != "準備中...") ShowWindow(SW_SHOW);
  return 0;
}

int dlgProcessPrint::WorkerBox(const CString& text, UINT type) {
  if (g_appBoxHook) return g_appBoxHook(text, type);
  // Runs on the worker thread and has no owner window, so the flags bring the box to the front.
  return ::MessageBoxA(nullptr, text, "TavLumora", type | MB_SETFOREGROUND | MB_TOPMOST);
}

UINT PrintWorkerProc(LPVOID param) {
  auto* dialog = static_cast<dlgProcessPrint*>(param);
  bool ok = dialog->m_mode == 1 ? dialog->SavePngWorks() : dialog->PrintWorks();
  // Must be set before the result is posted. Otherwise OnOK or OnCancel could still find it false,
  // take the message for a stop request and leave the dialog open for good.
  dialog->m_done = true;
  ::PostMessage(dialog->GetSafeHwnd(), WM_COMMAND, ok ? IDOK : IDCANCEL, 0);
  return 0;
}

bool dlgProcessPrint::PrintWorks() {
  // Points into m_printer.devMode, which must not change before CreateDC has used it. Without
  // stored settings the driver gets null and uses its defaults.
  const DEVMODE* mode =
      m_printer.devMode.empty() ? nullptr : reinterpret_cast<const DEVMODE*>(m_printer.devMode.data());
  HDC printer = m_printer.device.IsEmpty()
                    ? nullptr
                    : GetPrinterSeam()->CreateDC(m_printer.driver, m_printer.device, m_printer.port, mode);
  if (!printer) {
    LogWarn("no printer device context", kSource, "PrintWorks");
    return false;
  }
  CDC dc;
  dc.Attach(printer);
  ::ShowWindow(GetSafeHwnd(), SW_HIDE);
  Sleep(500);
  dc.m_bPrinting = TRUE;
  // StartDoc returns a positive job number on success, so zero and negative values both count as
  // failure.
  if (dc.StartDoc(kDocumentName) <= 0) {
    LogWarn("document not started", kSource, "PrintWorks");
    return false;
  }
  if (!RenderPages(dc, true)) {
    // A stop request or a failed page drops the whole document instead of ending it normally.
    dc.AbortDoc();
    return false;
  }
  return dc.EndDoc() > 0;
}

bool dlgProcessPrint::SavePngWorks() {
  CDC dc;
  if (!dc.CreateCompatibleDC(nullptr)) return false;
  // One bitmap serves every work, which is why RenderPages paints it white before each page.
  HBITMAP page = CreateDibSection(kPrintPageWidth, kPrintPageHeight, 24);
  if (!page) return false;
  HGDIOBJ old = dc.SelectObject(page);
  bool ok = RenderPages(dc, false);
  // The page bitmap must leave the device context before it can be deleted.
  dc.SelectObject(old);
  DeleteObject(page);
  return ok;
}

bool dlgProcessPrint::RenderPages(CDC& dc, bool printing) {
  LOGFONT face = {};
  GetObject(GetStockObject(DEFAULT_GUI_FONT), sizeof face, &face);
  // Makes the label font 8 mm high at the device's resolution: at 600 dpi, 8 * 600 / 25.4 gives
  // 188. The minus sign asks for character height rather than cell height.
  face.lfHeight = -static_cast<int>(8 * dc.GetDeviceCaps(LOGPIXELSY) / 25.4);
  CFont font;
  font.CreateFontIndirect(&face);
  CFont* oldFont = dc.SelectObject(&font);

  CString stamp, lessonName;
  if (!printing) {
    time_t now = time(nullptr);
    char text[32] = {};
    strftime(text, sizeof text, "%Y%m%d%H%M%S", localtime(&now));
    // Taken once, so all files of one run carry the same stamp and the work number tells them
    // apart.
    stamp = text;
    std::string folder = FolderOf(m_subjectPicture.GetString());
    // Without its trailing separator the folder's last part can be read as a file name: a subject
    // picture in "lessons\math\" gives "math".
    if (!folder.empty()) folder.pop_back();
    lessonName = FileNameOf(folder).c_str();
    if (m_outputFolder.Right(1) != "\\") m_outputFolder += "\\";
  }

  bool ok = true;
  const int count = static_cast<int>(m_works.size());
  for (int i = 0; i < count && ok; ++i) {
    const PrintWork& work = m_works[i];
    // Checked only between works, so a page that has been started is always finished first.
    if (m_stop) {
      ok = false;
      break;
    }
    CString progress;
    progress.Format("%s - %d/%d", work.label.GetString(), i + 1, count);
    ::SendMessage(GetSafeHwnd(), WM_APP, reinterpret_cast<WPARAM>(&progress), 0);
    if (printing) {
      if (dc.StartPage() <= 0) {
        ok = false;
        break;
      }
    } else {
      dc.FillSolidRect(0, 0, kPrintPageWidth, kPrintPageHeight, kWhite);
    }
    if (!EqualNoCase(ExtensionOf(work.path.GetString()), ".txt")) LoadBasePicture(work.path);
    // The result is not used: a work whose picture cannot be loaded leaves its page empty, and the
    // numbering of the later works stays the same.
    RenderWork(dc, work, printing);
    m_basePicture.Clear();
    if (printing) {
      // A failed EndPage ends the loop through its condition, since continue skips the PNG part
      // below.
      if (dc.EndPage() <= 0) ok = false;
      continue;
    }
    MemBuffer picture;
    if (!picture.CaptureDC(32, dc.GetSafeHdc(), 0, 0, kPrintPageWidth, kPrintPageHeight)) {
      ok = false;
      break;
    }
    CString path;
    // The second work of lesson "math" becomes "math_2_" plus the stamp. The number is the
    // position in m_works, so a skipped file leaves a gap.
    path.Format("%s%s_%d_%s.png", m_outputFolder.GetString(), lessonName.GetString(), i + 1, stamp.GetString());
    if (WriteDibAsPng(picture.m_data, path, false)) continue;
    LogWarn(FormatStdString("picture not saved: %s", path.GetString()), kSource, "RenderPages");
    // After the last work there is nothing left to interrupt, so the box only reports the failure.
    // Earlier, answering No skips this file and goes on, and ok stays true.
    if (i + 1 == count) {
      WorkerBox("ファイルを保存できませんでした。", MB_OK | MB_ICONWARNING);
      ok = false;
    } else if (WorkerBox("ファイルを保存できませんでした。\nファイルの保存処理を中断しますか？",
                         MB_YESNO | MB_ICONWARNING) == IDYES) {
      ok = false;
    }
  }
  // Reached after a break as well, so the label font is always deselected before it is destroyed.
  dc.SelectObject(oldFont);
  return ok;
}

void dlgProcessPrint::LoadBasePicture(const CString& workPath) {
  m_basePicture.Clear();
  std::string name = FileNameOf(workPath.GetString());
  std::string ext = ExtensionOf(name);
  std::string stem = name.substr(0, name.size() - ext.size());
  // For the work "a7.png" this looks for the newest "sa7.*" in the lesson folder.
  CString path = FindNewestFile(std::string(m_lessonFolder.GetString()) + "s" + stem + ".*");
  // The subject picture stands in only when the work has no base picture of its own and the
  // display mode is below 3.
  if (path.IsEmpty() && IsFile(m_subjectPicture) && m_displayMode < 3) path = m_subjectPicture;
  if (!path.IsEmpty() && !m_basePicture.LoadFile(path, false, 4)) m_basePicture.Clear();
}

bool dlgProcessPrint::RenderWork(CDC& dc, const PrintWork& work, bool printing) {
  const PrintPageLayout page =
      LayoutPrintPage(printing, m_showLabels, dc.GetDeviceCaps(HORZRES), dc.GetDeviceCaps(VERTRES),
                      dc.GetDeviceCaps(LOGPIXELSX), dc.GetDeviceCaps(LOGPIXELSY));
  const PrintBox& content = page.content;

  if (IsTextWork(work.path)) {
    if (m_showLabels) DrawLabel(dc, work.label, page.labelBand);
    std::vector<TextMark> marks;
    // Only the ".ini" form carries marks; a ".txt" work is laid out with none.
    if (EqualNoCase(ExtensionOf(work.path.GetString()), ".ini")) ReadTextMarksFile(work.path, &marks);
    CString textPath = FindPrintText(m_lessonFolder, work.path);
    dc.FillSolidRect(content.left, content.top, content.Width(), content.Height(), RGB(252, 252, 252));
    std::u16string text;
    if (!textPath.IsEmpty() && ReadShownText(textPath, &text)) {
      CFont font;
      // The font height follows the page: a content box 3000 units high gives 60.
      if (CreateCaptionFont(font, content.Height() / 50, 0, "ＭＳ Ｐ明朝")) {
        HDC h = dc.GetSafeHdc();
        // RestoreDC brings back the font, colours and background mode together, and so frees the
        // local font before its destructor runs.
        const int saved = dc.SaveDC();
        dc.SelectObject(&font);
        // Lets LayoutTwoColumns measure with the font selected here. Index and units count UTF-16
        // units, which have the size of wchar_t on Windows, so the cast is enough.
        auto measure = [&](size_t index, size_t units) {
          SIZE extent = {};
          GetTextExtentPoint32W(h, reinterpret_cast<const wchar_t*>(text.data() + index), static_cast<int>(units),
                                &extent);
          return CharExtent{extent.cx, extent.cy};
        };
        std::map<int, const TextMark*> startsAt;
        // When two marks start at the same index, the later one in the list replaces the earlier.
        for (const TextMark& mark : marks) startsAt[mark.start] = &mark;
        int remaining = 0;
        // Opaque mode fills the cell behind each character with the background colour, which is
        // what makes a mark visible.
        dc.SetBkMode(OPAQUE);
        for (const PlacedChar& c : LayoutTwoColumns(text, content, measure)) {
          auto mark = startsAt.find(static_cast<int>(c.index));
          if (mark != startsAt.end()) {
            // Counts down the placed characters of the mark. One with start 5 and length 3 colours
            // 5, 6 and 7 if each is one unit, and 8 returns to black on white. Characters that are
            // placed but not drawn count too, and a mark that starts inside another takes over.
            remaining = mark->second->length;
            const COLORREF colour = mark->second->colour;
            dc.SetBkColor(colour);
            // Pure blue and pure red get white letters; on any other mark colour the letters are
            // black.
            dc.SetTextColor(colour == RGB(0, 0, 255) || colour == RGB(255, 0, 0) ? kWhite : RGB(0, 0, 0));
          }
          if (remaining >= 1) {
            --remaining;
          } else {
            dc.SetBkColor(kWhite);
            dc.SetTextColor(RGB(0, 0, 0));
          }
          if (c.drawn)
            TextOutW(h, c.x, c.y, reinterpret_cast<const wchar_t*>(text.data() + c.index), static_cast<int>(c.units));
        }
        dc.RestoreDC(saved);
      }
    }
    FrameBox(dc, content);
    return true;
  }

  Image picture;
  if (!picture.LoadFile(work.path, false, 4) || picture.Width() < 1 || picture.Height() < 1) {
    LogWarn(FormatStdString("picture not loaded: %s", work.path.GetString()), kSource, "RenderWork");
    return false;
  }
  const int iw = picture.Width(), ih = picture.Height();
  const PrintBox fitted = FitPictureInto(content, iw, ih);
  // Page units per pixel of the work; the base picture below uses the same scale to stay in step
  // with it.
  const double s = fitted.Width() / static_cast<double>(iw);
  if (!printing) {
    if (!m_basePicture.HasPicture() || m_basePicture.Width() < 1 || m_basePicture.Height() < 1) {
      dc.FillSolidRect(fitted.left, fitted.top, fitted.Width(), fitted.Height(), kWhite);
    } else {
      const int bw = m_basePicture.Width(), bh = m_basePicture.Height();
      // Fits the base picture into the work's own size first, then scales it like the work. A 2000
      // x 1000 base with a 1000 x 800 work gives r = 0.5, and with s = 2 it is drawn 2000 x 1000.
      const double r = std::min(iw / static_cast<double>(bw), ih / static_cast<double>(bh));
      const int w = static_cast<int>(bw * r * s), h = static_cast<int>(bh * r * s);
      // Display mode 2 centres the base picture in the content box; in the other modes it starts
      // at the work's left edge.
      const int x = m_displayMode == 2 ? content.left + (content.Width() - w) / 2 : fitted.left;
      m_basePicture.Draw(dc.GetSafeHdc(), x, fitted.top, w, h, 1);
    }
    // Drawn after the base picture so that the work lies on top.
    picture.Draw(dc.GetSafeHdc(), fitted.left, fitted.top, fitted.Width(), fitted.Height(), 1);
  } else {
    // Base and work are put together on an off-screen canvas, so the printer receives one finished
    // picture.
    CDC canvas;
    HBITMAP bitmap = CreateDibSection(kPrintPageWidth, kPrintPageHeight, 24);
    if (!bitmap || !canvas.CreateCompatibleDC(nullptr)) {
      if (bitmap) DeleteObject(bitmap);
      return true;
    }
    HGDIOBJ old = canvas.SelectObject(bitmap);
    canvas.FillSolidRect(0, 0, kPrintPageWidth, kPrintPageHeight, kWhite);
    if (m_basePicture.HasPicture())
      m_basePicture.Draw(canvas.GetSafeHdc(), 0, 0, kPrintPageWidth, kPrintPageHeight, 1);
    else
      canvas.FillSolidRect(0, 0, kPrintPageWidth, kPrintPageHeight, WorkBackgroundColour(work.path));
    picture.Draw(canvas.GetSafeHdc(), 0, 0, kPrintPageWidth, kPrintPageHeight, 1);
    // Only the part of the canvas the work fills is stretched, so the print keeps the
    // work's proportions (Draw rounds its fitted size).
    const double c = std::min(kPrintPageWidth / static_cast<double>(iw), kPrintPageHeight / static_cast<double>(ih));
    // Adding 0.5 rounds to the nearest pixel. On a canvas of 2000 x 1000, a 500 x 500 work would
    // have c = 2 and fill 1000 x 1000.
    const int cw = static_cast<int>(iw * c + 0.5), ch = static_cast<int>(ih * c + 0.5);
    dc.StretchBlt(fitted.left, fitted.top, fitted.Width(), fitted.Height(), &canvas, 0, 0, cw, ch, SRCCOPY);
    // The bitmap is deselected first, because GDI does not delete one that a device context still
    // holds.
    canvas.SelectObject(old);
    DeleteObject(bitmap);
  }
  if (m_showLabels) DrawLabel(dc, work.label, page.labelBand);
  // The frame follows the fitted picture, while a text work is framed along the whole content box.
  FrameBox(dc, fitted);
  return true;
}
