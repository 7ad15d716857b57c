#pragma once
// A picture button that stretches its pictures over whatever size it has and can work
// as a toggle that stays down until the next click.
#include "classlib/controls.h"

class ctrlBitmapButtonEx : public CBitmapButton {
 public:
  ctrlBitmapButtonEx() = default;

  // The four pictures from the program (resource or own drawing); 0 = none.
  BOOL LoadBitmaps(UINT normal, UINT selected = 0, UINT focus = 0, UINT disabled = 0);

  void DrawItem(LPDRAWITEMSTRUCT drawItem) override;
  void SizeToContent() override;
  BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

  bool m_toggleMode = false;     // the button stays down after a click until the next
  bool m_toggleEnabled = false;  // clicks switch the toggle only while this is set too
  bool m_down = false;           // the toggle's state
};
