#pragma once
// The program-wide screen mode: which native screen owns the user interface (0 the main
// browser alone, 1 paintboard, 2 text marking, 3 its confirmation, 4 homework). A screen
// or box runs its modal loop only while the mode is the one it expects, so setting the
// mode is how the program closes whatever is open. The application object's own member
// (appTablet::ScreenMode) is the value once it binds it; until then it lives here, once.
int GetScreenMode();
void SetScreenMode(int mode);
bool IsScreenMode(int mode);
// Makes *store the screen mode (null: back to this file's own value). Called by the
// application object, which lives for the whole program, on the user-interface thread.
void BindScreenMode(int* store);
