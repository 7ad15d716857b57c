#pragma once
// A member's text-marking share marks from the school server in a browser view: the page
// is zoomed once it has loaded (a zoom the browser refuses is ignored), so nothing waits
// for it. The grid's selection display and the enlarged view show it.
#include "classlib/htmlview.h"

class ShareMarkView : public CHtmlView {
 public:
  // The zoom in per cent; applied now when the page is complete, else when it completes.
  void SetZoom(int percent);
  void OnDocumentComplete(LPCTSTR url) override;

 private:
  void ApplyZoom();
  int m_zoom = 100;
};
