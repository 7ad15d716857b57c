#pragma once
// Where a printed or exported work goes on its page, and the two-column walk of a text
// work's characters. Plain arithmetic, free of Windows headers.
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

// A PNG page, and the off-screen canvas a printed picture is drawn on first.
constexpr int kPrintPageWidth = 1162;
constexpr int kPrintPageHeight = 680;

struct PrintBox {
  int left = 0, top = 0, right = 0, bottom = 0;
  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
};

// dots x millimetres / 25.4, truncated; 0 for dots per inch below 1.
int MillimetresToDots(int dotsPerInch, int millimetres);

struct PrintPageLayout {
  PrintBox content;
  PrintBox labelBand;
};
// Printing: the printable area horzRes x vertRes at the given dots per inch; PNG: the
// 1162 x 680 page (the device values are not used).
PrintPageLayout LayoutPrintPage(bool printing, bool labels, int horzRes, int vertRes, int dpiX, int dpiY);

// A picture of width x height fitted into the content area, centred, its proportions kept
// (sizes truncated). Empty for a picture without pixels.
PrintBox FitPictureInto(const PrintBox& content, int width, int height);

// One character of the text walk: its index in UTF-16 units, its unit count (2 for a
// surrogate pair), where it goes, and whether it is drawn (a line feed is not).
struct PlacedChar {
  size_t index = 0;
  size_t units = 1;
  int x = 0, y = 0;
  bool drawn = true;
};
struct CharExtent {
  int width = 0, height = 0;
};
// Lays the text out one character at a time in two columns of the content area (the
// first to its middle, the second from there to its right edge). A line feed, or a
// character that would pass the column's right edge, starts a new line height + height/4
// further down; a line starting below the bottom edge goes to the top of the second
// column. Text that fills the second column too stops there.
std::vector<PlacedChar> LayoutTwoColumns(const std::u16string& text, const PrintBox& content,
                                         const std::function<CharExtent(size_t index, size_t units)>& measure);
