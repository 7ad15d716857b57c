#pragma once
// The text view of the text-marking screen: the delivered text laid out horizontally with
// DirectWrite or vertically (columns from right to left) with Uniscribe drawn through the
// render target's GDI interop, the student's marks under it in five colours, marking by
// dragging, a tap on a mark reported to the parent, zoom by pinch or Ctrl+wheel, and two
// child scroll bars.
#include <dwrite.h>

#include <map>
#include <string>
#include <vector>

#include "student/app/TextMarks.h"
#include "student/ui/UspTextLayout.h"
#include "student/ui/d2dControlScrollBar.h"
#include "student/ui/d2dControlSuper.h"

// DirectWrite's hit tests of a horizontal layout, called through one table so that a
// test can supply them where DirectWrite has none (Wine's answers E_NOTIMPL).
struct TextLayoutHitTests {
  HRESULT (*point)(IDWriteTextLayout* layout, FLOAT x, FLOAT y, BOOL* trailing, BOOL* inside,
                   DWRITE_HIT_TEST_METRICS* metrics);
  HRESULT (*position)(IDWriteTextLayout* layout, UINT32 position, BOOL trailing, FLOAT* x, FLOAT* y,
                      DWRITE_HIT_TEST_METRICS* metrics);
  HRESULT (*range)(IDWriteTextLayout* layout, UINT32 position, UINT32 length, FLOAT x, FLOAT y,
                   DWRITE_HIT_TEST_METRICS* metrics, UINT32 capacity, UINT32* count);
};
// Null puts DirectWrite's own back.
void SetTextLayoutHitTestsForTest(const TextLayoutHitTests* tests);

class d2dControlSocialReading : public d2dControlSuper {
 public:
  D2D_DECLARE_CREATEINSTANCE(d2dControlSocialReading)

  d2dControlSocialReading();
  ~d2dControlSocialReading() override;

  bool OnMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;
  bool OnGesture(HWND window, int kind, void* data) override;
  void Draw(ID2D1RenderTarget* target, bool focused) override;
  bool CreateDeviceResources(ID2D1RenderTarget* target) override;
  void DiscardDeviceResources() override;
  void SetRect(const D2D1_RECT_F& rect) override;
  void GetPreferredSize(D2D1_SIZE_F* out) override { *out = D2D1::SizeF(0, 0); }

  // Empty or unknown names keep the current ones.
  void SetFonts(const std::wstring& horizontalFamily, const std::wstring& verticalFace, bool relayout);
  void SetVertical(bool vertical, bool relayout);
  bool IsVertical() const { return m_vertical; }
  void SetText(const std::wstring& text, bool relayout);
  std::wstring GetText() const { return m_text; }
  void SetMarkColor(uint32_t colour) { m_markColour = colour; }
  uint32_t GetMarkColor() const { return m_markColour; }
  void ClearMarks();
  const std::vector<TextMarkRange>& GetMarks() const { return m_marks; }
  void AddMark(int start, int length, uint32_t colour, const std::wstring* comment);
  void LoadMarkStrings(const std::vector<std::wstring>& marks);
  void LoadMarkRecords(const BYTE* bytes, size_t size);
  bool LoadTextRecord(const BYTE* bytes, size_t size);
  void SetZoom(float value, bool relative);
  float GetZoom() const { return m_zoom; }
  // The character under a client point (null: the text area's centre) stays in view.
  void SetZoomAnchor(const POINT* clientPoint);
  bool IsModified() const { return m_modified; }
  void SetModified(bool on) { m_modified = on; }

  // What the screen and its tests read.
  bool HasLayout() const { return m_vertical ? m_usp.IsLaidOut() : m_layout != nullptr; }
  int GetLineCount() const;
  D2D1_RECT_F GetTextArea() const { return m_textArea; }
  d2dControlScrollBar* GetScrollBar(int id) const { return id == 0 ? m_hbar.Get() : m_vbar.Get(); }
  int GetPendingStart() const { return m_pendingStart; }
  int GetPendingLength() const { return m_pendingLength; }
  // The layouts as they are drawn (for measuring a frame against their bare draw).
  IDWriteTextLayout* GetTextLayout() const { return m_layout.Get(); }
  UspTextLayout& GetUspLayout() { return m_usp; }
  HFONT GetVerticalFont() const { return m_font; }
  float GetScrollOffset() const { return ScrollOffset(); }
  // The client point at the middle of a character as it shows now; false when it is not
  // laid out.
  bool CharacterCentre(int position, POINT* out);

 private:
  void MakeFonts(float size);
  void DropLayouts();
  void Layout();
  void UpdateScrollBars(const int* anchor);
  float ScrollOffset() const;
  float LineHeight() const;
  D2D1_POINT_2F ToLayoutPoint(float x, float y) const;
  // Caret between characters at a client point; inside: the point must lie on the text.
  bool CaretAt(float x, float y, bool mustBeInside, int* caret);
  int MarkAt(float x, float y);
  int CharacterAt(float x, float y, bool* found);
  void OpenMarkMenu(int index);
  ID2D1SolidColorBrush* MarkBrush(ID2D1RenderTarget* target, uint32_t colour);
  void FillRange(ID2D1RenderTarget* target, int start, int length, uint32_t colour, D2D1_POINT_2F origin);
  void DrawVertical(ID2D1RenderTarget* target);
  int TextLength() const { return static_cast<int>(m_text.size()); }

  bool m_modified = false;
  float m_baseFontSize = 48.0f;
  float m_fontSize = 48.0f;  // of the fonts made last
  std::wstring m_horizontalFamily = L"ＭＳ Ｐ明朝";
  std::wstring m_verticalFace = L"@ＭＳ Ｐ明朝";
  std::wstring m_text;
  bool m_vertical = false;
  D2D1_RECT_F m_textArea = {0, 0, 0, 0};
  std::vector<DWRITE_LINE_METRICS> m_lineMetrics;
  float m_zoom = 1.0f;
  int m_zoomAnchor = 0;
  ComPtr<ID2D1SolidColorBrush> m_black;
  ComPtr<IDWriteTextFormat> m_format;
  ComPtr<IDWriteTextLayout> m_layout;
  ComPtr<IDWriteTypography> m_typography;
  std::map<uint32_t, ComPtr<ID2D1SolidColorBrush>> m_markBrushes;
  HFONT m_font = nullptr;
  UspTextLayout m_usp;
  uint32_t m_markColour = 0xFF0000;
  bool m_dragging = false;
  int m_dragAnchor = 0;
  int m_pendingStart = 0;
  int m_pendingLength = 0;
  ComPtr<d2dControlScrollBar> m_hbar;
  ComPtr<d2dControlScrollBar> m_vbar;
  float m_pinchZoom = 1.0f;
  float m_pinchDistance = 0.0f;
  std::vector<TextMarkRange> m_marks;
};
