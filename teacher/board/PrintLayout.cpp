/*
 * Works out page rectangles and character positions as plain arithmetic, without drawing or
 * keeping anything between calls. LayoutPrintPage splits a page into a content box and a label
 * band. A content box of that form is what FitPictureInto centres a picture in and what
 * LayoutTwoColumns walks text through.
 */
#include "teacher/board/PrintLayout.h"

#include <algorithm>

int MillimetresToDots(int dotsPerInch, int millimetres) {
  if (dotsPerInch < 1) return 0;
  // 5 mm at 300 dots per inch is 1500 / 25.4 = 59.05, so 59 dots.
  return static_cast<int>(dotsPerInch * millimetres / 25.4);
}

PrintPageLayout LayoutPrintPage(bool printing, bool labels, int horzRes, int vertRes, int dpiX, int dpiY) {
  PrintPageLayout page;
  if (!printing) {
    // With labels the content starts at 52, which is 12 below the band's bottom edge at 40.
    page.content = {30, labels ? 52 : 12, 1132, 668};
    page.labelBand = {30, 12, 1132, 40};
    return page;
  }
  page.content.left = MillimetresToDots(dpiX, 5);
  page.content.right = horzRes - MillimetresToDots(dpiX, 5);
  page.content.bottom = vertRes - MillimetresToDots(dpiY, 2);
  page.content.top = MillimetresToDots(dpiY, labels ? 12 : 2);
  // The band's vertical measures use the horizontal resolution, as the page always had.
  page.labelBand = {MillimetresToDots(dpiX, 5), MillimetresToDots(dpiX, 2), page.content.right,
                    MillimetresToDots(dpiX, 10)};
  return page;
}

PrintBox FitPictureInto(const PrintBox& content, int width, int height) {
  PrintBox box;
  if (width < 1 || height < 1) return box;
  // The smaller ratio wins so that both sides fit: 2204 x 656 in a 1102 x 656 box gives 0.5, hence
  // 1102 x 328.
  double s = std::min(content.Width() / static_cast<double>(width), content.Height() / static_cast<double>(height));
  int w = static_cast<int>(width * s), h = static_cast<int>(height * s);
  box.left = (content.left + content.right - w) / 2;
  box.top = (content.top + content.bottom - h) / 2;
  box.right = box.left + w;
  box.bottom = box.top + h;
  return box;
}

std::vector<PlacedChar> LayoutTwoColumns(const std::u16string& text, const PrintBox& content,
                                         const std::function<CharExtent(size_t index, size_t units)>& measure) {
  std::vector<PlacedChar> placed;
  const int middle = content.left + content.Width() / 2;
  int columnLeft = content.left, columnRight = middle;
  bool second = false;
  int x = columnLeft, y = content.top;
  for (size_t i = 0; i < text.size();) {
    // A high surrogate that ends the text counts as one unit, so index plus units stays within the
    // text.
    size_t units = (text[i] >= 0xD800 && text[i] < 0xDC00 && i + 1 < text.size()) ? 2 : 1;
    CharExtent extent = measure(i, units);
    bool lineFeed = text[i] == u'\n';
    // The line feed itself is recorded at the start of the new line, undrawn and without advancing
    // x.
    if (lineFeed || x + extent.width > columnRight) {
      x = columnLeft;
      y += extent.height + extent.height / 4;
      if (y > content.bottom) {
        if (second) break;  // both columns are full
        second = true;
        columnLeft = middle;
        columnRight = content.right;
        x = columnLeft;
        y = content.top;
      }
    }
    PlacedChar c;
    c.index = i;
    c.units = units;
    c.x = x;
    c.y = y;
    c.drawn = !lineFeed;
    placed.push_back(c);
    if (!lineFeed) x += extent.width;
    i += units;
  }
  return placed;
}
