// The thumbnail worker: every kind of work rendered into the cache and checked on its
// pixels, the note library's calls counted, pause and resume, lesson changes while jobs
// are out, and broken student files.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "support/board_replies.h"
#include "support/share_drive.h"
#include "board_test_app.h"
#include "picture/dib_pixels.h"
#include "picture/image.h"
#include "teacher/board/LessonFolder.h"
#include "teacher/board/WorkItemFiles.h"
#include "teacher/board/presentThumbnailThread.h"

using namespace lesson_folder;
using picture_fixtures::Rgb;

namespace {

// The note library as the worker sees it, counting its calls.
struct FakeNote {
  // All static, because the function table takes plain function pointers with no room for an
  // object. SetUp clears the counts and sets both flags back to true; the recorded arguments and
  // folder stay from the last call until the next one overwrites them.
  static inline std::map<std::string, int> calls;
  static inline bool openOk = true, drawOk = true;
  static inline int drawArgs[8] = {};
  static inline std::string workFolder;
  static inline int create = -1;
  static void* Open(const char*) {
    ++calls["open"];
    // The handle is a mere token that none of the fakes dereferences. A null stands for a file the
    // library refuses, after which no other call is expected.
    return openOk ? reinterpret_cast<void*>(0x1234) : nullptr;
  }
  static int LoadProfile(void*, const char*) { return ++calls["profile"], 1; }
  static int SetWorkFolder(void*, const char* folder, int c) {
    ++calls["folder"];
    workFolder = folder;
    create = c;
    return 1;
  }
  // The call is counted and its arguments recorded before drawOk is looked at, so a refused draw
  // leaves its traces too. A successful one paints columns and rows 10 to 59 in magenta and leaves
  // the rest alone: (30,30) shows the library's drawing, (500,300) what the worker had put there
  // before.
  static int Draw(void*, HDC dc, int x, int y, int w, int h, int page, int center, int dib, int mode) {
    ++calls["draw"];
    int args[8] = {x, y, w, h, page, center, dib, mode};
    memcpy(drawArgs, args, sizeof args);
    if (!drawOk) return 0;
    RECT r = {10, 10, 60, 60};
    HBRUSH brush = CreateSolidBrush(RGB(255, 0, 255));
    FillRect(dc, &r, brush);
    DeleteObject(brush);
    return 1;
  }
  static void Close(void*) { ++calls["close"]; }
};
// The entries are matched to the table's members by position, so their order has to follow
// RvdFunctions.
const RvdFunctions kFakeNote = {&FakeNote::Open, &FakeNote::LoadProfile, &FakeNote::SetWorkFolder, &FakeNote::Draw,
                                &FakeNote::Close};

// The real library's imports, counted.
struct CountedNote {
  // These counts are apart from FakeNote's and SetUp does not clear them; a test using this table
  // clears them before each render it counts.
  static inline std::map<std::string, int> calls;
  // The comma operator counts first and then passes the real function's result through unchanged,
  // so the worker behaves as with the table it is built with.
  static void* Open(const char* path) { return ++calls["open"], kRvdImports.Open(path); }
  static int LoadProfile(void* n, const char* ini) { return ++calls["profile"], kRvdImports.LoadProfile(n, ini); }
  static int SetWorkFolder(void* n, const char* f, int c) { return ++calls["folder"], kRvdImports.SetWorkFolder(n, f, c); }
  static int Draw(void* n, HDC dc, int x, int y, int w, int h, int page, int center, int dib, int mode) {
    return ++calls["draw"], kRvdImports.Draw(n, dc, x, y, w, h, page, center, dib, mode);
  }
  static void Close(void* n) { ++calls["close"], kRvdImports.Close(n); }
};
const RvdFunctions kCountedNote = {&CountedNote::Open, &CountedNote::LoadProfile, &CountedNote::SetWorkFolder,
                                   &CountedNote::Draw, &CountedNote::Close};

// The upper byte is masked off, so the result compares directly with an Rgb value whatever the
// alpha is.
uint32_t PixelOf(const std::string& png, int x, int y) {
  Image image;
  // A picture that cannot be loaded gives a value with its upper byte set. No masked pixel can
  // equal it, so a missing thumbnail fails a colour check instead of passing by chance.
  if (!image.LoadFile(png.c_str(), false, 1)) return 0xDEADBEEF;
  return DibPixel(image.m_dib.m_data, x, y) & 0xFFFFFF;
}

PixelSize SizeOf(const std::string& png) {
  Image image;
  image.LoadFile(png.c_str(), false, 1);
  return PixelSize{image.Width(), image.Height()};
}

// A copy of a rendered thumbnail in the build tree.
void KeepShot(const std::string& png, const std::string& name) {
  // Wine's Z: drive is the root of the Unix file system, which turns the build tree's path into
  // one the Windows calls accept once its slashes are reversed.
  std::string dir = "Z:" SCREENSHOT_DIR "/";
  for (char& c : dir)
    if (c == '/') c = '\\';
  MakeFolders(dir);
  CopyFileA(png.c_str(), (dir + name).c_str(), FALSE);
}

int CountPixels(const std::string& png, uint32_t rgb) {
  Image image;
  // The answer is -1 and not 0 for a picture that does not load, so that a check for no pixels of
  // a colour fails when there is no thumbnail at all.
  if (!image.LoadFile(png.c_str(), false, 1)) return -1;
  int count = 0;
  for (int y = 0; y < image.Height(); ++y)
    for (int x = 0; x < image.Width(); ++x)
      if ((DibPixel(image.m_dib.m_data, x, y) & 0xFFFFFF) == rgb) ++count;
  return count;
}

// Runs one real worker thread against a lesson in a temporary folder. The thread starts suspended,
// so a test can swap the note table or queue jobs before the worker handles anything; Resume, or
// the first Render, lets it go.
class Worker : public BoardTest {
 protected:
  void SetUp() override {
    BoardTest::SetUp();
    lesson_ = root_ + "8_lesson\\";
    WriteLessonIni(lesson_, LessonSpec());
    SetLesson(lesson_);
    cache_ = temp_.Path() + "work\\present\\";
    // Suspended until the source, the note table and the canvas size are in place, so the worker's
    // first job already finds them all.
    CWinThread* thread = AfxBeginThread(RUNTIME_CLASS(presentThumbnailThread), THREAD_PRIORITY_NORMAL, 0,
                                        CREATE_SUSPENDED);
    ASSERT_NE(thread, nullptr);
    // Without this MFC deletes the thread object when the thread ends, and TearDown would wait on
    // and delete freed memory.
    thread->m_bAutoDelete = FALSE;
    worker_ = static_cast<presentThumbnailThread*>(thread);
    worker_->SetSource("C:\\settings\\DODAZOZUV.INI", (cache_ + "threadwork\\").c_str());
    worker_->m_rvd = &kFakeNote;
    ASSERT_TRUE(worker_->SetCanvasSize(933, 546));
    // The fake's state is static and outlives the fixture, so a previous test's counts and
    // failures must be cleared here.
    FakeNote::calls.clear();
    FakeNote::openOk = FakeNote::drawOk = true;
  }
  void TearDown() override {
    // Null when SetUp gave up before the thread was made; gtest runs TearDown in that case as
    // well.
    if (!worker_) return;
    // A test that never resumed the worker must do so now: a suspended thread cannot end, and the
    // wait below has no time limit.
    if (!resumed_) worker_->ResumeThread();
    worker_->m_stopping = true;
    worker_->PostThreadMessage(WM_THUMBNAIL_QUIT, 0, 0);
    // The jobs hold the address of backgroundTime_ and the handle of the reply window, both
    // members of this fixture, so the thread has to be over before they are destroyed.
    WaitForSingleObject(worker_->m_hThread, INFINITE);
    delete worker_;
  }
  void Resume() {
    if (!resumed_) worker_->ResumeThread();
    resumed_ = true;
  }
  // Adding 100000 and dropping the leading 1 pads the key to five digits: key 1 gives 100001, then
  // "00001", then U00001.png. This holds for keys up to 99999.
  std::string Thumb(int key) const { return cache_ + "U" + std::to_string(100000 + key).substr(1) + ".png"; }
  // An empty picture stands for the lesson's own subject.png, which need not exist. The default
  // colour means that none was chosen. The key doubles as the cell value that comes back in the
  // reply, and 777 is the time the worker is to store in backgroundTime_ when it draws the lesson
  // picture.
  bool Post(const std::string& source, int key, COLORREF colour = 0xFF000000, const std::string& picture = "") {
    return worker_->PostJob(source.c_str(), (picture.empty() ? lesson_ + "subject.png" : picture).c_str(),
                            Thumb(key).c_str(), replies_.m_hwnd, WM_APP, key, colour, 777, &backgroundTime_);
  }
  // Renders one job and returns its result.
  int Render(const std::string& source, int key, COLORREF colour = 0xFF000000, const std::string& picture = "") {
    Resume();
    size_t before = replies_.m_replies.size();
    EXPECT_TRUE(Post(source, key, colour, picture));
    EXPECT_TRUE(replies_.WaitFor(before + 1));
    return replies_.m_replies.empty() ? -1 : static_cast<int>(replies_.m_replies.back().result);
  }
  // Puts a student's file into the folder of member U000001, below the lesson folder, and returns
  // its full path for use as a job's source.
  std::string Work(const std::string& file, const std::string& bytes) {
    MakeFolders(lesson_ + "U000001\\");
    std::string path = lesson_ + "U000001\\" + file;
    WriteBytes(path, bytes);
    return path;
  }

  std::string lesson_, cache_;
  presentThumbnailThread* worker_ = nullptr;
  bool resumed_ = false;
  ReplyWindow replies_;
  std::atomic<uint64_t> backgroundTime_{0};
};

TEST_F(Worker, PictureIsDrawnOverItsBkcColour) {
  // The work is red but for an opening at columns 300 to 599 and rows 200 to 349. (450,275) lies
  // in its middle and shows the colour beneath, (100,100) lies on the red.
  std::string work = Work("w_1.png", MakeWorkPng(933, 546, Rgb(255, 0, 0), 300, 200, 300, 150));
  ASSERT_EQ(Render(work, 1, RGB(0, 200, 0)), 1);
  EXPECT_EQ(PixelOf(Thumb(1), 100, 100), Rgb(255, 0, 0));
  EXPECT_EQ(PixelOf(Thumb(1), 450, 275), Rgb(0, 200, 0));
  EXPECT_EQ(backgroundTime_.load(), 0u);  // no lesson picture
  ASSERT_EQ(Render(work, 2), 1);  // no colour: the worker's own
  EXPECT_EQ(PixelOf(Thumb(2), 450, 275), Rgb(255, 255, 255));
}

TEST_F(Worker, LessonPictureIsCentredInModeTwoAndMarksTheBackgroundTime) {
  // The work covers only its bottom rows; the narrow lesson picture shows above them.
  std::string work = Work("w_1.png", MakeWorkPng(933, 546, Rgb(255, 0, 0), 0, 0, 933, 500));
  WriteBytes(lesson_ + "subject.png", MakeSolidPng(273, 546, Rgb(0, 0, 255)));
  // The picture is as high as the canvas and 273 wide. Centred it starts at (933 - 273) / 2 = 330
  // and covers columns 330 to 602, so column 466 is blue and column 100 is not. In mode 1 it
  // starts at the left edge and covers columns 0 to 272, which swaps the two. Beside it the canvas
  // is white, not the job's green: the colour is not used when there is a lesson picture.
  struct Case {
    int mode;
    uint32_t left, centre;
  } cases[] = {{2, Rgb(255, 255, 255), Rgb(0, 0, 255)}, {1, Rgb(0, 0, 255), Rgb(255, 255, 255)}};
  for (const Case& c : cases) {
    // Render waits for its reply, so no job is under way when the next round changes the mode.
    theApp.m_boardDisplayMode = c.mode;
    ASSERT_EQ(Render(work, c.mode, RGB(0, 200, 0)), 1);
    EXPECT_EQ(PixelOf(Thumb(c.mode), 100, 100), c.left) << c.mode;
    EXPECT_EQ(PixelOf(Thumb(c.mode), 466, 100), c.centre) << c.mode;
    // Row 530 is below the opening, which ends at row 499, so the work itself must cover the
    // lesson picture there.
    EXPECT_EQ(PixelOf(Thumb(c.mode), 466, 530), Rgb(255, 0, 0)) << c.mode;
  }
  KeepShot(Thumb(2), "board_thumbnail_centred.png");
  EXPECT_EQ(backgroundTime_.load(), 777u);
}

TEST_F(Worker, ZoomAreaShowsTheTopRightQuarterEnlarged) {
  picture_fixtures::PngSpec spec;
  // Twice the canvas each way, so that one quarter is exactly 933 by 546. The quarters are red and
  // blue above, green and yellow below.
  spec.width = 1866;
  spec.height = 1092;
  spec.colourType = 2;
  spec.samples = [](int x, int y) -> std::vector<uint32_t> {
    bool right = x >= 933, bottom = y >= 546;
    if (!bottom) return right ? std::vector<uint32_t>{0, 0, 255} : std::vector<uint32_t>{255, 0, 0};
    return right ? std::vector<uint32_t>{255, 255, 0} : std::vector<uint32_t>{0, 255, 0};
  };
  std::string work = Work("z_1.png", picture_fixtures::MakePng(spec));
  theApp.m_areaZoomed = true;
  // The values are percentages of the work: 50 to 100 across and 0 to 50 down select columns 933
  // to 1865 and rows 0 to 545, the blue quarter. The points near the four corners and the centre
  // then show that nothing of its neighbours is left in the picture.
  theApp.m_zoomedArea = RECT{50, 0, 100, 50};  // left, top, left + width, top + height
  ASSERT_EQ(Render(work, 1), 1);
  for (POINT p : {POINT{5, 5}, POINT{927, 5}, POINT{466, 273}, POINT{5, 540}, POINT{927, 540}})
    EXPECT_EQ(PixelOf(Thumb(1), p.x, p.y), Rgb(0, 0, 255)) << p.x << "," << p.y;
  theApp.m_zoomedArea = RECT{150, 0, 160, 50};  // out of bounds: no zoom
  ASSERT_EQ(Render(work, 2), 1);
  EXPECT_EQ(PixelOf(Thumb(2), 5, 5), Rgb(255, 0, 0));
}

TEST_F(Worker, TextIsLaidOutWithItsMarkColours) {
  // The text is kept in the lesson folder and starts with a UTF-8 byte order mark. The member's
  // files only refer to it: m_1.ini adds marks, and the "x" inside m_2.txt is not what gets drawn.
  WriteBytes(lesson_ + "sm_1.txt", "\xEF\xBB\xBF" + ToUtf8("あいうえおかきくけこさしすせそ\nたちつてと"));
  struct Case {
    const char* colour;
    uint32_t rgb;
  } cases[] = {{"orange", Rgb(255, 165, 0)}, {"#0000FF", Rgb(0, 0, 255)}};
  int key = 1;
  for (const Case& c : cases) {
    std::string marks = Work("m_1.ini", MarksText({{3, 2, c.colour}}));
    ASSERT_EQ(Render(marks, key), 1) << c.colour;
    // A minimum and not an exact count, as the lettering covers part of the mark and its shape
    // depends on the font.
    EXPECT_GT(CountPixels(Thumb(key), c.rgb), 50) << c.colour;
    // A point near the bottom right corner, clear of the text, has the text page's near-white 252.
    // This differs from the pure white a picture is drawn on.
    EXPECT_EQ(PixelOf(Thumb(key), 920, 530), Rgb(252, 252, 252)) << c.colour;
    KeepShot(Thumb(key), "board_thumbnail_text_" + std::to_string(key) + ".png");
    ++key;
  }
  // Key 2 is the blue mark. The page is 252 and not 255, so pure white pixels can only come from
  // the lettering on the mark.
  EXPECT_GT(CountPixels(Thumb(2), Rgb(255, 255, 255)), 0);  // white text on blue
  // A text work without marks: no mark colour at all.
  std::string text = Work("m_2.txt", "x");
  ASSERT_EQ(Render(text, 3), 1);
  EXPECT_EQ(CountPixels(Thumb(3), Rgb(255, 165, 0)), 0);
}

// A marks file that is none (no [Data] section) or too large leaves its text unmarked,
// as the enlarged view shows it: the thumbnail is made all the same.
TEST_F(Worker, UnreadableMarksGiveTheTextWithoutMarks) {
  WriteBytes(lesson_ + "sm_1.txt", "\xEF\xBB\xBF" + ToUtf8("あいうえおかきくけこさしすせそ"));
  // The second file starts with a valid orange mark, followed by 1048577 semicolons, one more than
  // 1 << 20. Its mark would show if the file were read, so the missing orange proves that the size
  // alone ruled it out.
  struct Case {
    const char* file;
    std::string bytes;
    const char* log;
  } cases[] = {
      {"m_3.ini", "\x89PNG garbage without a section", "not a marks file"},
      {"m_4.ini", MarksText({{3, 2, "orange"}}) + std::string((1 << 20) + 1, ';'), "marks not read"},
  };
  int key = 1;
  for (const Case& c : cases) {
    std::string path = Work(c.file, c.bytes);
    // LogSinceStart returns what was logged after this point, so it must come before the render;
    // otherwise the previous round's line could satisfy the check.
    MarkLog();
    ASSERT_EQ(Render(path, key), 1) << c.file;
    EXPECT_NE(LogSinceStart().find(c.log), std::string::npos) << c.file;
    EXPECT_EQ(CountPixels(Thumb(key), Rgb(255, 165, 0)), 0) << c.file;
    EXPECT_GT(CountPixels(Thumb(key), Rgb(0, 0, 0)), 20) << c.file << ": the text is there";
    ++key;
  }
}

TEST_F(Worker, CellOf200By200Gives200By117AndShrinkingKeepsTheBitmap) {
  // Half the canvas in size, and its thumbnail is still 933 wide: the thumbnail takes the canvas's
  // size, not the work's.
  std::string work = Work("w_1.png", MakeSolidPng(466, 273, Rgb(0, 128, 0)));
  ASSERT_EQ(Render(work, 1), 1);
  EXPECT_EQ(SizeOf(Thumb(1)).width, 933);
  // The canvas keeps the proportions of 933 by 546 inside the cell: at width 200 the height is 200
  // * 546 / 933 = 117.04, so 117.
  ASSERT_TRUE(worker_->SetCanvasSize(200, 200));
  // A smaller canvas uses part of the bitmap already there. The saved file must still have the new
  // size, which the next render checks.
  EXPECT_EQ(worker_->m_bitmapWidth, 933);
  ASSERT_EQ(Render(work, 2), 1);
  PixelSize size = SizeOf(Thumb(2));
  EXPECT_EQ(size.width, 200);
  EXPECT_EQ(size.height, 117);
  // The last pixel of the 200 by 117 picture: the work is scaled to fill it up to the corner.
  EXPECT_EQ(PixelOf(Thumb(2), 199, 116), Rgb(0, 128, 0));
}

TEST_F(Worker, NoteFileGoesThroughTheLibraryInOrderAndIsAlwaysClosed) {
  std::string note = Work("n_1.rvd", "NOTE");
  ASSERT_EQ(Render(note, 1), 1);
  // Comparing the whole map fails on a missing call, a repeated one and an unexpected one alike.
  EXPECT_EQ(FakeNote::calls, (std::map<std::string, int>{{"open", 1}, {"profile", 1}, {"folder", 1}, {"draw", 1}, {"close", 1}}));
  EXPECT_EQ(FakeNote::workFolder, cache_ + "threadwork\\");
  EXPECT_EQ(FakeNote::create, 1);
  // Page 1 at the origin over the whole canvas, with the last three arguments zero.
  EXPECT_EQ(std::vector<int>(FakeNote::drawArgs, FakeNote::drawArgs + 8), (std::vector<int>{0, 0, 933, 546, 1, 0, 0, 0}));
  EXPECT_EQ(PixelOf(Thumb(1), 30, 30), Rgb(255, 0, 255));
  EXPECT_EQ(PixelOf(Thumb(1), 500, 300), Rgb(255, 255, 255));  // filled before the draw

  FakeNote::calls.clear();
  // A draw that fails after a good open must still reach the close, answer 0 and leave no
  // thumbnail behind.
  FakeNote::drawOk = false;
  MarkLog();
  EXPECT_EQ(Render(note, 2), 0);
  EXPECT_EQ(FakeNote::calls["close"], 1);
  EXPECT_NE(LogSinceStart().find("note page not drawn"), std::string::npos);
  EXPECT_FALSE(FileExists(Thumb(2).c_str()));

  FakeNote::calls.clear();
  FakeNote::openOk = false;
  EXPECT_EQ(Render(note, 3), 0);
  // With no handle there is nothing to close, so the open is the only call.
  EXPECT_EQ(FakeNote::calls, (std::map<std::string, int>{{"open", 1}}));
}

TEST_F(Worker, NotePageIsDrawnByTheNoteLibraryAndEveryOpenIsClosed) {
  // This object is never started as a thread; it only shows which table a new worker has before a
  // test replaces it.
  EXPECT_EQ(presentThumbnailThread().m_rvd, &kRvdImports);  // the program's table
  worker_->m_rvd = &kCountedNote;
  // The number is the page's colour as red, green, blue: 0x30, 0xA0 and 0x50 are the three parts
  // looked for in the thumbnail.
  std::string note = Work("n_1.rvd", MakeNoteFile(0x30A050));
  CountedNote::calls.clear();
  ASSERT_EQ(Render(note, 1), 1);
  EXPECT_EQ(CountedNote::calls, (std::map<std::string, int>{{"open", 1}, {"profile", 1}, {"folder", 1}, {"draw", 1}, {"close", 1}}));
  EXPECT_EQ(PixelOf(Thumb(1), 10, 10), Rgb(0x30, 0xA0, 0x50));
  // 600 * 380 is 228000 of the canvas's 509418 pixels, so the colour has to cover a large area and
  // not just the corner tested above.
  EXPECT_GT(CountPixels(Thumb(1), Rgb(0x30, 0xA0, 0x50)), 600 * 380);
  // The folder is handed to the library with the create flag set, and it must exist after the
  // render.
  EXPECT_NE(GetFileAttributesA((cache_ + "threadwork").c_str()), INVALID_FILE_ATTRIBUTES);
  KeepShot(Thumb(1), "board_thumbnail_note.png");

  // A file the library cannot read: answered 0 with a log line, nothing else called.
  std::string broken = Work("n_2.rvd", "NOTE but nothing a note holds");
  CountedNote::calls.clear();
  MarkLog();
  EXPECT_EQ(Render(broken, 2), 0);
  EXPECT_EQ(CountedNote::calls, (std::map<std::string, int>{{"open", 1}}));
  EXPECT_NE(LogSinceStart().find("note file not opened"), std::string::npos);
  // One that opens but has no page 1 to draw: closed, answered 0.
  std::string empty = Work("n_3.rvd", note_fixtures::NoteBuilder().Header(0).End().Bytes());
  CountedNote::calls.clear();
  int result = Render(empty, 3);
  EXPECT_EQ(result, 0);
  // Only the balance is checked: however many times the note is opened, each handle has to be
  // given back.
  EXPECT_EQ(CountedNote::calls["open"], CountedNote::calls["close"]);
}

TEST_F(Worker, BrokenOrMissingWorksAnswerZeroWithALogLine) {
  struct Case {
    std::string file, bytes, log;
  } cases[] = {
      {"b_1.png", "\x89PNG\r\n\x1a\n broken", "picture not loaded"},
      {"b_2.png", std::string(), "picture not loaded"},
      {"b_4.txt", "text whose s-file is missing", "text not read"},
  };
  int key = 1;
  for (const Case& c : cases) {
    std::string path = Work(c.file, c.bytes);
    MarkLog();
    EXPECT_EQ(Render(path, key), 0) << c.file;
    EXPECT_NE(LogSinceStart().find(c.log), std::string::npos) << c.file;
    EXPECT_FALSE(FileExists(Thumb(key).c_str())) << c.file;
    ++key;
  }
}

TEST_F(Worker, WorkOnAShareCutShortWhileReadIsAnsweredZeroAndRenderedNextTime) {
  // Makes the lesson folder act as a share whose reads the test can cut short, from here to the
  // end of the test.
  ShareDriveSeams share(lesson_);
  std::string work = Work("w_1.png", MakeSolidPng(40, 40, Rgb(255, 0, 0)));
  share.SetRead(ShareRead::Short);
  MarkLog();
  EXPECT_EQ(Render(work, 1), 0);
  // Shows that the work was really read through the replaced calls; without it a failure of
  // another kind would look the same.
  EXPECT_GE(share.ReadCount(), 1);
  EXPECT_NE(LogSinceStart().find("picture not loaded"), std::string::npos);
  EXPECT_FALSE(FileExists(Thumb(1).c_str()));
  share.SetRead(ShareRead::Whole);
  // The same file and key succeed once the read is whole: the worker keeps no memory of a failed
  // work. Not asking again for a broken one is up to the cell.
  EXPECT_EQ(Render(work, 1), 1);
  EXPECT_EQ(PixelOf(Thumb(1), 5, 5), Rgb(255, 0, 0));
}

TEST_F(Worker, PictureOfALessonLeftMeanwhileIsNotRendered) {
  std::string work = Work("w_1.png", MakeSolidPng(10, 10, Rgb(1, 2, 3)));
  // The folder of the picture path tells which lesson a job belongs to. It is not the current
  // lesson's here, so the job is answered 0 although its work is readable.
  EXPECT_EQ(Render(work, 1, 0xFF000000, temp_.Path() + "other\\subject.png"), 0);
  EXPECT_FALSE(FileExists(Thumb(1).c_str()));
  // A doubled backslash from joining "%s\\%s" is the same folder.
  EXPECT_EQ(Render(work, 2, 0xFF000000, lesson_ + "\\own.png"), 1);
}

TEST_F(Worker, PauseDefersQueuedJobsAndAForcedJobReplacesItsCellsJob) {
  std::string work = Work("w_1.png", MakeSolidPng(20, 20, Rgb(9, 9, 9)));
  // Queued before the pause (the worker is still suspended), arriving during it.
  ASSERT_TRUE(Post(work, 1));
  ASSERT_TRUE(Post(work, 2));
  // The pause takes effect at once for jobs posted from here on, while the two posted earlier are
  // put aside when the worker comes to them.
  worker_->SetPaused(true);
  ASSERT_TRUE(Post(work, 1));  // forced: rendered at once, the deferred job for 1 dropped
  Resume();
  ASSERT_TRUE(replies_.WaitFor(1));
  EXPECT_EQ(replies_.m_replies[0].cell, 1);
  // Job 2 is the one left. Both early jobs had been put aside before the forced one was handled,
  // and that one removed the entry for its own cell.
  EXPECT_EQ(worker_->m_deferred.size(), 1u);
  worker_->SetPaused(false);
  ASSERT_TRUE(replies_.WaitFor(2));
  EXPECT_EQ(replies_.m_replies[1].cell, 2);
  EXPECT_FALSE(worker_->m_paused);
  ASSERT_TRUE(Post(work, 3));
  ASSERT_TRUE(replies_.WaitFor(3));
  // Jobs are answered in order, so a reply for the dropped job would have come before that of job
  // 3 and made the count 4.
  EXPECT_EQ(replies_.m_replies.size(), 3u);  // job 1 of before the pause never answered
}

TEST_F(Worker, ResumeOfAnEarlierPauseDoesNothingAndAPauseDuringAResumeHolds) {
  std::string work = Work("w_1.png", MakeSolidPng(20, 20, Rgb(9, 9, 9)));
  ASSERT_TRUE(Post(work, 1));  // arrives during the pause: deferred
  worker_->SetPaused(true);
  worker_->SetPaused(false);  // its resume is still on its way...
  worker_->SetPaused(true);   // ...when the next pause comes
  ASSERT_TRUE(Post(work, 2));  // forced; its reply tells that the old resume was handled
  Resume();
  // If the old resume had ended the second pause, job 1 would have been released and answered
  // ahead of job 2.
  ASSERT_TRUE(replies_.WaitFor(1));
  EXPECT_EQ(replies_.m_replies[0].cell, 2);
  EXPECT_TRUE(worker_->m_paused);
  EXPECT_EQ(worker_->m_deferred.size(), 1u);
  worker_->SetPaused(false);
  ASSERT_TRUE(replies_.WaitFor(2));
  EXPECT_EQ(replies_.m_replies[1].cell, 1);
}

// Tests the grid together with its worker: cells made from a lesson's roster, jobs sent for them,
// and replies that change or free the cells.
class Grid : public BoardTest {
 protected:
  void SetUp() override {
    BoardTest::SetUp();
    lesson_ = MakeDemoLesson(root_, "9_demo", 3, 200, 120, 5);
    SetLesson(lesson_);
  }
  // The grid on the lesson with a cell per member and its worker answering to replies.
  void Start(ctrlPresentThumbnail& grid, ReplyWindow& replies) {
    // The reply window hands what it receives to this grid, which is how the cells' states change
    // while a test waits.
    replies.m_grid = &grid;
    // Loading comes first, as it fills the roster order from which the cells are added below.
    ASSERT_EQ(grid.LoadLesson(), 0);
    ASSERT_EQ(grid.ReloadLesson(), (lesson_ + "subject.png").c_str());
    for (int key : grid.m_rosterOrder) ASSERT_GE(grid.AddCell(key), 0);
    // A key that is not in the roster gets no cell.
    EXPECT_EQ(grid.AddCell(9999), -1);
    ASSERT_TRUE(grid.StartWorker(replies.m_hwnd));
    ASSERT_TRUE(grid.SetCellSize(200, 200));
  }
  std::string lesson_;
};

TEST_F(Grid, CellsAreRenderedIntoTheCacheAndAFailureEmptiesTheCell) {
  ReplyWindow replies;
  ctrlPresentThumbnail grid;
  // An ASSERT inside Start only leaves Start, so the test has to check for it and stop here,
  // before it uses cells that may not exist.
  ASSERT_NO_FATAL_FAILURE(Start(grid, replies));
  // The second member's work breaks after it was found.
  WriteBytes(std::string(grid.m_cells[1]->m_itemPath), "broken");
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(grid.RequestRender(i));
  EXPECT_FALSE(grid.RequestRender(0));  // already requested
  ASSERT_TRUE(replies.WaitFor(3));
  EXPECT_EQ(grid.m_cells[0]->m_state, ThumbnailReady);
  EXPECT_EQ(grid.m_cells[2]->m_state, ThumbnailReady);
  EXPECT_TRUE(FileExists(grid.m_cells[0]->m_thumbnailPath));
  EXPECT_EQ(SizeOf(std::string(grid.m_cells[0]->m_thumbnailPath)).height, 117);
  EXPECT_EQ(grid.m_cells[1]->m_state, ThumbnailNone);
  EXPECT_TRUE(grid.m_cells[1]->m_itemPath.IsEmpty());
  EXPECT_EQ(grid.m_cells[1]->m_selectColour, 7);
  // The demo lesson has a subject picture, so the worker stored the time given with the job, and
  // that is the item's own time.
  EXPECT_EQ(grid.m_cells[0]->m_backgroundTime.load(), grid.m_cells[0]->m_itemTime);
  KeepShot(std::string(grid.m_cells[0]->m_thumbnailPath), "board_thumbnail_demo.png");
}

// A work whose thumbnail failed is not found again at every reload (a job each tick that
// fails again): only a change of the file brings it back.
TEST_F(Grid, AFailedWorkIsTriedAgainOnlyWhenItChanges) {
  ReplyWindow replies;
  ctrlPresentThumbnail grid;
  ASSERT_NO_FATAL_FAILURE(Start(grid, replies));
  ThumbnailCell& cell = *grid.m_cells[1];
  const std::string work = cell.m_itemPath.GetString();
  WriteBytes(work, "broken");
  // Set by hand, here and below, so that the two versions differ in time however fast the test
  // runs.
  SetWriteTime(work, 500);
  // Takes the broken version and its time into the cell, so the failure is remembered for exactly
  // this file.
  ASSERT_TRUE(cell.Reload());
  ASSERT_TRUE(grid.RequestRender(1));
  ASSERT_TRUE(replies.WaitFor(1));
  ASSERT_TRUE(cell.m_itemPath.IsEmpty());
  for (int tick = 0; tick < 3; ++tick) {
    EXPECT_FALSE(cell.Reload()) << tick;
    EXPECT_TRUE(cell.m_itemPath.IsEmpty()) << tick;
    // The cell has no work any more, so there is nothing to request.
    EXPECT_FALSE(grid.RequestRender(1)) << tick;
  }
  // The student sends it again: found, rendered.
  WriteBytes(work, MakeWorkPng(200, 120, Rgb(200, 30, 30)));
  SetWriteTime(work, 600);
  ASSERT_TRUE(cell.Reload());
  EXPECT_STREQ(cell.m_itemPath, work.c_str());
  ASSERT_TRUE(grid.RequestRender(1));
  ASSERT_TRUE(replies.WaitFor(2));
  EXPECT_EQ(cell.m_state, ThumbnailReady);
}

TEST_F(Grid, LessonChangeWithJobsOutIsNeitherWrittenNorLeftInTheCache) {
  ReplyWindow replies;
  ctrlPresentThumbnail grid;
  replies.m_grid = &grid;
  ASSERT_EQ(grid.LoadLesson(), 0);
  grid.ReloadLesson();
  for (int key : grid.m_rosterOrder) grid.AddCell(key);
  ASSERT_TRUE(grid.StartWorker(replies.m_hwnd));
  ASSERT_TRUE(grid.SetCellSize(200, 200));
  std::vector<ThumbnailCell*> old = grid.m_cells;
  int stillAliveAndUnwritten = 0;
  replies.m_onReply = [&](const ReplyWindow::Reply& r) {
    // The reply's cell value is the cell's address. The grid has dropped the cell by then, but it
    // has to live until its reply is handled, so its fields can still be read here. A sensible key
    // is the sign of that, and a zero background time shows that the worker wrote nothing into it.
    ThumbnailCell* cell = reinterpret_cast<ThumbnailCell*>(r.cell);
    if (r.result == 0 && cell->m_backgroundTime.load() == 0 && cell->m_userKey > 1000) ++stillAliveAndUnwritten;
  };
  {
    // The worker blocks on the application lock at its first job while the lesson changes.
    CSingleLock hold(&theApp.m_stateLock, TRUE);
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(grid.RequestRender(i));
    SetCurrentLessonFolder((root_ + "10_next\\").c_str());
    grid.ClearCells();
  }
  ASSERT_TRUE(replies.WaitFor(3));
  EXPECT_EQ(stillAliveAndUnwritten, 3);
  for (ThumbnailCell* cell : old) (void)cell;  // freed by the replies
  WIN32_FIND_DATAA found;
  HANDLE find = FindFirstFileA((std::string(grid.m_cacheFolder) + "U*.png").c_str(), &found);
  // No thumbnail of the old lesson may be in the cache, where it could be taken for one of the
  // next lesson's.
  EXPECT_EQ(find, INVALID_HANDLE_VALUE);
  if (find != INVALID_HANDLE_VALUE) FindClose(find);
}

TEST_F(Grid, StoppingWithJobsOutFreesTheClearedCells) {
  ReplyWindow replies;
  ctrlPresentThumbnail grid;
  ASSERT_EQ(grid.LoadLesson(), 0);
  grid.ReloadLesson();
  for (int key : grid.m_rosterOrder) grid.AddCell(key);
  ASSERT_TRUE(grid.StartWorker(replies.m_hwnd));
  ASSERT_TRUE(grid.SetCellSize(200, 200));
  for (int i = 0; i < 3; ++i) grid.RequestRender(i);
  grid.ClearCells();  // the replies are never read: the stop frees the cells
  // The worker has to end before the cells are freed, since its jobs point into them.
  grid.StopWorker();
  EXPECT_EQ(grid.m_worker, nullptr);
}

}  // namespace
