#pragma once
// GDI+ for the questionnaire drawings: the start-up counted per document, the two
// library-wide objects (the generic typographic format and the generic sans-serif family)
// and the fonts. The shared objects belong to GDI+: they are released before the last
// open document shuts GDI+ down and made again on the next use, never left behind.
// The flat interface is used so that every GDI+ object is owned by us.
#include <windows.h>

#include <gdiplus.h>

#include <memory>

namespace gdip {

using namespace Gdiplus;
using namespace Gdiplus::DllExports;

struct Deleter {
  void operator()(GpGraphics* p) const { GdipDeleteGraphics(p); }
  void operator()(GpFont* p) const { GdipDeleteFont(p); }
  void operator()(GpFontFamily* p) const { GdipDeleteFontFamily(p); }
  void operator()(GpStringFormat* p) const { GdipDeleteStringFormat(p); }
  void operator()(GpSolidFill* p) const { GdipDeleteBrush(p); }
  void operator()(GpPen* p) const { GdipDeletePen(p); }
};
using GraphicsPtr = std::unique_ptr<GpGraphics, Deleter>;
using FontPtr = std::unique_ptr<GpFont, Deleter>;
using FamilyPtr = std::unique_ptr<GpFontFamily, Deleter>;
using FormatPtr = std::unique_ptr<GpStringFormat, Deleter>;
using BrushPtr = std::unique_ptr<GpSolidFill, Deleter>;
using PenPtr = std::unique_ptr<GpPen, Deleter>;

// GDI+ start-up and shutdown of one document (input version 1, defaults otherwise).
bool StartupForDocument(ULONG_PTR& token);
void ShutdownForDocument(ULONG_PTR token);

// A copy of the generic typographic format with wrapping switched off; null when GDI+
// has none to give.
FormatPtr TypographicNoWrap();
// The same with the given alignment, wrapping as asked.
FormatPtr Typographic(bool wrap, StringAlignment horizontal, StringAlignment vertical);

// Graphics on a device context in pixel units; null when it cannot be made.
GraphicsPtr GraphicsOn(HDC dc);

BrushPtr MakeBrush(ARGB colour);
PenPtr MakePen(ARGB colour, REAL width);

// Measures a text with a layout rectangle (size 0 = unbounded); false when GDI+ fails.
bool Measure(GpGraphics* graphics, const std::wstring& text, GpFont* font,
             GpStringFormat* format, const RectF& layout, RectF& box);

}  // namespace gdip

// A GDI+ font in pixel units; when the family cannot be made, or the font not from it,
// the generic sans-serif family stands in. Null only when that fails too.
gdip::FontPtr CreateGdiplusFont(const wchar_t* familyName, float emSize, int style);
