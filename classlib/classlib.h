#pragma once
// The class-library layer in one include.
#include "classlib/cstring.h"
#include "classlib/sync.h"
#include "classlib/file.h"
#include "classlib/thread.h"
#include "classlib/msgmap.h"
#include "classlib/wnd.h"
#include "classlib/dialog.h"
#include "classlib/app.h"
#include "classlib/gdi.h"
#include "classlib/controls.h"
