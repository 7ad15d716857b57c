#pragma once
// The classroom discovery's choice of a blackboard (the dialog, or a test's answer).
#include "classlib/cstring.h"

// Runs the choice over "classroom.ini" and returns the chosen board number (below 1:
// none).
using BoardChooser = int (*)(const CString& classroomIni);
extern BoardChooser g_boardChooser;
int ChooseBoardWithDialog(const CString& classroomIni);
