#pragma once
// Item storage of the list boxes: the items, the selection, and a callback that
// fills them on demand.
#include <functional>
#include <vector>

template <class Item>
class d2dContainerSuper {
public:
  using FillCallback = std::function<bool(std::vector<Item>*)>;

  virtual ~d2dContainerSuper() = default;
  virtual void OnItemsChanged() {}

  void SetFillCallback(FillCallback callback, bool refillNow) {
    m_fillCallback = std::move(callback);
    m_filled = false;
    if (refillNow) Refill();
  }
  bool Refill() {
    if (!m_fillCallback) return false;
    m_items.clear();
    m_selection = -1;
    m_filled = m_fillCallback(&m_items);
    OnItemsChanged();
    return m_filled;
  }
  void SetItems(const std::vector<Item>& items) {
    m_items = items;
    m_selection = -1;
    OnItemsChanged();
  }
  void SetSelection(int index) { m_selection = index >= 0 && index < GetCount() ? index : -1; }
  int GetSelection() const { return m_selection; }
  int GetCount() const { return static_cast<int>(m_items.size()); }
  const std::vector<Item>& GetItems() const { return m_items; }
  bool IsFilled() const { return m_filled; }

protected:
  std::vector<Item> m_items;
  int m_selection = -1;
  FillCallback m_fillCallback;
  bool m_filled = false;
};
