#pragma once
// The program's own button pictures. Every tool-bar picture exists in four sets, one per
// dialog scale (the resource id plus 0, 1500, 2000 or 3000); the program draws the set
// it needs instead of carrying picture files, so every scale is sharp.
#include <windows.h>

// Scale in per cent (100, 150, 200, 300) of the picture set an id belongs to, and the
// base id within the set.
int ButtonArtScalePercent(UINT resourceId);
UINT ButtonArtBaseId(UINT resourceId);

// Size in pixels of the picture for this id; {0, 0} for an id without a picture.
SIZE ButtonArtSize(UINT resourceId);

// A new 32-bit DIB section holding the picture for the id (the caller deletes it), or
// null when the id has no picture.
HBITMAP CreateButtonArt(UINT resourceId);

// The program icon at the given square size (the caller destroys it).
HICON CreateAppIcon(int size);
