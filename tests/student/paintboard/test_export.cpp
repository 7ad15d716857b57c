// Export for sending and for the recovery file, import of strokes and pictures, and the
// redraw from strokes with eraser strokes and key-coloured pens.
#include <gtest/gtest.h>

#include "paintboard_test_support.h"

using namespace pb_test;

namespace {

class Export : public ::testing::Test {
 protected:
  void SetUp() override {
    g_now = 100000;
    folder = TempDir() + L"\\";
  }
  void TearDown() override { RemoveDir(folder.substr(0, folder.size() - 1)); }
  std::wstring folder;
};

void Line(Host& host, float x0, float y0, float x1, float y1) {
  POINT a = host.ClientOf(x0, y0), b = host.ClientOf(x1, y1);
  host.Down(a.x, a.y);
  g_now += 100;
  host.Move(b.x, b.y);
  host.Up(b.x, b.y);
}

ComPtr<IWICBitmap> Decode(const std::vector<BYTE>& bytes) {
  ComPtr<IWICBitmap> bitmap;
  theResourceFactory.LoadWicBitmapFromMemory(bytes.data(), bytes.size(), &bitmap);
  return bitmap;
}

Bgra PixelOf(IWICBitmap* bitmap, int x, int y) {
  Bgra c = {0, 0, 0, 0};
  WICRect rect = {x, y, 1, 1};
  bitmap->CopyPixels(&rect, 4, 4, reinterpret_cast<BYTE*>(&c));
  return c;
}

}  // namespace

TEST_F(Export, PictureFlattenedOnlyForSendingWithTheSettingAndABackgroundOfTheWork) {
  struct Case {
    bool hakushi, inWork, forSending, opaque;
  } cases[] = {
      {false, true, true, false}, {true, true, true, true}, {true, false, true, false}, {true, true, false, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.hakushi << k.inWork << k.forSending);
    PaintboardConfig config;
    config.hakushiGousei = k.hakushi;
    Host host(config, false);
    host.scene->SetBackgroundAllowed(k.inWork);
    host.scene->ApplyBackground(L"", nullptr, 1, false, 0xFFEE00);
    Line(host, 100, 100, 300, 100);
    std::vector<BYTE> png;
    std::wstring colour;
    ASSERT_TRUE(host.canvas_->ExportDrawing(&png, nullptr, nullptr, &colour, k.forSending));
    EXPECT_EQ(colour, L"#FFEE00");
    ASSERT_GT(png.size(), 8u);
    EXPECT_EQ(std::string(png.begin(), png.begin() + 4), "\x89PNG");
    ComPtr<IWICBitmap> picture = Decode(png);
    ASSERT_TRUE(picture);
    UINT w = 0, h = 0;
    picture->GetSize(&w, &h);
    EXPECT_EQ(w, 957u);
    EXPECT_EQ(h, 522u);
    const Bgra ground = PixelOf(picture.Get(), 500, 400);
    if (k.opaque) {
      EXPECT_TRUE(ground.a == 255 && ground.Near(0xFFEE00)) << ground;
    } else {
      EXPECT_EQ(ground.a, 0) << ground;
    }
    EXPECT_TRUE(Ink(PixelOf(picture.Get(), 200, 100), 0x000000));
  }
}

TEST_F(Export, ColourTextStrokesAndBackgroundByWhatIsSet) {
  const std::wstring picture = folder + L"bg.png";
  WriteFileBytes(picture, SolidPng(200, 100, 0x3366CC));
  struct Case {
    bool pictSendPng, forSending;
    const char* backgroundStarts;
  } cases[] = {{true, true, "\x89PNG"}, {false, true, "\xFF\xD8"}, {false, false, nullptr}};
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.pictSendPng << k.forSending);
    PaintboardConfig config;
    config.pictSendPng = k.pictSendPng;
    Host host(config, true);
    host.scene->SetBackgroundAllowed(true);
    host.scene->ApplyBackground(L"", nullptr, 2, false, 0xFFFFFF);
    host.prompts.chosen = picture;
    host.Press(6);
    Line(host, 100, 100, 300, 100);
    std::vector<BYTE> strokes, background;
    std::wstring colour = L"x";
    // The screen never drew the picture (a covered screen): the export reads the file.
    ASSERT_TRUE(host.canvas_->ExportDrawing(nullptr, &strokes, &background, &colour, k.forSending));
    EXPECT_EQ(colour, L"");
    EXPECT_EQ(std::string(strokes.begin(), strokes.begin() + 4), "STRK");
    if (k.backgroundStarts) {
      EXPECT_EQ(std::string(background.begin(), background.begin() + 2), std::string(k.backgroundStarts).substr(0, 2));
      ComPtr<IWICBitmap> sent = Decode(background);
      ASSERT_TRUE(sent);
      UINT w = 0, h = 0;
      sent->GetSize(&w, &h);
      EXPECT_EQ(w, 957u);
      // Scaled by min(522/100, 957/200) = 4.785 at the top-left; below it the colour.
      EXPECT_TRUE(PixelOf(sent.Get(), 900, 400).Near(0x3366CC, 12)) << PixelOf(sent.Get(), 900, 400);
      EXPECT_TRUE(PixelOf(sent.Get(), 900, 500).Near(0xFFFFFF, 12)) << PixelOf(sent.Get(), 900, 500);
    } else {
      char ansi[MAX_PATH];
      WideCharToMultiByte(CP_ACP, 0, picture.c_str(), -1, ansi, MAX_PATH, nullptr, nullptr);
      std::string want(ansi);
      want += std::string(3, '\0');
      EXPECT_EQ(std::string(background.begin(), background.end()), want);
    }
  }
}

TEST_F(Export, ImportOfStrokesAndPictures) {
  Host strokesHost(PaintboardConfig(), true);
  struct Case {
    const char* name;
    std::string bytes;
  } bad[] = {{"4 bytes", "STRK"}, {"no STRK", std::string("XXXX\0\0\0\0\0", 9)}, {"junk", "STRKjunkjunk"}};
  for (const Case& k : bad) {
    SCOPED_TRACE(k.name);
    Line(strokesHost, 100, 100, 200, 100);
    EXPECT_FALSE(strokesHost.canvas_->ImportDrawing(reinterpret_cast<const BYTE*>(k.bytes.data()), k.bytes.size()));
    EXPECT_EQ(strokesHost.canvas_->Strokes().GetStrokeCount(), 0u);
    EXPECT_EQ(InkedLayerPixels(strokesHost.canvas_), 0);
  }
  // Pictures: a large one is cropped at the top-left, a small one leaves the rest clear.
  Host pictureHost(PaintboardConfig(), false);
  const std::string large = SolidPng(1200, 700, 0x00AA00);
  ASSERT_TRUE(pictureHost.canvas_->ImportDrawing(reinterpret_cast<const BYTE*>(large.data()), large.size()));
  EXPECT_EQ(InkedLayerPixels(pictureHost.canvas_), 957 * 522);
  const std::string small = SolidPng(100, 50, 0xAA0000);
  ASSERT_TRUE(pictureHost.canvas_->ImportDrawing(reinterpret_cast<const BYTE*>(small.data()), small.size()));
  EXPECT_EQ(InkedLayerPixels(pictureHost.canvas_), 100 * 50);
  EXPECT_TRUE(Ink(LayerPixel(pictureHost.canvas_, 99, 49), 0xAA0000));
  EXPECT_FALSE(pictureHost.canvas_->ImportDrawing(reinterpret_cast<const BYTE*>("nonsense"), 8));
  EXPECT_EQ(InkedLayerPixels(pictureHost.canvas_), 0);
}

TEST_F(Export, RedrawLeavesErasedAreasClearAndKeyColouredPensVisible) {
  Host host(PaintboardConfig(), true);
  libstroke::StrokeSet& set = host.canvas_->Strokes();
  auto stroke = [&](uint32_t abgr, int kind, float x0, float y0, float x1, float y1) {
    libstroke::Stroke* s = set.AddStroke(abgr, 10, kind);
    s->AddPoint(0, x0, y0);
    s->AddPoint(1, x1, y1);
    s->AddPoint(2, x1, y1);
  };
  stroke(0xFF000000, 0, 100, 100, 400, 100);     // black pen
  stroke(0xFF808000, 0, 100, 200, 400, 200);     // pen in the live eraser's colour 0x008080
  stroke(0xFFAC6824, 0, 100, 300, 400, 300);     // pen in the redraw key 0x2468AC
  stroke(0xFF808000, 1, 250, 50, 250, 350);      // eraser across all three
  std::vector<BYTE> data;
  ASSERT_TRUE(set.Serialize(data));
  ASSERT_TRUE(host.canvas_->ImportDrawing(data.data(), data.size()));
  EXPECT_EQ(LayerPixel(host.canvas_, 250, 100).a, 0);
  EXPECT_EQ(LayerPixel(host.canvas_, 250, 200).a, 0);
  EXPECT_EQ(LayerPixel(host.canvas_, 250, 300).a, 0);
  EXPECT_TRUE(Ink(LayerPixel(host.canvas_, 150, 100), 0x000000));
  EXPECT_TRUE(Ink(LayerPixel(host.canvas_, 150, 200), 0x00807F));
  EXPECT_TRUE(Ink(LayerPixel(host.canvas_, 150, 300), 0x2468AB));
  EXPECT_EQ(set.GetStroke(1).colour, 0xFF808000u);  // the data keeps its colour
  // A live erase elsewhere leaves the 0x008080-coloured pen alone.
  host.Press(8);
  Line(host, 350, 150, 350, 250);
  EXPECT_TRUE(Ink(LayerPixel(host.canvas_, 150, 200), 0x00807F));
}
