// A sample screen (label, buttons, list and scroll bar, Japanese text) drawn into a
// WIC bitmap and saved as a PNG in the build tree for a reviewer to look at.
#include <gtest/gtest.h>

#include <cstdio>

#include "student/ui/d2dControlButton.h"
#include "student/ui/d2dControlListBox.h"
#include "student/ui/d2dSingleSceneController.h"
#include "ui_test_support.h"

using namespace ui_test;

namespace {

// Initialize creates and styles the controls under ids 1 to 5, and Layout places them, so both
// must run before drawing. The typed pointers refer to the same objects as m_controls, which lets
// the test reach the list directly.
struct SampleScene : d2dBackgroundScene {
  D2D_DECLARE_CREATEINSTANCE(SampleScene)
  SampleScene() : d2dBackgroundScene(D2D1::ColorF(0xE6E6FA)) {}
  bool Initialize() override {
    ReleaseControls();
    d2dControlLabel::CreateInstance(&title, this, 1);
    title->SetBackgroundColor(D2D1::ColorF(0x606060), false);
    title->SetTextColor(D2D1::ColorF(0xFFFFFF));
    title->SetMargins(0.03f, 0, 0, 0, false);
    title->SetText(L"接続先を選んでください");
    m_controls.push_back(title);
    const wchar_t* captions[] = {L"接続", L"やめる"};
    for (int i = 0; i < 2; ++i) {
      d2dControlButton::CreateInstance(&buttons[i], this, 2 + i);
      // Both buttons fade from white: the first to blue, the second to grey.
      const D2D1_GRADIENT_STOP stops[] = {{0, D2D1::ColorF(0xFFFFFF)}, {1, D2D1::ColorF(i ? 0xB0B0B0 : 0x7FB3FF)}};
      buttons[i]->SetGradient(0, stops, 2, false);
      buttons[i]->SetBorder(true, 2, nullptr);
      buttons[i]->SetTextColor(D2D1::ColorF(0x202020));
      buttons[i]->SetTextAlignment(DWRITE_TEXT_ALIGNMENT_CENTER, DWRITE_PARAGRAPH_ALIGNMENT_CENTER,
                                   DWRITE_WORD_WRAPPING_NO_WRAP, DWRITE_TRIMMING_GRANULARITY_NONE, false);
      buttons[i]->SetText(captions[i]);
      m_controls.push_back(buttons[i]);
    }
    d2dControlListBoxText::CreateInstance(&list, this, 4);
    // Seven items against the five visible rows set in Layout leave the list something to scroll,
    // and make 6 the last index.
    list->SetItems({{L"一組の教室 (2階)", L"ap1"}, {L"二組の教室", L"ap2"}, {L"理科室", L"ap3"},
                    {L"図書室", L"ap4"}, {L"音楽室", L"ap5"}, {L"体育館", L"ap6"}, {L"職員室", L"ap7"}});
    m_controls.push_back(list);
    d2dControlScrollBar::CreateInstance(&bar, this, 5);
    bar->SetOrientation(0, false, false);
    m_controls.push_back(bar);
    return true;
  }
  void Layout(const D2D1_RECT_F& r) override {
    // At 640 x 480 the title fills y 0 to 48, the list 64 to 350, the bar 364 to 400 and the
    // buttons 416 to 466. The buttons span x 340 to 470 and 490 to 620. Lower parts hang from the
    // bottom edge, so only the list takes up a change of height.
    title->SetRect(D2D1::RectF(r.left, r.top, r.right, r.top + 48));
    list->SetRect(D2D1::RectF(r.left + 20, r.top + 64, r.right - 20, r.bottom - 130));
    list->SetVisibleRows(5, 30);
    bar->SetRect(D2D1::RectF(r.left + 20, r.bottom - 116, r.right - 20, r.bottom - 80));
    // The range comes before the position, so that 30 is set when 0 to 99 already applies.
    bar->SetRange(0, 99, 25, false);
    bar->SetPos(30, false);
    buttons[0]->SetRect(D2D1::RectF(r.right - 300, r.bottom - 64, r.right - 170, r.bottom - 14));
    buttons[1]->SetRect(D2D1::RectF(r.right - 150, r.bottom - 64, r.right - 20, r.bottom - 14));
  }
  ComPtr<d2dControlLabel> title;
  ComPtr<d2dControlButton> buttons[2];
  ComPtr<d2dControlListBoxText> list;
  ComPtr<d2dControlScrollBar> bar;
};

// The build tree's folder seen from Wine (drive Z: is the root of the host).
std::wstring ScreenshotFolder() {
  // Widening char by char is right for ASCII paths only. An absolute path such as /build/shots
  // becomes Z:\build\shots.
  std::string dir = SCREENSHOT_DIR;
  std::wstring wide(dir.begin(), dir.end());
  for (wchar_t& c : wide)
    if (c == L'/') c = L'\\';
  return L"Z:" + wide;
}

}  // namespace

TEST(Sample, ASampleScreenDrawsJapaneseTextAndIsSavedAsPng) {
  WicCanvas canvas(640, 480);
  ASSERT_TRUE(canvas.Ok());
  // Declared before the scene, so the scene's pointer is released first and its parent is still
  // there at that moment.
  ComPtr<RecordingParent> host;
  RecordingParent::CreateInstance(&host, nullptr, -1);
  ComPtr<SampleScene> scene;
  SampleScene::CreateInstance(&scene, host.Get(), 0);
  ASSERT_TRUE(scene->Initialize());
  scene->Layout(D2D1::RectF(0, 0, 640, 480));
  scene->Activate(true);  // the list, first tab stop, takes the focus
  EXPECT_EQ(4, scene->GetFocusId());
  // End goes to the list (its bar takes only the arrows and paging keys); Home back up.
  scene->OnMessage(nullptr, WM_KEYDOWN, VK_END, 0);
  // Indexes start at 0, so the last of the seven items is 6.
  EXPECT_EQ(6, scene->list->GetSelection());
  scene->OnMessage(nullptr, WM_KEYDOWN, VK_HOME, 0);
  // Leaves the second row selected, so the saved picture shows a highlighted row.
  scene->list->SetSelection(1);
  ASSERT_TRUE(scene->CreateDeviceResources(false));
  // The scene's resources come first, then each control's on the canvas target, all before Draw. A
  // failure prints the index of the control.
  for (size_t i = 0; i < scene->GetControlCount(); ++i)
    ASSERT_TRUE(scene->GetControl(i)->CreateDeviceResources(canvas.Target())) << i;
  ASSERT_EQ(S_OK, canvas.Frame([&](ID2D1RenderTarget* t) { scene->Draw(t, nullptr); }));

  // Japanese glyphs, not boxes: two different texts of the same length leave
  // different ink, and the title's text shows white on its grey band.
  EXPECT_GT(canvas.CountNot(0x606060, 20, 8, 400, 40), 200);
  // This point lies in the title band far right of the text, so the band must span the full width.
  EXPECT_TRUE(canvas.Pixel(630, 24).Near(0x606060));
  // Draws one label alone, black on white, and returns its ink map. A font without the glyphs
  // would draw the same box for each character, and the two maps would then be equal.
  auto inkOf = [&](const wchar_t* text) {
    ComPtr<d2dControlLabel> label;
    d2dControlLabel::CreateInstance(&label, host.Get(), 9);
    label->SetBackgroundColor(D2D1::ColorF(0xFFFFFF), false);
    label->SetTextColor(D2D1::ColorF(0x000000));
    label->SetRect(D2D1::RectF(0, 0, 120, 40));
    label->SetText(text);
    WicCanvas small(120, 40);
    small.Frame([&](ID2D1RenderTarget* t) { label->Draw(t, false); });
    return small.Ink(0xFFFFFF, 0, 0, 120, 40);
  };
  std::vector<bool> first = inkOf(L"処理"), second = inkOf(L"失敗");
  EXPECT_NE(first, second);
  // A blank first label would also differ from the second, so the first must hold a real amount of
  // ink.
  EXPECT_GT(std::count(first.begin(), first.end(), true), 30);

  std::wstring folder = ScreenshotFolder();
  // The result is ignored because the folder may exist already; if it is really missing, the
  // encode below fails the test.
  CreateDirectoryW(folder.c_str(), nullptr);
  std::wstring path = folder + L"\\student_ui_sample.png";
  ASSERT_TRUE(theResourceFactory.EncodePngFile(canvas.Bitmap(), path));
  ComPtr<IWICBitmapSource> saved;
  ASSERT_EQ(1, theResourceFactory.CreateBitmapSourceFromFile(path, &saved));
  UINT w = 0, h = 0;
  saved->GetSize(&w, &h);
  EXPECT_EQ(640u, w);
  EXPECT_EQ(480u, h);
  // Prints the host's own path, not the Z: form, so it can be opened outside Wine.
  std::printf("screenshot: %s/student_ui_sample.png\n", SCREENSHOT_DIR);
}
