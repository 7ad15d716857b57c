#pragma once
// The line walk of the Uniscribe text layout, free of Windows headers: runs of shaped
// characters (their per-character widths and soft-break and white-space flags) are
// put onto lines no longer than the line length, every character on exactly one line.
// Shaping is asked of the caller, who keeps the shaped runs.
#include <vector>

enum UspBreakFlag : unsigned char { UspSoftBreak = 1, UspWhiteSpace = 2 };

class UspRunShaper {
public:
  virtual ~UspRunShaper() = default;
  // Shapes `count` characters of the paragraph from `first` with item `item`'s analysis;
  // returns a handle (>= 0) of the stored run and sets its width, or -1 on failure.
  virtual int ShapeRun(int item, int first, int count, int* width) = 0;
  // Per-character widths and break flags of a stored run (one entry per character).
  virtual bool GetBreaks(int run, std::vector<int>* widths, std::vector<unsigned char>* flags) = 0;
};

struct UspItemSpan {
  int first, count;  // characters of the paragraph
};

struct UspLineSpan {
  int first = 0;  // within the paragraph
  int count = 0;
  std::vector<int> runs;  // handles, in logical order
};

// One run's walk, given the current line: whether the line must be closed before the
// run goes on (its earlier characters wait for the new line), and where the run must be
// cut (0: nowhere; else its characters before that go on the line, which then closes).
struct UspRunWalk {
  bool closeLineFirst = false;
  int splitAt = 0;
};
UspRunWalk WalkRunOntoLine(const std::vector<int>& widths, const std::vector<unsigned char>& flags, int lineWidth,
                           int lineCount, int lineLength);

// The whole paragraph. An empty paragraph (no items) gets one empty line. False on a
// shaping or break failure (the lines are then cleared).
bool BreakParagraph(UspRunShaper& shaper, const std::vector<UspItemSpan>& items, int lineLength,
                    std::vector<UspLineSpan>* lines);
