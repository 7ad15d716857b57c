// Screen capture: file names, the format choice of [Config] SendImageFmt, the folder
// by destination, and saved files that really hold the captured area.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "picture/image.h"
#include "support/temp_folder.h"
#include "teacher/app/screenCapture.h"

namespace {

// width x height 32-bit pixels with exactly `colours` distinct colours.
std::vector<uint32_t> Pixels(int width, int height, unsigned colours) {
  std::vector<uint32_t> p(static_cast<size_t>(width) * height);
  // Multiplying by an odd number maps different values to different low 24 bits, so the colours
  // stay distinct after the mask. The picture needs at least as many pixels as colours.
  for (size_t i = 0; i < p.size(); ++i) p[i] = static_cast<uint32_t>((i % colours) * 2654435761u) & 0xFFFFFF;
  return p;
}

SYSTEMTIME Time(int year, int month, int day, int hour, int minute, int second) {
  SYSTEMTIME t = {};
  t.wYear = static_cast<WORD>(year);
  t.wMonth = static_cast<WORD>(month);
  t.wDay = static_cast<WORD>(day);
  t.wHour = static_cast<WORD>(hour);
  t.wMinute = static_cast<WORD>(minute);
  t.wSecond = static_cast<WORD>(second);
  return t;
}

}  // namespace

TEST(ScreenCapture, FileNameIsHexUserIdAndLocalTime) {
  // The id is lower-case hex without leading zeros, while each part of the time is padded:
  // 14:05:09 becomes 140509.
  EXPECT_EQ("ff_20160603_140509.png", ScreenCapture::MakeFileName(255, Time(2016, 6, 3, 14, 5, 9), ".png"));
  EXPECT_EQ("1a2b_20240605_093012.JPG", ScreenCapture::MakeFileName(0x1a2b, Time(2024, 6, 5, 9, 30, 12), ".JPG"));
  EXPECT_EQ("0_20240101_000000", ScreenCapture::MakeFileName(0, Time(2024, 1, 1, 0, 0, 0), ""));
}

TEST(ScreenCapture, ColourLimitOfTheSetting) {
  // A limit of 0 means a fixed format, with no choice by colours. Any setting starting with
  // "auto", in either case, gets 41000 unless a positive number follows the colon; a blank before
  // the number is accepted, trailing text such as "12x" is not. Huge numbers stop at 16777216, the
  // count of all 24-bit colours.
  struct Case {
    const char* format;
    unsigned limit;
  } cases[] = {
      {".png", 0}, {".JPG", 0}, {".bmp", 0},
      {"auto", 41000}, {"AUTO", 41000}, {"autox", 41000},
      {"auto:30000", 30000}, {"auto:500", 500}, {"auto: 7", 7}, {"Auto:123456", 123456},
      {"auto:", 41000}, {"auto:0", 41000}, {"auto:abc", 41000}, {"auto:-5", 41000}, {"auto:12x", 41000},
      {"auto:99999999999999", 16777216},
  };
  for (const Case& c : cases) EXPECT_EQ(c.limit, ScreenCapture::ColourLimit(c.format)) << c.format;
}

TEST(ScreenCapture, FormatChoiceByColourCount) {
  // The limit itself still gives PNG: 41000 colours stay ".png" and 41001 become ".jpg". A fixed
  // extension is returned exactly as written, whatever the colour count.
  struct Case {
    const char* format;
    unsigned colours;
    const char* extension;
  } cases[] = {
      {".png", 50000, ".png"},
      {".JPG", 2, ".JPG"},
      {".Bmp", 2, ".Bmp"},
      {"auto", 3, ".png"},
      {"auto", 41000, ".png"},
      {"auto", 41001, ".jpg"},
      {"auto:30000", 30000, ".png"},
      {"auto:30000", 30001, ".jpg"},
      {"auto:500", 501, ".jpg"},
      {"auto:0", 41001, ".jpg"},
      {"auto:", 41000, ".png"},
  };
  for (const Case& c : cases) {
    // 300 x 200 gives 60000 pixels, enough to hold the 50000 colours of the largest case.
    std::vector<uint32_t> pixels = Pixels(300, 200, c.colours);
    EXPECT_EQ(c.extension, ScreenCapture::ChooseExtension(c.format, pixels.data(), 300, 200))
        << c.format << " with " << c.colours << " colours";
  }
}

TEST(ScreenCapture, FolderByDestination) {
  CaptureSettings s;
  // Given without a closing backslash, unlike workFolder, so that both forms must lead to exactly
  // one separator.
  s.boardPath = "\\\\board\\work";
  s.workFolder = "C:\\work\\";
  s.distributionRoot = "\\\\server\\share\\sheets";
  s.selectImagePath = "\\\\server\\share\\wideSlateCap";
  // Target 1 goes to the board and 2 to the log folder, both despite the worksheet flag. For 0 the
  // flag decides between the distribution folder and selectImagePath, and the unknown target 7
  // ends up where 0 does.
  struct Case {
    int target;
    bool worksheet;
    const char* path;
  } cases[] = {
      {1, true, "\\\\board\\work\\bd_img\\a.png"},
      {2, true, "C:\\work\\log\\a.png"},
      {0, false, "\\\\server\\share\\wideSlateCap\\a.png"},
      {0, true, "\\\\server\\share\\sheets\\dist\\a.png"},
      {7, false, "\\\\server\\share\\wideSlateCap\\a.png"},
  };
  for (const Case& c : cases) {
    s.target = c.target;
    s.worksheetFlag = c.worksheet;
    EXPECT_EQ(c.path, ScreenCapture::MakePath(s, "a.png")) << c.target;
  }
  s.target = 0;
  s.worksheetFlag = false;
  // 250 characters, a separator and the 22 of the name make 273, and a path that is too long comes
  // back empty, not cut.
  s.selectImagePath = std::string(250, 'x');
  EXPECT_EQ("", ScreenCapture::MakePath(s, "ff_20160603_140509.png")) << "past 260 characters";
}

namespace {

// A memory DC holding a picture of two colours: left half red, right half blue,
// with a grey band at the top.
class Screen {
 public:
  Screen(int width, int height) {
    dc_ = CreateCompatibleDC(nullptr);
    bitmap_ = CreateDibSection(width, height, 32);
    // The DC's first bitmap is kept because it has to be selected back before the new one can be
    // deleted.
    old_ = SelectObject(dc_, bitmap_);
    // The right and bottom edges are exclusive: at 64 x 40, red covers columns 0 to 31, blue 32 to
    // 63 and the band rows 0 to 2. The band overlaps both halves, so it must be filled last.
    RECT left = {0, 0, width / 2, height}, right = {width / 2, 0, width, height}, band = {0, 0, width, 3};
    Fill(left, RGB(255, 0, 0));
    Fill(right, RGB(0, 0, 255));
    Fill(band, RGB(128, 128, 128));
  }
  ~Screen() {
    // The order matters: GDI does not delete a bitmap that is still selected into a DC.
    SelectObject(dc_, old_);
    DeleteObject(bitmap_);
    DeleteDC(dc_);
  }
  HDC dc() const { return dc_; }

 private:
  void Fill(const RECT& r, COLORREF colour) {
    HBRUSH brush = CreateSolidBrush(colour);
    FillRect(dc_, &r, brush);
    DeleteObject(brush);
  }
  HDC dc_;
  HBITMAP bitmap_;
  HGDIOBJ old_;
};

// Target 2 sends the picture to "log" below the work folder, which is created here; on repeated
// calls the folder exists already and the failure is ignored. The id 0xab produces the "ab_" that
// file names are checked for.
CaptureSettings LogSettings(const TempFolder& temp, const char* format) {
  CaptureSettings s;
  s.target = 2;
  s.sendImageFormat = format;
  s.userId = 0xab;
  s.workFolder = temp.Path();
  CreateDirectoryA((temp / "log").c_str(), nullptr);
  return s;
}

// Returns the colour as 0x00BBGGRR, as COLORREF does, so pure blue reads 0xFF0000. Works for
// 24-bit and 32-bit pixels.
uint32_t PixelAt(const Image& image, int x, int y) {
  const BITMAPINFOHEADER* h = image.Header();
  // Rows are padded to four bytes: 32 pixels of 24 bits take 96 bytes, and 33 would take 100, not
  // 99.
  int stride = ((h->biWidth * h->biBitCount + 31) / 32) * 4;
  // The rows are stored bottom-up, so row 0 of a picture 20 high is the twentieth in memory. This
  // needs a positive biHeight.
  const uint8_t* row = GetDibBits(h) + static_cast<size_t>(h->biHeight - 1 - y) * stride;
  const uint8_t* p = row + x * (h->biBitCount / 8);
  return p[2] | (p[1] << 8) | (p[0] << 16);
}

}  // namespace

TEST(ScreenCapture, SavesTheAreaInTheChosenFormat) {
  TempFolder temp;
  Screen screen(64, 40);
  // The area holds only three colours, far below the default limit, so "auto" must give a PNG
  // here.
  struct Case {
    const char* format;
    const char* extension;
    const char* magic;
  } cases[] = {
      {".png", ".png", "\x89PNG"},
      {"auto", ".png", "\x89PNG"},
      {".jpg", ".jpg", "\xFF\xD8"},
      {".BMP", ".BMP", "BM"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    CaptureSettings s = LogSettings(temp, c.format);
    SavedCapture saved;
    // The area from (8, 2), 32 x 20.
    ASSERT_TRUE(ScreenCapture::SaveScreenImage(screen.dc(), 32, 20, 2, 8, s, &saved));
    EXPECT_EQ(0u, saved.fileName.find("ab_"));
    EXPECT_EQ(c.extension, saved.fileName.substr(saved.fileName.size() - strlen(c.extension)));
    EXPECT_EQ(temp.Path() + "log\\" + saved.fileName, saved.path);
    std::string bytes = temp.Read("log\\" + saved.fileName);
    ASSERT_EQ(c.magic, bytes.substr(0, strlen(c.magic)));
    Image image;
    ASSERT_TRUE(image.Load(bytes.data(), bytes.size(), false, 1));
    EXPECT_EQ(32, image.Width());
    EXPECT_EQ(20, image.Height());
    // JPEG changes colours slightly, so exact pixels are compared only for the other formats.
    if (std::string(c.extension) != ".jpg") {
      // Pixel (0, 0) is (8, 2) on the screen, in the last band row. Column 23 is screen column 31,
      // the last red one, and column 24 is 32, the first blue one.
      EXPECT_EQ(0x808080u, PixelAt(image, 0, 0)) << "the grey band's last row";
      EXPECT_EQ(0x0000FFu, PixelAt(image, 23, 1)) << "red left of the middle";
      EXPECT_EQ(0xFF0000u, PixelAt(image, 24, 19)) << "blue from the middle";
    }
    if (std::string(c.format) == ".png") {
      // Byte 25 of a PNG is the colour type in its header: 6 for RGB with alpha, 2 for plain RGB.
      // It tells the fixed ".png" from the one chosen by "auto".
      EXPECT_EQ(6, bytes[25]) << "RGBA";
      EXPECT_TRUE(image.m_hasAlpha);
      EXPECT_EQ(255, GetDibBits(image.Header())[3]) << "opaque";
    }
    if (std::string(c.format) == "auto") {
      EXPECT_EQ(2, bytes[25]) << "an RGB PNG through the system encoder";
    }
    // Names differ only by the second, so ".png" and "auto" could otherwise meet the same file.
    DeleteFileA(saved.path.c_str());
  }
}

TEST(ScreenCapture, AFailedSaveIsReported) {
  TempFolder temp;
  Screen screen(16, 16);
  temp.Write("file", "x");
  for (const char* format : {".png", ".jpg", "auto"}) {
    CaptureSettings s;
    s.sendImageFormat = format;
    s.selectImagePath = temp / "file";  // a file where the folder should be
    SavedCapture saved;
    EXPECT_FALSE(ScreenCapture::SaveScreenImage(screen.dc(), 16, 16, 0, 0, s, &saved)) << format;
    EXPECT_TRUE(saved.fileName.empty()) << format;
  }
  CaptureSettings s = LogSettings(temp, "auto");
  // The log folder exists here, so the zero width alone has to make the call fail, and no
  // SavedCapture is passed.
  EXPECT_FALSE(ScreenCapture::SaveScreenImage(screen.dc(), 0, 16, 0, 0, s, nullptr));
}

TEST(ScreenCapture, WindowCaptureTakesClientAreaOrWholeWindow) {
  TempFolder temp;
  // The frame and caption make the whole window larger than its client area, so a mix-up of the
  // two modes shows in the size.
  HWND window = CreateWindowExA(0, "STATIC", "capture", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 40, 300, 200,
                                nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
  ASSERT_NE(nullptr, window);
  UpdateWindow(window);
  RECT client, outer;
  GetClientRect(window, &client);
  GetWindowRect(window, &outer);
  CaptureSettings s = LogSettings(temp, ".bmp");
  struct Case {
    int mode;
    LONG width, height;
  } cases[] = {{0, client.right, client.bottom}, {1, outer.right - outer.left, outer.bottom - outer.top}};
  // A client rectangle starts at (0, 0), so its right and bottom are already the width and height.
  for (const Case& c : cases) {
    SavedCapture saved;
    ASSERT_TRUE(ScreenCapture::CaptureScreen(window, c.mode, s, &saved)) << c.mode;
    Image image;
    ASSERT_TRUE(image.LoadFile(saved.path.c_str(), false, 1));
    EXPECT_EQ(c.width, image.Width()) << c.mode;
    EXPECT_EQ(c.height, image.Height()) << c.mode;
    DeleteFileA(saved.path.c_str());
  }
  DestroyWindow(window);
}

TEST(ScreenCapture, WithoutAWindowTheMonitorOrItsWorkArea) {
  TempFolder temp;
  POINT cursor = {0, 0};
  GetCursorPos(&cursor);
  // The size must be filled in before the call, or GetMonitorInfoA fails.
  MONITORINFO info = {sizeof info};
  ASSERT_TRUE(GetMonitorInfoA(MonitorFromPoint(cursor, MONITOR_DEFAULTTONEAREST), &info));
  const RECT& m = info.rcMonitor;
  // Without the task bar the size runs from the monitor's own corner to the end of the work area.
  // On a 1920 x 1080 monitor, a 40-pixel bar at the bottom gives 1920 x 1040, while a bar at the
  // left changes nothing.
  struct Case {
    bool taskBarCapOn;
    int mode;
    LONG width, height;
  } cases[] = {
      {true, 0, m.right - m.left, m.bottom - m.top},
      {false, 0, info.rcWork.right - m.left, info.rcWork.bottom - m.top},
      {false, 1, info.rcWork.right - m.left, info.rcWork.bottom - m.top},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "TaskBarCapON " << c.taskBarCapOn << ", mode " << c.mode);
    CaptureSettings s = LogSettings(temp, ".bmp");
    s.taskBarCapOn = c.taskBarCapOn;
    SavedCapture saved;
    ASSERT_TRUE(ScreenCapture::CaptureScreen(nullptr, c.mode, s, &saved));
    Image image;
    ASSERT_TRUE(image.LoadFile(saved.path.c_str(), false, 1));
    EXPECT_EQ(c.width, image.Width());
    EXPECT_EQ(c.height, image.Height());
    DeleteFileA(saved.path.c_str());
  }
}
