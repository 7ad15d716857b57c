#pragma once
// The record one page walk hands to every chunk handler: where the walk stands in the
// mapped file, the page's colours and the line flow. Plain C++: the device contexts
// are opaque handles here.
#include <cstdint>

struct HDC__;

enum PendingObject { PENDING_NONE = 0, PENDING_MOVIE = 1, PENDING_PICTURE = 2 };

struct PageDrawState {
  HDC__* target = nullptr;
  const uint8_t* header = nullptr;
  const uint8_t* current = nullptr;
  const uint8_t* end = nullptr;
  uint32_t backColour = 0xFFFFFF;
  uint32_t textColour = 0x000000;
  uint32_t linkColour = 0x0000FF;
  int page = 0;          // requested page
  int vertical = 0;      // 0 horizontal, 1 vertical, 2 vertical with pitches
  int linePitch = 0;
  int charPitch = 0;
  int position = 0;      // along the line
  int lineOffset = 0;    // sum of the line advances so far
  int lineLength = 0;    // where a line wraps
  int lineLimit = 0;     // where text stops; vertical lines are placed from it
  int drawMode = 0;
  bool dibTarget = false;
  bool bodySeen = false;
  HDC__* measureDC = nullptr;
  int currentPage = -1;
  int lineMax = 0;       // largest item of the current line, across it
  int fontLevel = 0;
  int pendingKind = PENDING_NONE;
  int pendingWidth = -1;
  int pendingHeight = -1;
  int pendingFlags = 0;
  bool linkOn = false;
  // Not part of the file's record: the document's extra line spacing and page size,
  // copied in at the start of the walk so that the flow needs nothing else.
  int extraLineSpacing = 0;
  int pageWidth = 0;
  int pageHeight = 0;

  bool OnRequestedPage() const { return currentPage == page; }
};

// Ends the current line: the line offset grows by the line maximum, or by the smallest
// multiple of the line pitch above it.
void LineAdvance(PageDrawState& s);

// Places one object of width x height with the line flow (sizes exchanged in vertical
// mode); writes its top-left corner and returns the advance the caller adds to the
// position after drawing it.
int AdvanceFlow(PageDrawState& s, int width, int height, int* x, int* y, bool vertical);
