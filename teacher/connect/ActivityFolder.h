#pragma once
// Which lesson folder belongs to the running activity: lesson folders carry the
// activity's number in their names, so the last numbered folder of a path names it.
#include <string>

// The last non-zero number among the backslash-separated parts of a path after the
// first one (a drive or server name); each part counts by its leading digits. -1 when
// there is none.
int LastPathNumber(const std::string& path);

// Whether the current lesson folder belongs to the running activity: false without a
// server session; true for a folder without a number; otherwise the folder's number
// must be the activity number of a running text delivery or share (35, 39) in the
// text-marking context, or of a picture distribution (9) in the picture context.
bool IsActivityFolder();
