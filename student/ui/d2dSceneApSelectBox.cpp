/*
 * Offers a titled list of texts and passes selection changes on to the parent. Initialize creates
 * the two controls, after which SetTitle and SetItems fill them; called earlier, both do nothing.
 * Layout splits the height between title and list.
 */
#include "student/ui/d2dSceneApSelectBox.h"

#include <algorithm>
#include <stdexcept>

// Presses and key moves both go up as report code 0 with param and data unchanged, so the receiver
// must look at data to tell them apart.
LONG_PTR d2dSceneApSelectBox::Notify(int source, int code, LONG_PTR param, void* data) {
  // A press reports with data; keys move the selection without one.
  if (source == IdList && code == d2dControlListBoxLong::EventSelectionChanged)
    return ReportToParent(0, param, data);
  return d2dBackgroundScene::Notify(source, code, param, data);
}

bool d2dSceneApSelectBox::Initialize() {
  ReleaseControls();
  try {
    d2dControlLabel::CreateInstance(&m_title, this, IdTitle);
    m_title->SetStyle(d2dControlStatic::StyleFill, false);
    m_title->SetBackgroundColor(D2D1::ColorF(0x000000), false);
    m_title->SetTextColor(D2D1::ColorF(0xFFFFFF));
    m_title->SetMargins(0.02f, -1, -1, -1, false);
    m_controls.push_back(m_title);
    d2dControlListBoxLong::CreateInstance(&m_list, this, IdList);
    m_controls.push_back(m_list);
  } catch (const std::exception&) {
    ReleaseControls();
    return false;
  }
  return true;
}

void d2dSceneApSelectBox::SetTitle(const std::wstring& title) {
  if (m_title) m_title->SetText(title);
}

void d2dSceneApSelectBox::SetItems(const std::vector<std::wstring>& items) {
  if (!m_list) return;
  std::vector<d2dControlListBoxLong::Item> rows;
  rows.reserve(items.size());
  for (const std::wstring& text : items) rows.emplace_back(text, 0L);
  m_list->SetItems(rows);
  // Asks for as many visible rows as there are items, with 16 as the minimum row height.
  m_list->SetVisibleRows(static_cast<int>(rows.size()), kMinimumRowHeight);
}

void d2dSceneApSelectBox::Layout(const D2D1_RECT_F& r) {
  const D2D1_SIZE_F size = D2D1::SizeF(r.right - r.left, r.bottom - r.top);
  if (!m_title || (size.width == m_layoutSize.width && size.height == m_layoutSize.height)) return;
  m_layoutSize = size;
  // The title takes 28% of the inner height, at most 60. At height 108 it gets 28 and the list 72;
  // at 308 the share would be 84, so it gets 60 and the list 240.
  const float titleBottom = r.top + 4 + std::min((size.height - 8) * 0.28f, 60.0f);
  m_title->SetRect(D2D1::RectF(r.left + 4, r.top + 4, r.right - 4, titleBottom));
  m_list->SetRect(D2D1::RectF(r.left + 4, titleBottom, r.right - 4, r.bottom - 4));
}

void d2dSceneApSelectBox::ReleaseControls() {
  m_controls.clear();
  m_title.Reset();
  m_list.Reset();
}
