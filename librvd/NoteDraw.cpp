// The page walk's drawing side: mapping, background and body, text, pictures, movies
// and file icons.
#include <algorithm>
#include <cstring>

#include "librvd/Movie.h"
#include "librvd/NoteData.h"
#include "librvd/TextFlow.h"
#include "picture/filemap.h"
#include "picture/image.h"

namespace {

// Draws one page of a note into a device context. DrawPage maps the file, saves and clips the
// target, and has WalkPage feed chunks through NoteDrawer to the handlers of NoteData; SetUpPage
// switches the target to page units. Bodies are painted on a back buffer of the source size where
// one can be made, and become visible only when DrawBackground stretches that buffer onto the
// target. Pictures, movies and icons take their place from AdvanceFlow and then move the position
// in PageDrawState on. One back-buffer bitmap is passed on between documents under a lock.
constexpr uint32_t kWhiteColour = 0xFFFFFF;

// Hands the walk's chunks to the document.
class NoteDrawer : public NoteHandler {
 public:
  NoteDrawer(NoteData& note, int x, int y, int width, int height, bool center)
      : m_note(note), m_x(x), m_y(y), m_width(width), m_height(height), m_center(center) {}

  void ReadFont(PageDrawState& s, ByteRange p) override { m_note.ReadFont(s, p); }
  void ReadSize(PageDrawState& s, uint32_t w, uint32_t h) override { m_note.ReadSize(s, w, h); }
  bool SetUpPage(PageDrawState& s) override;
  bool DrawBackground(PageDrawState& s, const BackgroundChunk& c) override {
    return m_note.DrawBackground(s, c);
  }
  void DrawBody(PageDrawState& s, const BodyChunk& c) override { m_note.DrawBody(s, c); }
  void DrawText(PageDrawState& s, ByteRange t) override { m_note.DrawText(s, t); }
  void DrawPicture(PageDrawState& s, ByteRange d, int w, int h) override {
    m_note.DrawPicture(s, d, w, h);
  }
  void DrawEmbedded(PageDrawState& s, ByteRange d, int64_t key, bool seekBar, int w,
                    int h) override {
    m_note.DrawEmbedded(s, d, key, seekBar, w, h);
  }
  void DrawFileIcon(PageDrawState& s, ByteRange d, const char* type) override {
    m_note.DrawFileIcon(s, d, type);
  }
  bool DrawEnquete(PageDrawState& s, ByteRange p) override { return m_note.DrawEnquete(s, p); }
  bool DrawResult(PageDrawState& s, ByteRange p) override { return m_note.DrawResult(s, p); }

 private:
  NoteData& m_note;
  int m_x, m_y, m_width, m_height;
  bool m_center;
};

bool NoteDrawer::SetUpPage(PageDrawState& s) {
  HDC dc = s.target;
  // Extents can be set freely only in this mode; page coordinates can then be stretched
  // differently in x and y.
  SetMapMode(dc, MM_ANISOTROPIC);
  SIZE window, viewport;
  if (!GetWindowExtEx(dc, &window) || !GetViewportExtEx(dc, &viewport)) return false;
  PageMapping m;
  if (!ComputePageMapping(m_note.m_pageSize, m_x, m_y, m_width, m_height, m_center, window.cx,
                          window.cy, viewport.cx, viewport.cy, &m))
    return false;
  SetWindowExtEx(dc, static_cast<int>(m.windowX), static_cast<int>(m.windowY), nullptr);
  SetViewportExtEx(dc, static_cast<int>(m.viewportX), static_cast<int>(m.viewportY), nullptr);
  // The offset adds to the origin the caller already set, instead of replacing it.
  OffsetViewportOrgEx(dc, static_cast<int>(m.originX), static_cast<int>(m.originY), nullptr);
  SetStretchBltMode(dc, HALFTONE);
  // Windows asks for the brush origin to be set again after HALFTONE is chosen, or brushes may be
  // misaligned.
  SetBrushOrgEx(dc, 0, 0, nullptr);
  return true;
}

// Measures in the measuring device context and draws into the target.
class GdiTextSink : public TextSink {
 public:
  GdiTextSink(const NoteData& note, HDC target, HDC measure)
      : m_note(note), m_target(target), m_measure(measure) {}
  ~GdiTextSink() override {
    // A font can be deleted only once no context has it selected, so the original fonts go back
    // first. Without a successful SelectFont there is nothing to undo.
    if (m_font != nullptr) {
      SelectObject(m_target, m_oldTarget);
      SelectObject(m_measure, m_oldMeasure);
      DeleteObject(m_font);
    }
  }
  void SelectFont(const PageDrawState& s, bool bold, bool italic) override {
    HFONT font = m_note.CreateTextFont(s, bold, italic);
    if (font == nullptr) return;
    HGDIOBJ oldTarget = SelectObject(m_target, font);
    HGDIOBJ oldMeasure = SelectObject(m_measure, font);
    // Only the first change meets the contexts' own fonts, which are kept for the destructor.
    // Later ones replace a font of this sink, which can be deleted now that both contexts hold the
    // new one.
    if (m_font != nullptr) {
      DeleteObject(m_font);
    } else {
      m_oldTarget = oldTarget;
      m_oldMeasure = oldMeasure;
    }
    m_font = font;
  }
  void Measure(const uint8_t* glyph, int length, int* cx, int* cy) override {
    // The measuring context keeps its default mapping, so sizes do not depend on how the target is
    // scaled; they stay 0 when the call fails.
    SIZE size = {0, 0};
    GetTextExtentPoint32A(m_measure, reinterpret_cast<const char*>(glyph), length, &size);
    *cx = size.cx;
    *cy = size.cy;
  }
  void DrawGlyph(int x, int y, const uint8_t* glyph, int length, uint32_t colour) override {
    SetTextColor(m_target, colour);
    TextOutA(m_target, x, y, reinterpret_cast<const char*>(glyph), length);
  }

 private:
  const NoteData& m_note;
  HDC m_target;
  HDC m_measure;
  HFONT m_font = nullptr;
  HGDIOBJ m_oldTarget = nullptr;
  HGDIOBJ m_oldMeasure = nullptr;
};

void FillRectColour(HDC dc, int left, int top, int right, int bottom, COLORREF colour) {
  HBRUSH brush = CreateSolidBrush(colour);
  RECT r = {left, top, right, bottom};
  FillRect(dc, &r, brush);
  DeleteObject(brush);
}

// Cuts a CP932 text at a character boundary so that it has at most max bytes.
std::string CutAtCharacter(const std::string& text, size_t max) {
  size_t i = 0;
  while (i < text.size()) {
    // With max 5, three double-byte characters give 4 bytes, since the third would end at 6. A
    // lead byte with nothing after it counts as one byte.
    size_t step = IsLeadByte(static_cast<uint8_t>(text[i])) && i + 1 < text.size() ? 2 : 1;
    if (i + step > max) break;
    i += step;
  }
  return text.substr(0, i);
}

}  // namespace

bool NoteData::DrawPage(HDC target, int x, int y, int width, int height, int page, bool center,
                        bool dibTarget, int drawMode, int* out) {
  if (!IsOpen() || target == nullptr) return false;
  if (page < 1 || page > m_header.PageCount()) return false;
  if (width < 1 || height < 1) return false;
  // The file is mapped afresh for each draw. The state's pointers lead into this mapping, so it
  // has to stay open until the walk is over.
  FileMap map;
  if (!map.Open(m_path.c_str())) return false;
  int64_t at = FindNoteHeader(map.Data(), map.m_size);
  if (at < 0) return false;

  PageDrawState s;
  s.target = target;
  s.header = map.Data() + at;
  s.end = map.Data() + map.m_size;
  s.page = page;
  s.drawMode = drawMode;
  s.dibTarget = dibTarget;
  s.extraLineSpacing = m_extraLineSpacing;
  s.pageWidth = m_pageSize.width;
  s.pageHeight = m_pageSize.height;
  s.lineLength = s.pageWidth - 4;
  s.lineLimit = s.pageHeight;
  s.measureDC = CreateCompatibleDC(nullptr);  // compatible with the screen
  if (s.measureDC == nullptr) return false;
  int saved = SaveDC(target);
  // Clipping comes before the walk changes the mapping, so the rectangle is still in the caller's
  // coordinates. RestoreDC later undoes both.
  IntersectClipRect(target, x, y, x + width, y + height);

  NoteDrawer drawer(*this, x, y, width, height, center);
  WalkResult result = WalkPage(s, m_pageOffsets, drawer);

  RestoreDC(target, saved);
  DeleteDC(s.measureDC);
  map.Close();
  // The side across the flow is reported in full, the side along it only as far as used. On a
  // horizontal page of 600 by 800 an extent of 350 gives 600 and 350; an extent of 900 gives 600
  // and 800. Nothing is written to out on failure.
  if (result.ok && out != nullptr) {
    if (result.vertical == 0) {
      out[0] = m_pageSize.width;
      out[1] = std::min(result.usedExtent, m_pageSize.height);
    } else {
      out[0] = std::min(result.usedExtent, m_pageSize.width);
      out[1] = m_pageSize.height;
    }
  }
  return result.ok;
}

void NoteData::ReadFont(PageDrawState&, ByteRange p) {
  // Each level is a size byte and a NUL-terminated name, for at most four levels. Data that end
  // early leave the remaining settings as they were: the bytes 12, 'A', 0, 24 set size 12 and face
  // A, then size 24 with the old face. The values stay in the document for later pages.
  size_t at = 0;
  for (int level = 0; level < 4 && at < p.size; ++level) {
    m_fontSizes[level] = p.data[at++];
    if (at >= p.size) break;
    size_t start = at;
    while (at < p.size && p.data[at] != 0) ++at;
    // Room for the name after the "@" of vertical faces and the NUL in LOGFONTA.
    m_fontFaces[level] = CutAtCharacter(
        std::string(reinterpret_cast<const char*>(p.data + start), at - start), LF_FACESIZE - 2);
    if (at < p.size) ++at;  // the NUL
  }
}

void NoteData::ReadSize(PageDrawState& s, uint32_t width, uint32_t height) {
  NoteSize page;
  if (!ComputePageSize(width, height, &page)) return;  // the sizes before stay
  // The size as given sets the back buffer's dimensions, the computed one the units of the page.
  // The state needs its own update, since DrawPage copied the size into it earlier.
  m_sourceSize = {static_cast<int32_t>(width), static_cast<int32_t>(height)};
  m_pageSize = page;
  s.pageWidth = page.width;
  s.pageHeight = page.height;
}

HFONT NoteData::CreateTextFont(const PageDrawState& s, bool bold, bool italic) const {
  // A level outside 0 to 3 falls back to level 0. The caller owns the font returned.
  int level = s.fontLevel >= 0 && s.fontLevel <= 3 ? s.fontLevel : 0;
  LOGFONTA lf = {};
  // A negative height asks for the character height without internal leading. At 96 units an inch
  // 12 points become 16 units and 21 become 28; vertical mode 2 uses 12 points whatever the level.
  lf.lfHeight = s.vertical == 2 ? -MulDiv(12, 96, 72) : -MulDiv(m_fontSizes[level], 96, 72);
  lf.lfWeight = bold ? 700 : 400;
  lf.lfItalic = italic ? 1 : 0;
  lf.lfCharSet = SHIFTJIS_CHARSET;
  lf.lfOutPrecision = OUT_TT_PRECIS;
  lf.lfClipPrecision = CLIP_DEFAULT_PRECIS;
  lf.lfQuality = PROOF_QUALITY;
  lf.lfPitchAndFamily = FIXED_PITCH | FF_MODERN;
  std::string face = m_fontFaces[level];
  // An "@" face turns its double-byte glyphs on their side, and the 270 degrees, given in tenths,
  // turn the line downwards, which leaves those glyphs upright.
  if (s.vertical != 0) {
    face = "@" + face;
    lf.lfEscapement = 2700;
    lf.lfOrientation = 2700;
  }
  // At most 31 bytes remain, so the copy with its NUL fits the 32 of lfFaceName.
  face = CutAtCharacter(face, LF_FACESIZE - 1);
  memcpy(lf.lfFaceName, face.c_str(), face.size() + 1);
  return CreateFontIndirectA(&lf);
}

void NoteData::DrawText(PageDrawState& s, ByteRange text) {
  HDC dc = s.target;
  int oldMode = SetBkMode(dc, TRANSPARENT);
  COLORREF oldColour = GetTextColor(dc);
  {
    GdiTextSink sink(*this, dc, s.measureDC);
    TextOptions options;
    options.autoUrlJump = m_autoUrlJump;
    options.jumpFile = m_jumpFile;
    options.mojiHeight2Width = m_mojiHeight2Width;
    FlowText(s, text.data, text.size, options, sink);
  }
  SetTextColor(dc, oldColour);
  SetBkMode(dc, oldMode);
}

// ---- background and body ----

void NoteData::Fill(HDC dc, int x, int y, int width, int height, uint32_t colour) {
  COLORREF old = SetBkColor(dc, colour);
  RECT r = {x, y, x + width, y + height};
  ExtTextOutA(dc, 0, 0, ETO_OPAQUE, &r, nullptr, 0, nullptr);
  SetBkColor(dc, old);
}

namespace {

// The bitmap of the last closed document's back buffer, kept for the next document: under
// Wine a new bitmap's memory costs milliseconds when first filled, and every document
// fills its whole new back buffer before anything reads it. Only true-colour DIB sections
// are kept (what a memory context holding such a section makes compatible bitmaps of), so
// a kept bitmap is exactly what CreateCompatibleBitmap would have given.
SRWLOCK g_spareLock = SRWLOCK_INIT;
// Owned by this slot and guarded by g_spareLock; it must not be selected into any context while it
// lies here.
HBITMAP g_spareBitmap = nullptr;

// Bits per pixel of a plain 24- or 32-bit DIB section, else 0.
int TrueColourSectionBits(HBITMAP bitmap) {
  DIBSECTION ds;
  // For a bitmap that is not a DIB section GetObject fills in only a BITMAP and returns a smaller
  // size.
  if (bitmap == nullptr || GetObject(bitmap, sizeof ds, &ds) != sizeof ds) return 0;
  if (ds.dsBmih.biCompression != BI_RGB) return 0;
  return ds.dsBm.bmBitsPixel == 24 || ds.dsBm.bmBitsPixel == 32 ? ds.dsBm.bmBitsPixel : 0;
}

// The kept bitmap when it has this size and the format of the target's section.
HBITMAP TakeSpareBitmap(HDC target, int width, int height) {
  int bits = TrueColourSectionBits(static_cast<HBITMAP>(GetCurrentObject(target, OBJ_BITMAP)));
  if (bits == 0) return nullptr;
  AcquireSRWLockExclusive(&g_spareLock);
  HBITMAP taken = nullptr;
  BITMAP bm;
  // Size and depth must both match. A kept bitmap that does not match stays in place for a later
  // document.
  if (g_spareBitmap != nullptr && GetObject(g_spareBitmap, sizeof bm, &bm) != 0 &&
      bm.bmWidth == width && bm.bmHeight == height && TrueColourSectionBits(g_spareBitmap) == bits) {
    taken = g_spareBitmap;
    g_spareBitmap = nullptr;
  }
  ReleaseSRWLockExclusive(&g_spareLock);
  return taken;
}

// Keeps a bitmap no document uses any more (the newest one), or deletes it.
void KeepSpareBitmap(HBITMAP bitmap) {
  // Takes over the bitmap, which must already be out of its context. Kinds that TakeSpareBitmap
  // would refuse are deleted at once.
  if (TrueColourSectionBits(bitmap) == 0) {
    DeleteObject(bitmap);
    return;
  }
  AcquireSRWLockExclusive(&g_spareLock);
  HBITMAP older = g_spareBitmap;
  g_spareBitmap = bitmap;
  ReleaseSRWLockExclusive(&g_spareLock);
  if (older != nullptr) DeleteObject(older);
}

}  // namespace

// A document closed after this call can fill the slot again, so the call belongs after the last
// one.
void DeleteSpareBackBuffer() {
  AcquireSRWLockExclusive(&g_spareLock);
  HBITMAP spare = g_spareBitmap;
  g_spareBitmap = nullptr;
  ReleaseSRWLockExclusive(&g_spareLock);
  if (spare != nullptr) DeleteObject(spare);
}

bool NoteData::CreateBackBuffer(HDC target) {
  // Hands the earlier bitmap to the spare slot, from which TakeSpareBitmap may fetch it straight
  // back when the size is unchanged.
  DeleteBackBuffer();
  if (m_sourceSize.width < 1 || m_sourceSize.height < 1) return false;
  HDC dc = CreateCompatibleDC(target);
  if (dc == nullptr) return false;
  // A spare bitmap still shows its former content, so the callers fill the buffer before reading
  // it.
  HBITMAP bitmap = TakeSpareBitmap(target, m_sourceSize.width, m_sourceSize.height);
  if (bitmap == nullptr)
    bitmap = CreateCompatibleBitmap(target, m_sourceSize.width, m_sourceSize.height);
  if (bitmap == nullptr) {
    DeleteDC(dc);
    return false;
  }
  HGDIOBJ old = SelectObject(dc, bitmap);
  if (old == nullptr) {
    KeepSpareBitmap(bitmap);
    DeleteDC(dc);
    return false;
  }
  SetStretchBltMode(dc, GetStretchBltMode(target));
  m_backDC.dc = dc;
  m_backDC.bitmap = bitmap;
  m_backDC.old = old;
  m_backDC.width = m_sourceSize.width;
  m_backDC.height = m_sourceSize.height;
  return true;
}

void NoteData::DeleteBackBuffer() {
  if (m_backDC.dc != nullptr) {
    // The bitmap has to leave the context before it goes to the spare slot, because the next
    // document selects it into another one.
    SelectObject(m_backDC.dc, m_backDC.old);
    DeleteDC(m_backDC.dc);
    KeepSpareBitmap(m_backDC.bitmap);
  }
  m_backDC = BackBuffer();
}

void NoteData::WhitenIfUniform(HDC surface, int width, int height) {
  if (width < 1 || height < 1) return;
  MemBuffer pixels;
  if (!pixels.CaptureDC(32, surface, 0, 0, width, height)) return;
  // At 32 bits there is no colour table and no row padding, so the pixels follow the 40-byte
  // header without gaps. The unused top byte is masked out of each comparison.
  const uint32_t* p = reinterpret_cast<const uint32_t*>(pixels.m_data + 40);
  size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
  // Row order does not matter for "every pixel alike"; (0, 0) is the first top row's first.
  const uint32_t first = p[static_cast<size_t>(height - 1) * width] & 0xFFFFFF;
  for (size_t i = 0; i < count; ++i)
    if ((p[i] & 0xFFFFFF) != first) return;
  Fill(surface, 0, 0, width, height, kWhiteColour);
}

// Both tile sides must be at least 1, which the callers check; with 0 the loops would not end.
void NoteData::TilePicture(HDC surface, const Image& picture, int tileWidth, int tileHeight, int w,
                           int h) {
  // An opaque picture on the back buffer (one pixel a unit) tiles by copying what is
  // already drawn, doubling the run each time: the same pixels for far fewer draws.
  bool opaque = picture.m_mask.m_size == 0 && !picture.m_hasAlpha && picture.m_picture == nullptr;
  if (opaque && surface == m_backDC.dc) {
    picture.Draw(surface, 0, 0, tileWidth, tileHeight);
    // With a 100-unit tile and w 450, copies of 100, 200 and 50 units follow the first tile. The
    // finished top row is then doubled downwards in the same way.
    for (int done = tileWidth; done < w; done *= 2)
      BitBlt(surface, done, 0, std::min(done, w - done), tileHeight, surface, 0, 0, SRCCOPY);
    for (int done = tileHeight; done < h; done *= 2)
      BitBlt(surface, 0, done, w, std::min(done, h - done), surface, 0, 0, SRCCOPY);
    return;
  }
  for (int top = 0; top < h; top += tileHeight)
    for (int left = 0; left < w; left += tileWidth)
      picture.Draw(surface, left, top, tileWidth, tileHeight);
}

namespace {

// The back buffer only serves while it has the source size.
bool BackBufferFits(const BackBuffer& b, const NoteSize& source) {
  return b.dc != nullptr && b.width == source.width && b.height == source.height;
}

}  // namespace

bool NoteData::DrawBackground(PageDrawState& s, const BackgroundChunk& c) {
  HDC target = s.target;
  uint32_t background = s.drawMode == 4 ? kWhiteColour : s.backColour;
  // ReadSize may have changed the source size since the buffer was made.
  if (m_backDC.dc != nullptr && !BackBufferFits(m_backDC, m_sourceSize)) DeleteBackBuffer();
  bool drawn = false;
  if (c.picture.size > 0) {
    Image picture;
    if (picture.Load(c.picture.data, c.picture.size)) {
      // A body already painted must not be wiped, so a buffer is made and filled only when no body
      // has come before. If it cannot be made, the picture goes straight to the target.
      if (!s.bodySeen && m_backDC.dc == nullptr && CreateBackBuffer(target))
        Fill(m_backDC.dc, 0, 0, m_sourceSize.width, m_sourceSize.height, background);
      bool onBuffer = m_backDC.dc != nullptr;
      HDC surface = onBuffer ? m_backDC.dc : target;
      int w = onBuffer ? m_sourceSize.width : m_pageSize.width;
      int h = onBuffer ? m_sourceSize.height : m_pageSize.height;
      // On the buffer the tile keeps the picture's own size. Directly on the target it is scaled:
      // 200 wide with source 1000 and page 500 gives 100.
      int tw = MulDiv(picture.Width(), w, m_sourceSize.width);
      int th = MulDiv(picture.Height(), h, m_sourceSize.height);
      if (tw >= 1 && th >= 1) {
        TilePicture(surface, picture, tw, th, w, h);
        if (s.drawMode == 4) WhitenIfUniform(surface, w, h);
        if (onBuffer)
          StretchBlt(target, 0, 0, m_pageSize.width, m_pageSize.height, surface, 0, 0,
                     m_sourceSize.width, m_sourceSize.height, SRCCOPY);
        drawn = true;
      }
    }
    if (!drawn && !s.bodySeen) Fill(target, 0, 0, m_pageSize.width, m_pageSize.height, background);
  } else if (!s.bodySeen) {
    Fill(target, 0, 0, m_pageSize.width, m_pageSize.height, background);
  } else if (m_backDC.dc != nullptr) {
    // DrawBody painted only the buffer; the stretch below is what makes the body visible.
    if (s.drawMode == 4) WhitenIfUniform(m_backDC.dc, m_sourceSize.width, m_sourceSize.height);
    StretchBlt(target, 0, 0, m_pageSize.width, m_pageSize.height, m_backDC.dc, 0, 0,
               m_sourceSize.width, m_sourceSize.height, SRCCOPY);
  }
  return true;
}

void NoteData::DrawBody(PageDrawState& s, const BodyChunk& c) {
  HDC target = s.target;
  if (m_backDC.dc != nullptr && !BackBufferFits(m_backDC, m_sourceSize)) DeleteBackBuffer();
  if (m_backDC.dc == nullptr) CreateBackBuffer(target);
  bool onBuffer = m_backDC.dc != nullptr;
  HDC surface = onBuffer ? m_backDC.dc : target;
  int w = onBuffer ? m_sourceSize.width : m_pageSize.width;
  int h = onBuffer ? m_sourceSize.height : m_pageSize.height;
  uint32_t background = s.drawMode == 4 ? kWhiteColour : s.backColour;
  if (!c.hasPicture) {
    // Kept in the state, so that DrawBackground and a later body fall back to this colour.
    s.backColour = c.colour;
    Fill(surface, 0, 0, w, h, c.colour);
    return;
  }
  Image picture;
  bool placed = false;
  if (c.picture.size > 0 && picture.Load(c.picture.data, c.picture.size)) {
    int pw = picture.Width(), ph = picture.Height();
    // The low four bits choose the placement: 1 fits the whole picture in, 2 centres it at its own
    // scale, anything else tiles it.
    int placement = c.flags & 0x0F;
    if (placement == 1) {
      // The smaller ratio keeps the proportions: 200 by 100 on 400 by 400 gives 2, hence 400 by
      // 200 placed at 0, 100.
      double r = std::min(static_cast<double>(w) / pw, static_cast<double>(h) / ph);
      int fw = static_cast<int>(pw * r + 0.5), fh = static_cast<int>(ph * r + 0.5);
      if (fw >= 1 && fh >= 1) {
        Fill(surface, 0, 0, w, h, kWhiteColour);
        picture.Draw(surface, (w - fw) / 2, (h - fh) / 2, fw, fh);
        placed = true;
      }
    } else {
      int tw = MulDiv(pw, w, m_sourceSize.width), th = MulDiv(ph, h, m_sourceSize.height);
      if (tw >= 1 && th >= 1) {
        Fill(surface, 0, 0, w, h, kWhiteColour);
        if (placement == 2)
          picture.Draw(surface, (w - tw) / 2, (h - th) / 2, tw, th);
        else
          TilePicture(surface, picture, tw, th, w, h);
        placed = true;
      }
    }
  }
  // Also reached when a picture does not load or would shrink to nothing.
  if (!placed) Fill(surface, 0, 0, w, h, background);
}

// ---- objects ----

bool NoteData::DrawPicture(PageDrawState& s, ByteRange data, int width, int height) {
  Image picture;
  if (!picture.Load(data.data, data.size)) return false;
  if (width <= 0) width = picture.Width();
  if (height <= 0) height = picture.Height();
  int x, y;
  int advance = AdvanceFlow(s, width, height, &x, &y, s.vertical != 0);
  picture.Draw(s.target, x, y, width, height);
  if (m_imageRect && s.linkOn) {
    HBRUSH brush = CreateSolidBrush(s.linkColour);
    RECT frame = {x - 1, y - 1, x + width, y + height};
    FrameRect(s.target, &frame, brush);
    DeleteObject(brush);
  }
  s.position += advance;
  return true;
}

HBITMAP NoteData::IconFor(int kind) const {
  switch (kind) {
    case ICON_SOUND: return m_soundIcon;
    case ICON_MOVIE: return m_movieIcon;
    default: return m_fileIcon;
  }
}

bool NoteData::DrawFileIcon(PageDrawState& s, ByteRange data, const char* type) {
  int x, y;
  int advance = AdvanceFlow(s, 28, 28, &x, &y, s.vertical != 0);
  // The icon's room in the flow is kept free though nothing is drawn.
  if (m_transparentObjectIcon) {
    s.position += advance;
    return true;
  }
  HBITMAP icon = IconFor(ChooseFileIcon(data.data, data.size, type));
  if (icon != nullptr) {
    BITMAP bm;
    int bw = 28, bh = 28;
    if (GetObject(icon, sizeof bm, &bm) != 0) {
      bw = bm.bmWidth;
      bh = bm.bmHeight;
    }
    HDC mem = CreateCompatibleDC(nullptr);  // compatible with the screen
    HGDIOBJ old = SelectObject(mem, icon);
    bool done = false;
    // For a DIB target the icon is captured as 24-bit pixels and stretched from memory; if that
    // draws nothing, the StretchBlt below takes over.
    if (s.dibTarget) {
      MemBuffer dib;
      if (dib.CaptureDC(24, mem, 0, 0, bw, bh)) {
        const BITMAPINFO* info = reinterpret_cast<const BITMAPINFO*>(dib.m_data);
        done = StretchDIBits(s.target, x, y, 28, 28, 0, 0, bw, bh, dib.m_data + 40, info,
                             DIB_RGB_COLORS, SRCCOPY) > 0;
      }
    }
    if (!done) StretchBlt(s.target, x, y, 28, 28, mem, 0, 0, bw, bh, SRCCOPY);
    // The icon belongs to the document and is selected again for the next file, so it must leave
    // this context first.
    SelectObject(mem, old);
    DeleteDC(mem);
  } else {
    RECT r = {x, y, x + 28, y + 28};
    DrawFrameControl(s.target, &r, DFC_BUTTON, DFCS_BUTTONPUSH);
  }
  s.position += advance;
  return true;
}

namespace {

void DrawPlayer(HDC dc, const RECT& box, const Image* frame, bool seekBar) {
  FillRectColour(dc, box.left, box.top, box.right, box.bottom, GetSysColor(COLOR_BTNFACE));
  // One unit of border runs round the picture; the strip below takes 42 units with a seek bar and
  // 23 without.
  RECT area = {box.left + 1, box.top + 1, box.right - 1, box.bottom - (seekBar ? 42 : 23)};
  if (frame != nullptr && area.right > area.left && area.bottom > area.top)
    frame->Draw(dc, area.left, area.top, area.right - area.left, area.bottom - area.top);
  else
    FillRectColour(dc, area.left, area.top, area.right, area.bottom, RGB(0, 0, 0));
  if (seekBar) {
    RECT bar = {area.left + 5, area.bottom + 5, area.right - 5, area.bottom + 11};
    FillRectColour(dc, bar.left, bar.top, bar.right, bar.bottom, RGB(255, 255, 255));
    DrawEdge(dc, &bar, EDGE_SUNKEN, BF_RECT);
    RECT thumb;
    thumb.left = bar.left - 1;
    thumb.top = bar.top - 2;
    thumb.bottom = bar.bottom + 2;
    thumb.right = thumb.left + std::max<LONG>(1, (thumb.bottom - thumb.top) / 2);
    DrawEdge(dc, &thumb, EDGE_RAISED, BF_RECT | BF_SOFT | BF_MIDDLE);
  }
  int width = box.right - box.left;
  // A box 202 wide at 0 gives t = 66 and left = 1: buttons at 1 to 67, 68 to 134 and 135 to 201,
  // one unit apart.
  int t = (width - 4) / 3;
  int left = box.left + (width - 3 * t - 2) / 2;
  RECT buttons[3];
  for (int i = 0; i < 3; ++i) {
    buttons[i] = {left + i * (t + 1), box.bottom - 22, left + i * (t + 1) + t, box.bottom - 1};
    DrawFrameControl(dc, &buttons[i], DFC_BUTTON, DFCS_BUTTONPUSH | DFCS_FLAT | DFCS_MONO);
  }
  auto glyphAt = [](const RECT& b, int g, int h, int* gl, int* gt) {
    *gl = (b.left + b.right - g) / 2;
    *gt = (b.top + b.bottom - h) / 2;
  };
  int gl, gt;
  glyphAt(buttons[0], 13, 13, &gl, &gt);
  // Six strips two units wide, 13, 11, 9, 7, 5 and 3 high, form a triangle pointing right; the
  // single unit after the loop is its tip.
  for (int i = 0; i < 6; ++i)
    FillRectColour(dc, gl + 2 * i, gt + i, gl + 2 * i + 2, gt + 13 - i, RGB(0, 0, 0));
  FillRectColour(dc, gl + 12, gt + 6, gl + 13, gt + 7, RGB(0, 0, 0));
  glyphAt(buttons[1], 9, 13, &gl, &gt);
  COLORREF light = GetSysColor(COLOR_BTNHIGHLIGHT), shadow = GetSysColor(COLOR_BTNSHADOW);
  // The highlight is painted first, one unit right and down, so the shadow-coloured bars leave it
  // showing as an edge, as on a disabled button.
  for (int bar = 0; bar < 2; ++bar)
    FillRectColour(dc, gl + 5 * bar + 1, gt + 1, gl + 5 * bar + 4, gt + 13, light);
  for (int bar = 0; bar < 2; ++bar)
    FillRectColour(dc, gl + 5 * bar, gt, gl + 5 * bar + 3, gt + 12, shadow);
  glyphAt(buttons[2], 11, 11, &gl, &gt);
  FillRectColour(dc, gl, gt, gl + 11, gt + 11, RGB(0, 0, 0));
}

// Writes the movie data into a new "mv" file of the folder; empty when that fails.
std::string WriteMovieCopy(const std::string& folder, ByteRange data) {
  char path[MAX_PATH] = {};
  if (folder.empty() || GetTempFileNameA(folder.c_str(), "mv", 0, path) == 0) return std::string();
  HANDLE file = CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                            nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    DeleteNoteTempFile(path);
    return std::string();
  }
  bool written = true;
  size_t done = 0;
  while (done < data.size) {
    DWORD chunk = static_cast<DWORD>(std::min<size_t>(data.size - done, 1u << 30));
    DWORD n = 0;
    if (!WriteFile(file, data.data + done, chunk, &n, nullptr) || n != chunk) {
      written = false;
      break;
    }
    done += n;
  }
  FlushFileBuffers(file);
  // The file was opened without sharing, so the handle must be closed before the frame grabber can
  // open it.
  CloseHandle(file);
  if (!written) {
    DeleteNoteTempFile(path);
    return std::string();
  }
  return path;
}

}  // namespace

bool NoteData::DrawEmbedded(PageDrawState& s, ByteRange data, int64_t key, bool seekBar,
                            int width, int height) {
  Image frame;
  bool hasFrame = false;
  std::string known;
  // Grabbing is slow, so a frame grabbed once is kept as a PNG file under its key.
  if (FindTempFile(key, &known)) {
    hasFrame = frame.LoadFile(known.c_str());
    // A frame file that no longer loads is forgotten, so that a new one can take its key.
    if (!hasFrame) {
      DeleteNoteTempFile(known);
      m_tempFiles.erase(key);
    }
  }
  if (!hasFrame) {
    HCURSOR oldCursor = SetCursor(LoadCursor(nullptr, IDC_WAIT));
    std::string folder = GetTempFolder();
    std::string movie = WriteMovieCopy(folder, data);
    MemBuffer grabbed;
    bool ok = !movie.empty() && g_frameGrabber != nullptr && g_frameGrabber(movie.c_str(), &grabbed);
    // The movie copy is needed only for the grab, so it goes whether or not that worked.
    if (!movie.empty()) DeleteNoteTempFile(movie);
    // Only a frame whose header, colour table and rows lie inside what was grabbed.
    ok = ok && grabbed.m_size >= sizeof(BITMAPINFOHEADER);
    if (ok) {
      // The header must be known to be complete before GetDibImageSize reads it; a result of 0 is
      // refused as well.
      uint32_t needed = GetDibImageSize(reinterpret_cast<const BITMAPINFOHEADER*>(grabbed.m_data));
      ok = needed != 0 && needed <= grabbed.m_size;
    }
    if (ok && frame.m_dib.Resize(grabbed.m_size)) {
      memcpy(frame.m_dib.m_data, grabbed.m_data, grabbed.m_size);
      hasFrame = frame.HasPicture();
      char png[MAX_PATH] = {};
      if (hasFrame && GetTempFileNameA(folder.c_str(), "em", 0, png) != 0) {
        // A frame that cannot be saved is still drawn this time; the next draw grabs it anew.
        if (!WritePng(frame.m_dib.m_data, png, kNoColour) || !AddTempFile(png, key))
          DeleteNoteTempFile(png);
      }
    }
    SetCursor(oldCursor);
  }
  if (hasFrame) {
    // These are the margins DrawPlayer takes off: a frame of 200 by 130 gives 202 by 173 with a
    // seek bar, and the picture area is again 200 by 130.
    if (width <= 0) width = frame.Width() + 2;
    if (height <= 0) height = frame.Height() + (seekBar ? 43 : 24);
  }
  // Without a frame both sizes must have been given, or nothing is drawn and the flow does not
  // move.
  if (width > 0 && height > 0) {
    int x, y;
    int advance = AdvanceFlow(s, width, height, &x, &y, s.vertical != 0);
    COLORREF oldBack = GetBkColor(s.target);
    RECT box = {x, y, x + width, y + height};
    DrawPlayer(s.target, box, hasFrame ? &frame : nullptr, seekBar);
    SetBkColor(s.target, oldBack);
    s.position += advance;
  }
  return hasFrame;
}
