/*
 * Breaks a paragraph into lines while a shaper measures the text and keeps the runs.
 * BreakParagraph takes a run whole when it fits; otherwise WalkRunOntoLine chooses where to cut,
 * and both parts are shaped anew. Lines hold only run handles, so the shaper's store must outlast
 * them.
 */
#include "student/ui/UspLineBreaker.h"

#include <cstddef>

// Characters since the last break wait in the pending counts until the next break confirms them.
// Five characters of width 10, white space at index 2 and an empty line of length 35: index 3
// would reach 40, so splitAt is 2 and the white space starts the next line. Without any flag the
// cut falls at 3.
UspRunWalk WalkRunOntoLine(const std::vector<int>& widths, const std::vector<unsigned char>& flags, int lineWidth,
                           int lineCount, int lineLength) {
  UspRunWalk walk;
  const int n = static_cast<int>(widths.size() < flags.size() ? widths.size() : flags.size());
  int breakAt = 0;  // last break position in the run; 0 = none yet
  int pendingWidth = 0, pendingCount = 0;
  for (int i = 0; i < n; ++i) {
    // A character alone on an empty line stays there, however wide.
    const bool lineEmpty = lineCount == 0 && pendingCount == 0;
    if (!lineEmpty && lineWidth + pendingWidth + widths[i] > lineLength) {
      if (lineCount == 0 && breakAt == 0) {
        // A word longer than the line: break inside it, at this character.
        lineWidth += pendingWidth;
        lineCount += pendingCount;
        pendingWidth = pendingCount = 0;
        breakAt = i;
      }
      if (breakAt > 0) {
        walk.splitAt = breakAt;
        return walk;
      }
      // No break in this run yet: the run starts the next line, where this character
      // is tested again (taking it unseen could make that line too long).
      walk.closeLineFirst = true;
      lineWidth = lineCount = 0;
      // Stepping back repeats this character against the emptied line. The waiting characters stay
      // pending and count towards the new line.
      --i;
      continue;
    }
    if (flags[i] & (UspSoftBreak | UspWhiteSpace)) {
      lineWidth += pendingWidth;
      lineCount += pendingCount;
      breakAt = i;
      pendingWidth = widths[i];
      pendingCount = 1;
    } else {
      pendingWidth += widths[i];
      ++pendingCount;
    }
  }
  return walk;
}

bool BreakParagraph(UspRunShaper& shaper, const std::vector<UspItemSpan>& items, int lineLength,
                    std::vector<UspLineSpan>* lines) {
  lines->clear();
  if (items.empty()) {
    lines->push_back(UspLineSpan());
    return true;
  }
  UspLineSpan line;
  int lineWidth = 0;
  bool failed = false;
  std::vector<int> widths;
  std::vector<unsigned char> flags;
  auto closeLine = [&](int nextFirst) {
    lines->push_back(line);
    line = UspLineSpan();
    line.first = nextFirst;
    lineWidth = 0;
  };
  for (std::size_t item = 0; item < items.size(); ++item) {
    int first = items[item].first, count = items[item].count;
    int width = 0;
    int run = shaper.ShapeRun(static_cast<int>(item), first, count, &width);
    if (run < 0) {
      failed = true;
      break;
    }
    if (lineWidth + width <= lineLength) {
      line.runs.push_back(run);
      lineWidth += width;
      line.count += count;
      continue;
    }
    for (;;) {
      // The walk relies on one width and one flag per character, so other sizes count as a
      // failure.
      if (!shaper.GetBreaks(run, &widths, &flags) || static_cast<int>(widths.size()) != count ||
          static_cast<int>(flags.size()) != count) {
        run = -1;
        break;
      }
      const UspRunWalk walk = WalkRunOntoLine(widths, flags, lineWidth, line.count, lineLength);
      if (walk.closeLineFirst) closeLine(first);
      // No cut inside the run means that all its remaining characters belong on the current line.
      if (walk.splitAt <= 0 || walk.splitAt >= count) {
        line.runs.push_back(run);
        lineWidth += width;
        line.count += count;
        break;
      }
      int headWidth = 0;
      const int head = shaper.ShapeRun(static_cast<int>(item), first, walk.splitAt, &headWidth);
      if (head < 0) {
        run = -1;
        break;
      }
      line.runs.push_back(head);
      // Only the count is updated, since closeLine resets the width at once.
      line.count += walk.splitAt;
      first += walk.splitAt;
      count -= walk.splitAt;
      closeLine(first);
      // The tail is measured on its own and walked again on the new, empty line. Each cut lies
      // strictly inside the run, so the tail shrinks and the loop ends.
      run = shaper.ShapeRun(static_cast<int>(item), first, count, &width);
      if (run < 0) break;
    }
    if (run < 0) {
      failed = true;
      break;
    }
  }
  if (failed) {
    lines->clear();
    return false;
  }
  if (line.count != 0) lines->push_back(line);
  return true;
}
