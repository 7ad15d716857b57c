// Printing and PNG export of works: the pages the progress dialog's worker renders, into
// PNG files ([config] fileout) and onto the test printer of the printer seam; the print
// dialog; the grid's print command.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "board_window.h"
#include "print_test_support.h"
#include "support/printer_seam.h"
#include "teacher/board/dlgPrint.h"
#include "teacher/board/dlgProcessPrint.h"

namespace {

using picture_fixtures::Rgb;
using namespace print_test;

// Fixture for the worker and print dialog tests. It builds a one-lesson folder, points the PNG
// output at an export folder under the temporary path, clears the chosen printer and records
// message boxes instead of showing them, so an error box cannot block an unattended run.
class PrintExport : public BoardTest {
 protected:
  void SetUp() override {
    BoardTest::SetUp();
    lesson_ = root_ + "12_demo\\";
    lesson_folder::MakeFolders(lesson_);
    lesson_folder::WriteBytes(lesson_ + "subject.png", lesson_folder::MakeSolidPng(933, 546, Rgb(230, 240, 255)));
    SetLesson(lesson_);
    export_ = temp_.Path() + "export\\";
    theApp.WriteProfileString("config", "fileout", export_.c_str());
    theApp.SelectPrinter(nullptr, nullptr);
    Boxes().clear();
    // The lambda captures nothing, so the state it reads, Boxes() and answer_, has to be static.
    // MB_TYPEMASK strips the icon and default-button bits before the comparison: a Yes/No question
    // gets answer_, every other box gets IDOK.
    g_appBoxHook = [](const char* text, unsigned type) {
      Boxes().push_back(text);
      return (type & MB_TYPEMASK) == MB_YESNO ? answer_ : IDOK;
    };
    // Being static, answer_ keeps its value from one test to the next, so it is put back to "No"
    // here.
    answer_ = IDNO;
  }
  void TearDown() override {
    g_appBoxHook = nullptr;
    // A null value deletes the profile entry, so the setting does not outlive the test and point
    // at its temporary folder.
    theApp.WriteProfileString("config", "fileout", nullptr);
    theApp.SelectPrinter(nullptr, nullptr);
  }

  // n goes into both the member and the file name, so works with different n never overwrite each
  // other: n = 2 gives member U001002 and file 0412_1030_2.png. Returns the path that Run expects.
  std::string AddPicture(int n, const std::string& png, const std::string& bkc = "#FFFFFF") {
    lesson_folder::Work work;
    work.member = "U00100" + std::to_string(n);
    work.file = "0412_1030_" + std::to_string(n) + ".png";
    work.bytes = png;
    work.bkc = bkc;
    return lesson_folder::AddWork(lesson_, work);
  }

  // Fills the dialog's inputs, then runs it modally until the worker is done; the result is
  // DoModal's. Mode 1 writes PNG files, mode 0 prints. TakeApplicationInputs must come before
  // DoModal because it copies the application's current printer choice into the dialog, so
  // configuration and TestPrinter have to be in place before Run is called.
  INT_PTR Run(ProcessPrint& process, int mode, const std::vector<std::string>& paths, bool labels = true) {
    process.m_mode = mode;
    process.m_subjectPicture = (lesson_ + "subject.png").c_str();
    process.m_showLabels = labels;
    for (size_t i = 0; i < paths.size(); ++i) {
      PrintWork work;
      work.path = paths[i].c_str();
      work.label.Format("%d番　生徒%d", static_cast<int>(i + 1), static_cast<int>(i + 1));
      process.m_works.push_back(work);
    }
    process.TakeApplicationInputs();
    return process.DoModal();
  }

  std::string lesson_, export_;
  static int answer_;
};
int PrintExport::answer_ = IDNO;

// Where the work lies on a PNG page with labels: the content area (30, 52)-(1132, 668).
constexpr int kTop = 52, kBottom = 668, kLeft = 30, kRight = 1132;

// Runs three differently coloured works through one PNG export, so a page saved under the wrong
// number shows up as a wrong colour at the page centre.
TEST_F(PrintExport, PngFilesShareOneStampAreNumberedInOrderAndFramed) {
  theApp.m_boardDisplayMode = 3;  // no lesson picture under the works
  const uint32_t colours[3] = {Rgb(200, 0, 0), Rgb(0, 150, 0), Rgb(0, 0, 200)};
  std::vector<std::string> works;
  // 1162 : 680 fills the content area's height: 1052 x 616, centred at x 55.
  for (int i = 0; i < 3; ++i) works.push_back(AddPicture(i + 1, lesson_folder::MakeSolidPng(1162, 680, colours[i])));
  ProcessPrint process;
  // n counts from 1. The picture is taken at the second work, when the dialog shows a run that is
  // neither just begun nor finished.
  process.onProgress = [](ProcessPrint& dialog, int n) {
    if (n == 2) SaveShot(dialog.m_hWnd, "dlgProcessPrint.png");
  };
  EXPECT_EQ(IDOK, Run(process, 1, works));
  EXPECT_TRUE(process.visibleDuringRun);
  ASSERT_EQ(3u, process.progress.size());
  EXPECT_EQ("1番　生徒1 - 1/3", process.progress[0]);
  EXPECT_EQ("3番　生徒3 - 3/3", process.progress[2]);

  std::vector<std::string> files = FilesIn(export_);
  ASSERT_EQ(3u, files.size());
  // Everything after the last underscore of the first name, extension included. Comparing all
  // three names with it fails if the stamp is taken anew for each work.
  const std::string stamp = files[0].substr(files[0].rfind('_') + 1);
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(files[i]);
    EXPECT_EQ("12_demo_" + std::to_string(i + 1) + "_" + stamp, files[i]);
    Picture page = ReadPng(export_ + files[i]);
    ASSERT_EQ(1162, page.width);
    ASSERT_EQ(680, page.height);
    // (581, 360) is the middle of the content area: (30 + 1132) / 2 and (52 + 668) / 2.
    EXPECT_EQ(colours[i], page.At(581, 360));
    const int w = 1052, left = (kLeft + kRight - w) / 2;
    EXPECT_EQ(RGB(0, 0, 0), page.At(left, 360)) << "frame on the left edge";
    EXPECT_EQ(RGB(0, 0, 0), page.At(581, kTop)) << "frame on the top edge";
    // Three pixels left of the picture is x 52, still inside the content area that starts at 30:
    // the area beside a narrower picture stays white.
    EXPECT_EQ(RGB(255, 255, 255), page.At(left - 3, 360));
    // Counts dark pixels in the band above kTop. The low threshold only asks that some text is
    // there, without depending on the exact glyph shapes.
    int dark = 0;
    for (int y = 12; y < 40; ++y)
      for (int x = 30; x < 300; ++x) dark += GetRValue(page.At(x, y)) < 128;
    EXPECT_GT(dark, 20) << "the label band holds the label";
  }
}

// Dropping the label changes which side limits the scale. With labels the height does, 616 / 680 =
// 0.906; without them the area is 656 high, 656 / 680 = 0.965, and the width takes over at 1102 /
// 1162 = 0.948.
TEST_F(PrintExport, WithoutLabelsThePictureFillsTheTallerArea) {
  theApp.m_boardDisplayMode = 3;
  ProcessPrint process;
  EXPECT_EQ(IDOK, Run(process, 1, {AddPicture(1, lesson_folder::MakeSolidPng(1162, 680, Rgb(0, 0, 200)))}, false));
  Picture page = ReadPng(export_ + FilesIn(export_)[0]);
  // Content (30, 12)-(1132, 668): the picture takes its full width, 1102 x 644 from y 18.
  EXPECT_EQ(RGB(0, 0, 0), page.At(30, 340));
  // The pixel next to the frame already has the picture's colour, so the frame is one pixel wide
  // and lies on the picture's outermost column.
  EXPECT_EQ(RGB(0, 0, 200), page.At(31, 340));
  EXPECT_EQ(RGB(0, 0, 0), page.At(300, 18));
  for (int y = 0; y < 18; ++y)
    for (int x = 30; x < 600; ++x) ASSERT_EQ(RGB(255, 255, 255), page.At(x, y)) << "no label at " << x << "," << y;
}

// A work with a transparent middle over its ".bkc" red: saved as PNG the middle is
// white (or the base picture); printed it is the red (or the base picture).
TEST_F(PrintExport, TransparentPartsShowBackgroundColourOnlyWhenPrinted) {
  // Each case names the colour expected at the middle of the transparent hole. The opaque blue
  // edge is probed as well, to show that the work itself was drawn.
  struct Case {
    bool basePicture;
    int mode;
    COLORREF middle;
  } cases[] = {
      {false, 1, RGB(255, 255, 255)},
      {false, 0, RGB(255, 0, 0)},
      {true, 1, RGB(0, 200, 0)},
      {true, 0, RGB(0, 200, 0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "base " << c.basePicture << " mode " << c.mode);
    // Empties the export folder so that the first file found below belongs to this case.
    RemoveTree(export_);
    std::string work = AddPicture(1, lesson_folder::MakeWorkPng(1162, 680, Rgb(0, 0, 200), 381, 240, 400, 200), "#FF0000");
    // The base picture carries the work's file name with an "s" in front. It is deleted first, so
    // a case without one does not inherit it from an earlier case.
    std::string base = lesson_ + "s0412_1030_1.png";
    DeleteFileA(base.c_str());
    if (c.basePicture) lesson_folder::WriteBytes(base, lesson_folder::MakeSolidPng(1162, 680, Rgb(0, 200, 0)));
    theApp.m_boardDisplayMode = 3;
    TestPrinter printer(1754, 1240, 150);
    ProcessPrint process;
    EXPECT_EQ(IDOK, Run(process, c.mode, {work}));
    COLORREF middle, edge;
    if (c.mode == 1) {
      Picture page = ReadPng(export_ + FilesIn(export_).at(0));
      // On the page the hole covers about x 400 to 762 and y 269 to 450, so (581, 360) is inside
      // it, while y 80 is above it in the opaque part.
      middle = page.At(581, 360);
      edge = page.At(581, 80);
    } else {
      ASSERT_EQ(1u, printer.pages.size());
      // Here the width limits the scale: 1696 / 1162 = 1.46. The picture starts near y 153 and the
      // hole runs from about 503 to 795, so y 660 is in the hole and y 200 above it.
      middle = printer.pages[0].Pixel(877, 660);
      edge = printer.pages[0].Pixel(877, 200);
    }
    EXPECT_EQ(c.middle, middle);
    EXPECT_EQ(RGB(0, 0, 200), edge);
  }
}

TEST_F(PrintExport, BasePictureIsFittedToTheWorkAndPlacedByMode) {
  // A fully transparent 400 x 680 work: 362 x 616 at (400, 52) on the page.
  std::string work = AddPicture(1, lesson_folder::MakeWorkPng(400, 680, Rgb(0, 0, 200), 0, 0, 400, 680));
  // As the work is fully transparent, a probe shows either the green base picture or the white
  // page. Each case has one point that must be covered and one that is covered only if size or
  // placement is wrong. In mode 1 the half-wide base spans x 400 to 581; in mode 2 it spans about
  // 490 to 671, so x 420 changes from green to white.
  struct Case {
    int baseWidth;
    int displayMode;
    POINT green, white;
  } cases[] = {
      // Twice as wide: shrunk to the work's width, 362 x 308 at the top.
      {800, 1, {420, 100}, {420, 500}},
      // Half as wide (181 x 616): at the work's left edge, or centred on the page.
      {200, 1, {420, 300}, {650, 300}},
      {200, 2, {581, 300}, {420, 300}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.baseWidth << " mode " << c.displayMode);
    RemoveTree(export_);
    lesson_folder::WriteBytes(lesson_ + "s0412_1030_1.png", lesson_folder::MakeSolidPng(c.baseWidth, 680, Rgb(0, 200, 0)));
    theApp.m_boardDisplayMode = c.displayMode;
    ProcessPrint process;
    EXPECT_EQ(IDOK, Run(process, 1, {work}));
    Picture page = ReadPng(export_ + FilesIn(export_).at(0));
    EXPECT_EQ(RGB(0, 200, 0), page.At(c.green.x, c.green.y));
    EXPECT_EQ(RGB(255, 255, 255), page.At(c.white.x, c.white.y));
  }
}

TEST_F(PrintExport, MarkedTextShowsWhiteOnRedAndFillsTwoColumns) {
  theApp.m_boardDisplayMode = 3;
  std::string text;
  // 400 lines are far more than one column holds, which forces the text into the second.
  for (int i = 0; i < 400; ++i) text += "あいうえおかきくけこ\n";
  // The text is stored as UTF-8 behind a byte order mark. Its name shares the 0412_1030 part with
  // the marks file below, which holds only the marks and no text.
  lesson_folder::WriteBytes(lesson_ + "s0412_1030_x.txt", "\xEF\xBB\xBF" + lesson_folder::ToUtf8(text));
  lesson_folder::Work work;
  work.member = "U001001";
  work.file = "0412_1030_1.ini";
  work.bytes = lesson_folder::MarksText({{0, 30, "#FF0000"}, {40, 5, "orange"}});
  work.bkc = "-";
  std::string path = lesson_folder::AddWork(lesson_, work);
  ProcessPrint process;
  EXPECT_EQ(IDOK, Run(process, 1, {path}));
  Picture page = ReadPng(export_ + FilesIn(export_).at(0));
  int red = 0, whiteInRed = 0, orange = 0, inkLeft = 0, inkRight = 0;
  for (int y = kTop + 1; y < kBottom; ++y)
    for (int x = kLeft + 1; x < kRight; ++x) {
      COLORREF p = page.At(x, y);
      // Only exact colours count, so blended pixels at the edges of characters are left out.
      red += p == RGB(255, 0, 0);
      orange += p == RGB(255, 165, 0);
      // A pure white pixel directly right of a red one is the edge of a white character. The end
      // of a mark does not count, because the text area's background is 252, not 255.
      if (p == RGB(255, 255, 255) && page.At(x - 1, y) == RGB(255, 0, 0)) ++whiteInRed;
      // Testing red and green together picks out the black text: both mark colours have red at
      // 255.
      if (GetRValue(p) < 100 && GetGValue(p) < 100) (x < 581 ? inkLeft : inkRight)++;
    }
  EXPECT_GT(red, 100);
  EXPECT_GT(whiteInRed, 10) << "white characters on the red mark";
  EXPECT_GT(orange, 20);
  EXPECT_GT(inkLeft, 500);
  EXPECT_GT(inkRight, 500) << "the text goes on in the second column";
  EXPECT_EQ(RGB(0, 0, 0), page.At(kLeft, 300)) << "frame around the content area";
  EXPECT_EQ(RGB(252, 252, 252), page.At(kRight - 2, kBottom - 2));
}

TEST_F(PrintExport, CloseRequestsDuringTheRunOnlyStopItBeforeTheNextWork) {
  theApp.m_boardDisplayMode = 3;
  std::vector<std::string> works;
  for (int i = 1; i <= 3; ++i) works.push_back(AddPicture(i, lesson_folder::MakeSolidPng(300, 200, Rgb(0, 0, 200))));
  // All three arrive as WM_COMMAND with a control id in the low word; BN_CLICKED is 0. An MFC
  // dialog by default ends itself on IDOK and IDCANCEL, which here would close the window while
  // the worker is still running.
  const WPARAM requests[] = {IDCANCEL, IDOK, MAKEWPARAM(3, BN_CLICKED)};
  for (WPARAM request : requests) {
    SCOPED_TRACE(request);
    RemoveTree(export_);
    ProcessPrint process;
    bool openAfterRequest = false;
    process.onProgress = [&](ProcessPrint& dialog, int n) {
      if (n != 1) return;
      // SendMessage returns only after the dialog has handled the request, so the next line sees
      // its effect: window and worker must both still exist.
      dialog.SendMessage(WM_COMMAND, request, 0);
      openAfterRequest = ::IsWindow(dialog.m_hWnd) && dialog.m_worker != nullptr;
    };
    // Stopping is reported as IDCANCEL even though one work was saved.
    EXPECT_EQ(IDCANCEL, Run(process, 1, works));
    EXPECT_TRUE(openAfterRequest);
    EXPECT_EQ(1u, process.progress.size());
    EXPECT_EQ(1u, FilesIn(export_).size()) << "the work already saved stays";
  }
}

TEST_F(PrintExport, FailedWritesAskToStopExceptForTheLastWork) {
  theApp.m_boardDisplayMode = 3;
  // A file where the output folder should be: no picture can be written.
  lesson_folder::WriteBytes(temp_.Path() + "blocked", "x");
  theApp.WriteProfileString("config", "fileout", (temp_.Path() + "blocked").c_str());
  const std::string question = "ファイルを保存できませんでした。\nファイルの保存処理を中断しますか？";
  const std::string last = "ファイルを保存できませんでした。";
  // After a failed write the user is asked whether to stop only if works remain. One work gives
  // just the plain message; two works answered "No" give the question, then the plain message;
  // "Yes" ends the run after the first page.
  struct Case {
    int works;
    int answer;
    std::vector<std::string> boxes;
    size_t pagesTried;
  } cases[] = {
      {1, IDNO, {last}, 1},
      {2, IDNO, {question, last}, 2},
      {2, IDYES, {question}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.works << " works, answer " << c.answer);
    Boxes().clear();
    answer_ = c.answer;
    std::vector<std::string> works;
    for (int i = 1; i <= c.works; ++i) works.push_back(AddPicture(i, lesson_folder::MakeSolidPng(300, 200, Rgb(0, 0, 200))));
    ProcessPrint process;
    // The result is IDCANCEL in every case, also when the user chose to go on: a run with failed
    // writes does not count as done.
    EXPECT_EQ(IDCANCEL, Run(process, 1, works));
    EXPECT_EQ(c.boxes, Boxes());
    EXPECT_EQ(c.pagesTried, process.progress.size());
  }
}

// --- The printer seam: a page per work at the printer's own resolution.

TEST_F(PrintExport, PrintsOnePageAWorkAtThePrintersResolution) {
  theApp.m_boardDisplayMode = 3;
  std::vector<std::string> works = {AddPicture(1, lesson_folder::MakeSolidPng(1162, 680, Rgb(200, 0, 0))),
                                    AddPicture(2, lesson_folder::MakeSolidPng(400, 400, Rgb(0, 0, 200)))};
  // Two resolutions show that margins and label follow the printer's dpi rather than fixed pixel
  // counts.
  for (int dpi : {300, 600}) {
    SCOPED_TRACE(dpi);
    // A page of 8 x 5.5 inches.
    const int width = 8 * dpi, height = 11 * dpi / 2;
    TestPrinter printer(width, height, dpi);
    ProcessPrint process;
    EXPECT_EQ(IDOK, Run(process, 0, works));
    EXPECT_EQ("CORVELLE電子黒板ツール", printer.documentName);
    EXPECT_EQ("Test Printer", printer.usedDevice);
    // Both pages belong to one document, ended once.
    EXPECT_EQ(1, printer.ended);
    EXPECT_EQ(0, printer.aborted);
    ASSERT_EQ(2u, printer.pages.size());
    // Margins in device pixels, rounded down. At 300 dpi 5, 12 and 2 mm become 59, 141 and 23
    // pixels, so the 2400 x 1650 page has a content area of 2282 x 1486, and the square work
    // should measure about 1486 each way.
    const int mm5 = static_cast<int>(dpi * 5 / 25.4), mm12 = static_cast<int>(dpi * 12 / 25.4),
              mm2 = static_cast<int>(dpi * 2 / 25.4);
    const int contentW = width - 2 * mm5, contentH = height - mm2 - mm12;
    // The square work keeps its aspect: as wide as high, centred.
    const TestPrinter::Page& square = printer.pages[1];
    const int cx = width / 2, cy = (mm12 + height - mm2) / 2;
    // Measures the printed square by walking out from its centre until the blue ends. The steps
    // stop at the frame, hence the tolerance of 3 pixels in the comparisons.
    int left = cx, right = cx, top = cy, bottom = cy;
    while (square.Pixel(left - 1, cy) == RGB(0, 0, 200)) --left;
    while (square.Pixel(right + 1, cy) == RGB(0, 0, 200)) ++right;
    while (square.Pixel(cx, top - 1) == RGB(0, 0, 200)) --top;
    while (square.Pixel(cx, bottom + 1) == RGB(0, 0, 200)) ++bottom;
    EXPECT_NEAR(right - left, bottom - top, 3);
    EXPECT_NEAR(bottom - top, std::min(contentW, contentH), 3);
    EXPECT_EQ(RGB(0, 0, 0), square.Pixel(left - 1, cy)) << "framed";
    // The label band holds the label, 8 mm high text.
    int dark = 0;
    for (int y = static_cast<int>(dpi * 2 / 25.4); y < static_cast<int>(dpi * 10 / 25.4); ++y)
      for (int x = mm5; x < mm5 + dpi; ++x) dark += GetRValue(printer.pages[0].Pixel(x, y)) < 128;
    // The threshold grows with dpi because the same text covers more pixels at a higher
    // resolution.
    EXPECT_GT(dark, dpi) << "label";
    EXPECT_EQ(RGB(200, 0, 0), printer.pages[0].Pixel(cx, cy));
  }
}

TEST_F(PrintExport, APrinterFailureAbortsTheDocument) {
  theApp.m_boardDisplayMode = 3;
  std::vector<std::string> works = {AddPicture(1, lesson_folder::MakeSolidPng(300, 200, Rgb(200, 0, 0))),
                                    AddPicture(2, lesson_folder::MakeSolidPng(300, 200, Rgb(200, 0, 0)))};
  // failPage counts from 0, so 1 lets the first page through and fails the second; -1 fails none.
  // An abort is expected only once a document has been started: without a device context, or when
  // starting the document fails, there is nothing to abort.
  struct Case {
    const char* what;
    bool noDC, failDoc;
    int failPage;
    size_t pages;
    int aborted;
  } cases[] = {
      {"second page", false, false, 1, 1, 1},
      {"document", false, true, -1, 0, 0},
      {"device context", true, false, -1, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestPrinter printer(800, 550, 100);
    printer.noDC = c.noDC;
    printer.failStartDoc = c.failDoc;
    printer.failStartPageAt = c.failPage;
    ProcessPrint process;
    EXPECT_EQ(IDCANCEL, Run(process, 0, works));
    EXPECT_EQ(c.pages, printer.pages.size());
    EXPECT_EQ(c.aborted, printer.aborted);
    EXPECT_EQ(0, printer.ended);
  }
}

// --- The print dialog.

TEST_F(PrintExport, PrintDialogSetsCopiesLandscapeAndPngSwitch) {
  TestPrinter printer(800, 550, 100);
  std::string screenshot;
  PrintDialogRun dialog;
  int lower = 0, upper = 0;
  // The step works on the open dialog, whose controls exist only while it runs, so the spin range
  // is copied out for checking afterwards. Its last message is IDOK, which lets DoModal return.
  dialog.step = [&](PrintDialogRun& d) {
    d.m_copiesSpin.GetRange32(lower, upper);
    EXPECT_EQ("Test Printer", Text(d, 1262));
    EXPECT_EQ("印刷する", Text(d, IDOK));
    d.ShowWindow(SW_SHOW);
    Pump(10);
    SaveShot(d.m_hWnd, "dlgPrint.png", true);
    // PNG output: saving, the printer fields disabled; and back.
    d.CheckDlgButton(1264, BST_CHECKED);
    // CheckDlgButton changes the state without notifying the dialog, so the click has to be sent
    // separately for the handler to run.
    d.SendMessage(WM_COMMAND, MAKEWPARAM(1264, BN_CLICKED), 0);
    EXPECT_EQ("保存する", Text(d, IDOK));
    for (int id : {1262, 1263, 1268, 1269}) EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(d.m_hWnd, id))) << id;
    d.CheckDlgButton(1264, BST_UNCHECKED);
    d.SendMessage(WM_COMMAND, MAKEWPARAM(1264, BN_CLICKED), 0);
    EXPECT_EQ("印刷する", Text(d, IDOK));
    for (int id : {1262, 1263, 1268, 1269}) EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(d.m_hWnd, id))) << id;
    // The set-up dialog chooses another printer; landscape is forced again.
    printer.setupDevice = "Other Printer";
    d.SendMessage(WM_COMMAND, MAKEWPARAM(1263, BN_CLICKED), 0);
    EXPECT_EQ("Other Printer", Text(d, 1262));
    SetDlgItemTextA(d.m_hWnd, 1269, "25");
    d.SendMessage(WM_COMMAND, IDOK, 0);
  };
  EXPECT_EQ(IDOK, dialog.DoModal());
  EXPECT_EQ(1, lower);
  EXPECT_EQ(2000, upper);
  EXPECT_EQ(1, printer.dialogs);
  // The switch was turned on and off again, so the dialog must report the final state, not that it
  // was once used.
  EXPECT_EQ(0, dialog.m_pngOutput);
  // What the application now prints with.
  ProcessPrint process;
  process.m_mode = 0;
  // This dialog is never run; it only reads back what the print dialog left in the application,
  // the same way a real run picks it up.
  process.TakeApplicationInputs();
  EXPECT_EQ("Other Printer", std::string(process.m_printer.device.GetString()));
  // Must stop the test here, since the bytes are read as a DEVMODE next.
  ASSERT_FALSE(process.m_printer.devMode.empty());
  const DEVMODE* mode = reinterpret_cast<const DEVMODE*>(process.m_printer.devMode.data());
  EXPECT_EQ(DMORIENT_LANDSCAPE, mode->dmOrientation);
  EXPECT_EQ(25, mode->dmCopies);
}

// The same dialog offers PNG output, so a missing printer rules that out too: DoModal gives
// IDCANCEL after one error box.
TEST_F(PrintExport, WithoutAPrinterNeitherPrintNorPngStarts) {
  TestPrinter printer(800, 550, 100);
  printer.hasPrinter = false;
  PrintDialogRun dialog;
  bool stepped = false;
  dialog.step = [&](PrintDialogRun&) { stepped = true; };
  EXPECT_EQ(IDCANCEL, dialog.DoModal());
  EXPECT_EQ(std::vector<std::string>{"エラーが発生しました。"}, Boxes());
}

// --- The grid's print command.

class GridPrint : public Board {
 protected:
  void SetUp() override {
    Board::SetUp();
    theApp.WriteProfileString("config", "fileout", (temp_.Path() + "export\\").c_str());
    theApp.SelectPrinter(nullptr, nullptr);
  }
  void TearDown() override {
    theApp.WriteProfileString("config", "fileout", nullptr);
    Board::TearDown();
  }
};

// Presses "PNGファイルで出力する" and "保存する" in the print dialog once it is open, and
// notes whether the board was hidden while the progress dialog ran.
HWND g_board = nullptr;
bool g_boardHiddenDuringRun = false;
// Called by the timer while PrintSelection is blocked in a modal dialog. Each tick looks for the
// two dialogs by window title and acts on whichever is open.
void CALLBACK DrivePrintDialog(HWND, UINT, UINT_PTR, DWORD) {
  if (HWND print = FindWindowA("#32770", "画面の印刷")) {
    CheckDlgButton(print, 1264, BST_CHECKED);
    SendMessageA(print, WM_COMMAND, MAKEWPARAM(1264, BN_CLICKED), 0);
    // The click above is sent and so finishes first; OK is posted, so the dialog handles it after
    // this callback has returned, with PNG output already switched on.
    PostMessageA(print, WM_COMMAND, IDOK, 0);
  }
  if (FindWindowA("#32770", "進捗状況")) {
    // Once set, the flag stays set: a single tick that finds the board hidden behind the progress
    // dialog is enough.
    g_boardHiddenDuringRun = g_boardHiddenDuringRun || !IsWindowVisible(g_board);
  }
}

TEST_F(GridPrint, PrintsThePickedWorksInGridOrder) {
  TestPrinter printer(800, 550, 100);
  Open();
  // With nothing picked the command only shows a message and returns, so no timer is needed yet.
  board_->m_grid.PrintSelection();
  EXPECT_EQ(std::vector<std::string>{"選択してから押してください。"}, Boxes());

  for (int index : {5, 2}) Click(CellCentre(index));
  // Set before the timer starts, because the callback reads it.
  g_board = board_->m_hWnd;
  // A timer without a window belongs to the thread, and its callback is dispatched by whatever
  // message loop is running, including those of the modal dialogs. Without it the next call would
  // wait for input for ever.
  UINT_PTR timer = SetTimer(nullptr, 0, 30, DrivePrintDialog);
  board_->m_grid.PrintSelection();
  KillTimer(nullptr, timer);
  EXPECT_TRUE(g_boardHiddenDuringRun);
  EXPECT_TRUE(board_->IsWindowVisible());
  std::vector<std::string> files = FilesIn(temp_.Path() + "export\\");
  ASSERT_EQ(2u, files.size());
  // Position 0 means the name starts with this text; the stamp that follows is not known here.
  EXPECT_EQ(0u, files[0].find("12_demo_1_"));
  EXPECT_EQ(0u, files[1].find("12_demo_2_"));
}

}  // namespace
