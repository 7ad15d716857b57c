// The student program's global objects: the application object, then the resource
// factory (student/ui), destroyed in the opposite order.
#include "student/app/appTablet.h"

appTablet theTabletApp;
