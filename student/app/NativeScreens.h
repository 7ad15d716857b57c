#pragma once
// The native screens as the main window and the application use them, in one header for
// the routes: the paintboard (dlgPaintboard.h), the text-marking screen
// (dlgSocialReading.h), the homework screen (dlgHomework.h), the access-point choice
// (dlgWLanAccessPoint.h) and the wireless disconnect at exit (AccessPointList.h).
#include <windows.h>

#include "classlib/cstring.h"
#include "classlib/dialog.h"
#include "classlib/gdi.h"
#include "student/app/AccessPointList.h"
#include "student/app/dlgHomework.h"
#include "student/app/dlgPaintboard.h"
#include "student/app/dlgSocialReading.h"
#include "student/app/dlgWLanAccessPoint.h"
