#include "teacher/app/ButtonArt.h"

#include <algorithm>
#include <cwchar>
#include <vector>

#include "teacher/app/resource.h"

namespace {

enum class Shape {
  Minimize, ArrowRight, ArrowLeft, Connect, Area, Send, Chart, Grid, Power, Bell,
  Comment, Stop, Reset, First, Previous, Click, Next, Last, Close,
  // Collection board
  Eye, Resend, Star, CheckAll, CheckNone, Play, Pointer, Pencil, Eraser, Printer, Clock,
  Swatch,
  // Playback bar
  Playback, StepsBack, StepsForward, FastPlay, Halt
};

struct ArtEntry {
  UINT id;
  Shape shape;
  const wchar_t* label;  // null: picture only
  COLORREF colour;       // main colour of the picture
  int width, height;     // size at 100 per cent
  bool pressed = false;  // the pressed look: a darker face
};

// The playback bar's strips hold nine pictures side by side (width and height above are
// one picture's) on this colour, which the bar's image list makes transparent.
constexpr COLORREF kStripMask = RGB(0, 128, 128);
constexpr int kStripImages = 9;
const Shape kPlaybackShapes[kStripImages] = {Shape::First, Shape::StepsBack, Shape::Previous,
                                             Shape::Play,  Shape::FastPlay,  Shape::Halt,
                                             Shape::Next,  Shape::StepsForward, Shape::Last};

// Tool-bar pictures fill the 28 x 32 dialog-unit buttons, the minimize picture the small
// 15 x 15 one; the slide-show remote has one set for its 42 x 38 buttons.
const ArtEntry kArt[] = {
    {IDB_BAR_MINIMIZE, Shape::Minimize, nullptr, RGB(40, 80, 160), 18, 18},
    {IDB_BAR_FLIP_LEFT, Shape::ArrowRight, L"右へ", RGB(30, 120, 200), 36, 42},
    {IDB_BAR_FLIP_RIGHT, Shape::ArrowLeft, L"左へ", RGB(30, 120, 200), 36, 42},
    {IDB_BAR_CONNECT, Shape::Connect, L"接続", RGB(0, 140, 90), 36, 42},
    {IDB_BAR_AREA, Shape::Area, L"領域", RGB(200, 110, 0), 36, 42},
    {IDB_BAR_SEND, Shape::Send, L"送信", RGB(20, 110, 210), 36, 42},
    {IDB_BAR_ANALYZER, Shape::Chart, L"クイズ", RGB(150, 60, 170), 36, 42},
    {IDB_BAR_LIST, Shape::Grid, L"一覧", RGB(0, 120, 140), 36, 42},
    {IDB_BAR_END, Shape::Power, L"終了", RGB(200, 40, 40), 36, 42},
    {IDB_BAR_ALARM, Shape::Bell, L"アラーム", RGB(210, 150, 0), 36, 42},
    {IDB_BAR_AREA_COMMENT, Shape::Comment, L"コメント", RGB(90, 130, 40), 36, 42},
    {IDB_BAR_SEND_END, Shape::Stop, L"配信終了", RGB(200, 40, 40), 36, 42},
    {IDB_MINI_RESET, Shape::Reset, L"初期", RGB(30, 120, 200), 36, 36},
    {IDB_PPT_FIRST, Shape::First, L"最初", RGB(60, 60, 60), 56, 48},
    {IDB_PPT_PREVIOUS, Shape::Previous, L"前頁", RGB(60, 60, 60), 56, 48},
    {IDB_PPT_CLICK, Shape::Click, L"クリック", RGB(60, 60, 60), 56, 48},
    {IDB_PPT_NEXT, Shape::Next, L"次頁", RGB(60, 60, 60), 56, 48},
    {IDB_PPT_LAST, Shape::Last, L"最後", RGB(60, 60, 60), 56, 48},
    {IDB_PPT_CLOSE, Shape::Close, L"閉じる", RGB(200, 40, 40), 56, 48},
    // The collection board's 16 x 16 dialog-unit buttons: normal and pressed pictures,
    // the select colours 0 to 6 (the grid's default mark colours), and the send and
    // area pictures shown while an activity runs.
    {410, Shape::Eye, L"選択表示", RGB(0, 120, 140), 30, 30},
    {411, Shape::Eye, L"選択表示", RGB(0, 120, 140), 30, 30, true},
    {413, Shape::Resend, L"再送", RGB(20, 110, 210), 30, 30},
    {414, Shape::Resend, L"再送", RGB(20, 110, 210), 30, 30, true},
    {416, Shape::Star, L"強調", RGB(210, 150, 0), 30, 30},
    {417, Shape::Star, L"強調", RGB(210, 150, 0), 30, 30, true},
    {419, Shape::CheckAll, L"全選択", RGB(0, 140, 90), 30, 30},
    {420, Shape::CheckAll, L"全選択", RGB(0, 140, 90), 30, 30, true},
    {422, Shape::CheckNone, L"解除", RGB(120, 120, 120), 30, 30},
    {423, Shape::CheckNone, L"解除", RGB(120, 120, 120), 30, 30, true},
    {425, Shape::Previous, L"前へ", RGB(60, 60, 60), 30, 30},
    {426, Shape::Previous, L"前へ", RGB(60, 60, 60), 30, 30, true},
    {428, Shape::Next, L"先へ", RGB(60, 60, 60), 30, 30},
    {429, Shape::Next, L"先へ", RGB(60, 60, 60), 30, 30, true},
    {431, Shape::Play, L"開始", RGB(0, 140, 90), 30, 30},
    {432, Shape::Play, L"開始", RGB(0, 140, 90), 30, 30, true},
    {434, Shape::Chart, L"図", RGB(150, 60, 170), 30, 30},
    {435, Shape::Chart, L"図", RGB(150, 60, 170), 30, 30, true},
    {436, Shape::Area, L"領域", RGB(200, 110, 0), 30, 30},
    {437, Shape::Area, L"領域", RGB(200, 110, 0), 30, 30, true},
    {438, Shape::Send, L"送信", RGB(20, 110, 210), 30, 30},
    {439, Shape::Send, L"送信", RGB(20, 110, 210), 30, 30, true},
    {440, Shape::Power, L"終了", RGB(200, 40, 40), 30, 30},
    {441, Shape::Power, L"終了", RGB(200, 40, 40), 30, 30, true},
    {442, Shape::Pointer, nullptr, RGB(40, 40, 40), 30, 30},
    {443, Shape::Pointer, nullptr, RGB(40, 40, 40), 30, 30, true},
    {444, Shape::Pencil, L"鉛筆", RGB(30, 30, 160), 30, 30},
    {445, Shape::Pencil, L"鉛筆", RGB(30, 30, 160), 30, 30, true},
    {446, Shape::Eraser, L"消しゴム", RGB(200, 80, 120), 30, 30},
    {447, Shape::Eraser, L"消しゴム", RGB(200, 80, 120), 30, 30, true},
    {450, Shape::Swatch, nullptr, RGB(255, 0, 0), 30, 30},
    {451, Shape::Swatch, nullptr, RGB(0, 255, 0), 30, 30},
    {452, Shape::Swatch, nullptr, RGB(0, 0, 255), 30, 30},
    {453, Shape::Swatch, nullptr, RGB(251, 188, 56), 30, 30},
    {454, Shape::Swatch, nullptr, RGB(255, 0, 255), 30, 30},
    {455, Shape::Swatch, nullptr, RGB(0, 255, 255), 30, 30},
    {456, Shape::Swatch, nullptr, RGB(27, 20, 100), 30, 30},
    {457, Shape::Printer, L"印刷", RGB(60, 60, 60), 30, 30},
    {458, Shape::Printer, L"印刷", RGB(60, 60, 60), 30, 30, true},
    {463, Shape::Clock, L"タイマー", RGB(210, 110, 0), 30, 30},
    {478, Shape::Stop, L"配信終了", RGB(200, 40, 40), 30, 30},
    {479, Shape::Comment, L"領域", RGB(90, 130, 40), 30, 30},
    // The playback bar's strips by [stroke] ControllerSize: small, normal, large.
    {459, Shape::Playback, nullptr, RGB(20, 60, 140), 16, 16},
    {471, Shape::Playback, nullptr, RGB(20, 60, 140), 24, 24},
    {472, Shape::Playback, nullptr, RGB(20, 60, 140), 32, 32},
};

// The remote's pictures come in one set only.
bool HasSets(UINT baseId) { return baseId < IDB_PPT_FIRST; }

const ArtEntry* FindArt(UINT resourceId) {
  UINT base = ButtonArtBaseId(resourceId);
  if (base != resourceId && !HasSets(base)) return nullptr;
  for (const ArtEntry& e : kArt)
    if (e.id == base) return &e;
  return nullptr;
}

// Maps a 0..100 design grid onto a square box of the picture.
struct Box {
  int left, top, side;
  int X(int v) const { return left + v * side / 100; }
  int Y(int v) const { return top + v * side / 100; }
  POINT P(int x, int y) const { return {X(x), Y(y)}; }
};

class Painter {
 public:
  Painter(HDC dc, const Box& box, COLORREF colour, int scale)
      : m_dc(dc), m_box(box), m_colour(colour) {
    m_line = std::max(1, box.side / 12);
    m_pen = CreatePen(PS_SOLID, m_line, colour);
    m_brush = CreateSolidBrush(colour);
    m_oldPen = SelectObject(dc, m_pen);
    m_oldBrush = SelectObject(dc, m_brush);
    (void)scale;
  }
  ~Painter() {
    SelectObject(m_dc, m_oldPen);
    SelectObject(m_dc, m_oldBrush);
    DeleteObject(m_pen);
    DeleteObject(m_brush);
  }

  void Polygon(std::initializer_list<POINT> points) {
    std::vector<POINT> p(points);
    for (POINT& q : p) q = m_box.P(q.x, q.y);
    ::Polygon(m_dc, p.data(), static_cast<int>(p.size()));
  }
  void Line(int x1, int y1, int x2, int y2) {
    MoveToEx(m_dc, m_box.X(x1), m_box.Y(y1), nullptr);
    LineTo(m_dc, m_box.X(x2), m_box.Y(y2));
  }
  void FilledRect(int l, int t, int r, int b) {
    ::Rectangle(m_dc, m_box.X(l), m_box.Y(t), m_box.X(r), m_box.Y(b));
  }
  void HollowRect(int l, int t, int r, int b) {
    HGDIOBJ old = SelectObject(m_dc, GetStockObject(NULL_BRUSH));
    FilledRect(l, t, r, b);
    SelectObject(m_dc, old);
  }
  void Circle(int l, int t, int r, int b, bool filled) {
    HGDIOBJ old = filled ? nullptr : SelectObject(m_dc, GetStockObject(NULL_BRUSH));
    ::Ellipse(m_dc, m_box.X(l), m_box.Y(t), m_box.X(r), m_box.Y(b));
    if (!filled) SelectObject(m_dc, old);
  }
  void Arc(int l, int t, int r, int b, POINT from, POINT to) {
    ::Arc(m_dc, m_box.X(l), m_box.Y(t), m_box.X(r), m_box.Y(b), m_box.X(from.x), m_box.Y(from.y),
          m_box.X(to.x), m_box.Y(to.y));
  }
  void Dashed(int l, int t, int r, int b) {
    LOGBRUSH lb = {BS_SOLID, m_colour, 0};
    DWORD dash[2] = {static_cast<DWORD>(m_line * 2), static_cast<DWORD>(m_line * 2)};
    HPEN pen = ExtCreatePen(PS_GEOMETRIC | PS_USERSTYLE | PS_ENDCAP_FLAT, m_line, &lb, 2, dash);
    HGDIOBJ oldPen = SelectObject(m_dc, pen);
    HollowRect(l, t, r, b);
    SelectObject(m_dc, oldPen);
    DeleteObject(pen);
  }
  void Fill(COLORREF colour) {
    SelectObject(m_dc, m_oldBrush);
    DeleteObject(m_brush);
    m_brush = CreateSolidBrush(colour);
    SelectObject(m_dc, m_brush);
  }

 private:
  HDC m_dc;
  Box m_box;
  COLORREF m_colour;
  int m_line;
  HPEN m_pen;
  HBRUSH m_brush;
  HGDIOBJ m_oldPen, m_oldBrush;
};

void DrawShape(Painter& p, Shape shape) {
  switch (shape) {
    case Shape::Minimize:
      p.HollowRect(12, 12, 88, 88);
      p.FilledRect(24, 64, 76, 76);
      break;
    case Shape::ArrowRight:
      p.Polygon({{8, 38}, {52, 38}, {52, 16}, {94, 50}, {52, 84}, {52, 62}, {8, 62}});
      break;
    case Shape::ArrowLeft:
      p.Polygon({{92, 38}, {48, 38}, {48, 16}, {6, 50}, {48, 84}, {48, 62}, {92, 62}});
      break;
    case Shape::Connect:  // two linked rings
      p.Circle(6, 28, 58, 72, false);
      p.Circle(42, 28, 94, 72, false);
      break;
    case Shape::Area:
      p.Dashed(10, 18, 90, 82);
      p.FilledRect(4, 12, 18, 26);
      p.FilledRect(82, 74, 96, 88);
      break;
    case Shape::Send:  // a sheet with an arrow leaving it
      p.HollowRect(8, 30, 56, 90);
      p.Polygon({{34, 44}, {62, 44}, {62, 28}, {94, 54}, {62, 80}, {62, 64}, {34, 64}});
      break;
    case Shape::Chart:
      p.FilledRect(10, 56, 28, 90);
      p.FilledRect(40, 20, 58, 90);
      p.FilledRect(70, 40, 88, 90);
      p.Line(4, 92, 96, 92);
      break;
    case Shape::Grid:
      for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 2; ++col)
          p.FilledRect(14 + col * 40, 8 + row * 30, 46 + col * 40, 32 + row * 30);
      break;
    case Shape::Power:
      p.Arc(14, 16, 86, 88, {30, 16}, {70, 16});
      p.Line(50, 6, 50, 50);
      break;
    case Shape::Bell:
      p.Polygon({{50, 8}, {72, 22}, {76, 62}, {90, 76}, {10, 76}, {24, 62}, {28, 22}});
      p.Circle(40, 76, 60, 96, true);
      break;
    case Shape::Comment:
      p.HollowRect(6, 10, 94, 66);
      p.Polygon({{24, 66}, {44, 66}, {20, 92}});
      p.Line(20, 30, 80, 30);
      p.Line(20, 46, 64, 46);
      break;
    case Shape::Stop:
      p.Circle(6, 6, 94, 94, false);
      p.FilledRect(32, 32, 68, 68);
      break;
    case Shape::Reset:  // back to the full tool bar
      p.HollowRect(56, 8, 84, 92);
      p.Polygon({{48, 40}, {26, 40}, {26, 24}, {4, 50}, {26, 76}, {26, 60}, {48, 60}});
      break;
    case Shape::First:
      p.FilledRect(14, 16, 24, 84);
      p.Polygon({{84, 16}, {30, 50}, {84, 84}});
      break;
    case Shape::Previous:
      p.Polygon({{76, 16}, {22, 50}, {76, 84}});
      break;
    case Shape::Click:
      p.Circle(36, 36, 64, 64, true);
      break;
    case Shape::Next:
      p.Polygon({{24, 16}, {78, 50}, {24, 84}});
      break;
    case Shape::Last:
      p.Polygon({{16, 16}, {70, 50}, {16, 84}});
      p.FilledRect(76, 16, 86, 84);
      break;
    case Shape::Close:
      p.Line(20, 20, 80, 80);
      p.Line(80, 20, 20, 80);
      break;
    case Shape::Eye:  // the picked works, shown large
      p.HollowRect(6, 14, 94, 86);
      p.FilledRect(18, 26, 46, 74);
      p.FilledRect(54, 26, 82, 74);
      break;
    case Shape::Resend:
      p.Arc(14, 14, 86, 86, {86, 40}, {50, 14});
      p.Polygon({{70, 50}, {96, 50}, {84, 74}});
      break;
    case Shape::Star:
      p.Polygon({{50, 4}, {62, 36}, {96, 38}, {70, 60}, {80, 94}, {50, 74}, {20, 94}, {30, 60},
                 {4, 38}, {38, 36}});
      break;
    case Shape::CheckAll:
      p.HollowRect(8, 8, 92, 92);
      p.Line(22, 50, 42, 72);
      p.Line(42, 72, 80, 26);
      break;
    case Shape::CheckNone:
      p.HollowRect(8, 8, 92, 92);
      break;
    case Shape::Play:
      p.Polygon({{26, 10}, {86, 50}, {26, 90}});
      break;
    case Shape::Pointer:
      p.Polygon({{24, 6}, {24, 82}, {42, 66}, {56, 94}, {68, 88}, {54, 60}, {78, 60}});
      break;
    case Shape::Pencil:
      p.Polygon({{70, 8}, {92, 30}, {34, 88}, {10, 92}, {12, 66}});
      break;
    case Shape::Eraser:
      p.Polygon({{56, 10}, {92, 46}, {50, 88}, {14, 52}});
      p.Line(6, 92, 94, 92);
      break;
    case Shape::Printer:
      p.HollowRect(24, 6, 76, 40);
      p.FilledRect(6, 40, 94, 76);
      p.HollowRect(24, 66, 76, 96);
      break;
    case Shape::Clock:
      p.Circle(8, 8, 92, 92, false);
      p.Line(50, 50, 50, 20);
      p.Line(50, 50, 72, 62);
      break;
    case Shape::Swatch:  // the whole picture is the colour (filled below)
    case Shape::Playback:  // a strip: its pictures are drawn one by one
      break;
    case Shape::StepsBack:
      p.Polygon({{54, 16}, {8, 50}, {54, 84}});
      p.Polygon({{94, 16}, {48, 50}, {94, 84}});
      break;
    case Shape::StepsForward:
      p.Polygon({{6, 16}, {52, 50}, {6, 84}});
      p.Polygon({{46, 16}, {92, 50}, {46, 84}});
      break;
    case Shape::FastPlay:
      p.Polygon({{10, 14}, {50, 50}, {10, 86}});
      p.Polygon({{50, 14}, {90, 50}, {50, 86}});
      break;
    case Shape::Halt:
      p.FilledRect(22, 22, 78, 78);
      break;
  }
}

// The label under the picture, in the largest font up to the wanted height that fits
// the width.
void DrawLabel(HDC dc, const RECT& area, const wchar_t* label, int wantedHeight) {
  int length = static_cast<int>(wcslen(label));
  for (int height = wantedHeight; height >= 6; --height) {
    HFONT font = CreateFontW(-height, 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, SHIFTJIS_CHARSET,
                             OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY,
                             DEFAULT_PITCH, L"MS UI Gothic");
    HGDIOBJ old = SelectObject(dc, font);
    SIZE size = {};
    GetTextExtentPoint32W(dc, label, length, &size);
    if (size.cx <= area.right - area.left || height == 6) {
      RECT r = area;
      SetBkMode(dc, TRANSPARENT);
      SetTextColor(dc, RGB(20, 20, 20));
      DrawTextW(dc, label, length, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
      SelectObject(dc, old);
      DeleteObject(font);
      return;
    }
    SelectObject(dc, old);
    DeleteObject(font);
  }
}

HBITMAP CreateDib(HDC dc, int width, int height) {
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  return CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
}

}  // namespace

UINT ButtonArtBaseId(UINT resourceId) {
  for (UINT offset : {3000u, 2000u, 1500u})
    if (resourceId > offset && HasSets(resourceId - offset)) return resourceId - offset;
  return resourceId;
}

int ButtonArtScalePercent(UINT resourceId) {
  if (resourceId > 3000) return 300;
  if (resourceId > 2000) return 200;
  if (resourceId > 1500) return 150;
  return 100;
}

SIZE ButtonArtSize(UINT resourceId) {
  const ArtEntry* art = FindArt(resourceId);
  if (art == nullptr) return {0, 0};
  int percent = ButtonArtScalePercent(resourceId);
  int images = art->shape == Shape::Playback ? kStripImages : 1;
  return {images * (art->width * percent / 100), art->height * percent / 100};
}

HBITMAP CreateButtonArt(UINT resourceId) {
  const ArtEntry* art = FindArt(resourceId);
  if (art == nullptr) return nullptr;
  SIZE size = ButtonArtSize(resourceId);
  int percent = ButtonArtScalePercent(resourceId);

  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateDib(screen, size.cx, size.cy);
  ReleaseDC(nullptr, screen);
  if (bitmap == nullptr) {
    DeleteDC(dc);
    return nullptr;
  }
  HGDIOBJ oldBitmap = SelectObject(dc, bitmap);

  RECT all = {0, 0, size.cx, size.cy};
  if (art->shape == Shape::Playback) {
    HBRUSH mask = CreateSolidBrush(kStripMask);
    FillRect(dc, &all, mask);
    DeleteObject(mask);
    int side = size.cy, margin = std::max(1, side / 8);
    for (int i = 0; i < kStripImages; ++i) {
      Painter painter(dc, Box{i * side + margin, margin, side - 2 * margin}, art->colour, percent);
      DrawShape(painter, kPlaybackShapes[i]);
    }
    SelectObject(dc, oldBitmap);
    DeleteDC(dc);
    return bitmap;
  }
  COLORREF faceColour = GetSysColor(COLOR_BTNFACE);
  if (art->pressed)
    faceColour = RGB(GetRValue(faceColour) * 3 / 4, GetGValue(faceColour) * 3 / 4,
                     GetBValue(faceColour) * 3 / 4);
  if (art->shape == Shape::Swatch) faceColour = art->colour;
  HBRUSH face = CreateSolidBrush(faceColour);
  FillRect(dc, &all, face);
  DeleteObject(face);

  int labelHeight = art->label ? std::max(8, 11 * percent / 100) : 0;
  int margin = std::max(1, 2 * percent / 100);
  int pictureHeight = size.cy - labelHeight - 2 * margin;
  int side = std::min<int>(size.cx - 2 * margin, pictureHeight);
  Box box = {(size.cx - side) / 2, margin + (pictureHeight - side) / 2, side};
  {
    Painter painter(dc, box, art->colour, percent);
    DrawShape(painter, art->shape);
  }
  if (art->label) {
    RECT labelArea = {0, size.cy - labelHeight - margin, size.cx, size.cy - margin / 2};
    DrawLabel(dc, labelArea, art->label, labelHeight);
  }

  SelectObject(dc, oldBitmap);
  DeleteDC(dc);
  return bitmap;
}

HICON CreateAppIcon(int size) {
  // A blackboard with a chalk stroke on a wooden frame.
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  HBITMAP colour = CreateDib(screen, size, size);
  HBITMAP mask = CreateBitmap(size, size, 1, 1, nullptr);
  ReleaseDC(nullptr, screen);
  HGDIOBJ old = SelectObject(dc, colour);
  RECT all = {0, 0, size, size};
  HBRUSH frame = CreateSolidBrush(RGB(150, 100, 50));
  FillRect(dc, &all, frame);
  DeleteObject(frame);
  int border = std::max(2, size / 10);
  RECT board = {border, border, size - border, size - border * 2};
  HBRUSH green = CreateSolidBrush(RGB(20, 90, 60));
  FillRect(dc, &board, green);
  DeleteObject(green);
  HPEN chalk = CreatePen(PS_SOLID, std::max(1, size / 16), RGB(250, 250, 240));
  HGDIOBJ oldPen = SelectObject(dc, chalk);
  MoveToEx(dc, board.left + size / 8, board.bottom - size / 6, nullptr);
  LineTo(dc, size / 2, board.top + size / 6);
  LineTo(dc, board.right - size / 8, board.bottom - size / 4);
  SelectObject(dc, oldPen);
  DeleteObject(chalk);
  SelectObject(dc, mask);
  PatBlt(dc, 0, 0, size, size, BLACKNESS);  // opaque everywhere
  SelectObject(dc, old);
  DeleteDC(dc);

  ICONINFO info = {};
  info.fIcon = TRUE;
  info.hbmColor = colour;
  info.hbmMask = mask;
  HICON icon = CreateIconIndirect(&info);
  DeleteObject(colour);
  DeleteObject(mask);
  return icon;
}
