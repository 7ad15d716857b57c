// The application object for test programs (the program defines its own in main.cpp).
#include "student/app/appTablet.h"

appTablet theTabletApp;
