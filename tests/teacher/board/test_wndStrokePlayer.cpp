// The stroke player on frames read through a bitmap target: its one scale for strokes
// and pictures, the background fitted into the base size (centred in display mode 2),
// the work picture over a work without strokes, a lost target, the start by
// [stroke] pikup or by the position from the other PC, and its bar (hidden while an
// area is zoomed).
#include <windows.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "board_test_app.h"
#include "print_shot.h"
#include "picture/image.h"
#include "support/files.h"
#include "support/lesson_folder.h"
#include "teacher/board/dlgStrokeController.h"
#include "teacher/board/wndStrokePlayer.h"

using namespace libstroke;

namespace {

constexpr uint32_t kPen = 0xFF0000FF;  // red, 0xAABBGGRR
constexpr uint32_t kBackColour = 0x00FFFF;  // 0x00RRGGBB: cyan

std::string ShotPath(const char* name) {
  std::string dir = "Z:" SCREENSHOT_DIR "/";
  for (char& c : dir)
    if (c == '/') c = '\\';
  lesson_folder::MakeFolders(dir);
  return dir + name;
}

// A PNG whose pixel colour the function gives (0xRRGGBB).
std::string MakePicture(int width, int height, const std::function<uint32_t(int, int)>& rgb) {
  picture_fixtures::PngSpec spec;
  spec.width = width;
  spec.height = height;
  spec.colourType = 2;
  spec.samples = [=](int x, int y) -> std::vector<uint32_t> {
    uint32_t c = rgb(x, y);
    return {(c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF};
  };
  return picture_fixtures::MakePng(spec);
}

// The window target is a WIC bitmap of the client size, so frames can be read back.
class FramePlayer : public wndStrokePlayer {
 public:
  ~FramePlayer() override {
    if (m_frame) m_frame->Release();
  }
  bool CreateWindowTarget() override {
    RECT client;
    ::GetClientRect(m_hWnd, &client);
    if (!m_frame && FAILED(m_wicFactory->CreateBitmap(client.right, client.bottom, GUID_WICPixelFormat32bppPBGRA,
                                                      WICBitmapCacheOnLoad, &m_frame)))
      return false;
    return SUCCEEDED(m_d2dFactory->CreateWicBitmapRenderTarget(m_frame, D2D1::RenderTargetProperties(), &m_windowTarget));
  }
  uint32_t Pixel(int x, int y) {  // 0xRRGGBB
    WICRect r = {x, y, 1, 1};
    BYTE px[4] = {};
    if (FAILED(m_frame->CopyPixels(&r, 4, 4, px))) return 0xFFFFFFFF;
    return (px[2] << 16) | (px[1] << 8) | px[0];
  }
  IWICBitmap* m_frame = nullptr;
};

bool Near(uint32_t a, uint32_t b, int tolerance = 24) {
  for (int shift : {0, 8, 16})
    if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) > tolerance) return false;
  return true;
}

class Player : public BoardTest {
 protected:
  static void SetUpTestSuite() { CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED); }

  void SetUp() override {
    BoardTest::SetUp();
    theApp.m_pendingPlaybackPos = -2;
    theApp.WriteProfileString("stroke", "pikup", nullptr);
    ASSERT_TRUE(parent_.CreateEx(0, AfxRegisterWndClass(0), "view", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0,
                                 1200, 700, nullptr, nullptr));
  }
  void TearDown() override {
    Close();
    parent_.DestroyWindow();
    strokeViewerHelper::s_createController = nullptr;
    theApp.WriteProfileString("stroke", "pikup", nullptr);
    theApp.m_pendingPlaybackPos = -2;
    theApp.m_areaZoomed = false;
    theApp.m_boardDisplayMode = 1;
  }
  void Close() {
    if (!player_) return;
    if (player_->m_hWnd) player_->DestroyWindow();
    delete player_;
    player_ = nullptr;
  }

  // n horizontal strokes of the base canvas, 3 points each, from x 0 to xEnd at y 100,
  // 200, ...
  void Strokes(int n, float xEnd = 900) {
    set_.Clear();
    for (int i = 0; i < n; ++i) {
      Stroke* s = set_.AddStroke(kPen, 10, kStrokePen);
      s->endTime = 300;
      float y = 100.0f + 100.0f * (i % 4);
      s->AddPoint(kPointDown, 10, y);
      s->AddPoint(kPointMove, xEnd / 2, y);
      s->AddPoint(kPointUp, xEnd, y);
    }
  }

  // The player as the view makes it, over a client area of width x height.
  FramePlayer* Open(int width, int height, const std::string& background = "", const std::string& foreground = "") {
    Close();
    player_ = new FramePlayer;
    player_->m_cursor.Attach(&set_);
    player_->SetCanvasSize(933, 546);
    player_->m_backgroundFile = background.c_str();
    player_->m_foregroundFile = foreground.c_str();
    player_->m_backgroundColour = kBackColour;
    EXPECT_TRUE(player_->CreatePlayer(&parent_, RECT{0, 0, width, height}));
    return player_;
  }
  std::string Write(const char* name, const std::string& bytes) {
    std::string path = temp_.Path() + name;
    lesson_folder::WriteBytes(path, bytes);
    return path;
  }

  CWnd parent_;
  StrokeSet set_;
  FramePlayer* player_ = nullptr;
};

TEST_F(Player, TwoToOneWindowScalesByHeightAndKeepsTheCanvasAtTheLeft) {
  Strokes(1, 920);
  FramePlayer& p = *Open(1200, 600);
  if (!p.m_d2dFactory || !p.m_wicFactory) GTEST_SKIP() << "no Direct2D or WIC here";
  const float s = 600.0f / 546.0f;
  EXPECT_FLOAT_EQ(p.ScaleFor(1200, 600), s);
  std::vector<SourcePlacement> placements;
  p.LayoutSources(nullptr, placements);
  ASSERT_EQ(placements.size(), 1u);
  EXPECT_EQ(placements[0].cursor, &p.m_cursor);
  EXPECT_EQ(placements[0].left, 0);
  EXPECT_EQ(placements[0].top, 0);
  EXPECT_EQ(placements[0].width, static_cast<int>(933 * s + 0.5f));  // 1025
  EXPECT_EQ(placements[0].height, 600);
  // Shown whole (pikup "all"): the stroke at y 100 ends at x 920 of the canvas.
  theApp.WriteProfileString("stroke", "pikup", "all");
  Open(1200, 600);
  ASSERT_TRUE(player_->RenderToWindow());
  const int y = static_cast<int>(100 * s);
  EXPECT_TRUE(Near(player_->Pixel(static_cast<int>(900 * s), y), 0xFF0000));
  EXPECT_TRUE(Near(player_->Pixel(static_cast<int>(930 * s) + 4, y), kBackColour));  // beyond the stroke's end
  EXPECT_TRUE(Near(player_->Pixel(1150, y), kBackColour));  // right of the canvas
}

TEST_F(Player, BackgroundIsFittedIntoTheBaseSizeAndCentredInDisplayMode2) {
  // 1866 x 1092: red left half, green right half; drawn at half size it fills 933 x 546.
  std::string big = Write("big.png", MakePicture(1866, 1092, [](int x, int) { return x < 933 ? 0xFF0000u : 0x00FF00u; }));
  // 466 x 546, blue: in display mode 2 it moves right by (933 - 466) / 2 = 233.5.
  std::string narrow = Write("narrow.png", MakePicture(466, 546, [](int, int) { return 0x0000FFu; }));
  const struct {
    const std::string* file;
    int mode;
    int x;
    uint32_t expected;
  } cases[] = {
      {&big, 1, 400, 0xFF0000},   {&big, 1, 520, 0x00FF00},  {&big, 1, 930, 0x00FF00},
      {&narrow, 1, 10, 0x0000FF}, {&narrow, 1, 470, kBackColour},
      {&narrow, 2, 230, kBackColour}, {&narrow, 2, 237, 0x0000FF}, {&narrow, 2, 696, 0x0000FF},
      {&narrow, 2, 703, kBackColour},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.file == &big ? "big" : "narrow") << " mode " << c.mode << " x " << c.x);
    theApp.m_boardDisplayMode = c.mode;
    FramePlayer& p = *Open(933, 546, *c.file);
    if (!p.m_d2dFactory || !p.m_wicFactory) GTEST_SKIP() << "no Direct2D or WIC here";
    ASSERT_TRUE(p.RenderToWindow());
    ASSERT_NE(p.m_background, nullptr);
    EXPECT_TRUE(Near(p.Pixel(c.x, 300), c.expected)) << std::hex << p.Pixel(c.x, 300);
    EXPECT_TRUE(Near(p.Pixel(c.x, 540), c.expected)) << std::hex << p.Pixel(c.x, 540);
  }
  // A lost target drops the pictures; the next frame loads them again.
  player_->DrawLayer(nullptr, 2);
  EXPECT_EQ(player_->m_background, nullptr);
  ASSERT_TRUE(player_->RenderToWindow());
  EXPECT_NE(player_->m_background, nullptr);
}

TEST_F(Player, WorkPictureOverAWorkWithoutStrokesOnly) {
  std::string work = Write("work.png", MakePicture(300, 200, [](int, int) { return 0x808000u; }));
  const struct {
    int strokes;
    std::string file;
    uint32_t at;
  } cases[] = {{0, work, 0x808000}, {2, work, kBackColour}, {0, "", kBackColour}, {0, temp_.Path() + "gone.png", kBackColour}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.strokes << " " << c.file);
    Strokes(c.strokes);
    FramePlayer& p = *Open(933, 546, "", c.file);
    if (!p.m_d2dFactory || !p.m_wicFactory) GTEST_SKIP() << "no Direct2D or WIC here";
    p.SeekAll(true);
    ASSERT_TRUE(p.RenderToWindow());
    EXPECT_TRUE(Near(p.Pixel(250, 150), c.at)) << std::hex << p.Pixel(250, 150);  // inside its own size
    EXPECT_TRUE(Near(p.Pixel(350, 150), kBackColour));
  }
}

TEST_F(Player, StartsByPikupOrByThePendingPositionWithItsBar) {
  strokeViewerHelper::s_createController = CreateStrokeController;
  Strokes(4);
  const size_t end = set_.GetPointCount();
  const struct {
    const char* pikup;
    long long pending;
    size_t position;
  } cases[] = {
      {nullptr, -2, 0},    {"Start", -2, 0},  {"all", -2, end},  // by pikup
      {nullptr, -1, end},  {"all", 0, 0},                         // the other PC: complete, from the start
      {nullptr, 2, set_.PointsInFirstStrokes(2)},                 // at stroke 2
      {nullptr, 9, end},                                          // past the last stroke: complete
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.pikup ? c.pikup : "-") << " " << c.pending);
    theApp.WriteProfileString("stroke", "pikup", c.pikup);
    theApp.m_pendingPlaybackPos = c.pending;
    FramePlayer& p = *Open(933, 546);
    EXPECT_EQ(p.m_cursor.m_position, c.position);
    EXPECT_EQ(theApp.m_pendingPlaybackPos, -2);
    ASSERT_NE(p.m_controller, nullptr);
    EXPECT_TRUE(IsWindowVisible(p.m_controller->GetHwnd()));
  }
  // While an area is zoomed the bar stays hidden.
  theApp.m_areaZoomed = true;
  FramePlayer& p = *Open(933, 546);
  EXPECT_FALSE(IsWindowVisible(p.m_controller->GetHwnd()));
  p.UpdateController(true);
  EXPECT_FALSE(IsWindowVisible(p.m_controller->GetHwnd()));
  theApp.m_areaZoomed = false;
  p.UpdateController(true);
  EXPECT_TRUE(IsWindowVisible(p.m_controller->GetHwnd()));
}

TEST_F(Player, ReplayingWithItsBarForAPerson) {
  strokeViewerHelper::s_createController = CreateStrokeController;
  std::string subject = Write("subject.png", MakePicture(933, 546, [](int x, int y) {
    return ((x / 60 + y / 60) % 2) ? 0xF4F0E0u : 0xE6F0FFu;
  }));
  Strokes(6, 880);
  theApp.m_boardDisplayMode = 1;
  FramePlayer& p = *Open(1092, 546, subject);
  if (!p.m_d2dFactory || !p.m_wicFactory) GTEST_SKIP() << "no Direct2D or WIC here";
  uint64_t now = 1000;
  p.m_now = [&] { return now; };
  p.m_sleep = [](DWORD) {};
  p.SeekAll(true);
  p.OnControllerCommand(1008, 2);  // three strokes
  for (int i = 0; i < 100 && p.StepAnimation(); ++i) now += 100;
  p.OnControllerCommand(1007, 0);  // and half of the fourth
  p.StepAnimation();
  now += 150;
  p.StepAnimation();
  ASSERT_TRUE(p.RenderToWindow());
  EXPECT_TRUE(Near(p.Pixel(300, 100), 0xFF0000));
  EXPECT_TRUE(Near(p.Pixel(300, 400), 0xFF0000));
  EXPECT_FALSE(Near(p.Pixel(800, 400), 0xFF0000));

  // The frame, with the bar printed where it sits.
  UINT w = 0, h = 0;
  p.m_frame->GetSize(&w, &h);
  BITMAPINFOHEADER header = {sizeof header, LONG(w), LONG(h), 1, 24};
  HDC screen = GetDC(nullptr);
  HDC mem = CreateCompatibleDC(screen);
  void* bits = nullptr;
  HBITMAP dib = CreateDIBSection(screen, reinterpret_cast<BITMAPINFO*>(&header), DIB_RGB_COLORS, &bits, nullptr, 0);
  ReleaseDC(nullptr, screen);
  ASSERT_NE(dib, nullptr);
  std::vector<BYTE> bgra(size_t(w) * h * 4);
  ASSERT_HRESULT_SUCCEEDED(p.m_frame->CopyPixels(nullptr, w * 4, UINT(bgra.size()), bgra.data()));
  const int stride = (int(w) * 3 + 3) & ~3;
  BYTE* rows = static_cast<BYTE*>(bits);
  for (UINT y = 0; y < h; ++y)
    for (UINT x = 0; x < w; ++x)
      for (int c = 0; c < 3; ++c) rows[size_t(h - 1 - y) * stride + x * 3 + c] = bgra[(size_t(y) * w + x) * 4 + c];
  HGDIOBJ old = SelectObject(mem, dib);
  HWND bar = p.m_controller->GetHwnd();
  ASSERT_TRUE(IsWindowVisible(bar));
  RECT r;
  GetWindowRect(bar, &r);
  MapWindowPoints(nullptr, p.m_hWnd, reinterpret_cast<POINT*>(&r), 2);
  EXPECT_EQ(r.left, 1092 - (r.right - r.left) - 10);  // beside the buttons' side
  PrintWindowTree(mem, bar, r.left, r.top);
  SelectObject(mem, old);
  GdiFlush();
  std::string shot = ShotPath("wndStrokePlayer.png");
  EXPECT_TRUE(EncodePng(&header, bits, shot.c_str(), false));
  printf("screenshot: %s\n", shot.c_str());
  DeleteObject(dib);
  DeleteDC(mem);
}

}  // namespace
