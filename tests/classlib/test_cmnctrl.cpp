// Image lists, tool bars and tool tips of the class library.
#include <windows.h>
#include <gtest/gtest.h>

#include <vector>

#include "classlib/cmnctrl.h"

namespace {

constexpr COLORREF kMask = RGB(0, 128, 128);

void Pump() {
  MSG msg;
  for (int i = 0; i < 5; ++i) {
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessage(&msg);
    }
    Sleep(5);
  }
}

// A top-level window that records the commands its children send.
class ParentWindow : public CWnd {
 public:
  ParentWindow() {
    CreateEx(0, AfxRegisterWndClass(0), TEXT("parent"), WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 400, 200,
             nullptr, nullptr);
  }
  ~ParentWindow() override { DestroyWindow(); }
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override {
    commands.push_back(LOWORD(wParam));
    return CWnd::OnCommand(wParam, lParam);
  }
  std::vector<int> commands;
};

// A strip of `count` images of w x h: each a block of its colour on the mask colour.
HBITMAP MakeStrip(int count, int w, int h, const std::vector<COLORREF>& colours) {
  HDC screen = GetDC(nullptr);
  HBITMAP strip = CreateCompatibleBitmap(screen, count * w, h);
  HDC dc = CreateCompatibleDC(screen);
  HGDIOBJ old = SelectObject(dc, strip);
  RECT all = {0, 0, count * w, h};
  HBRUSH mask = CreateSolidBrush(kMask);
  FillRect(dc, &all, mask);
  DeleteObject(mask);
  for (int i = 0; i < count; ++i) {
    RECT block = {i * w + 2, 2, i * w + w - 2, h - 2};
    HBRUSH b = CreateSolidBrush(colours[i]);
    FillRect(dc, &block, b);
    DeleteObject(b);
  }
  SelectObject(dc, old);
  DeleteDC(dc);
  ReleaseDC(nullptr, screen);
  return strip;
}

TEST(ImageList, StripSplitsIntoImagesWithTheMaskColourTransparent) {
  CImageList list;
  EXPECT_EQ(list.Add(nullptr, kMask), -1);  // no list yet
  ASSERT_TRUE(list.Create(12, 10, ILC_COLOR32 | ILC_MASK, 3, 0));
  HBITMAP strip = MakeStrip(3, 12, 10, {RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255)});
  EXPECT_EQ(list.Add(strip, kMask), 0);
  DeleteObject(strip);
  EXPECT_EQ(list.GetImageCount(), 3);
  int cx = 0, cy = 0;
  ASSERT_TRUE(list.GetIconSize(&cx, &cy));
  EXPECT_EQ(cx, 12);
  EXPECT_EQ(cy, 10);

  // Drawn on white: the mask colour lets the white through, the block keeps its colour.
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  HBITMAP canvas = CreateCompatibleBitmap(screen, 12, 10);
  ReleaseDC(nullptr, screen);
  HGDIOBJ old = SelectObject(dc, canvas);
  PatBlt(dc, 0, 0, 12, 10, WHITENESS);
  ASSERT_TRUE(list.Draw(dc, 1, 0, 0, ILD_TRANSPARENT));
  EXPECT_EQ(GetPixel(dc, 0, 0) & 0xFFFFFF, RGB(255, 255, 255));
  EXPECT_EQ(GetPixel(dc, 6, 5) & 0xFFFFFF, RGB(0, 255, 0));
  SelectObject(dc, old);
  DeleteObject(canvas);
  DeleteDC(dc);

  HIMAGELIST raw = list.Detach();
  EXPECT_EQ(list.GetImageCount(), 0);
  EXPECT_TRUE(list.Attach(raw));
  EXPECT_EQ(list.GetImageCount(), 3);
}

TEST(ToolBarCtrl, ButtonsSendTheirCommandsUnlessDisabled) {
  ParentWindow parent;
  CToolBarCtrl bar;
  ASSERT_TRUE(bar.Create(WS_CHILD | WS_VISIBLE | TBSTYLE_FLAT | TBSTYLE_TOOLTIPS | CCS_NODIVIDER |
                             CCS_NOPARENTALIGN | CCS_NORESIZE | CCS_TOP,
                         RECT{0, 0, 300, 40}, &parent, 101));
  CImageList images;
  ASSERT_TRUE(images.Create(16, 16, ILC_COLOR32 | ILC_MASK, 3, 0));
  HBITMAP strip = MakeStrip(3, 16, 16, {RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255)});
  images.Add(strip, kMask);
  DeleteObject(strip);
  EXPECT_EQ(bar.SetImageList(&images), nullptr);
  EXPECT_TRUE(bar.SetBitmapSize(SIZE{16, 16}));
  TBBUTTON buttons[3] = {};
  for (int i = 0; i < 3; ++i) {
    buttons[i].iBitmap = i;
    buttons[i].idCommand = 501 + i;
    buttons[i].fsState = i == 1 ? 0 : TBSTATE_ENABLED;
    buttons[i].fsStyle = BTNS_BUTTON;
  }
  ASSERT_TRUE(bar.AddButtons(3, buttons));
  bar.AutoSize();
  EXPECT_EQ(bar.GetButtonCount(), 3);
  EXPECT_EQ(bar.CommandToIndex(503), 2);
  EXPECT_NE(bar.GetToolTips(), nullptr);

  const struct {
    int id;
    bool enabled;
  } cases[] = {{501, true}, {502, false}, {503, true}};
  for (const auto& c : cases) {
    EXPECT_EQ(bar.IsButtonEnabled(c.id) != FALSE, c.enabled) << c.id;
    RECT r = {}, byIndex = {};
    ASSERT_TRUE(bar.GetRect(c.id, &r));
    ASSERT_TRUE(bar.GetItemRect(bar.CommandToIndex(c.id), &byIndex));
    EXPECT_TRUE(EqualRect(&r, &byIndex));
    parent.commands.clear();
    LPARAM at = MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    bar.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, at);
    bar.SendMessage(WM_LBUTTONUP, 0, at);
    Pump();
    EXPECT_EQ(parent.commands, c.enabled ? std::vector<int>{c.id} : std::vector<int>{}) << c.id;
  }
  EXPECT_TRUE(bar.EnableButton(502));
  EXPECT_TRUE(bar.IsButtonEnabled(502));
  bar.EnableButton(501, FALSE);
  EXPECT_FALSE(bar.IsButtonEnabled(501));
  EXPECT_FALSE(bar.IsButtonEnabled(999));  // no such button
}

TEST(ToolTipCtrl, ToolsKeepTheirTexts) {
  ParentWindow parent;
  CWnd child;
  ASSERT_TRUE(child.CreateEx(0, TEXT("STATIC"), TEXT(""), WS_CHILD | WS_VISIBLE, RECT{10, 10, 60, 40}, &parent, 7));
  CToolTipCtrl tips;
  ASSERT_TRUE(tips.Create(&parent, TTS_ALWAYSTIP));
  EXPECT_NE(tips.GetStyle() & TTS_ALWAYSTIP, 0u);
  EXPECT_TRUE(tips.AddTool(&child, TEXT("first")));
  RECT area = {100, 10, 150, 40};
  EXPECT_TRUE(tips.AddTool(&parent, TEXT("area"), &area, 42));
  EXPECT_EQ(tips.GetToolCount(), 2);
  EXPECT_STREQ(tips.GetText(&child).GetString(), TEXT("first"));
  EXPECT_STREQ(tips.GetText(&parent, 42).GetString(), TEXT("area"));
  tips.UpdateTipText(TEXT("second"), &child);
  EXPECT_STREQ(tips.GetText(&child).GetString(), TEXT("second"));
  tips.SetMaxTipWidth(640);
  EXPECT_EQ(tips.GetMaxTipWidth(), 640);
  tips.Activate(TRUE);
  tips.DelTool(&child);
  tips.DelTool(&parent, 42);
  EXPECT_EQ(tips.GetToolCount(), 0);
  tips.DestroyWindow();
  child.DestroyWindow();
}

}  // namespace
