#pragma once
// Bitmap ids of the note library (the icons of file objects).
#define IDB_SOUND_ICON 101
#define IDB_MOVIE_ICON 102
#define IDB_FILE_ICON 103
