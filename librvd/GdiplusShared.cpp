/*
 * Keeps a count of open documents and two shared GDI+ objects, and hands out objects the caller
 * owns. The shared format and family are made on first use and cloned under one lock, so callers
 * can alter or delete their copies freely. StartupForDocument has to succeed before the other
 * functions are used, and the caller's objects must be gone before the matching
 * ShutdownForDocument.
 */
#include "librvd/GdiplusShared.h"

#include <mutex>
#include <string>

namespace gdip {

namespace {

// Guards the count and both shared pointers, so a clone cannot overlap their release.
std::mutex g_sharedLock;
int g_documents = 0;
GpStringFormat* g_typographic = nullptr;
GpFontFamily* g_sansSerif = nullptr;

// Both under g_sharedLock.
void ReleaseShared() {
  if (g_typographic) GdipDeleteStringFormat(g_typographic);
  if (g_sansSerif) GdipDeleteFontFamily(g_sansSerif);
  g_typographic = nullptr;
  g_sansSerif = nullptr;
}

}  // namespace

bool StartupForDocument(ULONG_PTR& token) {
  GdiplusStartupInput input;
  token = 0;
  // A failed start is not counted, so it must not be paired with ShutdownForDocument.
  if (GdiplusStartup(&token, &input, nullptr) != Ok) return false;
  std::lock_guard<std::mutex> hold(g_sharedLock);
  ++g_documents;
  return true;
}

void ShutdownForDocument(ULONG_PTR token) {
  {
    // The inner block releases the shared objects while GDI+ still runs, and drops the lock before
    // the shutdown call.
    std::lock_guard<std::mutex> hold(g_sharedLock);
    if (g_documents > 0 && --g_documents == 0) ReleaseShared();
  }
  GdiplusShutdown(token);
}

FormatPtr Typographic(bool wrap, StringAlignment horizontal, StringAlignment vertical) {
  GpStringFormat* copy = nullptr;
  {
    std::lock_guard<std::mutex> hold(g_sharedLock);
    if (!g_typographic) {
      GpStringFormat* generic = nullptr;
      if (GdipStringFormatGetGenericTypographic(&generic) == Ok && generic)
        GdipCloneStringFormat(generic, &g_typographic);
    }
    if (g_typographic) GdipCloneStringFormat(g_typographic, &copy);
  }
  if (!copy) return nullptr;
  INT flags = 0;
  GdipGetStringFormatFlags(copy, &flags);
  // Without the line limit: a row box is one measured line high, and a line drawn under a
  // scaling transform can come out a fraction taller, which would hide it whole.
  flags &= ~StringFormatFlagsLineLimit;
  GdipSetStringFormatFlags(copy, wrap ? flags & ~StringFormatFlagsNoWrap : flags | StringFormatFlagsNoWrap);
  GdipSetStringFormatAlign(copy, horizontal);
  GdipSetStringFormatLineAlign(copy, vertical);
  return FormatPtr(copy);
}

FormatPtr TypographicNoWrap() {
  return Typographic(false, StringAlignmentNear, StringAlignmentNear);
}

GraphicsPtr GraphicsOn(HDC dc) {
  GpGraphics* graphics = nullptr;
  if (!dc || GdipCreateFromHDC(dc, &graphics) != Ok || !graphics) return nullptr;
  // Pixel units match the fonts, which are made in UnitPixel.
  GdipSetPageUnit(graphics, UnitPixel);
  return GraphicsPtr(graphics);
}

BrushPtr MakeBrush(ARGB colour) {
  GpSolidFill* brush = nullptr;
  GdipCreateSolidFill(colour, &brush);
  return BrushPtr(brush);
}

// World units let the line grow with the drawing: width 8 under a scale of 2 covers 16 pixels.
PenPtr MakePen(ARGB colour, REAL width) {
  GpPen* pen = nullptr;
  GdipCreatePen1(colour, width, UnitWorld, &pen);
  return PenPtr(pen);
}

bool Measure(GpGraphics* graphics, const std::wstring& text, GpFont* font,
             GpStringFormat* format, const RectF& layout, RectF& box) {
  // Cleared first, so an early failure leaves an empty box instead of the previous text's size.
  box = RectF();
  if (!graphics || !font) return false;
  return GdipMeasureString(graphics, text.c_str(), static_cast<INT>(text.size()), font, &layout,
                           format, &box, nullptr, nullptr) == Ok;
}

// The shared family, copied for the caller.
FamilyPtr SansSerifCopy() {
  std::lock_guard<std::mutex> hold(g_sharedLock);
  if (!g_sansSerif) {
    GpFontFamily* generic = nullptr;
    if (GdipGetGenericFontFamilySansSerif(&generic) == Ok && generic) {
      GdipCloneFontFamily(generic, &g_sansSerif);
      GdipDeleteFontFamily(generic);
    }
  }
  GpFontFamily* copy = nullptr;
  if (g_sansSerif) GdipCloneFontFamily(g_sansSerif, &copy);
  return FamilyPtr(copy);
}

}  // namespace gdip

gdip::FontPtr CreateGdiplusFont(const wchar_t* familyName, float emSize, int style) {
  using namespace gdip;
  GpFontFamily* family = nullptr;
  GpFont* font = nullptr;
  if (familyName && GdipCreateFontFamilyFromName(familyName, nullptr, &family) == Ok && family) {
    GdipCreateFont(family, emSize, style, UnitPixel, &font);
    // The font does not need the caller's family object once created, so it can go at once.
    GdipDeleteFontFamily(family);
  }
  // Reached for an unknown family and also for a known one that cannot supply the style.
  if (!font) {
    FamilyPtr fallback = SansSerifCopy();
    if (fallback) GdipCreateFont(fallback.get(), emSize, style, UnitPixel, &font);
  }
  return FontPtr(font);
}
