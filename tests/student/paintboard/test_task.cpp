// The task a page's query names, the placeholder stroke data, and the picture view.
#include <gtest/gtest.h>

#include "paintboard_test_support.h"
#include "stroke/StrokeSet.h"
#include "student/app/PaintboardTask.h"
#include "student/app/d2dScenePaintboardConfirm.h"

using namespace pb_test;

// The 957 x 522 rows show that a size counts only as a whole: a missing half, a zero, a sign,
// trailing text or a side above 4096 (4097x100) leaves both default sides in place. Numbers
// elsewhere are read more loosely: ex "12abc" gives 12, while type 3 gives 0. Of the two dbi
// values tried, "0" turns download off and "no" leaves it on.
TEST(PaintboardTask, QueryValues) {
  struct Case {
    std::map<std::wstring, std::wstring> values;
    // The expected return value. The other fields are compared even when it is false, so a refused
    // query must still fill in its stroke mode and type.
    bool named;
    uint32_t w, h;
    bool stroke;
    int type;
    bool download;
    int ex;
  } cases[] = {
      {{{L"encid", L"A1"}}, true, 957, 522, false, 0, true, 0},
      {{{L"stroke", L"1"}, {L"type", L"2"}}, false, 957, 522, true, 2, true, 0},  // no encid: refused
      {{{L"encid", L"A"}, {L"size", L"1024x768"}, {L"stroke", L"true"}, {L"type", L"1"}, {L"dbi", L"0"}, {L"ex", L"1"}},
       true, 1024, 768, false, 1, false, 1},
      {{{L"encid", L"A"}, {L"size", L"1024X768"}, {L"type", L"3"}, {L"dbi", L"no"}, {L"deadline", L"x"}}, true, 1024,
       768, false, 0, true, 0},
      {{{L"encid", L"A"}, {L"size", L"1024"}}, true, 957, 522, false, 0, true, 0},
      {{{L"encid", L"A"}, {L"size", L"0x768"}}, true, 957, 522, false, 0, true, 0},
      {{{L"encid", L"A"}, {L"size", L"1024x768px"}}, true, 957, 522, false, 0, true, 0},
      {{{L"encid", L"A"}, {L"size", L"4096x4096"}}, true, 4096, 4096, false, 0, true, 0},
      {{{L"encid", L"A"}, {L"size", L"4097x100"}}, true, 957, 522, false, 0, true, 0},
      {{{L"encid", L"A"}, {L"size", L"99999999999x100"}}, true, 957, 522, false, 0, true, 0},
      {{{L"encid", L"A"}, {L"size", L"-5x100"}}, true, 957, 522, false, 0, true, 0},
      {{{L"encid", L"A"}, {L"ex", L"12abc"}}, true, 957, 522, false, 0, true, 12},
  };
  for (const Case& k : cases) {
    // A fresh task for each row, so that a value left by the row before cannot satisfy a check.
    PaintboardTask t;
    EXPECT_EQ(ReadPaintboardTask(k.values, &t), k.named);
    EXPECT_EQ(t.width, k.w);
    EXPECT_EQ(t.height, k.h);
    EXPECT_EQ(t.strokeMode, k.stroke);
    EXPECT_EQ(t.type, k.type);
    EXPECT_EQ(t.download, k.download);
    EXPECT_EQ(t.extension, k.ex);
  }
}

TEST(PaintboardTask, PlaceholderIsAReadableEraserDotOf82Bytes) {
  const std::vector<uint8_t> data = PlaceholderStrokeData();
  ASSERT_EQ(data.size(), 82u);
  // The count 8 is needed because the expected text holds NULs; built from the literal alone it
  // would end after the byte 1.
  EXPECT_EQ(std::string(data.begin(), data.begin() + 8), std::string("STRK\1\0\0\0", 8));
  EXPECT_EQ(std::string(data.begin() + 8, data.begin() + 12), "OPRT");
  EXPECT_EQ(std::string(data.begin() + 26, data.begin() + 30), std::string("\x80\x80\x00\xFF", 4));
  libstroke::StrokeSet back;
  ASSERT_TRUE(back.Parse(data.data(), data.size()));
  // The two ASSERTs on counts guard the indexing below: without a stroke or a second point the
  // test stops here instead of reading past the end.
  ASSERT_EQ(back.GetStrokeCount(), 1u);
  const libstroke::Stroke& s = back.GetStroke(0);
  EXPECT_EQ(s.kind, 1);
  EXPECT_EQ(s.width, 12.0f);
  EXPECT_EQ(s.endTime, 110u);
  ASSERT_EQ(s.points.size(), 2u);
  EXPECT_EQ(s.points[0].flag, 0);
  EXPECT_EQ(s.points[1].flag, 2);
  EXPECT_FLOAT_EQ(s.points[1].x, 117.2f);
  EXPECT_FLOAT_EQ(s.points[1].y, 70.2f);
}

namespace {
class ConfirmParent : public IEventBridge {
 public:
  D2D_DECLARE_CREATEINSTANCE(ConfirmParent)
  LONG_PTR Notify(int source, int code, LONG_PTR, void*) override {
    // Calls with source -1 are answered with 1 and not recorded, so events holds just what the
    // scene reports under a real id.
    if (source != -1) events.push_back({source, code});
    return source == -1 ? 1 : 0;
  }
  std::vector<std::pair<int, int>> events;
};
}  // namespace

TEST(PaintboardConfirm, ThePictureFillsTheViewAndCloseReportsBack) {
  const std::wstring folder = TempDir();
  const std::wstring picture = folder + L"\\task.png";
  // Squares of 50 pixels: at (0, 0) the sum is 0, even, which gives 0xFFF4E0; at (50, 0) it is 1,
  // odd, which gives 0x2E7D32. The pixel checks below rely on this order.
  auto bitmap = MakeWicBitmap(400, 300, [](int x, int y) { return (x / 50 + y / 50) % 2 ? 0x2E7D32u : 0xFFF4E0u; });
  WriteFileBytes(picture, EncodeWithWic(bitmap.Get(), GUID_ContainerFormatPng));
  ComPtr<ConfirmParent> parent;
  ConfirmParent::CreateInstance(&parent, nullptr, -1);
  ComPtr<d2dScenePaintboardConfirm> scene;
  d2dScenePaintboardConfirm::CreateInstance(&scene, parent.Get(), 1);
  ASSERT_TRUE(scene->Initialize());
  scene->SetPicture(picture);
  scene->Layout(D2D1::RectF(0, 0, 1024, 600));
  scene->Activate(true);
  EXPECT_EQ(scene->GetFocusId(), 1);
  const D2D1_RECT_F close = scene->GetCloseButton()->GetRect();
  // The button sits 6 from the right and top edges of the layout rectangle: 1024 - 6 = 1018.
  EXPECT_FLOAT_EQ(close.right, 1018);
  EXPECT_FLOAT_EQ(close.top, 6);
  EXPECT_FLOAT_EQ(close.right - close.left, 80);
  EXPECT_FLOAT_EQ(close.bottom - close.top, 36);
  WicCanvas screen(1024, 600);
  screen.Frame([&](ID2D1RenderTarget* t) { scene->Draw(t, nullptr); });
  // Fitted: 800 x 600 centred, grey bars left and right.
  EXPECT_TRUE(screen.Pixel(50, 300).Near(0x808080)) << screen.Pixel(50, 300);
  // The scale is the smaller of 1024 / 400 and 600 / 300, so 2, and the picture starts at (1024 -
  // 800) / 2 = 112. Screen x 137 is 25 pixels in, source x 12, in the first square; x 247 is 135
  // in, source x 67, in the second.
  EXPECT_TRUE(screen.Pixel(137, 10).Near(0xFFF4E0)) << screen.Pixel(137, 10);
  EXPECT_TRUE(screen.Pixel(137 + 110, 10).Near(0x2E7D32)) << screen.Pixel(247, 10);
  // The result is ignored because the folder may be there from an earlier run; a real failure
  // shows in the encoding below.
  CreateDirectoryW(ScreenshotPath("").c_str(), nullptr);
  EXPECT_TRUE(theResourceFactory.EncodePngFile(screen.Bitmap(), ScreenshotPath("paintboard_picture_view.png")));
  std::printf("screenshot: %s/paintboard_picture_view.png\n", SCREENSHOT_DIR);
  // Calls the handler directly in place of a click. The whole list is compared, so a missing
  // report fails as much as a doubled one.
  scene->Notify(1, 0, 0, nullptr);
  EXPECT_EQ(parent->events, (std::vector<std::pair<int, int>>{{1, 0}}));
  // The scene is released before its folder is removed, as Windows will not delete a file that is
  // still held open without delete sharing.
  scene.Reset();
  RemoveDir(folder);
}
