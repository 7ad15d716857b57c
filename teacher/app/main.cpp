// The teacher program's application object. The class library's entry point runs it;
// it lives here, outside the library, so that only the program constructs it.
#include "teacher/app/appTavLumora.h"

appTavLumora theApp;
