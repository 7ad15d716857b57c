// Stand-in for the classroom discovery until that code is built: it finds no classroom
// configuration. Remove this file when teacher/connect defines it.
#include "teacher/app/appTavLumora.h"

int appTavLumora::DetectClassroom() { return 0; }
