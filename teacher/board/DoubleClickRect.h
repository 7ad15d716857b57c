#pragma once
// The system double-click rectangle while the board is open: saved when it opens, set
// for the selection display, and put back however the board ends. Changes are made for
// this session only, never written to the user's profile.
#include <windows.h>

class DoubleClickRect {
 public:
  // Saves the current rectangle.
  DoubleClickRect();
  // Puts the saved rectangle back.
  ~DoubleClickRect();
  DoubleClickRect(const DoubleClickRect&) = delete;
  DoubleClickRect& operator=(const DoubleClickRect&) = delete;

  void Set(int width, int height);
  void Restore();
  int SavedWidth() const { return m_width; }
  int SavedHeight() const { return m_height; }

 private:
  int m_width, m_height;
};
