#pragma once
// A scrolling list of text rows, each a shown text and a value, with a selection,
// keys and mouse. Instances: wide-string values and long values.
#include <algorithm>
#include <string>
#include <utility>

#include "student/ui/d2dContainerSuper.h"
#include "student/ui/d2dControlLabel.h"
#include "student/ui/d2dControlScrollBar.h"
#include "student/ui/d2dResourceFactory.h"

template <class T>
class d2dControlListBox : public d2dControlSuper, public d2dContainerSuper<std::pair<std::wstring, T>> {
public:
  using Item = std::pair<std::wstring, T>;
  using Container = d2dContainerSuper<Item>;
  static constexpr float kRowFactor = 2.4f;
  static constexpr int EventSelectionChanged = 1;
  static constexpr int EventDoubleClick = 2;

  D2D_DECLARE_CREATEINSTANCE(d2dControlListBox)

  d2dControlListBox() {
    d2dControlScrollBar::CreateInstance(&m_bar, this, 0);
    m_bar->SetOrientation(1, false, false);
    m_bar->SetVisible(false);
  }

  void GetPreferredSize(D2D1_SIZE_F* out) override {
    if (out) *out = D2D1::SizeF(0, 0);
  }

  void SetFontSize(float size) {
    ComPtr<IDWriteFactory> factory;
    m_textFormat.Reset();
    if (size <= 0 || !theResourceFactory.GetDWriteFactory(&factory) ||
        FAILED(factory->CreateTextFormat(kFrameworkFontFamily, nullptr, DWRITE_FONT_WEIGHT_MEDIUM,
                                         DWRITE_FONT_STYLE_NORMAL, DWRITE_FONT_STRETCH_NORMAL, size, L"",
                                         &m_textFormat))) {
      m_textFormat.Reset();
      return;
    }
    m_textFormat->SetParagraphAlignment(DWRITE_PARAGRAPH_ALIGNMENT_CENTER);
    m_textFormat->SetWordWrapping(DWRITE_WORD_WRAPPING_NO_WRAP);
    m_rowHeight = size * kRowFactor;
    UpdateScrollRange();
  }
  void SetRowHeight(float height) { SetFontSize(height / kRowFactor); }
  void SetVisibleRows(int rows, float minimumRowHeight) {
    m_requestedRows = rows;
    if (rows == 0) return;
    m_minimumFontSize = minimumRowHeight / kRowFactor;
    SetFontSize(std::max(Height() / rows / kRowFactor, m_minimumFontSize));
    m_visibleRows = RowsThatFit();
    UpdateScrollRange();
  }

  const T* GetItemValue(int index) const {
    if (index == -1) index = this->m_selection;
    if (index < 0 || index >= this->GetCount()) return nullptr;
    return &this->m_items[index].second;
  }

  void EnsureSelectionVisible() {
    if (m_bar->IsVisible() && this->m_selection >= 0) {
      int first = m_bar->GetPos();
      if (this->m_selection < first)
        m_bar->SetPos(this->m_selection, false);
      else if (this->m_selection > first + m_visibleRows - 1)
        m_bar->SetPos(this->m_selection - m_visibleRows + 1, false);
    }
    Invalidate();
  }

  int ItemFromPoint(float x, float y) const {
    if (x < m_rect.left || x >= m_rect.right || y < m_rect.top || m_rowHeight <= 0) return -1;
    int row = m_bar->GetPos() + static_cast<int>((y - m_rect.top) / m_rowHeight);
    return row < this->GetCount() ? row : -1;
  }

  void SetRect(const D2D1_RECT_F& rect) override {
    d2dControlSuper::SetRect(rect);
    if (m_requestedRows != 0) SetFontSize(std::max(Height() / m_requestedRows / kRowFactor, m_minimumFontSize));
    m_textIndent = (rect.right - rect.left) * 0.02f;
    m_visibleRows = RowsThatFit();
    float barWidth = std::min((rect.right - rect.left) / 2, 28.0f);
    m_bar->SetRect(D2D1::RectF(rect.right - barWidth, rect.top, rect.right, rect.bottom));
    UpdateScrollRange();
  }

  bool CreateDeviceResources(ID2D1RenderTarget* given) override {
    if (!(m_textBrush && m_backgroundBrush && m_selectedBorderBrush && m_selectedFillBrush && m_separatorBrush)) {
      ComPtr<ID2D1RenderTarget> target;
      if (!ResolveTarget(given, &target)) return false;
      if (!m_textBrush && FAILED(target->CreateSolidColorBrush(D2D1::ColorF(0x000000), &m_textBrush))) return false;
      if (!m_backgroundBrush && FAILED(target->CreateSolidColorBrush(D2D1::ColorF(0xFFFFFF), &m_backgroundBrush)))
        return false;
      if (!m_selectedBorderBrush &&
          FAILED(target->CreateSolidColorBrush(D2D1::ColorF(0xDBCE99), &m_selectedBorderBrush)))
        return false;
      if (!m_separatorBrush && FAILED(target->CreateSolidColorBrush(D2D1::ColorF(0xF0F8FF, 0.7f), &m_separatorBrush)))
        return false;
      if (!m_selectedFillBrush) {
        // From (0,0) to (0,1): every row lies below, so a selected row shows the last stop.
        const D2D1_GRADIENT_STOP stops[] = {
            {0.0f, D2D1::ColorF(0xF5DEB3)}, {0.5f, D2D1::ColorF(0xFF8C00)}, {1.0f, D2D1::ColorF(0xFAEBD7)}};
        ComPtr<ID2D1GradientStopCollection> collection;
        if (FAILED(target->CreateGradientStopCollection(stops, 3, &collection))) return false;
        if (FAILED(target->CreateLinearGradientBrush(
                D2D1::LinearGradientBrushProperties(D2D1::Point2F(0, 0), D2D1::Point2F(0, 1)),
                D2D1::BrushProperties(1.0f), collection.Get(), &m_selectedFillBrush)))
          return false;
      }
    }
    // A callback that could not fill is asked again at every frame.
    if (!this->m_filled) this->Refill();
    return true;
  }

  void DiscardDeviceResources() override {
    m_textBrush.Reset();
    m_backgroundBrush.Reset();
    m_selectedBorderBrush.Reset();
    m_selectedFillBrush.Reset();
    m_separatorBrush.Reset();
    m_bar->DiscardDeviceResources();
  }

  void Draw(ID2D1RenderTarget* target, bool) override {
    if (!m_visible || !target || !CreateDeviceResources(target)) return;
    target->PushAxisAlignedClip(m_rect, D2D1_ANTIALIAS_MODE_ALIASED);
    target->FillRectangle(m_rect, m_backgroundBrush.Get());
    D2D1_RECT_F row = D2D1::RectF(m_rect.left + m_textIndent, m_rect.top, m_rect.right, m_rect.top + m_rowHeight);
    const float separatorEnd = m_bar->IsVisible() ? m_bar->GetRect().left : m_rect.right;
    for (int i = m_bar->GetPos(); i < this->GetCount(); ++i) {
      if (i == this->m_selection) {
        D2D1_RECT_F selected = D2D1::RectF(m_rect.left, row.top, row.right, row.bottom);
        target->FillRectangle(selected, m_selectedFillBrush.Get());
        target->DrawRectangle(selected, m_selectedBorderBrush.Get(), 1.0f);
      }
      target->DrawLine(D2D1::Point2F(m_rect.left, row.bottom), D2D1::Point2F(separatorEnd, row.bottom),
                       m_separatorBrush.Get(), 1.0f);
      const std::wstring& text = this->m_items[i].first;
      if (m_textFormat && !text.empty())
        target->DrawText(text.c_str(), static_cast<UINT32>(text.size()), m_textFormat.Get(), row, m_textBrush.Get());
      row.top += m_rowHeight;
      row.bottom += m_rowHeight;
      if (row.top >= m_rect.bottom) break;
    }
    m_bar->Draw(target, false);
    target->PopAxisAlignedClip();
  }

  bool OnMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override {
    // While the bar shows it takes the paging and arrow keys: they scroll, not select.
    if (m_bar->OnMessage(window, message, wParam, lParam)) return true;
    const float x = static_cast<float>(PointX(lParam)), y = static_cast<float>(PointY(lParam));
    switch (message) {
      case WM_LBUTTONDOWN:
      case WM_LBUTTONDBLCLK: {
        if (!m_visible) return false;
        bool hit = HitTest(x, y);
        if (!hit || !m_enabled) return hit;
        int row = ItemFromPoint(x, y);
        if (row != this->m_selection) {
          this->m_selection = row;
          Invalidate();
          if (message == WM_LBUTTONDOWN) ReportToParent(EventSelectionChanged, row, reinterpret_cast<void*>(1));
        }
        RequestFocus();
        if (message == WM_LBUTTONDBLCLK)
          ReportToParent(EventDoubleClick, this->m_selection, reinterpret_cast<void*>(1));
        return true;
      }
      case WM_KEYDOWN: {
        if (!IsVisibleAndEnabled()) return true;
        if (wParam < VK_PRIOR || wParam > VK_DOWN) return false;
        const int n = this->GetCount(), v = m_visibleRows, sel = this->m_selection;
        int next = sel;
        if (n == 0) {
          next = -1;
        } else {
          switch (wParam) {
            case VK_PRIOR: next = std::max(sel - v, 0); break;
            case VK_NEXT: next = std::min(sel + v, n - 1); break;
            case VK_END: next = n - 1; break;
            case VK_HOME: next = 0; break;
            case VK_RIGHT:
            case VK_DOWN: next = sel < 0 ? 0 : (sel < n - 1 ? sel + 1 : sel); break;
            default: next = sel < 0 ? 0 : (sel > 0 ? sel - 1 : sel); break;  // VK_LEFT, VK_UP
          }
        }
        this->SetSelection(next);
        EnsureSelectionVisible();
        ReportToParent(EventSelectionChanged, this->m_selection, nullptr);
        return true;
      }
      default:
        return d2dControlSuper::OnMessage(window, message, wParam, lParam);
    }
  }

  // New items change whether the bar shows and how far it runs.
  void OnItemsChanged() override { UpdateScrollRange(); }

  d2dControlScrollBar* GetScrollBar() const { return m_bar.Get(); }
  int GetVisibleRows() const { return m_visibleRows; }
  float GetRowHeight() const { return m_rowHeight; }

private:
  float Height() const { return m_rect.bottom - m_rect.top; }
  int RowsThatFit() const { return m_rowHeight > 0 ? static_cast<int>(Height() / m_rowHeight + 0.05f) : 0; }
  void UpdateScrollRange() {
    const int count = this->GetCount();
    if (m_visibleRows < count) m_bar->SetRange(0, count - 1, m_visibleRows, false);
    m_bar->SetVisible(m_visibleRows < count);
  }

  ComPtr<IDWriteTextFormat> m_textFormat;  // not a device resource
  float m_rowHeight = 0;
  float m_textIndent = 0;
  int m_requestedRows = 0;
  float m_minimumFontSize = 0;
  int m_visibleRows = 0;
  ComPtr<ID2D1SolidColorBrush> m_textBrush, m_backgroundBrush, m_selectedBorderBrush, m_separatorBrush;
  ComPtr<ID2D1LinearGradientBrush> m_selectedFillBrush;
  ComPtr<d2dControlScrollBar> m_bar;
};

using d2dControlListBoxText = d2dControlListBox<std::wstring>;
using d2dControlListBoxLong = d2dControlListBox<long>;
